// Keeps its object facing like a camera: after the frame's updates, the object takes the world
// rotation of the camera's transform. Without one (never set, or destroyed) it leaves the object
// alone.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

class Billboard : public engine::MonoBehaviour {
public:
    const char* TypeName() const override { return "Billboard"; }

    engine::Ref<engine::Transform> _followCameraTransform;

protected:
    void LateUpdate() override;
};
