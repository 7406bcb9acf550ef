// Components live on scene objects. MonoBehaviour is the base of components with a life
// cycle: the player calls Awake when the component is added to an active object, Start
// before its first Update, then Update and LateUpdate each frame while it is active and
// enabled, the application notices, OnGUI in the overlay pass, and OnDestroy at the end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/task.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    const char* TypeName() const override { return "Component"; }

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;

    template <class T>
    T* GetComponent() const;

protected:
    void OnObjectDestroyed() override;
    // Called when the component is added (the object may be inactive).
    virtual void OnAttached() {}
    // Called when the object it lives on becomes active or inactive in the hierarchy.
    virtual void OnHierarchyActiveChanged(bool active) { (void)active; }

private:
    friend class GameObject;
    GameObject* _gameObject = nullptr;
};

// A component that can be switched on and off.
class Behaviour : public Component {
public:
    const char* TypeName() const override { return "Behaviour"; }
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

protected:
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    void OnAttached() override;
    void OnHierarchyActiveChanged(bool active) override;

private:
    friend class GameObject;
    bool _enabled = true;
    bool _enableCalled = false;
    void SyncEnabled();
};

class MonoBehaviour : public Behaviour {
public:
    MonoBehaviour();
    ~MonoBehaviour() override;
    const char* TypeName() const override { return "MonoBehaviour"; }

    // Per-frame tasks that belong to this component: they stop when it is destroyed or its
    // object becomes inactive.
    TaskHandle StartCoroutine(Task task);
    void StopCoroutine(const TaskHandle& handle);
    void StopAllCoroutines();

    // Timed calls of an operation declared by name (DeclareInvokable), on game time.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float repeatRate);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // A text message sent to the object by name (the platform's messages); true when handled.
    virtual bool ReceiveMessage(std::string_view method, std::string_view argument) {
        (void)method;
        (void)argument;
        return false;
    }

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focus) { (void)focus; }
    virtual void OnApplicationQuit() {}

    void DeclareInvokable(std::string name, std::function<void()> fn);

    void OnObjectDestroyed() override;
    void OnAttached() override;
    void OnHierarchyActiveChanged(bool active) override;

private:
    friend class Player;
    friend class BehaviourList;
    bool _awoken = false;
    bool _started = false;
    std::unordered_map<std::string, std::function<void()>> _invokables;
    void EnsureAwake();
};

// A component type as a value: its name and a factory. AppInterface.AddComponent takes one.
struct ComponentType {
    std::string name;
    std::function<std::shared_ptr<Component>()> create;
};

template <class T>
ComponentType TypeOf(std::string name) {
    return {std::move(name), [] { return std::make_shared<T>(); }};
}

}  // namespace engine

// GameObject needs the complete component classes; it also defines Component::GetComponent.
#include "platform/engine/game_object.h"
