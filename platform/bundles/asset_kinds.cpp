/*
 * Keeps the table of asset kinds and turns one asset's fields and blob into an object.
 * PrepareAsset does the half that needs no engine object and stores its failures as data;
 * BuildAsset then looks the kind up, checks what was prepared and runs the kind's build, turning
 * exceptions into an error text. The overload that takes the fields text runs both halves in a
 * row, with the decode step fetched through DecodeOf.
 */
#include "platform/bundles/asset_kinds.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/bundles/builtin_kinds.h"
#include "platform/bundles/resource_path.h"

namespace engine {

namespace {
struct Registry {
    // Registrations and finds are main-thread; DecodeOf may come from a loader thread, so it
    // and the changes take the lock.
    std::mutex mutex;
    // Node-based, so Find's pointers survive later registrations.
    std::map<std::string, AssetKind, std::less<>> kinds;
    std::set<std::string, std::less<>> builtin;
    Registry() {
        for (AssetKind& k : BuiltinAssetKinds()) {
            builtin.insert(k.typeName);
            // The map key is a separate copy, so moving the kind into the table cannot empty it.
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
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.kinds.count(kind.typeName)) return false;
    std::string name = kind.typeName;
    r.kinds.emplace(std::move(name), std::move(kind));
    return true;
}

bool AssetKinds::Unregister(std::string_view typeName) {
    auto& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.builtin.count(typeName)) return false;
    auto it = r.kinds.find(typeName);
    if (it == r.kinds.end()) return false;
    r.kinds.erase(it);
    return true;
}

const AssetKind* AssetKinds::Find(std::string_view typeName) {
    auto& r = R();
    // Takes no lock: changes to the map come from this same main thread, and loader threads only
    // read it.
    auto it = r.kinds.find(typeName);
    return it == r.kinds.end() ? nullptr : &it->second;
}

AssetKind::Decode AssetKinds::DecodeOf(std::string_view typeName) {
    auto& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.kinds.find(typeName);
    // Returns a copy of the function, so a loader thread can run it after the lock is released,
    // even if the kind is unregistered meanwhile.
    return it != r.kinds.end() && it->second.takesBlob ? it->second.decode : AssetKind::Decode();
}

PreparedAsset PrepareAsset(std::string_view fieldsText, std::span<const uint8_t> blob,
                           const AssetKind::Decode& decode) {
    PreparedAsset out;
    try {
        out.fields = ParseFieldsText(fieldsText);
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
    if (decode && !blob.empty()) {
        try {
            out.decoded = decode(blob);
        } catch (const std::exception& e) {
            out.decoded = DecodeFailure{e.what()};
        }
    }
    return out;
}

std::shared_ptr<Object> BuildAsset(std::string_view name, std::string_view typeName, PreparedAsset& prepared,
                                   std::span<const uint8_t> blob, ReferenceResolver& resolver, std::string& error) {
    const AssetKind* kind = AssetKinds::Find(typeName);
    if (!kind) {
        error = "unknown asset type '" + std::string(typeName) + "'";
        return nullptr;
    }
    if (!blob.empty() && !kind->takesBlob) {
        error = std::string(typeName) + " takes no blob";
        return nullptr;
    }
    // Checked after the kind, so an asset of unknown type whose fields are also malformed is
    // reported as an unknown type.
    if (!prepared.error.empty()) {
        error = prepared.error;
        return nullptr;
    }
    try {
        // A copy of the function: a build may load other assets, whose kinds must not move it.
        auto build = kind->build;
        auto obj = build(AssetData{name, Fields(prepared.fields, &resolver), blob, &prepared.decoded});
        // A build that returns null without raising would otherwise leave the error text unset.
        if (!obj) error = std::string(typeName) + " built nothing";
        return obj;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

std::shared_ptr<Object> BuildAsset(std::string_view name, std::string_view typeName, std::string_view fieldsText,
                                   std::span<const uint8_t> blob, ReferenceResolver& resolver, std::string& error) {
    // An unknown type gets an empty decode step here; the kind lookup in the other overload then
    // reports it.
    PreparedAsset prepared = PrepareAsset(fieldsText, blob, AssetKinds::DecodeOf(typeName));
    return BuildAsset(name, typeName, prepared, blob, resolver, error);
}

}  // namespace engine
