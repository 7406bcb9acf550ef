#include "voice/utf8_text.h"

#include <cstdint>

namespace CloudVoiceIM {

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The range the second byte of a sequence must lie in, given its lead byte (Unicode table 3-7);
// later continuation bytes are 0x80..0xBF. Overlong forms, surrogates and values above
// U+10FFFF all fail here.
bool SecondByteFits(uint8_t lead, uint8_t b) {
    switch (lead) {
        case 0xE0: return b >= 0xA0 && b <= 0xBF;
        case 0xED: return b >= 0x80 && b <= 0x9F;
        case 0xF0: return b >= 0x90 && b <= 0xBF;
        case 0xF4: return b >= 0x80 && b <= 0x8F;
        default: return b >= 0x80 && b <= 0xBF;
    }
}

int SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;  // a continuation byte, C0, C1 or F5..FF: never a lead
}
}  // namespace

std::string DecodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t lead = static_cast<uint8_t>(bytes[i]);
        int len = SequenceLength(lead);
        if (len == 1) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a sequence cut short is one bad subpart.
        size_t k = 1;
        while (k < static_cast<size_t>(len) && i + k < bytes.size()) {
            uint8_t b = static_cast<uint8_t>(bytes[i + k]);
            bool fits = (k == 1) ? SecondByteFits(lead, b) : (b >= 0x80 && b <= 0xBF);
            if (!fits) break;
            ++k;
        }
        if (k == static_cast<size_t>(len)) out.append(bytes.substr(i, k));
        else out += kReplacement;
        i += k;
    }
    return out;
}

}  // namespace CloudVoiceIM
