// Click, long press and touch phases of one scene object, handed to callbacks that scripts (or
// native code such as the start-up screens) set. The event system delivers pointer down, up,
// click and navigation moves to it like to any UI handler; the object needs something that takes
// raycasts (a graphic, or a NoDrawingRayCast) to be hit, or a collider for a 3D object.
//
// Long press: a pointer down with a long-press callback set starts the repeating timed call
// "InvokeLongPress", first after LongPressDelayTime, then every LongPressInvokeRepeatTime; each
// call counts up and hands the count (1, 2, 3, ...) to the callback, whether or not touch is
// enabled. A pointer up stops it and reports the end of the long press when there was one. A
// click after a press longer than LongPressDelayTime is not reported while a long-press callback
// is set; without one a press may be as long as it likes. Such a press released before the
// timer's first call could run (in the same frame) gets that call on the release: every press
// is either a click or a long press.
//
// With _passEvent set, a reported click is also executed on the first object below the pointer
// (front-most first, this object excepted) whose listener does not pass events on itself.
//
// The timer never outlives a press: it is stopped on every pointer up (even when the long-press
// callback was removed meanwhile), before a new press starts it, when the component is disabled
// or destroyed.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/time.h"
#include "platform/lua/callback.h"
#include "platform/ui/event_interfaces.h"
#include "platform/ui/event_system.h"
#include "platform/ui/execute_events.h"

class ClickEventTriggerListener : public engine::MonoBehaviour,
                                  public engine::ui::IPointerClickHandler,
                                  public engine::ui::IPointerDownHandler,
                                  public engine::ui::IPointerUpHandler,
                                  public engine::ui::IMoveHandler {
public:
    // The forms in which UI components hold script functions (or native callables).
    using EventVoidDelegate = scriptbind::Callback<void()>;
    using EventIntDelegate = scriptbind::Callback<void(int)>;
    using EventPosDelegate = scriptbind::Callback<void(float, float)>;
    using EventStringDelegate = scriptbind::Callback<void(const std::string&)>;

    // Seconds from pointer down to the first long-press call; also the longest press that
    // still clicks while a long-press callback is set.
    static inline float LongPressDelayTime = 0.3f;
    // Seconds between the further long-press calls.
    static inline float LongPressInvokeRepeatTime = 0.1f;
    // The name the repeating call goes by.
    static constexpr const char* kLongPressMethod = "InvokeLongPress";

    ClickEventTriggerListener();
    const char* TypeName() const override { return "ClickEventTriggerListener"; }

    // The listener on t's object, added when it has none. A null t raises std::invalid_argument.
    static ClickEventTriggerListener* Get(engine::Transform* t);

    void SetTouchEnabled(bool enabled) { _touchEnabled = enabled; }
    void PassEventEnabled(bool enabled) { _passEvent = enabled; }

    void OnPointerClick(engine::ui::PointerEventData& eventData) override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
    // Reports the end of a long press when there was one, and resets the count.
    virtual void LongPressEnd();
    void OnMove(engine::ui::AxisEventData& eventData) override;
    // Calls the click callback with (0, 0), as if clicked at the screen origin; nothing else.
    virtual void InvokeClick();
    // One long-press call: counts up and hands the count to the callback.
    virtual void InvokeLongPress();

    // Executes the event on the first object under the pointer, front-most first, that has a
    // listener which does not pass events itself and is not the object this event hit. That
    // listener takes this press's time, so its own long-press test judges the same press.
    template <class H>
    void PassEvent(engine::ui::PointerEventData& eventData, engine::ui::ExecuteEvents::EventFunction<H> function);

    bool _touchEnabled = true;
    bool _passEvent = false;
    EventPosDelegate _onClick;
    EventPosDelegate _onTouchDown;
    EventPosDelegate _onMove;
    EventPosDelegate _onTouchUp;
    EventIntDelegate _onLongPress;
    EventVoidDelegate _onLongPressEnd;

    // Engine time of the last pointer down, in seconds. Kept in double precision: a float loses
    // whole milliseconds after a day of play, which would blur the 0.3 s limit.
    double lastPointerDownTime() const { return _lastPointerDownTime; }
    int longPressCounter() const { return _longPressCounter; }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    double _lastPointerDownTime = 0;
    int _longPressCounter = 0;
    void StopLongPress();
    // Whether the press so far is longer than a click may be on this listener.
    bool HeldAsLongPress() const;
};

template <class H>
void ClickEventTriggerListener::PassEvent(engine::ui::PointerEventData& eventData,
                                          engine::ui::ExecuteEvents::EventFunction<H> function) {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    if (!events) return;
    std::vector<engine::ui::RaycastResult> hits;
    events->RaycastAll(eventData, hits);
    engine::GameObject* current = eventData.pointerCurrentRaycast.gameObject.Get();
    for (const auto& hit : hits) {
        engine::GameObject* go = hit.gameObject.Get();
        if (!go || go == current) continue;
        auto* listener = go->GetComponent<ClickEventTriggerListener>();
        if (!listener || listener->_passEvent) continue;
        listener->_lastPointerDownTime = _lastPointerDownTime;
        engine::ui::ExecuteEvents::Execute<H>(go, eventData, function);
        return;
    }
}

struct lua_State;
namespace GameClient {
// The script view, "ClickEventTriggerListener": Get, the operations, the callback fields and the touch flags.
void BindClickEventTriggerListener(lua_State* L);
}  // namespace GameClient
