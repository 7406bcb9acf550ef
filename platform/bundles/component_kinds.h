// The component and transform kinds a scene-object template can name, by type name. The layers
// that own components register them (the UI layer: Image, Text, Canvas, RectTransform, ...);
// a template is instantiated with whatever is registered at that moment.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bundles/fields.h"
#include "engine/component.h"
#include "engine/transform.h"

namespace engine {

struct ComponentKind {
    std::string typeName;
    // Adds a new component of the kind to the object and returns it.
    std::function<Component*(GameObject&)> add;
    // Sets the component from the template's fields; may be empty. Raising (AssetDataError or
    // another std::exception) fails the instantiation.
    std::function<void(Component&, const Fields&)> apply;
};

// A kind for the component class T, which must be default-constructible.
template <class T>
ComponentKind ComponentKindOf(std::string typeName, std::function<void(T&, const Fields&)> apply = {}) {
    ComponentKind k;
    k.typeName = std::move(typeName);
    k.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
    if (apply) k.apply = [apply](Component& c, const Fields& f) { apply(static_cast<T&>(c), f); };
    return k;
}

class ComponentKinds {
public:
    // False, changing nothing, when the name is empty or taken, or add is empty.
    static bool Register(ComponentKind kind);
    static bool Unregister(std::string_view typeName);
    static const ComponentKind* Find(std::string_view typeName);
};

// How a node's transform is made: "Transform" (the plain one, always present) or a kind that
// replaces it (the UI layer's "RectTransform", through GameObject::ReplaceTransform<T>()).
struct TransformKind {
    std::string typeName;
    // Replaces the object's plain transform and returns the new one.
    std::function<Transform*(GameObject&)> replace;
    // Sets kind-specific fields after the local pose; may be empty.
    std::function<void(Transform&, const Fields&)> apply;
};

template <class T>
TransformKind TransformKindOf(std::string typeName, std::function<void(T&, const Fields&)> apply = {}) {
    TransformKind k;
    k.typeName = std::move(typeName);
    k.replace = [](GameObject& go) -> Transform* { return go.ReplaceTransform<T>(); };
    if (apply) k.apply = [apply](Transform& t, const Fields& f) { apply(static_cast<T&>(t), f); };
    return k;
}

class TransformKinds {
public:
    static constexpr std::string_view kPlain = "Transform";
    // False when the name is empty, taken or "Transform", or replace is empty.
    static bool Register(TransformKind kind);
    static bool Unregister(std::string_view typeName);
    // The plain kind is found too; its replace is empty.
    static const TransformKind* Find(std::string_view typeName);
};

}  // namespace engine
