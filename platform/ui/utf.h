// Conversions between the UTF-8 of scripts and the UTF-16 code units of UI text. A malformed
// sequence (a stray or missing continuation byte, an overlong form, a lone surrogate) becomes
// U+FFFD in the output; nothing else is dropped.
#pragma once

#include <string>
#include <string_view>

namespace engine::ui {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace engine::ui
