// What a log line may quote of a body a server sent: its size and content are not ours (a
// reply of 200 MB, tokens of a session), so a line holds at most the first kLogExcerptBytes,
// cut at a character boundary, with the whole length said when it was cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GameClient {

inline constexpr size_t kLogExcerptBytes = 64;

std::string LogExcerpt(std::string_view body);
std::string LogExcerpt(std::span<const uint8_t> body);

}  // namespace GameClient
