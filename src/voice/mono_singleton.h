// The voice bridge's singleton base: one engine component of type T, found or created on first
// use of `instance`. T names itself with `static constexpr const char* kFullName` (its name
// with its namespace, dotted), which names the scene object the base creates.
//
// Main thread only. The instance is held weakly: once its scene object is destroyed, `instance`
// finds or creates another. The base's fields are kept, one pair per T, by the current instance
// set (platform/engine/instance_set.h): a fresh set starts playing, with no instance.
#pragma once

#include <string>

#include "platform/engine/instance_set.h"
#include "platform/engine/scene.h"

namespace CloudVoiceIM {

template <class T>
class MonoSingleton : public engine::MonoBehaviour {
public:
    // Null once the instance has seen the application quit. Otherwise the T stored, else the
    // first T on an active scene object, else a new scene object "Singleton of <kFullName>"
    // with a T on it whose Init runs here; only an instance made here is initialised.
    static T* instance() {
        Fields& f = Base();
        if (!f.isPlaying) return nullptr;
        if (!f.m_Instance) f.m_Instance = FindFirst();
        if (!f.m_Instance) {
            auto* go = engine::GameObject::Create(std::string("Singleton of ") + T::kFullName);
            T* made = go->template AddComponent<T>();
            f.m_Instance = made;
            made->Init();
        }
        return f.m_Instance.Get();
    }

    virtual void Init() {}

protected:
    // A T created any other way (placed in a loaded scene) becomes the instance when there is
    // none; it is not initialised.
    void Awake() override {
        if (!Base().m_Instance) Base().m_Instance = static_cast<T*>(this);
    }
    void OnApplicationQuit() override {
        Base().m_Instance.Reset();
        Base().isPlaying = false;
    }

    struct Fields {
        bool isPlaying = true;
        engine::Ref<T> m_Instance;
    };
    static Fields& Base() { return engine::InstanceSet::Get<Fields>(); }

private:
    static T* FindFirst() {
        for (engine::GameObject* go : engine::GameObject::All())
            if (go->activeInHierarchy())
                if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
};

}  // namespace CloudVoiceIM
