/*
 * Resolves Java-style calls by name, against per-object tables for instances and one process-wide
 * registry for classes. Each lookup happens under a mutex, and the callable found is copied out
 * and run after the lock is released, so it can use the same object or the registry again. Failed
 * lookups surface as JavaException with a Java-style message.
 */
#include "platform/android/java.h"

namespace engine::android {

namespace {
std::mutex g_classMutex;
// A function-local static is built on first use, so classes can be registered during static
// initialization. Callers hold g_classMutex.
std::unordered_map<std::string, JavaClass::Definition>& Classes() {
    static std::unordered_map<std::string, JavaClass::Definition> classes;
    return classes;
}
}  // namespace

JavaValue JavaObject::CallValue(const std::string& method, const JavaArgs& args) {
    Method m;
    {
        std::lock_guard lock(_mutex);
        auto it = _methods.find(method);
        if (it == _methods.end())
            throw JavaException("java.lang.NoSuchMethodError: no method " + method + " in " + _className);
        // A copy, so the running function stays alive even if the method redefines itself.
        m = it->second;
    }
    return m(*this, args);  // outside the lock: methods call back into the object
}

// Returns a copy, though an object value still refers to the shared object. A field set to null is
// found; only a field never set raises.
JavaValue JavaObject::Get(const std::string& field) const {
    std::lock_guard lock(_mutex);
    auto it = _fields.find(field);
    if (it == _fields.end()) throw JavaException("java.lang.NoSuchFieldError: " + field + " in " + _className);
    return it->second;
}

void JavaObject::Set(const std::string& field, JavaValue value) {
    std::lock_guard lock(_mutex);
    _fields[field] = std::move(value);
}

void JavaObject::DefineMethod(const std::string& name, Method method) {
    std::lock_guard lock(_mutex);
    _methods[name] = std::move(method);
}

// Only the name is kept, so an existing JavaClass sees a definition registered again later under
// that name.
JavaClass::JavaClass(const std::string& name) : _name(name) {
    std::lock_guard lock(g_classMutex);
    if (!Classes().count(name)) throw JavaException("java.lang.ClassNotFoundException: " + name);
}

JavaValue JavaClass::GetStaticValue(const std::string& field) const {
    std::lock_guard lock(g_classMutex);
    auto& def = Classes().at(_name);
    auto it = def.staticFields.find(field);
    if (it == def.staticFields.end()) throw JavaException("java.lang.NoSuchFieldError: " + field + " in " + _name);
    return it->second;
}

JavaValue JavaClass::CallStaticValue(const std::string& method, const JavaArgs& args) const {
    StaticMethod m;
    {
        std::lock_guard lock(g_classMutex);
        auto& def = Classes().at(_name);
        auto it = def.staticMethods.find(method);
        if (it == def.staticMethods.end())
            throw JavaException("java.lang.NoSuchMethodError: no static method " + method + " in " + _name);
        m = it->second;
    }
    return m(args);
}

std::shared_ptr<JavaObject> JavaClass::New(const std::string& className, const JavaArgs& args) {
    Constructor c;
    {
        std::lock_guard lock(g_classMutex);
        auto it = Classes().find(className);
        if (it == Classes().end()) throw JavaException("java.lang.ClassNotFoundException: " + className);
        c = it->second.constructor;
    }
    // A class may be registered without a constructor, as InstallActivity does for the player
    // class; such a class has static members but cannot be instantiated.
    if (!c) throw JavaException("java.lang.InstantiationException: " + className);
    return c(args);
}

void JavaClass::Register(const std::string& name, Definition definition) {
    std::lock_guard lock(g_classMutex);
    // Replaces the whole definition, so static fields set earlier are lost unless the new one
    // carries them.
    Classes()[name] = std::move(definition);
}

void JavaClass::Unregister(const std::string& name) {
    std::lock_guard lock(g_classMutex);
    // The definition's values are destroyed while g_classMutex is held, so a destructor that runs
    // here must not use the registry.
    Classes().erase(name);
}

void JavaClass::SetStaticField(const std::string& className, const std::string& field, JavaValue value) {
    std::lock_guard lock(g_classMutex);
    // Creates an empty class when the name is unknown, after which JavaClass accepts that name.
    // Other members of an existing class stay.
    Classes()[className].staticFields[field] = std::move(value);
}

}  // namespace engine::android
