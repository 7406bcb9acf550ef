/*
 * Copies the target's transform in the late update; the offset follows the world axes and does not
 * turn with the target.
 */
#include "ui/follow_target.h"

void FollowTarget::LateUpdate() {
    engine::Transform* target = _target.Get();
    if (!_enable || !target) return;
    engine::Transform* own = transform();
    if (_followRotation) own->SetRotation(target->rotation());
    if (_followScale) own->SetLocalScale(target->localScale());
    own->SetPosition(target->position() + _offset);
}
