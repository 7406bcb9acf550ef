/*
 * Keeps a process-wide list of component classes, where registration replaces or appends an entry
 * and lookup scans it in order.
 */
#include "platform/lua_engine/component_types.h"

#include <algorithm>
#include <vector>

namespace engine::script {

namespace {

std::vector<ComponentType>& Types() {
    static std::vector<ComponentType> types;
    return types;
}

std::string_view ShortName(std::string_view full) {
    size_t dot = full.rfind('.');
    return dot == std::string_view::npos ? full : full.substr(dot + 1);
}

}  // namespace

// May move the stored entries, so a pointer from FindComponentType must not be kept across a later
// registration.
void RegisterComponentType(ComponentType type) {
    auto& types = Types();
    auto it = std::find_if(types.begin(), types.end(), [&](const ComponentType& t) { return t.name == type.name; });
    if (it != types.end())
        *it = std::move(type);
    else
        types.push_back(std::move(type));
}

const ComponentType* FindComponentType(std::string_view name) {
    const auto& types = Types();
    for (const auto& t : types)
        if (t.name == name) return &t;
    // Runs only after the full names have failed, so an exact name wins over a short one.
    for (const auto& t : types)
        if (ShortName(t.name) == name) return &t;
    return nullptr;
}

}  // namespace engine::script
