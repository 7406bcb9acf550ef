// The base of the shell's managers: one instance per type, made on first use with the
// parameterless constructor and kept by the current instance set (platform/engine/instance_set.h).
// The process's own set keeps it for the rest of the process; a set that the composition root
// opens (the player program's main, a test) destroys it when it closes, and the next use makes a
// fresh one. Main thread only.
//
// Each manager offers its instance under one public name, by a using-declaration of `Instance`
// or of `GetInstance`.
#pragma once

#include "platform/engine/instance_set.h"

namespace GameClient {

template <class T>
class Singleton {
protected:
    static T& Instance() {
        return engine::InstanceSet::Get<T>([] { return new T(); });
    }
    static T& GetInstance() { return Instance(); }
    // The instance when the current set has made it; null otherwise. Makes nothing.
    static T* Existing() { return engine::InstanceSet::Find<T>(); }

    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

}  // namespace GameClient
