// Conversions between the UTF-8 of scripts and the UTF-16 code units of UI text. UTF-8 is read
// as everywhere in the program (platform/engine/utf8.h): each maximal ill-formed subpart becomes one
// U+FFFD and nothing else is dropped; a lone surrogate of UTF-16 becomes U+FFFD in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace engine::ui {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace engine::ui
