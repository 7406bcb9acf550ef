/*
 * Reads one code point at a time and appends it re-encoded; ReadUtf8 advances the index itself.
 */
#include "voice/utf8_text.h"

#include "platform/engine/utf8.h"

namespace CloudVoiceIM {

std::string DecodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) engine::AppendUtf8(out, engine::ReadUtf8(bytes, i));
    return out;
}

}  // namespace CloudVoiceIM
