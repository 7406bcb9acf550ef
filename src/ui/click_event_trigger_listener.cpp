#include "ui/click_event_trigger_listener.h"

#include <stdexcept>

#include "ui/get_or_add.h"

ClickEventTriggerListener::ClickEventTriggerListener() {
    DeclareInvokable(kLongPressMethod, [this] { InvokeLongPress(); });
}

ClickEventTriggerListener* ClickEventTriggerListener::Get(engine::Transform* t) {
    if (!engine::Object::IsAlive(t))
        throw std::invalid_argument("ClickEventTriggerListener.Get: the transform is null");
    return GetOrAdd<ClickEventTriggerListener>(*t);
}

bool ClickEventTriggerListener::HeldAsLongPress() const {
    // The slack lets a press of exactly the delay, stepped in tenths, still click.
    double held = engine::Time::timeAsDouble() - _lastPointerDownTime;
    return _onLongPress && held > static_cast<double>(LongPressDelayTime) + engine::Time::kTimerEpsilon;
}

void ClickEventTriggerListener::OnPointerClick(engine::ui::PointerEventData& eventData) {
    if (!_touchEnabled) return;
    // A press longer than the delay on an object that takes long presses was a long press.
    if (HeldAsLongPress()) return;
    if (!_onClick) return;
    _onClick(eventData.position.x, eventData.position.y);
    if (_passEvent) PassEvent(eventData, engine::ui::ExecuteEvents::pointerClickHandler);
}

void ClickEventTriggerListener::OnPointerDown(engine::ui::PointerEventData& eventData) {
    if (_touchEnabled && _onTouchDown) _onTouchDown(eventData.position.x, eventData.position.y);
    if (_onLongPress) {
        // A second press (another finger) without a release between must not run two timers.
        StopLongPress();
        InvokeRepeating(kLongPressMethod, LongPressDelayTime, LongPressInvokeRepeatTime);
    }
    _lastPointerDownTime = engine::Time::timeAsDouble();
}

void ClickEventTriggerListener::OnPointerUp(engine::ui::PointerEventData& eventData) {
    // Input runs before the timers in a frame: a release in the frame that passes the delay
    // comes before the first long-press call, which was due already. It fires here, so the
    // press that the click test judges long is a long press and never nothing.
    if (_longPressCounter == 0 && HeldAsLongPress()) InvokeLongPress();
    if (_touchEnabled && _onTouchUp) _onTouchUp(eventData.position.x, eventData.position.y);
    // Stopped whether or not a long-press callback is still set: one removed during the press
    // would otherwise leave the timer counting for ever.
    CancelInvoke(kLongPressMethod);
    LongPressEnd();
}

void ClickEventTriggerListener::LongPressEnd() {
    if (_onLongPressEnd && _longPressCounter > 0) _onLongPressEnd();
    _longPressCounter = 0;
}

void ClickEventTriggerListener::OnMove(engine::ui::AxisEventData& eventData) {
    if (_touchEnabled && _onMove) _onMove(eventData.moveVector.x, eventData.moveVector.y);
}

void ClickEventTriggerListener::InvokeClick() {
    if (_onClick) _onClick(0.0f, 0.0f);
}

void ClickEventTriggerListener::InvokeLongPress() {
    ++_longPressCounter;
    if (_onLongPress) _onLongPress(_longPressCounter);
}

void ClickEventTriggerListener::StopLongPress() {
    CancelInvoke(kLongPressMethod);
    _longPressCounter = 0;
}

// A hidden or destroyed object hears no pointer up: the press ends here.
void ClickEventTriggerListener::OnDisable() { StopLongPress(); }
void ClickEventTriggerListener::OnDestroy() { StopLongPress(); }
