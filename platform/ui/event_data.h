// The data that travels with UI events.
#pragma once

#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class EventSystem;
class BaseRaycaster;
class BaseInputModule;

// One object under a screen point, as a raycaster found it.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0;  // from the event camera, in world units (0 for an overlay canvas)
    float index = 0;     // the place among its raycaster's results
    int depth = 0;       // the drawing order, for graphics
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition, worldNormal;
    Vector2 screenPosition;
    bool isValid() const;
    void Clear() { *this = RaycastResult{}; }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };
enum class InputButton { Left = 0, Right = 1, Middle = 2 };

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* eventSystem) : _eventSystem(eventSystem) {}
    virtual ~BaseEventData() = default;
    bool used() const { return _used; }
    void Use() { _used = true; }
    void Reset() { _used = false; }
    EventSystem* eventSystem() const { return _eventSystem; }
    BaseInputModule* currentInputModule() const;
    // The event system's selected object; setting it selects through the event system.
    GameObject* selectedObject() const;
    void SetSelectedObject(GameObject* go);

private:
    EventSystem* _eventSystem;
    bool _used = false;
};

class AxisEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    int pointerId = -1;
    Vector2 position;       // screen pixels from the lower-left corner
    Vector2 delta;          // since the last frame
    Vector2 pressPosition;  // where the pointer went down
    Vector2 scrollDelta;
    float clickTime = 0;  // unscaled time of the last press
    int clickCount = 0;   // presses in quick succession
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    InputButton button = InputButton::Left;

    RaycastResult pointerCurrentRaycast;  // what the pointer is over now
    RaycastResult pointerPressRaycast;    // what it was over when it went down
    Ref<GameObject> pointerEnter;         // the object it entered
    Ref<GameObject> rawPointerPress;      // the object hit when it went down
    Ref<GameObject> pointerDrag;          // the object that takes the drag
    Ref<GameObject> pointerClick;         // the object that takes the click
    std::vector<Ref<GameObject>> hovered;

    // The object that took the pointer down; setting it remembers the previous one as lastPress.
    GameObject* pointerPress() const { return _pointerPress.Get(); }
    void SetPointerPress(GameObject* go);
    GameObject* lastPress() const { return _lastPress.Get(); }

    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;
    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
    bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0; }

private:
    Ref<GameObject> _pointerPress, _lastPress;
};

}  // namespace engine::ui
