// Keeps its object on a target: after the frame's updates, while enabled and the target lives,
// the object takes (when asked) the target's world rotation and its local scale, then the
// target's world position plus a world offset. A destroyed target stops it without error.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"

class FollowTarget : public engine::MonoBehaviour {
public:
    const char* TypeName() const override { return "FollowTarget"; }

    void SetTarget(engine::Transform* target) { _target = target; }
    void SetOffset(float x, float y, float z) { _offset = {x, y, z}; }

    // Written directly by the follow operations as well.
    engine::Ref<engine::Transform> _target;
    engine::Vector3 _offset;
    bool _enable = true;
    bool _followRotation = false;
    bool _followScale = false;

protected:
    void LateUpdate() override;
};
