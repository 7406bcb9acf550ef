/*
 * Shortens and escapes server text for log lines; LogQuoted builds on LogExcerpt.
 */
#include "startup/log_excerpt.h"

namespace GameClient {

std::string LogExcerpt(std::string_view body) {
    if (body.size() <= kLogExcerptBytes) return std::string(body);
    // With 100 bytes and a three-byte character starting at byte 63, the cut moves from 64 to 63
    // and the result ends in "... (100 bytes)".
    size_t cut = kLogExcerptBytes;
    // Never half a UTF-8 sequence: back off its continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
    return std::string(body.substr(0, cut)) + "... (" + std::to_string(body.size()) + " bytes)";
}

std::string LogQuoted(std::string_view field) {
    static const char kHex[] = "0123456789abcdef";
    std::string quoted;
    for (char c : LogExcerpt(field)) {
        // Unsigned, so UTF-8 bytes from 0x80 up are not taken for control bytes and pass
        // unchanged.
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            quoted += "\\x";
            quoted += kHex[b >> 4];
            quoted += kHex[b & 0xf];
        } else {
            quoted += c;
        }
    }
    return quoted;
}

std::string LogExcerpt(std::span<const uint8_t> body) {
    return LogExcerpt(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

}  // namespace GameClient
