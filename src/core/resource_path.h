// The one check for relative paths that come from outside (file lists, descriptors, bundle
// names): backslashes become slashes first; then an absolute path, a ".." component, a NUL,
// or an empty component is refused. A path that passes can be appended to a base folder
// without leaving it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace GameClient {

class ResourcePath {
public:
    // The normalised path, or none when it is refused. The empty path is refused unless
    // `allowEmpty`.
    static std::optional<std::string> Validate(std::string_view path, bool allowEmpty = false);
    // Percent-encodes every byte of each '/'-separated segment that is not unreserved, for
    // use in a URL path.
    static std::string EncodeForUrl(std::string_view path);
};

}  // namespace GameClient
