// Look-ups of the engine's colliders.
#pragma once

#include "platform/ui/physics.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

// A collider of any kind.
inline engine::Collider* Collider(const engine::Transform& t) { return First<engine::Collider>(t); }
inline engine::BoxCollider* BoxCollider(const engine::Transform& t) { return First<engine::BoxCollider>(t); }

}  // namespace TransformLookup
