// The look-up of the shell's rich text. A family of its own: the rich text brings its click
// listener and the atlas descriptions, which only its own operations need (a plain text look-up
// finds it through transform_extension_lookup_graphics.h).
#pragma once

#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"  // emoji_text.h needs it complete
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline ::EmojiText* EmojiText(const engine::Transform& t) { return First<::EmojiText>(t); }

}  // namespace TransformLookup
