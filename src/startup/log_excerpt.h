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

// A field of a server's text (a name or a path of its file list) as a log line quotes it: the
// excerpt of it, with each control byte written as \xNN, so that a NUL cannot cut the line and
// no terminal escape reaches whoever reads the log.
std::string LogQuoted(std::string_view field);

}  // namespace GameClient
