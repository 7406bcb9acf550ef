// Controls: objects the user can press and select. A selectable is interactable when its own
// flag is on and no canvas group above it says otherwise. Pressing one selects it (unless its
// navigation is None); the arrow keys move the selection to the nearest interactable selectable
// in that direction (Automatic), along one axis only, or to the neighbours set by hand (Explicit).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/event_interfaces.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_event.h"

namespace engine::ui {

class Selectable;

struct Navigation {
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

class Selectable : public UIBehaviour,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    const char* TypeName() const override { return "Selectable"; }

    bool interactable() const { return _interactable; }
    void SetInteractable(bool v) { _interactable = v; }
    // The own flag and the canvas groups above.
    bool IsInteractable() const;
    const Navigation& navigation() const { return _navigation; }
    void SetNavigation(Navigation n) { _navigation = std::move(n); }
    Graphic* targetGraphic() const { return _target.Get(); }
    void SetTargetGraphic(Graphic* g) { _target = g; }
    SelectionState currentSelectionState() const;

    Selectable* FindSelectable(Vector3 worldDirection) const;
    virtual Selectable* FindSelectableOnLeft() const;
    virtual Selectable* FindSelectableOnRight() const;
    virtual Selectable* FindSelectableOnUp() const;
    virtual Selectable* FindSelectableOnDown() const;
    // Selects this object through the current event system.
    virtual void Select();

    void OnMove(AxisEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    // Enabled selectables, in the order they were enabled.
    static std::vector<Selectable*> allSelectables();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Navigate(AxisEventData& eventData, Selectable* target);

private:
    bool _interactable = true;
    Navigation _navigation;
    Ref<Graphic> _target;
    bool _pointerInside = false, _pointerDown = false, _hasSelection = false;
    bool _registered = false;
};

// A button raises onClick when clicked or submitted while interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    const char* TypeName() const override { return "Button"; }
    UIEvent<>& onClick() { return _onClick; }
    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

private:
    UIEvent<> _onClick;
    void Press();
};

// A value between a minimum and a maximum, shown by a fill and a handle and set by dragging over
// the handle's (or else the fill's, else its own) rectangle or by the arrow keys.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    const char* TypeName() const override { return "Slider"; }

    float minValue() const { return _min; }
    void SetMinValue(float v);
    float maxValue() const { return _max; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return _whole; }
    void SetWholeNumbers(bool v);
    Direction direction() const { return _direction; }
    void SetDirection(Direction d);
    RectTransform* fillRect() const { return _fill.Get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return _handle.Get(); }
    void SetHandleRect(RectTransform* r);

    float value() const { return _value; }
    // Clamped (and rounded for whole numbers); a change raises onValueChanged.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    UIEvent<float>& onValueChanged() { return _onValueChanged; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;

private:
    float _min = 0, _max = 1, _value = 0;
    bool _whole = false;
    Direction _direction = Direction::LeftToRight;
    Ref<RectTransform> _fill, _handle;
    Vector2 _offset;
    UIEvent<float> _onValueChanged;

    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData, const Camera* cam);
    int axis() const { return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1; }
    bool reverse() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }
    RectTransform* ClickRect() const;
};

}  // namespace engine::ui
