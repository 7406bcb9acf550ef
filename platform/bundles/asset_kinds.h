// The kinds of asset a bundle can hold, by type name. The engine's own kinds (TextAsset,
// Texture2D, Sprite, Shader, Material, Font, Mesh, NavMeshData, AudioClip, AnimationClip,
// RuntimeAnimatorController, Prefab) are present from the start; a higher layer adds its own
// (descriptor assets) before it loads them. A kind turns an asset's fields and blob into an
// object, resolving references through the Fields it is handed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "bundles/fields.h"
#include "engine/object.h"

namespace engine {

struct AssetData {
    std::string_view name;           // the asset's name, which the object takes
    Fields fields;                   // valid during the build only
    std::span<const uint8_t> blob;   // empty unless the source had one
};

struct AssetKind {
    std::string typeName;
    // Kinds that take no blob refuse an asset that has one: a stray file is a content error.
    bool takesBlob = false;
    // Builds the object. Bad data raises (AssetDataError or another std::exception); the
    // loader reports it and the asset loads as none.
    std::function<std::shared_ptr<Object>(const AssetData&)> build;
};

class AssetKinds {
public:
    // False, changing nothing, when the type name is invalid or taken, or build is empty.
    static bool Register(AssetKind kind);
    // Removes a kind that a higher layer added; the engine's own kinds stay.
    static bool Unregister(std::string_view typeName);
    // The kind of that name, or null. The pointer stays valid until the kind is unregistered.
    static const AssetKind* Find(std::string_view typeName);
};

// Builds one asset: parses the fields text, finds the kind and runs it. On failure returns
// null and sets `error` to a text naming the cause.
std::shared_ptr<Object> BuildAsset(std::string_view name, std::string_view typeName, std::string_view fieldsText,
                                   std::span<const uint8_t> blob, ReferenceResolver& resolver, std::string& error);

}  // namespace engine
