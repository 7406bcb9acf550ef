// Text from native memory, read as UTF-8 the way the whole program reads it (platform/engine/utf8.h):
// every byte sequence that is not well-formed UTF-8 becomes one U+FFFD for each maximal bad
// subpart.
#pragma once

#include <string>
#include <string_view>

namespace CloudVoiceIM {

// Well-formed UTF-8 with each ill-formed part replaced by U+FFFD.
std::string DecodeUtf8(std::string_view bytes);

}  // namespace CloudVoiceIM
