// The bridge to the Android side, shaped like the engine's Java bridge: classes by fully
// qualified name with static fields, static methods and constructors, and objects whose
// methods are called by name with typed arguments and typed results (objects too, for chains
// of calls). The "Java" classes are registered in this process by the platform (see
// activity.h); tests script their answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine::android {

class JavaObject;

// A runnable handed to the Java side (the engine's Java runnable).
using Runnable = std::function<void()>;

using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                               std::vector<std::string>, std::shared_ptr<JavaObject>, Runnable>;
using JavaArgs = std::vector<JavaValue>;

// A Java exception surfacing in the engine: a missing class, method or field, or a wrong type.
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts a result to T, raising JavaException when it is of another type.
template <class T>
T JavaCast(const JavaValue& v, const std::string& what) {
    if constexpr (std::is_same_v<T, void>) {
        return;
    } else {
        if (auto* p = std::get_if<T>(&v)) return *p;
        if constexpr (std::is_same_v<T, std::string>) {
            if (std::holds_alternative<std::monostate>(v)) return {};  // a null string
        }
        if constexpr (std::is_same_v<T, std::shared_ptr<JavaObject>>) {
            if (std::holds_alternative<std::monostate>(v)) return nullptr;
        }
        throw JavaException("java.lang.ClassCastException: result of " + what + " has another type");
    }
}

class JavaObject : public std::enable_shared_from_this<JavaObject> {
public:
    using Method = std::function<JavaValue(JavaObject& self, const JavaArgs& args)>;

    explicit JavaObject(std::string className) : _className(std::move(className)) {}
    virtual ~JavaObject() = default;
    const std::string& className() const { return _className; }

    // Calls a method by name; an unknown one raises java.lang.NoSuchMethodError.
    JavaValue CallValue(const std::string& method, const JavaArgs& args = {});
    template <class R = void>
    R Call(const std::string& method, const JavaArgs& args = {}) {
        return JavaCast<R>(CallValue(method, args), method);
    }
    JavaValue Get(const std::string& field) const;
    template <class R>
    R Get(const std::string& field) const {
        return JavaCast<R>(Get(field), field);
    }
    void Set(const std::string& field, JavaValue value);

    void DefineMethod(const std::string& name, Method method);

private:
    std::string _className;
    mutable std::mutex _mutex;
    std::unordered_map<std::string, Method> _methods;
    std::unordered_map<std::string, JavaValue> _fields;
};

// A class of the Java side: static fields and methods, and a constructor.
class JavaClass {
public:
    using StaticMethod = std::function<JavaValue(const JavaArgs& args)>;
    using Constructor = std::function<std::shared_ptr<JavaObject>(const JavaArgs& args)>;
    struct Definition {
        std::unordered_map<std::string, JavaValue> staticFields;
        std::unordered_map<std::string, StaticMethod> staticMethods;
        Constructor constructor;
    };

    // Looks the class up; an unknown class raises java.lang.ClassNotFoundException.
    explicit JavaClass(const std::string& name);
    JavaValue GetStaticValue(const std::string& field) const;
    template <class R>
    R GetStatic(const std::string& field) const {
        return JavaCast<R>(GetStaticValue(field), field);
    }
    JavaValue CallStaticValue(const std::string& method, const JavaArgs& args = {}) const;
    template <class R = void>
    R CallStatic(const std::string& method, const JavaArgs& args = {}) const {
        return JavaCast<R>(CallStaticValue(method, args), method);
    }
    // A new object of the class (its constructor).
    static std::shared_ptr<JavaObject> New(const std::string& className, const JavaArgs& args = {});

    // The process's class registry.
    static void Register(const std::string& name, Definition definition);
    static void Unregister(const std::string& name);
    static void SetStaticField(const std::string& className, const std::string& field, JavaValue value);

private:
    std::string _name;
};

}  // namespace engine::android
