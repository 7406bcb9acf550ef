#include "platform/engine/utf8.h"

#include <cstdint>

namespace engine {

namespace {
// The number of bytes a sequence with this lead byte has; 0 for a byte that never leads (a
// continuation byte, C0, C1, F5..FF).
int SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The range the second byte must lie in, given the lead (Unicode table 3-7); later bytes are
// 0x80..0xBF. Overlong forms, surrogates and values above U+10FFFF all fail at the second byte,
// which is what makes the subpart before them maximal.
bool SecondByteFits(uint8_t lead, uint8_t b) {
    switch (lead) {
        case 0xE0: return b >= 0xA0 && b <= 0xBF;
        case 0xED: return b >= 0x80 && b <= 0x9F;
        case 0xF0: return b >= 0x90 && b <= 0xBF;
        case 0xF4: return b >= 0x80 && b <= 0x8F;
        default: return b >= 0x80 && b <= 0xBF;
    }
}
}  // namespace

char32_t ReadUtf8(std::string_view bytes, size_t& pos) {
    const uint8_t lead = static_cast<uint8_t>(bytes[pos]);
    const int len = SequenceLength(lead);
    if (len == 1) {
        ++pos;
        return lead;
    }
    if (len == 0) {
        ++pos;
        return kReplacementCharacter;
    }
    char32_t c = lead & (0x7F >> len);
    size_t k = 1;
    for (; k < static_cast<size_t>(len) && pos + k < bytes.size(); ++k) {
        const uint8_t b = static_cast<uint8_t>(bytes[pos + k]);
        if (!(k == 1 ? SecondByteFits(lead, b) : (b >= 0x80 && b <= 0xBF))) break;
        c = (c << 6) | (b & 0x3F);
    }
    pos += k;
    return k == static_cast<size_t>(len) ? c : kReplacementCharacter;
}

void AppendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace engine
