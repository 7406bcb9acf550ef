/*
 * Exposes the click listener to scripts, which fetch it with Get, assign functions to its callback
 * fields and may call its handlers directly.
 */
#include "platform/lua/class.h"
#include "ui/click_event_trigger_listener.h"

namespace GameClient {

void BindClickEventTriggerListener(lua_State* L) {
    using C = ClickEventTriggerListener;
    // The two delay fields are static, so a script that writes them changes the timing for all
    // listeners. Set _onLongPress before the pointer goes down, because OnPointerDown starts the
    // timer only when that callback is present.
    scriptbind::Class<C>(L, "ClickEventTriggerListener")
        .Function("Get", &C::Get)
        .StaticField("LongPressDelayTime", &C::LongPressDelayTime)
        .StaticField("LongPressInvokeRepeatTime", &C::LongPressInvokeRepeatTime)
        .Method("SetTouchEnabled", &C::SetTouchEnabled)
        .Method("PassEventEnabled", &C::PassEventEnabled)
        .Method("OnPointerClick", &C::OnPointerClick)
        .Method("OnPointerDown", &C::OnPointerDown)
        .Method("OnPointerUp", &C::OnPointerUp)
        .Method("LongPressEnd", &C::LongPressEnd)
        .Method("OnMove", &C::OnMove)
        .Method("InvokeClick", &C::InvokeClick)
        .Method("InvokeLongPress", &C::InvokeLongPress)
        .Field("_touchEnabled", &C::_touchEnabled)
        .Field("_passEvent", &C::_passEvent)
        .Field("_onClick", &C::_onClick)
        .Field("_onTouchDown", &C::_onTouchDown)
        .Field("_onMove", &C::_onMove)
        .Field("_onTouchUp", &C::_onTouchUp)
        .Field("_onLongPress", &C::_onLongPress)
        .Field("_onLongPressEnd", &C::_onLongPressEnd);
}

}  // namespace GameClient
