// The kinds of asset a bundle can hold, by type name. The engine's own kinds (TextAsset,
// Texture2D, Sprite, Shader, Material, Font, Mesh, NavMeshData, AudioClip, AnimationClip,
// RuntimeAnimatorController, Prefab) are present from the start; a higher layer adds its own
// (descriptor assets) before it loads them. A kind turns an asset's fields and blob into an
// object, resolving references through the Fields it is handed.
//
// A build has two halves: preparing (parsing the fields text and, for a kind with a decode
// step, decoding the blob), which touches no engine object and may run on a loader thread, and
// the build proper, on the main thread, which makes the object from what was prepared.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/bundles/fields.h"
#include "platform/engine/object.h"

namespace engine {

struct AssetData {
    std::string_view name;          // the asset's name, which the object takes
    Fields fields;                  // valid during the build only
    std::span<const uint8_t> blob;  // empty unless the source had one
    // What the kind's decode step made of the blob, for the build to take (move) out; null or
    // empty when there was none, and the build decodes the blob itself.
    std::any* decoded = nullptr;
};

struct AssetKind {
    using Decode = std::function<std::any(std::span<const uint8_t> blob)>;

    std::string typeName;
    // Kinds that take no blob refuse an asset that has one: a stray file is a content error.
    bool takesBlob = false;
    // Builds the object. Bad data raises (AssetDataError or another std::exception); the
    // loader reports it and the asset loads as none.
    std::function<std::shared_ptr<Object>(const AssetData&)> build;
    // Optional: the costly part of a build that needs no engine object (a picture decoded),
    // run ahead of it on a non-empty blob, on any thread. Raises on bad data as build does.
    Decode decode = {};
};

// An asset made ready for its build: the fields parsed and the blob decoded. Fields that do
// not parse are kept as the error the build reports; a decode that raised is kept in `decoded`
// and raised again where the build takes it (TakeDecoded), so the build's own checks come first
// as they would when it decodes in place.
struct PreparedAsset {
    nlohmann::json fields;
    std::any decoded;
    std::string error;
};

// What a decode step that raised leaves in PreparedAsset::decoded.
struct DecodeFailure {
    std::string message;
};

// The blob's decoded form for a build: taken out of `a` when the decode step ran ahead (its
// failure raised now as AssetDataError), else made now by `decode`.
template <class T>
T TakeDecoded(const AssetData& a, const AssetKind::Decode& decode) {
    if (a.decoded && a.decoded->has_value()) {
        if (auto* failure = std::any_cast<DecodeFailure>(a.decoded)) throw AssetDataError(failure->message);
        T out = std::any_cast<T>(std::move(*a.decoded));
        a.decoded->reset();
        return out;
    }
    return std::any_cast<T>(decode(a.blob));
}

class AssetKinds {
public:
    // False, changing nothing, when the type name is invalid or taken, or build is empty.
    static bool Register(AssetKind kind);
    // Removes a kind that a higher layer added; the engine's own kinds stay.
    static bool Unregister(std::string_view typeName);
    // The kind of that name, or null. The pointer stays valid until the kind is unregistered.
    static const AssetKind* Find(std::string_view typeName);
    // The decode step of the kind of that name, or an empty one (no such kind, no step, or a
    // kind that takes no blob). Any thread; the rest of the registry is main-thread.
    static AssetKind::Decode DecodeOf(std::string_view typeName);
};

// Prepares one asset on any thread: parses the fields text and runs `decode` (which may be
// empty) on a non-empty blob.
PreparedAsset PrepareAsset(std::string_view fieldsText, std::span<const uint8_t> blob, const AssetKind::Decode& decode);

// Builds one asset from what was prepared for it (its decoded form is taken). On failure
// returns null and sets `error` to a text naming the cause.
std::shared_ptr<Object> BuildAsset(std::string_view name, std::string_view typeName, PreparedAsset& prepared,
                                   std::span<const uint8_t> blob, ReferenceResolver& resolver, std::string& error);
// Prepares and builds one asset at once, on the main thread.
std::shared_ptr<Object> BuildAsset(std::string_view name, std::string_view typeName, std::string_view fieldsText,
                                   std::span<const uint8_t> blob, ReferenceResolver& resolver, std::string& error);

}  // namespace engine
