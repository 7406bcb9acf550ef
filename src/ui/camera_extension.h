// The operations on cameras that scripts call as methods of the camera. Screen points are in
// pixels from the lower-left corner. A null camera, or a null rectangle argument, raises
// std::invalid_argument, which the binding layer turns into the script's error result. Main
// thread only.
#pragma once

#include "platform/engine/math.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

struct lua_State;

class CameraExtension {
public:
    CameraExtension() = delete;

    // x and y of the world point at the screen point, at the depth of the near clip plane.
    static void ScreenToWorldPos(engine::Camera* camera, float x, float y, float& resultX, float& resultY);
    // x and y of the screen point of the world point.
    static void WorldToScreenPos(engine::Camera* camera, float x, float y, float z, float& resultX, float& resultY);
    // The screen point, seen through the camera, in the rectangle's local space; (0, 0) when the
    // camera's ray misses the rectangle's plane.
    static void ScreenToUIPos(engine::Camera* camera, engine::ui::RectTransform* rectTransform, float x, float y,
                              float& resultX, float& resultY);
    // The direction right × x + forward × z of the camera, on the ground plane (x, z), of length
    // 1; (0, 0) when it is 0.00001 long or shorter.
    static void CameraToWorldDir2D(engine::Camera* camera, float x, float z, float& resultX, float& resultZ);
    // Whether the screen point, seen through the camera, lies inside the rectangle.
    static bool IsTouchInsideUI(engine::Camera* camera, engine::ui::RectTransform* rectTransform, float x, float y);
    // The distance from the camera at which a plane (screen height × scaleFactor) world units
    // high fills the vertical field of view.
    static float GetSceneUIDistance(engine::Camera* camera, float scaleFactor);
    // The camera's ray through the screen point.
    static engine::Ray ScreenPointToRay(engine::Camera* camera, float x, float y);
    // The engine's time scale (a number of 0 or more); the camera is not used.
    static void SetTimeScale(engine::Camera* camera, float scale);
};

namespace GameClient {
// The script view: the operations as methods of the engine's camera class.
void BindCameraExtension(lua_State* L);
}  // namespace GameClient
