// Look-ups of the shell's controllers of an object's particles and materials.
#pragma once

#include "ui/effect_controller.h"
#include "ui/material_controller.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline ::EffectController* EffectController(const engine::Transform& t) { return First<::EffectController>(t); }
inline ::MaterialController* MaterialController(const engine::Transform& t) { return First<::MaterialController>(t); }

}  // namespace TransformLookup
