/*
 * Keeps the process-wide table of asset kinds and runs the kind that an asset's type name selects.
 * The table fills itself with the engine's kinds at first use, so registering, finding and
 * building need no start-up call. BuildAsset turns a std::exception from a build into an error
 * text, which is why build functions can report bad data by throwing.
 */
#include "bundles/asset_kinds.h"

#include <map>
#include <set>

#include "bundles/builtin_kinds.h"
#include "bundles/resource_path.h"

namespace engine {

namespace {
struct Registry {
    // Node-based, so Find's pointers survive later registrations.
    std::map<std::string, AssetKind, std::less<>> kinds;
    // The names that Unregister refuses to remove.
    std::set<std::string, std::less<>> builtin;
    Registry() {
        for (AssetKind& k : BuiltinAssetKinds()) {
            builtin.insert(k.typeName);
            // The key is copied out first because the same call moves from `k`.
            std::string name = k.typeName;
            kinds.emplace(std::move(name), std::move(k));
        }
    }
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

bool AssetKinds::Register(AssetKind kind) {
    if (!IsValidTypeName(kind.typeName) || !kind.build) return false;
    auto& r = R();
    if (r.kinds.count(kind.typeName)) return false;
    std::string name = kind.typeName;
    r.kinds.emplace(std::move(name), std::move(kind));
    return true;
}

bool AssetKinds::Unregister(std::string_view typeName) {
    auto& r = R();
    if (r.builtin.count(typeName)) return false;
    auto it = r.kinds.find(typeName);
    if (it == r.kinds.end()) return false;
    r.kinds.erase(it);
    return true;
}

const AssetKind* AssetKinds::Find(std::string_view typeName) {
    auto& r = R();
    auto it = r.kinds.find(typeName);
    return it == r.kinds.end() ? nullptr : &it->second;
}

std::shared_ptr<Object> BuildAsset(std::string_view name, std::string_view typeName, std::string_view fieldsText,
                                   std::span<const uint8_t> blob, ReferenceResolver& resolver, std::string& error) {
    const AssetKind* kind = AssetKinds::Find(typeName);
    if (!kind) {
        error = "unknown asset type '" + std::string(typeName) + "'";
        return nullptr;
    }
    // An empty blob counts as none, so it passes for every kind.
    if (!blob.empty() && !kind->takesBlob) {
        error = std::string(typeName) + " takes no blob";
        return nullptr;
    }
    // Parsing is inside the try too, so malformed fields text ends as an error like any bad value.
    // `fields` must outlive the build, which reads it through Fields.
    try {
        nlohmann::json fields = ParseFieldsText(fieldsText);
        // A copy of the function: a build may load other assets, whose kinds must not move it.
        auto build = kind->build;
        auto obj = build(AssetData{name, Fields(fields, &resolver), blob});
        // A build that returns null without throwing still leaves a cause for the caller to log.
        if (!obj) error = std::string(typeName) + " built nothing";
        return obj;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace engine
