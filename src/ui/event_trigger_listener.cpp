/*
 * Get finds or adds the listener, and the event handlers then pass each pointer phase to its own
 * callback. All of them are gated by the one touch flag and do nothing while their callback is
 * unset.
 */
#include "ui/event_trigger_listener.h"

#include <stdexcept>

#include "ui/get_or_add.h"

namespace {
void Report(bool enabled, const EventTriggerListener::EventPosDelegate& callback, engine::Vector2 at) {
    if (enabled && callback) callback(at.x, at.y);
}
}  // namespace

EventTriggerListener* EventTriggerListener::Get(engine::Transform* t) {
    if (!engine::Object::IsAlive(t)) throw std::invalid_argument("EventTriggerListener.Get: the transform is null");
    return GetOrAdd<EventTriggerListener>(*t);
}

void EventTriggerListener::OnPointerClick(engine::ui::PointerEventData&) {
    if (_touchEnabled && _onClick) _onClick();
}

// Unlike OnPointerClick, this ignores the touch flag, so code can trigger the click while touch is
// disabled.
void EventTriggerListener::InvokeClick() {
    if (_onClick) _onClick();
}

void EventTriggerListener::OnPointerDown(engine::ui::PointerEventData& e) {
    Report(_touchEnabled, _onTouchDown, e.position);
}
void EventTriggerListener::OnPointerUp(engine::ui::PointerEventData& e) {
    Report(_touchEnabled, _onTouchUp, e.position);
}
// A navigation event supplies a move vector, so _onMove receives a direction where the other
// position callbacks receive a pointer position.
void EventTriggerListener::OnMove(engine::ui::AxisEventData& e) { Report(_touchEnabled, _onMove, e.moveVector); }
void EventTriggerListener::OnBeginDrag(engine::ui::PointerEventData& e) {
    Report(_touchEnabled, _onDragBegin, e.position);
}
void EventTriggerListener::OnEndDrag(engine::ui::PointerEventData& e) { Report(_touchEnabled, _onDragEnd, e.position); }
void EventTriggerListener::OnDrag(engine::ui::PointerEventData& e) { Report(_touchEnabled, _onDrag, e.position); }
