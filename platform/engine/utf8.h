// UTF-8 as the whole program reads it: UI text, the voice SDK's texts and the ASCII text form of
// the MD5 all decode through here, so a bad byte means the same thing everywhere.
//
// A byte sequence that is not well-formed UTF-8 reads as U+FFFD, one for each maximal subpart:
// the longest start of a well-formed sequence, or else a single byte (the replacement practice
// the Unicode standard recommends). So "\xC0\xAF" (C0 never starts a sequence) gives two, a
// lead byte cut short by ASCII gives one and the ASCII after it is kept, and a surrogate or an
// overlong form gives one per byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at `pos` (which must lie inside `bytes`); moves `pos` past it, or
// past the maximal subpart that reads as U+FFFD.
char32_t ReadUtf8(std::string_view bytes, size_t& pos);

// Appends the UTF-8 form of a Unicode scalar value; a surrogate or a value above U+10FFFF is
// appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace engine
