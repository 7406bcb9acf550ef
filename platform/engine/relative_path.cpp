#include "platform/engine/relative_path.h"

namespace engine {

std::optional<std::string> NormalizeRelativePath(std::string_view path, size_t maxBytes) {
    // The limit applies to the raw input, before separators are dropped.
    if (path.empty() || path.size() > maxBytes) return std::nullopt;
    std::string out;
    out.reserve(path.size());
    std::string part;
    auto flush = [&]() -> bool {
        if (part.empty()) return true;  // repeated or trailing separator
        if (part == "." || part == "..") return false;
        if (!out.empty()) out += '/';
        out += part;
        part.clear();
        return true;
    };
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '\\') c = '/';
        if (c == '/') {
            if (i == 0) return std::nullopt;  // absolute
            if (!flush()) return std::nullopt;
            continue;
        }
        // The cast keeps UTF-8 bytes above 0x7f from looking negative and being refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
        if (i == 1 && c == ':') return std::nullopt;  // a drive letter is absolute too
        part += c;
    }
    // The last part has no separator after it, so it is flushed here.
    if (!flush() || out.empty()) return std::nullopt;
    return out;
}

}  // namespace engine
