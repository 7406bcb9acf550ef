// Look-ups of the controls: the engine's selectables and what derives from them.
#pragma once

#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline engine::ui::Selectable* Selectable(const engine::Transform& t) { return First<engine::ui::Selectable>(t); }
inline engine::ui::Slider* Slider(const engine::Transform& t) { return First<engine::ui::Slider>(t); }
// The engine's input field and the shell's own (CustomInputTextField).
inline engine::ui::InputField* InputField(const engine::Transform& t) { return First<engine::ui::InputField>(t); }

}  // namespace TransformLookup
