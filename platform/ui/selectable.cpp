/*
 * Keeps the state of pressable controls, finds the neighbour an arrow key should reach, and turns
 * pointer and key input into button clicks and slider values. Enabling a control puts it in one
 * list shared by the whole process, and the directional search reads that list. Pointer and
 * selection handlers only set flags; currentSelectionState works out the state from them on
 * request. In a slider, value changes go through Set, which clamps, redraws and then notifies. A
 * slider press must come before its drags, because it sets the grab offset they subtract.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"

namespace engine::ui {

namespace {
std::vector<Ref<Selectable>>& Selectables() {
    static std::vector<Ref<Selectable>> list;
    return list;
}

// The point on the rectangle's edge in a local direction (the centre for no direction).
Vector3 PointOnRectEdge(const RectTransform* rect, Vector2 dir) {
    // Dividing by the larger component pushes the direction out to the border: (0.6, 0.8) becomes
    // (0.75, 1), which lies on the top edge at 87.5% of the width.
    if (!rect) return {};
    Rect r = rect->rect();
    float m = std::max(std::fabs(dir.x), std::fabs(dir.y));
    if (m > 0) dir = dir * (1 / m);
    return {r.x + r.width * 0.5f + r.width * dir.x * 0.5f, r.y + r.height * 0.5f + r.height * dir.y * 0.5f, 0};
}
}  // namespace

// The flag keeps a control from being listed twice. Appending gives the list its enabling order,
// which FindSelectable also uses to settle ties.
void Selectable::OnEnable() {
    if (_registered) return;
    _registered = true;
    auto& list = Selectables();
    std::erase_if(list, [](const Ref<Selectable>& r) { return !r; });
    list.push_back(this);
}

void Selectable::OnDisable() {
    if (_registered) {
        _registered = false;
        std::erase_if(Selectables(), [this](const Ref<Selectable>& r) { return !r || r.Get() == this; });
    }
    // Exit, up or deselect events may not reach a disabled control, so the flags are cleared here;
    // otherwise it could come back still looking pressed or selected.
    _pointerInside = _pointerDown = _hasSelection = false;
}

// Returns a copy of plain pointers, so a caller may enable or disable controls while looping, but
// should not keep the result beyond the objects' lifetime.
std::vector<Selectable*> Selectable::allSelectables() {
    std::vector<Selectable*> out;
    for (auto& r : Selectables())
        if (Selectable* s = r.Get(); s && s->IsActive()) out.push_back(s);
    return out;
}

bool Selectable::IsInteractable() const { return _interactable && CanvasGroup::EffectiveInteractable(gameObject()); }

// The order of the tests is the priority. A control that is pressed, selected and hovered at once
// reports Pressed, and one that is not interactable reports Disabled whatever its flags say.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pointerDown) return SelectionState::Pressed;
    if (_hasSelection) return SelectionState::Selected;
    if (_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Selectable* Selectable::FindSelectable(Vector3 dir) const {
    dir = dir.Normalized();
    Vector3 localDir = transform()->rotation().Inverse() * dir;
    // Distances are measured from the edge facing the direction, not from the centre, so a wide
    // control does not count its own half width.
    Vector3 from = transform()->TransformPoint(PointOnRectEdge(rectTransform(), {localDir.x, localDir.y}));
    float best = -std::numeric_limits<float>::infinity();
    Selectable* pick = nullptr;
    for (Selectable* s : allSelectables()) {
        if (s == this || !s->IsInteractable() || s->_navigation.mode == Navigation::Mode::None) continue;
        auto* rt = s->rectTransform();
        Vector3 centre =
            rt ? Vector3{rt->rect().x + rt->rect().width * 0.5f, rt->rect().y + rt->rect().height * 0.5f, 0}
               : Vector3{};
        Vector3 v = s->transform()->TransformPoint(centre) - from;
        float dot = Vector3::Dot(dir, v);
        // Drops candidates behind or exactly sideways. It also drops one whose centre coincides
        // with the start point, where the division below would be by zero.
        if (dot <= 0) continue;
        // This equals the cosine of the angle divided by the distance, so near and well aligned
        // both help. A control straight ahead at 100 scores 0.01, while one at 50 but 45 degrees
        // off scores about 0.014 and wins.
        float score = dot / Vector3::Dot(v, v);
        if (score > best) {
            best = score;
            pick = s;
        }
    }
    return pick;
}

namespace {
// Horizontal is 1, Vertical 2 and Automatic 3, so Automatic passes the test for either axis.
bool Has(Navigation::Mode m, int bit) { return m != Navigation::Mode::Explicit && (static_cast<int>(m) & bit) != 0; }
}  // namespace

// Explicit returns the neighbour as set, even when it is null or not interactable. Otherwise left
// is the control's own left: turned 90 degrees counterclockwise, it searches downwards in the
// world.
Selectable* Selectable::FindSelectableOnLeft() const {
    if (_navigation.mode == Navigation::Mode::Explicit) return _navigation.selectOnLeft.Get();
    return Has(_navigation.mode, 1) ? FindSelectable(transform()->rotation() * Vector3{-1, 0, 0}) : nullptr;
}

Selectable* Selectable::FindSelectableOnRight() const {
    if (_navigation.mode == Navigation::Mode::Explicit) return _navigation.selectOnRight.Get();
    return Has(_navigation.mode, 1) ? FindSelectable(transform()->rotation() * Vector3{1, 0, 0}) : nullptr;
}

Selectable* Selectable::FindSelectableOnUp() const {
    if (_navigation.mode == Navigation::Mode::Explicit) return _navigation.selectOnUp.Get();
    return Has(_navigation.mode, 2) ? FindSelectable(transform()->rotation() * Vector3{0, 1, 0}) : nullptr;
}

Selectable* Selectable::FindSelectableOnDown() const {
    if (_navigation.mode == Navigation::Mode::Explicit) return _navigation.selectOnDown.Get();
    return Has(_navigation.mode, 2) ? FindSelectable(transform()->rotation() * Vector3{0, -1, 0}) : nullptr;
}

// With no target, or an inactive one, the selection stays where it is.
void Selectable::Navigate(AxisEventData& eventData, Selectable* target) {
    if (target && target->IsActive()) eventData.SetSelectedObject(target->gameObject());
}

void Selectable::OnMove(AxisEventData& eventData) {
    switch (eventData.moveDir) {
        case MoveDirection::Right: Navigate(eventData, FindSelectableOnRight()); break;
        case MoveDirection::Up: Navigate(eventData, FindSelectableOnUp()); break;
        case MoveDirection::Left: Navigate(eventData, FindSelectableOnLeft()); break;
        case MoveDirection::Down: Navigate(eventData, FindSelectableOnDown()); break;
        case MoveDirection::None: break;
    }
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // A call made while the event system is already changing the selection is dropped rather than
    // nested.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    if (IsInteractable() && _navigation.mode != Navigation::Mode::None)
        if (EventSystem* es = eventData.eventSystem()) es->SetSelectedGameObject(gameObject(), &eventData);
    // Set even when the control is not interactable; currentSelectionState tests Disabled first,
    // so the press stays hidden until the control becomes interactable.
    _pointerDown = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left) _pointerDown = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { _pointerInside = true; }
void Selectable::OnPointerExit(PointerEventData&) { _pointerInside = false; }
void Selectable::OnSelect(BaseEventData&) { _hasSelection = true; }
void Selectable::OnDeselect(BaseEventData&) { _hasSelection = false; }

// --- button ---

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    _onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

// --- slider ---

float Slider::Clamp(float v) const {
    // std::clamp requires its low bound not to exceed the high one, so the ends are sorted first
    // and a slider may have its minimum above its maximum.
    float lo = std::min(_min, _max), hi = std::max(_min, _max);
    v = std::clamp(v, lo, hi);
    if (_whole) v = std::round(v);
    return v;
}

// An unchanged value returns before any redraw or event. Listeners run last, when the value and
// the visuals already agree.
void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    if (notify) _onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    _min = v;
    Set(_value, true);
    // Set skips the redraw when the value survives the new range, yet its relative place has
    // moved: 5 in 0..10 sits at 0.5, but in 2..10 at 0.375.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    _max = v;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    _whole = v;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
    _direction = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
    _fill = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    _handle = r;
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works, since both differences change
    // sign: 7 between 10 and 0 gives 0.3.
    if (_max == _min) return 0;
    return std::clamp((_value - _min) / (_max - _min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(_min + (_max - _min) * v); }

// Shows the value by moving anchors only. At 0.3 the fill spans 0 to 0.3 of its parent along the
// axis, or 0.7 to 1 when reversed; the handle gets both anchors at the same point, 0.3 or 0.7.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int a = axis();
    if (RectTransform* fill = _fill.Get()) {
        Vector2 amin{0, 0}, amax{1, 1};
        if (reverse())
            (a == 0 ? amin.x : amin.y) = 1 - n;
        else
            (a == 0 ? amax.x : amax.y) = n;
        fill->SetAnchorMin(amin);
        fill->SetAnchorMax(amax);
    }
    if (RectTransform* handle = _handle.Get()) {
        Vector2 amin{0, 0}, amax{1, 1};
        float v = reverse() ? 1 - n : n;
        (a == 0 ? amin.x : amin.y) = v;
        (a == 0 ? amax.x : amax.y) = v;
        handle->SetAnchorMin(amin);
        handle->SetAnchorMax(amax);
    }
}

// Measures against the parent because the handle and fill themselves move with the value. A
// missing part, or a parent that is not a RectTransform, falls through to the next choice.
RectTransform* Slider::ClickRect() const {
    if (RectTransform* h = _handle.Get())
        if (auto* p = dynamic_cast<RectTransform*>(h->parent())) return p;
    if (RectTransform* f = _fill.Get())
        if (auto* p = dynamic_cast<RectTransform*>(f->parent())) return p;
    return rectTransform();
}

void Slider::UpdateDrag(const PointerEventData& eventData, const Camera* cam) {
    RectTransform* area = ClickRect();
    if (!area) return;
    Rect r = area->rect();
    float size = axis() == 0 ? r.width : r.height;
    if (size <= 0) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position, cam, local)) return;
    // Rectangle coordinates are relative to the pivot, so the lower corner is subtracted to count
    // from zero. In an area 200 wide starting at -100, a pointer at 50 with no offset gives 150 /
    // 200 = 0.75, or 0.25 when reversed.
    local = local - Vector2{r.x, r.y} - _offset;
    float v = std::clamp((axis() == 0 ? local.x : local.y) / size, 0.0f, 1.0f);
    SetNormalizedValue(reverse() ? 1 - v : v);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!IsActive() || !IsInteractable() || eventData.button != InputButton::Left) return;
    Selectable::OnPointerDown(eventData);
    _offset = {};
    Camera* cam = eventData.enterEventCamera();
    RectTransform* handle = _handle.Get();
    // A press on the handle records where it was grabbed and leaves the value alone, so the handle
    // does not jump under the pointer. A press elsewhere moves the value there at once.
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position, cam)) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, eventData.position, cam, local))
            _offset = local;
    } else {
        UpdateDrag(eventData, cam);
    }
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!IsActive() || !IsInteractable() || eventData.button != InputButton::Left) return;
    UpdateDrag(eventData, eventData.pressEventCamera());
}

// Without the threshold the value follows even small pointer movements.
void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnMove(AxisEventData& eventData) {
    if (!IsActive() || !IsInteractable()) {
        Selectable::OnMove(eventData);
        return;
    }
    // The step is 1 for whole numbers, else a tenth of the range: 0.5 for 0..5. The sign makes the
    // value follow the arrow on a reversed slider, where Left raises it. The value changes only
    // for an arrow along the slider's axis with no neighbour found that way; other moves go to
    // navigation.
    float step = _whole ? 1.0f : (_max - _min) * 0.1f;
    bool horizontal = axis() == 0;
    float sign = reverse() ? -1.0f : 1.0f;
    switch (eventData.moveDir) {
        case MoveDirection::Left:
            if (horizontal && FindSelectableOnLeft() == nullptr)
                SetValue(_value - sign * step);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Right:
            if (horizontal && FindSelectableOnRight() == nullptr)
                SetValue(_value + sign * step);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Up:
            if (!horizontal && FindSelectableOnUp() == nullptr)
                SetValue(_value + sign * step);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Down:
            if (!horizontal && FindSelectableOnDown() == nullptr)
                SetValue(_value - sign * step);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::None: break;
    }
}

}  // namespace engine::ui
