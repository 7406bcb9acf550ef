/*
 * Converts between screen, world and rectangle coordinates through a given camera, and sets the
 * engine's time scale. Apart from the time scale, each operation first passes its pointers through
 * the two Require helpers and then works on references. Results go to the reference parameters
 * last, so a call that raises leaves them untouched. No state is kept between calls.
 */
#include "ui/camera_extension.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/time.h"
#include "ui/transform_extension_lookup.h"

namespace {

// The operation's name is handed on so that a failure can be traced to the script call that caused
// it.
engine::Camera& RequireCamera(engine::Camera* camera, const char* operation) {
    return TransformLookup::Require(camera, operation, "the camera");
}

engine::ui::RectTransform& RequireRect(engine::ui::RectTransform* rect, const char* operation) {
    return TransformLookup::Require(rect, operation, "the rectangle");
}

}  // namespace

void CameraExtension::ScreenToWorldPos(engine::Camera* camera, float x, float y, float& resultX, float& resultY) {
    engine::Camera& self = RequireCamera(camera, "CameraExtension.ScreenToWorldPos");
    // The third component is the depth in front of the camera. At depth 0 a perspective camera
    // would map all screen points to its own position, so the near plane's distance is used.
    const engine::Vector3 world = self.ScreenToWorldPoint({x, y, self.nearClipPlane()});
    resultX = world.x, resultY = world.y;
}

void CameraExtension::WorldToScreenPos(engine::Camera* camera, float x, float y, float z, float& resultX,
                                       float& resultY) {
    const engine::Vector3 screen =
        RequireCamera(camera, "CameraExtension.WorldToScreenPos").WorldToScreenPoint({x, y, z});
    resultX = screen.x, resultY = screen.y;
}

void CameraExtension::ScreenToUIPos(engine::Camera* camera, engine::ui::RectTransform* rectTransform, float x, float y,
                                    float& resultX, float& resultY) {
    static constexpr const char* kOperation = "CameraExtension.ScreenToUIPos";
    // The camera is checked before the rectangle, so with both null the error is about the camera.
    engine::Camera& self = RequireCamera(camera, kOperation);
    engine::ui::RectTransform& rect = RequireRect(rectTransform, kOperation);
    engine::Vector2 local;
    // On a miss the result is reset, so nothing the utility may have left in local reaches the
    // caller.
    if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(&rect, {x, y}, &self, local)) local = {};
    resultX = local.x, resultY = local.y;
}

void CameraExtension::CameraToWorldDir2D(engine::Camera* camera, float x, float z, float& resultX, float& resultZ) {
    engine::Transform* t = RequireCamera(camera, "CameraExtension.CameraToWorldDir2D").transform();
    const engine::Vector3 d = t->right() * x + t->forward() * z;
    // The height is dropped before normalising, so the camera's pitch does not shorten the result.
    // Pitched 60 degrees down with x = 0 and z = 1, the ground part is 0.5 long and is scaled up
    // to 1. Looking straight down it is about 0, and the length test below avoids the division.
    engine::Vector2 ground{d.x, d.z};
    float length = ground.Magnitude();
    ground = length > 0.00001f ? ground * (1.0f / length) : engine::Vector2{};
    resultX = ground.x, resultZ = ground.y;
}

bool CameraExtension::IsTouchInsideUI(engine::Camera* camera, engine::ui::RectTransform* rectTransform, float x,
                                      float y) {
    static constexpr const char* kOperation = "CameraExtension.IsTouchInsideUI";
    engine::Camera& self = RequireCamera(camera, kOperation);
    return engine::ui::RectTransformUtility::RectangleContainsScreenPoint(&RequireRect(rectTransform, kOperation),
                                                                          {x, y}, &self);
}

float CameraExtension::GetSceneUIDistance(engine::Camera* camera, float scaleFactor) {
    engine::Camera& self = RequireCamera(camera, "CameraExtension.GetSceneUIDistance");
    // The factor below turns half the field of view from degrees to radians. A screen 1080 high
    // with scaleFactor 0.01 gives a height of 10.8; at 60 degrees the distance is 5.4 / tan(30°),
    // about 9.35.
    float height = static_cast<float>(engine::Screen::height()) * scaleFactor;
    return height * 0.5f / std::tan(self.fieldOfView() * 0.5f * 0.017453292f);
}

engine::Ray CameraExtension::ScreenPointToRay(engine::Camera* camera, float x, float y) {
    return RequireCamera(camera, "CameraExtension.ScreenPointToRay").ScreenPointToRay({x, y, 0});
}

// Comparisons with NaN are false, so the negated test refuses NaN together with negative values,
// while infinity needs its own check. A scale of 0 passes. The camera is not checked, so null is
// accepted here.
void CameraExtension::SetTimeScale(engine::Camera*, float scale) {
    // The engine would take a negative scale as 0 and a NaN as it is, stalling time for good.
    if (!(scale >= 0) || std::isinf(scale))
        throw std::invalid_argument("CameraExtension.SetTimeScale: the time scale " + std::to_string(scale) +
                                    " is not a number of 0 or more");
    engine::Time::SetTimeScale(scale);
}
