/*
 * Registers the drag listener with Lua in one chain: Get is bound as a plain function because it
 * is static, while the handlers and fields are reached through a listener object.
 */
#include "platform/lua/class.h"
#include "ui/drag_event_trigger_listener.h"

namespace GameClient {

void BindDragEventTriggerListener(lua_State* L) {
    using D = DragEventTriggerListener;
    scriptbind::Class<D>(L, "DragEventTriggerListener")
        .Function("Get", &D::Get)
        .Method("SetTouchEnabled", &D::SetTouchEnabled)
        .Method("OnBeginDrag", &D::OnBeginDrag)
        .Method("OnEndDrag", &D::OnEndDrag)
        .Method("OnDrag", &D::OnDrag)
        .Field("_touchEnabled", &D::_touchEnabled)
        .Field("_onDragBegin", &D::_onDragBegin)
        .Field("_onDragEnd", &D::_onDragEnd)
        .Field("_onDrag", &D::_onDrag);
}

}  // namespace GameClient
