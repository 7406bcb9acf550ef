// Component classes by the names scripts give them, for GetComponent and AddComponent by name:
// the full script name ("engine.ui.Image") or its last part ("Image"). A short name that two
// classes share finds the one registered first; the full name always finds its own.
//
// The registration lists name their component classes here as they register them; the shell
// adds its own components the same way.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace engine::script {

struct ComponentType {
    std::string name;  // the full script name
    std::function<bool(const Component*)> isA;
    // Adds one to an object; empty for classes that cannot be added (abstract ones, transforms).
    std::function<Component*(GameObject&)> add;
};

// Registering a full name again replaces its entry.
void RegisterComponentType(ComponentType type);
const ComponentType* FindComponentType(std::string_view name);

template <class T>
void RegisterComponentType(std::string fullName) {
    static_assert(std::is_base_of_v<Component, T>);
    ComponentType type;
    type.name = std::move(fullName);
    type.isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> && !std::is_base_of_v<Transform, T>)
        type.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
    RegisterComponentType(std::move(type));
}

}  // namespace engine::script
