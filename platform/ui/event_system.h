// The event system: once a frame, in the player's Input phase, the current event system's input
// module reads the input source and sends UI events to the objects under the pointers and to the
// selected object. The current one is the first enabled event system.
//
// The standard input module, for each pointer in the frame:
//   1. raycasts all raycasters at its position; the first result is what it is over;
//   2. pointer down (a press this frame): deselects the selected object unless the press lands
//      on it; sends pointer down up the hierarchy from the object hit (the first object that
//      takes it is the press target; without one, the first that takes clicks); the first
//      object that takes drags is the drag target and hears InitializePotentialDrag;
//   3. pointer up (a release this frame): pointer up to the press target; a click to the click
//      target when the pointer is still over it (up the hierarchy) and no drag took the press
//      from it; a drop and end drag when dragging;
//   4. enter and exit as the object under the pointer changes;
//   5. drag: once a held pointer has moved the drag threshold (pixels) from where it went down,
//      begin drag, then drag for every move; a drag target that is not the press target takes
//      the press away (pointer up, and no click);
//   6. scroll to the first object up the hierarchy that takes it.
// Then the selected object hears UpdateSelected; with navigation events on, the arrow keys move
// the selection (first at once, then after 0.5 s every 0.1 s while held), and submit and cancel
// go to the selected object.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/event_data.h"
#include "platform/ui/input_source.h"
#include "platform/ui/ui_behaviour.h"

namespace engine::ui {

class BaseInputModule;

class EventSystem : public UIBehaviour {
public:
    const char* TypeName() const override { return "EventSystem"; }

    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return _selected.Get(); }
    // Deselects the current object and selects this one (null: none), each hearing of it.
    void SetSelectedGameObject(GameObject* go, BaseEventData* data = nullptr);
    bool alreadySelecting() const { return _selecting; }
    GameObject* firstSelectedGameObject() const { return _firstSelected.Get(); }
    void SetFirstSelectedGameObject(GameObject* go) { _firstSelected = go; }

    int pixelDragThreshold() const { return _dragThreshold; }
    void SetPixelDragThreshold(int px) { _dragThreshold = px; }
    bool sendNavigationEvents() const { return _sendNavigation; }
    void SetSendNavigationEvents(bool v) { _sendNavigation = v; }

    BaseInputModule* currentInputModule() const;

    // Every raycaster's hits at the event's position, front-most first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    std::vector<RaycastResult> RaycastAll(const PointerEventData& eventData) const;
    // The order of RaycastAll: true when `a` lies in front of `b`.
    static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);
    // Whether the pointer (-1: any) was over a UI object in this frame's processing.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // The frame's work (the Input phase calls it on the current event system).
    void Process();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Ref<GameObject> _selected, _firstSelected;
    bool _selecting = false;
    int _dragThreshold = 10;
    bool _sendNavigation = true;
    bool _registered = false;
    void Register(bool on);
};

class BaseInputModule : public UIBehaviour {
public:
    virtual void Process() = 0;
    virtual bool IsPointerOverGameObject(int pointerId) const {
        (void)pointerId;
        return false;
    }
    EventSystem* eventSystem() const { return GetComponent<EventSystem>(); }
    // The input this module reads: its own override, else the UI layer's source.
    InputSource& input() const { return _override ? *_override : Input::source(); }
    void SetInputOverride(InputSource* source) { _override = source; }

protected:
    // Sends exit to what the pointer leaves and enter to what it enters, up to their common
    // ancestor.
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);

private:
    InputSource* _override = nullptr;
};

class StandaloneInputModule : public BaseInputModule {
public:
    const char* TypeName() const override { return "StandaloneInputModule"; }
    float repeatDelay() const { return _repeatDelay; }
    void SetRepeatDelay(float s) { _repeatDelay = s; }
    float inputActionsPerSecond() const { return _actionsPerSecond; }
    void SetInputActionsPerSecond(float n) { _actionsPerSecond = n; }

    void Process() override;
    bool IsPointerOverGameObject(int pointerId) const override;
    // The data kept for a pointer; null when it has not been seen.
    PointerEventData* GetPointerData(int pointerId) const;

private:
    std::map<int, std::unique_ptr<PointerEventData>> _pointers;
    float _repeatDelay = 0.5f, _actionsPerSecond = 10;
    float _prevActionTime = -1000;
    Vector2 _lastMove;
    int _consecutiveMoves = 0;

    void ProcessPointer(const PointerState& state, PointerEventData& data);
    void ProcessPress(PointerEventData& data, bool pressed, bool released);
    void ProcessDrag(PointerEventData& data);
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject(Vector2 move);
    bool SendSubmitEventToSelectedObject(const InputFrame& frame);
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data);
};

}  // namespace engine::ui
