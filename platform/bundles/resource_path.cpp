/*
 * Stateless checks on names: one normalises a bundle name, one cuts it to its folder, and two
 * accept or refuse a single name.
 */
#include "platform/bundles/resource_path.h"

#include "platform/bundles/limits.h"

namespace engine {

std::optional<std::string> NormalizeBundleName(std::string_view name) {
    return NormalizeRelativePath(name, BundleLimits::kMaxBundleNameBytes);
}

std::string BundleFolderOf(std::string_view bundleName) {
    size_t dot = bundleName.rfind('.');
    // Only the last dot counts: "a.b.ab" gives "a.b".
    return std::string(dot == std::string_view::npos ? bundleName : bundleName.substr(0, dot));
}

bool IsValidAssetName(std::string_view name) {
    if (name.empty() || name.size() > BundleLimits::kMaxAssetNameBytes || name[0] == '.') return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up, as in UTF-8 names, would be negative without
        // the cast and be refused.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool IsValidTypeName(std::string_view name) {
    if (name.empty() || name.size() > BundleLimits::kMaxTypeNameBytes) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace engine
