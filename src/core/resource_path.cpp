#include "core/resource_path.h"

#include "platform/engine/relative_path.h"
#include "platform/web/web_request.h"

namespace GameClient {

std::optional<std::string> ResourcePath::Validate(std::string_view path, bool allowEmpty) {
    if (path.empty()) return allowEmpty ? std::optional<std::string>(std::string()) : std::nullopt;
    return engine::NormalizeRelativePath(path);
}

std::string ResourcePath::CaseKey(std::string_view path) {
    std::string key(path);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::string ResourcePath::EncodeForUrl(std::string_view path) { return engine::web::UrlEncode(path, true); }

}  // namespace GameClient
