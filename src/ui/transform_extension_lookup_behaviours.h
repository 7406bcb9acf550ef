// Look-ups of the shell's scene behaviours: following, billboards and the camera's post effect.
#pragma once

#include "ui/billboard.h"
#include "ui/follow_target.h"
#include "ui/post_effector.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline ::FollowTarget* FollowTarget(const engine::Transform& t) { return First<::FollowTarget>(t); }
inline ::Billboard* Billboard(const engine::Transform& t) { return First<::Billboard>(t); }
inline ::PostEffector* PostEffector(const engine::Transform& t) { return First<::PostEffector>(t); }

}  // namespace TransformLookup
