// The component and transform kinds a scene-object template can name, by type name. The layers
// that own components register them (the UI layer: Image, Text, Canvas, RectTransform, ...);
// a template is instantiated with whatever is registered at that moment.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/bundles/fields.h"
#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace engine {

// The objects of one instantiation, found by their path below its root (names joined by '/';
// the empty path is the root itself). Fields that name another object of the same template
// ("content": "Viewport/Content") are read through it once the whole tree exists.
class TemplateObjects {
public:
    explicit TemplateObjects(Transform& root) : _root(root) {}
    Transform& root() const { return _root; }
    // The transform at the path the field holds; null when the field is absent. A path that
    // names no object raises AssetDataError.
    Transform* Find(const Fields& f, std::string_view key) const;
    // The first T on the object at the field's path; null when the field is absent. No object
    // there, or no T on it, raises AssetDataError.
    template <class T>
    T* Get(const Fields& f, std::string_view key) const {
        Transform* t = Find(f, key);
        if (!t) return nullptr;
        if (auto* same = dynamic_cast<T*>(t)) return same;
        T* c = t->gameObject()->GetComponent<T>();
        if (!c) f.Fail(key, "the object at '" + f.String(key) + "' has no such component");
        return c;
    }

private:
    Transform& _root;
};

struct ComponentKind {
    std::string typeName;
    // Adds a new component of the kind to the object and returns it.
    std::function<Component*(GameObject&)> add;
    // Sets the component from the template's fields; may be empty. Raising (AssetDataError or
    // another std::exception) fails the instantiation.
    std::function<void(Component&, const Fields&)> apply;
    // Sets the fields that name other objects of the template; runs once the whole tree is
    // built, before it wakes. May be empty; raising fails the instantiation like apply.
    std::function<void(Component&, const Fields&, const TemplateObjects&)> link;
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

// The same with a link step.
template <class T>
ComponentKind ComponentKindOf(std::string typeName, std::function<void(T&, const Fields&)> apply,
                              std::function<void(T&, const Fields&, const TemplateObjects&)> link) {
    ComponentKind k = ComponentKindOf<T>(std::move(typeName), std::move(apply));
    if (link)
        k.link = [link](Component& c, const Fields& f, const TemplateObjects& o) { link(static_cast<T&>(c), f, o); };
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
