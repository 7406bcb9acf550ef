// The one check for relative paths that come from outside (file lists, descriptors, bundle
// names, scripts' resource names). A path that passes can be appended to a base folder
// without leaving it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The relative path with backslashes turned into slashes and repeated or trailing slashes
// dropped, or none when it is empty, absolute (a leading slash or a drive letter), holds a
// ".." or "." part, a NUL or a control character, or is longer than `maxBytes`.
std::optional<std::string> NormalizeRelativePath(std::string_view path, size_t maxBytes = 1024);

}  // namespace engine
