// Readers shared by the descriptor kinds: the relative paths and bundle names that a descriptor
// carries go through the one path rule (core/resource_path.h), so a bad name fails the asset
// with a clear error instead of reaching a folder or a scene-object lookup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/bundles/fields.h"
#include "platform/engine/object.h"

namespace GameClient::DescFields {

// A bundle name, normalised; an empty or refused name fails the field.
std::string BundleName(const engine::Fields& f, std::string_view key);
// A list of bundle names, each normalised.
std::vector<std::string> BundleNames(const engine::Fields& f, std::string_view key);
// A path below a scene object's root ("Panel/Title"), normalised; empty stands for the root.
std::string TransformPath(const engine::Fields& f, std::string_view key);

// A list of references as weak handles; unresolved ones stay in place as none.
template <class T>
std::vector<engine::Ref<T>> RefList(const engine::Fields& f, std::string_view key) {
    std::vector<engine::Ref<T>> out;
    for (T* o : f.References<T>(key)) out.emplace_back(o);
    return out;
}

}  // namespace GameClient::DescFields
