/*
 * Registers the listener with Lua. A script obtains one through Get, then assigns its handlers to
 * the callback fields. The strings are the names scripts use, so renaming one breaks its callers.
 */
#include "platform/lua/class.h"
#include "ui/event_trigger_listener.h"

namespace GameClient {

void BindEventTriggerListener(lua_State* L) {
    using E = EventTriggerListener;
    // Get is static and so is bound as a function, while the rest need an instance.
    scriptbind::Class<E>(L, "EventTriggerListener")
        .Function("Get", &E::Get)
        .Method("SetTouchEnabled", &E::SetTouchEnabled)
        .Method("OnPointerClick", &E::OnPointerClick)
        .Method("InvokeClick", &E::InvokeClick)
        .Method("OnPointerDown", &E::OnPointerDown)
        .Method("OnPointerUp", &E::OnPointerUp)
        .Method("OnMove", &E::OnMove)
        .Method("OnBeginDrag", &E::OnBeginDrag)
        .Method("OnEndDrag", &E::OnEndDrag)
        .Method("OnDrag", &E::OnDrag)
        .Field("_touchEnabled", &E::_touchEnabled)
        .Field("_onClick", &E::_onClick)
        .Field("_onTouchDown", &E::_onTouchDown)
        .Field("_onMove", &E::_onMove)
        .Field("_onTouchUp", &E::_onTouchUp)
        .Field("_onDragBegin", &E::_onDragBegin)
        .Field("_onDrag", &E::_onDrag)
        .Field("_onDragEnd", &E::_onDragEnd);
}

}  // namespace GameClient
