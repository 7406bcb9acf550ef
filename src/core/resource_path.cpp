#include "core/resource_path.h"

#include "engine/relative_path.h"

namespace GameClient {

std::optional<std::string> ResourcePath::Validate(std::string_view path, bool allowEmpty) {
    if (path.empty()) return allowEmpty ? std::optional<std::string>(std::string()) : std::nullopt;
    return engine::NormalizeRelativePath(path);
}

std::string ResourcePath::EncodeForUrl(std::string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace GameClient
