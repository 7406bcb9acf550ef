#include "core/resource_path.h"

namespace GameClient {

std::optional<std::string> ResourcePath::Validate(std::string_view path, bool allowEmpty) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty()) return allowEmpty ? std::optional<std::string>(p) : std::nullopt;
    if (p.find('\0') != std::string::npos) return std::nullopt;
    if (p.front() == '/') return std::nullopt;
    if (p.size() >= 2 && p[1] == ':') return std::nullopt;  // a drive letter
    size_t start = 0;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        std::string_view seg(p.data() + start, (slash == std::string::npos ? p.size() : slash) - start);
        if (seg.empty() || seg == ".." || seg == ".") return std::nullopt;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return p;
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
