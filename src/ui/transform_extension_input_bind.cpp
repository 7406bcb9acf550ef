/*
 * Publishes the pointer, list, scroll and page operations of TransformExtension to Lua as methods
 * of the engine's Transform. A script call on a transform is routed to the function of the same
 * name, whose first parameter is that transform. The functions do their own checking and raise
 * std::invalid_argument for a missing transform or a bad argument, and each is registered through
 * MethodWithErrorResult. Nothing is stored here apart from what goes into the Lua state passed in.
 */
#include "platform/lua/class.h"
#include "ui/transform_extension.h"

namespace GameClient {

// Must run on a Lua state before its scripts use these methods. To offer a new operation, add a
// function that takes the transform first, then a line in the chain below.
void BindTransformExtensionInput(lua_State* L) {
    using X = TransformExtension;
    // The strings are the names scripts call, so odd spellings such as RegiseterEnterBottomEvent
    // and SetEdgeDragable are part of the script interface: changing one breaks the scripts that
    // use it, while the C++ name beside it can change freely. ScrollToTop, RebuildSVLayout and the
    // enter-top, exit-top and exit-bottom registrations are bound although they only check the
    // transform, so scripts that call them still find a method.
    scriptbind::Class<engine::Transform>(L)
        .MethodWithErrorResult("AddClickEventListener", &X::AddClickEventListener)
        .MethodWithErrorResult("CopyClickEventListener", &X::CopyClickEventListener)
        .MethodWithErrorResult("RemoveClickEventListener", &X::RemoveClickEventListener)
        .MethodWithErrorResult("AddLongPressEventListener", &X::AddLongPressEventListener)
        .MethodWithErrorResult("RemoveLongPressEventListener", &X::RemoveLongPressEventListener)
        .MethodWithErrorResult("AddLongPressEndEventListener", &X::AddLongPressEndEventListener)
        .MethodWithErrorResult("RemoveLongPressEndEventListener", &X::RemoveLongPressEndEventListener)
        .MethodWithErrorResult("AddTouchDownListener", &X::AddTouchDownListener)
        .MethodWithErrorResult("AddTouchUpListener", &X::AddTouchUpListener)
        .MethodWithErrorResult("AddTouchMoveListener", &X::AddTouchMoveListener)
        .MethodWithErrorResult("AddDragBeginListener", &X::AddDragBeginListener)
        .MethodWithErrorResult("AddDragEndListener", &X::AddDragEndListener)
        .MethodWithErrorResult("AddDragListener", &X::AddDragListener)
        .MethodWithErrorResult("SetTouchEnabled", &X::SetTouchEnabled)
        .MethodWithErrorResult("SetPassEventEnabled", &X::SetPassEventEnabled)
        .MethodWithErrorResult("AddSphereClickEventListener", &X::AddSphereClickEventListener)
        .MethodWithErrorResult("AddBoxClickEventListener", &X::AddBoxClickEventListener)
        .MethodWithErrorResult("RemoveColliderClickEventListener", &X::RemoveColliderClickEventListener)
        .MethodWithErrorResult("InitSV", &X::InitSV)
        .MethodWithErrorResult("InsertScrollViewItem", &X::InsertScrollViewItem)
        .MethodWithErrorResult("SetScrollViewItemCount", &X::SetScrollViewItemCount)
        .MethodWithErrorResult("AddScrollViewEventListener", &X::AddScrollViewEventListener)
        .MethodWithErrorResult("GetSVItemCountPerPage", &X::GetSVItemCountPerPage)
        .MethodWithErrorResult("GetSVFirstItemIndex", &X::GetSVFirstItemIndex)
        .MethodWithErrorResult("RegisterSVIndexChange", &X::RegisterSVIndexChange)
        .MethodWithErrorResult("ClearSVIndexChange", &X::ClearSVIndexChange)
        .MethodWithErrorResult("ResetSV", &X::ResetSV)
        .MethodWithErrorResult("RefreshSV", &X::RefreshSV)
        .MethodWithErrorResult("ShowItemInTop", &X::ShowItemInTop)
        .MethodWithErrorResult("ShowItemInBottom", &X::ShowItemInBottom)
        .MethodWithErrorResult("ShowItemInLeft", &X::ShowItemInLeft)
        .MethodWithErrorResult("SetSVGridCellSize", &X::SetSVGridCellSize)
        .MethodWithErrorResult("SetEdgeDragable", &X::SetEdgeDragable)
        .MethodWithErrorResult("RebuildLayoutImmediate", &X::RebuildLayoutImmediate)
        .MethodWithErrorResult("ScrollToTop", &X::ScrollToTop)
        .MethodWithErrorResult("ScrollToBottom", &X::ScrollToBottom)
        .MethodWithErrorResult("RegiseterEnterTopEvent", &X::RegiseterEnterTopEvent)
        .MethodWithErrorResult("RegiseterExitTopEvent", &X::RegiseterExitTopEvent)
        .MethodWithErrorResult("RegiseterEnterBottomEvent", &X::RegiseterEnterBottomEvent)
        .MethodWithErrorResult("RegiseterExitBottomEvent", &X::RegiseterExitBottomEvent)
        .MethodWithErrorResult("RebuildSVLayout", &X::RebuildSVLayout)
        .MethodWithErrorResult("IsSVInBottom", &X::IsSVInBottom)
        .MethodWithErrorResult("SetPageChangeCallback", &X::SetPageChangeCallback)
        .MethodWithErrorResult("ResetPageViewToBeginIndex", &X::ResetPageViewToBeginIndex);
}

}  // namespace GameClient
