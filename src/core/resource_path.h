// Relative paths from file lists and descriptors, checked by the engine's one rule
// (platform/engine/relative_path.h), and their form in a URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace GameClient {

class ResourcePath {
public:
    // The normalised path ("a\\b//c/" becomes "a/b/c"), or none when it is refused. The
    // empty path is refused unless `allowEmpty`.
    static std::optional<std::string> Validate(std::string_view path, bool allowEmpty = false);
    // The key under which paths name one file on a file system that ignores letter case, as
    // the writable folder may: ASCII letters in lower case.
    static std::string CaseKey(std::string_view path);
    // Percent-encodes every byte of each '/'-separated segment that is not unreserved, for
    // use in a URL path.
    static std::string EncodeForUrl(std::string_view path);
};

}  // namespace GameClient
