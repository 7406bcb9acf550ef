// Helpers shared by the two sprite-glyph texts (image_text.h, img_text.h): the atlas sprite that
// draws one code unit, and the rounding of glyph sizes.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "assets/ui_atlas_desc.h"
#include "platform/ui/utf.h"

// The sprite name of code unit `c`: the prefix immediately followed by the character in UTF-8.
// Half of a surrogate pair names no sprite: on its own it is no character, and a sprite name
// cannot hold it.
inline std::optional<std::string> GlyphSpriteName(const std::string& prefix, char16_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;
    return prefix + engine::ui::Utf16ToUtf8(std::u16string_view(&c, 1));
}

// The atlas's sprite that draws code unit `c`; none when the atlas has no sprite of that name.
inline engine::Sprite* GlyphSprite(UIAtlasDesc& atlas, const std::string& prefix, char16_t c) {
    auto name = GlyphSpriteName(prefix, c);
    return name ? atlas.GetSprite(*name) : nullptr;
}

// Glyph sizes round to the nearest integer, a value exactly halfway going to the even one;
// nearbyint in the default rounding mode is exactly that.
inline float RoundHalfEven(float v) { return std::nearbyint(v); }
