// The base of the shell's managers: one instance per type, made on first use with the
// parameterless constructor and kept for the rest of the process. Main thread only.
//
// Each manager offers its instance under one public name, by a using-declaration of `Instance`
// or of `GetInstance`.
#pragma once

namespace GameClient {

template <class T>
class Singleton {
protected:
    static T& Instance() {
        static T* instance = new T();  // never destroyed: other singletons may use it at exit
        return *instance;
    }
    static T& GetInstance() { return Instance(); }

    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

}  // namespace GameClient
