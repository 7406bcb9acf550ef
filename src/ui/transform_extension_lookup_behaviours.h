// Look-ups of the shell's scene behaviours and controllers: following, billboards, the camera's
// post effect, particles and materials.
#pragma once

#include "ui/billboard.h"
#include "ui/effect_controller.h"
#include "ui/follow_target.h"
#include "ui/material_controller.h"
#include "ui/post_effector.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline ::FollowTarget* FollowTarget(const engine::Transform& t) { return First<::FollowTarget>(t); }
inline ::Billboard* Billboard(const engine::Transform& t) { return First<::Billboard>(t); }
inline ::PostEffector* PostEffector(const engine::Transform& t) { return First<::PostEffector>(t); }
inline ::EffectController* EffectController(const engine::Transform& t) { return First<::EffectController>(t); }
inline ::MaterialController* MaterialController(const engine::Transform& t) {
    return First<::MaterialController>(t);
}

}  // namespace TransformLookup
