/*
 * Turns the object in LateUpdate, so camera rotations made during Update already count.
 */
#include "ui/billboard.h"

void Billboard::LateUpdate() {
    if (engine::Transform* camera = _followCameraTransform.Get()) transform()->SetRotation(camera->rotation());
}
