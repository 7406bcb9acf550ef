/*
 * Exposes the pose, hierarchy, UI, colour, canvas, follow and camera operations of
 * TransformExtension to Lua as methods of engine::Transform. A single chain of registrations ties
 * each script name to a function whose first parameter is the transform it works on. No logic runs
 * here beyond the registration: checks and effects stay in the functions themselves. The tween
 * functions and KillTweener are not part of this chain.
 */
#include "platform/lua/class.h"
#include "platform/ui/canvas.h"
#include "ui/post_effector.h"
#include "ui/transform_extension.h"

namespace GameClient {

// L is the Lua state that receives the class. Entries are function pointers, and a pointer carries
// no default arguments, so a shorter call form needs an overload of its own: SetLayer without the
// flag is a separate function that passes false on.
void BindTransformExtensionObjects(lua_State* L) {
    using X = TransformExtension;
    using T = engine::Transform;
    // Script names are plain strings that repeat the C++ names, so renaming a function does not
    // rename what scripts call. AddChild, SetLayer, SetColor and SetFollowTarget are each
    // registered twice; their bare address would be ambiguous, so Overload spells out the
    // signature, which must match the declaration exactly. The forms of each pair differ in
    // argument count, for example four or five for SetColor with the transform included. Giving a
    // second overload to a name bound by its bare address, such as SetPivot, stops this chain from
    // compiling until its entry names a signature too.
    scriptbind::Class<T>(L)
        .MethodWithErrorResult("SetGlobalPosition", &X::SetGlobalPosition)
        .MethodWithErrorResult("GetGlobalPosition", &X::GetGlobalPosition)
        .MethodWithErrorResult("SetPosition", &X::SetPosition)
        .MethodWithErrorResult("SetPositionX", &X::SetPositionX)
        .MethodWithErrorResult("SetPositionY", &X::SetPositionY)
        .MethodWithErrorResult("SetPositionZ", &X::SetPositionZ)
        .MethodWithErrorResult("GetPosition", &X::GetPosition)
        .MethodWithErrorResult("SetScale", &X::SetScale)
        .MethodWithErrorResult("GetScale", &X::GetScale)
        .MethodWithErrorResult("SetGlobalRotation", &X::SetGlobalRotation)
        .MethodWithErrorResult("GetGlobalRotation", &X::GetGlobalRotation)
        .MethodWithErrorResult("SetRotation", &X::SetRotation)
        .MethodWithErrorResult("GetRotation", &X::GetRotation)
        .MethodWithErrorResult("SetLookDir", &X::SetLookDir)
        .MethodWithErrorResult("SetLookAt", &X::SetLookAt)
        .MethodWithErrorResult("SetVisible", &X::SetVisible)
        .MethodWithErrorResult("AddChild", scriptbind::Overload<bool (*)(T*, T*)>(&X::AddChild))
        .MethodWithErrorResult("AddChild", scriptbind::Overload<bool (*)(T*, T*, const std::string&)>(&X::AddChild))
        .MethodWithErrorResult("SetLayer", scriptbind::Overload<int (*)(T*, int)>(&X::SetLayer))
        .MethodWithErrorResult("SetLayer", scriptbind::Overload<int (*)(T*, int, bool)>(&X::SetLayer))
        .MethodWithErrorResult("ResetPRS", &X::ResetPRS)
        .MethodWithErrorResult("ClearAllChild", &X::ClearAllChild)
        .MethodWithErrorResult("SetPivotX", &X::SetPivotX)
        .MethodWithErrorResult("SetPivotY", &X::SetPivotY)
        .MethodWithErrorResult("SetPivot", &X::SetPivot)
        .MethodWithErrorResult("SetUIPosition", &X::SetUIPosition)
        .MethodWithErrorResult("GetUIPosition", &X::GetUIPosition)
        .MethodWithErrorResult("SetUIPosition3D", &X::SetUIPosition3D)
        .MethodWithErrorResult("SetUIAnchorMin", &X::SetUIAnchorMin)
        .MethodWithErrorResult("SetUIAnchorMax", &X::SetUIAnchorMax)
        .MethodWithErrorResult("SetUISize", &X::SetUISize)
        .MethodWithErrorResult("GetUISize", &X::GetUISize)
        .MethodWithErrorResult("SetUIPivot", &X::SetUIPivot)
        .MethodWithErrorResult("SetUIOffset", &X::SetUIOffset)
        .MethodWithErrorResult("SetColor", scriptbind::Overload<void (*)(T*, uint8_t, uint8_t, uint8_t)>(&X::SetColor))
        .MethodWithErrorResult("SetColor",
                               scriptbind::Overload<void (*)(T*, uint8_t, uint8_t, uint8_t, uint8_t)>(&X::SetColor))
        .MethodWithErrorResult("SetAlpha", &X::SetAlpha)
        .MethodWithErrorResult("SetCanvasGroupAlpha", &X::SetCanvasGroupAlpha)
        .MethodWithErrorResult("SetCanvasDistance", &X::SetCanvasDistance)
        .MethodWithErrorResult("SetSortingOrder", &X::SetSortingOrder)
        .MethodWithErrorResult("SetSortingLayer", &X::SetSortingLayer)
        .MethodWithErrorResult("GetParentCanvasSortingOrder", &X::GetParentCanvasSortingOrder)
        .MethodWithErrorResult("SetFollowTarget", scriptbind::Overload<void (*)(T*, T*)>(&X::SetFollowTarget))
        .MethodWithErrorResult("SetFollowTarget",
                               scriptbind::Overload<void (*)(T*, T*, bool, bool)>(&X::SetFollowTarget))
        .MethodWithErrorResult("SetFollowEnable", &X::SetFollowEnable)
        .MethodWithErrorResult("SetFollowTargetOffset", &X::SetFollowTargetOffset)
        .MethodWithErrorResult("SetBillboardCamera", &X::SetBillboardCamera)
        .MethodWithErrorResult("SetSliderValue", &X::SetSliderValue)
        .MethodWithErrorResult("AddRect", &X::AddRect)
        .MethodWithErrorResult("UpdateRects", &X::UpdateRects)
        .MethodWithErrorResult("ClearRects", &X::ClearRects)
        .MethodWithErrorResult("SetBoxColliderCenter", &X::SetBoxColliderCenter)
        .MethodWithErrorResult("SetBoxColliderSize", &X::SetBoxColliderSize)
        .MethodWithErrorResult("SetFov", &X::SetFov)
        .MethodWithErrorResult("TransformToCanvasLocalPosition", &X::TransformToCanvasLocalPosition)
        .MethodWithErrorResult("EnablePostEffect", &X::EnablePostEffect)
        .MethodWithErrorResult("DisablePostEffect", &X::DisablePostEffect);
}

}  // namespace GameClient
