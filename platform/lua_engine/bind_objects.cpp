// Objects, scene objects, components and transforms.
#include <optional>

#include "platform/bundles/prefab.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"

namespace engine::script {

namespace {

using scriptbind::Class;

// Turns the class name a script passes into the ComponentType that the look-ups below and
// AddComponent work with. An unknown name throws instead of giving null, so a misspelt class shows
// up as an error and can't be mistaken for a component that is simply absent.
const ComponentType& RequireType(std::string_view name) {
    if (const ComponentType* t = FindComponentType(name)) return *t;
    throw scriptbind::Error("no component class is named '" + std::string(name) + "'");
}

// Returns the first entry for which isA holds, so the order of the list decides which component
// wins when several match. Gives null when nothing matches.
Component* FirstOf(const std::vector<Component*>& list, const ComponentType& type) {
    for (Component* c : list)
        if (type.isA(c)) return c;
    return nullptr;
}

// Keeps the order of the input list. No match gives an empty vector, not null, so callers can
// iterate over the result without a check.
std::vector<Component*> AllOf(const std::vector<Component*>& list, const ComponentType& type) {
    std::vector<Component*> out;
    for (Component* c : list)
        if (type.isA(c)) out.push_back(c);
    return out;
}

// Scripts give the class as a string, so no template argument can select it: the whole list is
// fetched as Component and then filtered at run time. A known class that the object lacks gives
// null; an unknown class throws.
Component* GetComponent(GameObject* go, const std::string& name) {
    return FirstOf(go->GetComponents<Component>(), RequireType(name));
}
std::vector<Component*> GetComponents(GameObject* go, const std::string& name) {
    return AllOf(go->GetComponents<Component>(), RequireType(name));
}
// An omitted includeInactive counts as false. The whole child list is gathered first, and its
// order decides which match is returned.
Component* GetComponentInChildren(GameObject* go, const std::string& name, std::optional<bool> includeInactive) {
    return FirstOf(go->GetComponentsInChildren<Component>(includeInactive.value_or(false)), RequireType(name));
}
// Same default and same name check as the single look-up above, but keeps every match.
std::vector<Component*> GetComponentsInChildren(GameObject* go, const std::string& name,
                                                std::optional<bool> includeInactive) {
    return AllOf(go->GetComponentsInChildren<Component>(includeInactive.value_or(false)), RequireType(name));
}
// This object first, then each one above it.
Component* GetComponentInParent(GameObject* go, const std::string& name) {
    // Resolved once before the climb, so an unknown name throws straight away and the same type is
    // reused at each level.
    const ComponentType& type = RequireType(name);
    // The climb ends at the transform whose parent is null. For an object C under B under A, the
    // order is C, B, A, and a match on B means A is never examined. Unlike the child look-ups,
    // this one takes no flag about inactive objects.
    for (Transform* t = go->transform(); t; t = t->parent())
        if (Component* c = FirstOf(t->gameObject()->GetComponents<Component>(), type)) return c;
    return nullptr;
}
Component* AddComponent(GameObject* go, const std::string& name) {
    const ComponentType& type = RequireType(name);
    // A type can be known by name and still have no add function. Such a type works in the
    // look-ups but is refused here, before the empty function could be called.
    if (!type.add) throw scriptbind::Error(type.name + " cannot be added to a scene object");
    return type.add(*go);
}

// The component's own object, for the look-ups scripts make on components.
GameObject* OwnerOf(Component* c) {
    // The helpers above dereference the object at once, so a component without one has to be
    // stopped here, with a message the script can read.
    if (!c->gameObject()) throw scriptbind::Error("the component is on no scene object");
    return c->gameObject();
}

}  // namespace

// Registers the base class that the scene object and component bindings name as their parent,
// along with the static functions for destroying and instantiating.
void BindObject(lua_State* L) {
    // Held in a variable because ApplyOverrides needs the same class object once the chain of
    // registrations is done.
    auto object = Class<Object>(L, "engine.Object");
    object.Property("name", &Object::name, [](Object* o, std::string n) { o->SetName(std::move(n)); })
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Method("ToString", &Object::ToString)
        .Function("Destroy", [](Object* o, std::optional<float> delay) { Object::Destroy(o, delay.value_or(0.0f)); })
        .Function("DestroyImmediate", [](Object* o) { Object::DestroyImmediate(o); })
        .Function("DontDestroyOnLoad",
                  [](GameObject* go) {
                      // A nil argument is quietly ignored here, whereas Instantiate below treats a
                      // nil template as an error.
                      if (go) go->SetDontDestroyOnLoad(true);
                  })
        .Function("Instantiate", [](Prefab* prefab, Transform* parent) {
            // Checked before the engine call so the script gets a clear message. The parent has no
            // such check and is passed on as it came, null included.
            if (!prefab) throw scriptbind::Error("there is no template to instantiate");
            return engine::Instantiate(prefab, parent);
        });
    // Comes after the chain, when the entries above are already registered.
    ApplyOverrides(object, "engine.Object");
    // Adds no members of its own; scripts get the type so that they can hold a template and pass
    // it to Instantiate.
    Class<Prefab, Object>(L, "engine.Prefab");
}

// The component methods are the free functions above, which take the object as their first
// parameter and so bind directly as methods. New without a name creates an object called "New Game
// Object".
void BindGameObject(lua_State* L) {
    Class<GameObject, Object>(L, "engine.GameObject")
        .Function("New",
                  [](std::optional<std::string> name) { return GameObject::Create(name.value_or("New Game Object")); })
        .Function("Find", [](const std::string& name) { return GameObject::Find(name); })
        .Property("transform", &GameObject::transform)
        .Property("activeSelf", &GameObject::activeSelf)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Property("layer", &GameObject::layer, &GameObject::SetLayer)
        .Property("tag", &GameObject::tag, [](GameObject* go, std::string t) { go->SetTag(std::move(t)); })
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", [](GameObject* go, const std::string& t) { return go->tag() == t; })
        .Method("GetComponent", &GetComponent)
        .Method("GetComponents", &GetComponents)
        .Method("GetComponentInChildren", &GetComponentInChildren)
        .Method("GetComponentsInChildren", &GetComponentsInChildren)
        .Method("GetComponentInParent", &GetComponentInParent)
        .Method("AddComponent", &AddComponent);
}

// Each look-up goes through OwnerOf to the same helper that the scene object uses, so both give
// the same result for the same name. The only addition is the error for a component that is on no
// object.
void BindComponent(lua_State* L) {
    ComponentClass<Component, Object>(L, "engine.Component")
        .Property("gameObject", &Component::gameObject)
        .Property("transform", &Component::transform)
        .Method("GetComponent", [](Component* c, const std::string& n) { return GetComponent(OwnerOf(c), n); })
        .Method("GetComponents", [](Component* c, const std::string& n) { return GetComponents(OwnerOf(c), n); })
        .Method("GetComponentInChildren",
                [](Component* c, const std::string& n, std::optional<bool> inactive) {
                    return GetComponentInChildren(OwnerOf(c), n, inactive);
                })
        .Method("GetComponentsInChildren",
                [](Component* c, const std::string& n, std::optional<bool> inactive) {
                    return GetComponentsInChildren(OwnerOf(c), n, inactive);
                })
        .Method("GetComponentInParent",
                [](Component* c, const std::string& n) { return GetComponentInParent(OwnerOf(c), n); });
    ComponentClass<Behaviour, Component>(L, "engine.Behaviour")
        .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
        .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
    ComponentClass<MonoBehaviour, Behaviour>(L, "engine.MonoBehaviour")
        .Method("Invoke", &MonoBehaviour::Invoke)
        .Method("InvokeRepeating", &MonoBehaviour::InvokeRepeating)
        .Method("CancelInvoke",
                [](MonoBehaviour* m, std::optional<std::string> name) {
                    // The presence of the argument picks the overload: with a name, the call that
                    // takes one; with nil or nothing, the call without arguments.
                    if (name)
                        m->CancelInvoke(*name);
                    else
                        m->CancelInvoke();
                })
        .Method("IsInvoking", &MonoBehaviour::IsInvoking);
}

// Most entries bind the engine's methods directly; the lambdas are there to supply defaults for
// optional arguments or to handle a null. IsChildOf, for instance, answers false for a nil
// ancestor without asking the engine.
void BindTransform(lua_State* L) {
    using T = Transform;
    ComponentClass<T, Component>(L, "engine.Transform")
        // Setting the parent keeps the world pose, as SetParent does by default.
        .Property("parent", &T::parent, [](T* t, T* parent) { t->SetParent(parent); })
        .Method("SetParent",
                [](T* t, T* parent, std::optional<bool> worldPositionStays) {
                    // An omitted flag means true, the same behaviour as assigning the parent
                    // property. Unlike that property, the method also hands SetParent's result
                    // back to the script.
                    return t->SetParent(parent, worldPositionStays.value_or(true));
                })
        .Property("root", &T::root)
        .Property("childCount", &T::childCount)
        .Method("GetChild", &T::GetChild)
        .Method("GetSiblingIndex", &T::GetSiblingIndex)
        .Method("SetSiblingIndex", &T::SetSiblingIndex)
        .Method("SetAsFirstSibling", &T::SetAsFirstSibling)
        .Method("SetAsLastSibling", &T::SetAsLastSibling)
        .Method("IsChildOf", [](T* t, T* ancestor) { return ancestor && t->IsChildOf(ancestor); })
        .Method("Find", [](T* t, const std::string& path) { return t->Find(path); })
        .Property("localPosition", &T::localPosition, &T::SetLocalPosition)
        .Property("localRotation", &T::localRotation, &T::SetLocalRotation)
        .Property("localScale", &T::localScale, &T::SetLocalScale)
        .Property("localEulerAngles", &T::localEulerAngles, &T::SetLocalEulerAngles)
        .Property("position", &T::position, &T::SetPosition)
        .Property("rotation", &T::rotation, &T::SetRotation)
        .Property("eulerAngles", &T::eulerAngles, &T::SetEulerAngles)
        .Property("lossyScale", &T::lossyScale)
        .Property("forward", &T::forward)
        .Property("right", &T::right)
        .Property("up", &T::up)
        .Method("SetPositionAndRotation", &T::SetPositionAndRotation)
        .Method("TransformPoint", &T::TransformPoint)
        .Method("InverseTransformPoint", &T::InverseTransformPoint)
        .Method("TransformDirection", &T::TransformDirection)
        .Method("LookAt",
                [](T* t, Vector3 point, std::optional<Vector3> up) { t->LookAt(point, up.value_or(Vector3::up())); });
}

}  // namespace engine::script
