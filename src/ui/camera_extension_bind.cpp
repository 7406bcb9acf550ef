/*
 * Registers the camera operations on the engine's camera class for scripts. Each is a static
 * function whose first parameter is the camera the script calls it on.
 */
#include "platform/lua/class.h"
#include "ui/camera_extension.h"

namespace GameClient {

void BindCameraExtension(lua_State* L) {
    using X = CameraExtension;
    // The operations report bad arguments by throwing, so they are bound in the form that yields
    // an error result.
    scriptbind::Class<engine::Camera>(L)
        .MethodWithErrorResult("ScreenToWorldPos", &X::ScreenToWorldPos)
        .MethodWithErrorResult("WorldToScreenPos", &X::WorldToScreenPos)
        .MethodWithErrorResult("ScreenToUIPos", &X::ScreenToUIPos)
        .MethodWithErrorResult("CameraToWorldDir2D", &X::CameraToWorldDir2D)
        .MethodWithErrorResult("IsTouchInsideUI", &X::IsTouchInsideUI)
        .MethodWithErrorResult("GetSceneUIDistance", &X::GetSceneUIDistance)
        .MethodWithErrorResult("ScreenPointToRay", &X::ScreenPointToRay)
        .MethodWithErrorResult("SetTimeScale", &X::SetTimeScale);
}

}  // namespace GameClient
