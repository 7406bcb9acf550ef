// Scene objects: a name, a layer, an active flag, one transform and the components on it.
// The registry owns them; destroying one destroys its components and its children.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace engine {

class Transform;

class GameObject final : public Object {
public:
    // Makes an active scene object with a plain transform at the scene root.
    static GameObject* Create(std::string name = "New Game Object");
    // The first active scene object of that name, or null.
    static GameObject* Find(std::string_view name);
    // Every scene object alive, in creation order.
    static std::vector<GameObject*> All();

    explicit GameObject(std::string name);
    ~GameObject() override;
    const char* TypeName() const override { return "GameObject"; }

    Transform* transform() const { return _transform; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(const ComponentType& type);

    // Replaces the plain transform by a transform of a derived kind (a UI rectangle), keeping
    // its parent, children, sibling index and pose. Returns the new transform.
    template <class T>
    T* ReplaceTransform() {
        auto t = std::make_shared<T>();
        T* raw = t.get();
        SwapTransform(std::move(t));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->IsDestroyed()) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->IsDestroyed()) out.push_back(p);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::shared_ptr<Component>>& components() const { return _components; }

    void SetActive(bool active);
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;

    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }

    // Scene objects marked so survive a scene change (with their children).
    void SetDontDestroyOnLoad(bool keep) { _dontDestroyOnLoad = keep; }
    bool dontDestroyOnLoad() const { return _dontDestroyOnLoad; }

protected:
    void OnObjectDestroyed() override;

private:
    friend class Transform;
    friend class Component;
    void Attach(std::shared_ptr<Component> c);
    void Detach(Component* c);
    void SwapTransform(std::shared_ptr<Transform> t);
    void NotifyActiveChanged(bool wasActive);
    // Depth first from this object; `visit` returns false to stop. Inactive objects (and
    // what lies below them) are skipped unless includeInactive.
    void VisitHierarchy(bool includeInactive, const std::function<bool(GameObject*)>& visit) const;
    void VisitParents(const std::function<bool(GameObject*)>& visit) const;

    Transform* _transform = nullptr;
    std::vector<std::shared_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _dontDestroyOnLoad = false;
    int _layer = 0;
    std::string _tag = "Untagged";
};

// Switches scenes: every scene object not marked to survive (nor below one that is) goes.
class SceneManager {
public:
    static void LoadEmptyScene();
};

}  // namespace engine

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitHierarchy(includeInactive, [&](GameObject* go) {
        found = go->GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    VisitHierarchy(includeInactive, [&](GameObject* go) {
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
        return true;
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    T* found = nullptr;
    VisitParents([&](GameObject* go) {
        found = go->GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

}  // namespace engine
