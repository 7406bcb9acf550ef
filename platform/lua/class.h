// The class builder: declares a C++ class to scripts.
//
//   scriptbind::Class<GameClient::ScriptManager>(L, "GameClient.ScriptManager")
//       .Singleton()
//       .Function("GetInstance", &ScriptManager::GetInstance)
//       .Method("CallFunction", scriptbind::Overload<bool (ScriptManager::*)(const std::string&)>(
//                                   &ScriptManager::CallFunction))
//       .Method("IsLoadFinish", &ScriptManager::IsLoadFinish)
//       .Hidden({"GetLuaTraceback"});
//
// What scripts see:
//   - the class table at the dotted name, the missing tables of the path made on the way
//     (`GameClient.SdkHelper.SdkEvent` lives in the table of `GameClient.SdkHelper`, whichever
//     of the two registers first): static functions (`Class.F(...)`), constructors
//     (`Class.New(...)`), static properties and fields, enumerations (`Class.Kind.Name`);
//   - on instances, `obj:Method(...)`, properties and fields (`obj.name`, `obj.name = v`);
//     members of the base class when not declared by the class itself. Reading an unknown
//     member gives nil; assigning one raises, as does assigning a read-only property.
//   - names given to Hidden read as nil on the class and on its instances, also when a base
//     class has them; registering a hidden name does nothing.
//
// Binding a name twice makes overloads, chosen by argument count, then by the script types of
// the arguments (function.h). A raw function replaces whatever the name held: it reads any
// arguments itself.
//
// Engine objects (engine::Object and derived) reach scripts as weak handles (object.h). Their
// classes need no constructor: the engine makes them.
//
// Registering under a name that already holds a different class, or a value that is no table
// on the path, raises Error.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.h>

#include "platform/lua/function.h"
#include "platform/lua/object.h"

namespace scriptbind {

// Picks one function of an overloaded C++ name: Overload<bool (C::*)(int)>(&C::F).
template <class F>
constexpr F Overload(F f) {
    return f;
}

namespace detail {

// The class-independent part of the builder.
class ClassBuilder {
protected:
    ClassBuilder(lua_State* L, ClassInfo& cls) : _L(L), _cls(cls) {}

    void Name(std::string_view dotted);
    void SetBase(ClassInfo& base, void* (*toBase)(void*));
    void AddFunction(std::string_view name, std::unique_ptr<RecordBase> record, bool isStatic);
    void ReplaceFunction(std::string_view name, std::unique_ptr<RecordBase> record, bool isStatic);
    void AddProperty(std::string_view name, std::unique_ptr<PropertyRecord> property, bool isStatic);
    void AddEnum(std::string_view name, const std::vector<std::pair<std::string, lua_Integer>>& values);
    void Hide(std::string_view name);
    void MarkSingleton() { _cls.singleton = true; }

    lua_State* _L;
    ClassInfo& _cls;
};

// Places a table (at the top of the stack, popped) at a dotted path from the globals.
void PlaceTable(lua_State* L, std::string_view dotted);

// Whether a call signature R(P0, ...) takes a T as its first parameter, by pointer.
template <class T, class Sig>
struct TakesPointerFirst : std::false_type {};
template <class T, class R, class P0, class... P>
struct TakesPointerFirst<T, R(P0, P...)> : std::bool_constant<std::is_pointer_v<P0> && std::is_convertible_v<T*, P0>> {
};

}  // namespace detail

template <class T, class Base = void>
class Class : private detail::ClassBuilder {
public:
    static constexpr bool kEngineObject = std::is_base_of_v<engine::Object, T>;

    // Declares T under its dotted script name, or reopens it when it has that name already.
    Class(lua_State* L, std::string_view scriptName) : ClassBuilder(L, Info(L)) {
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
            SetBase(Class<Base>::Info(L), [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); });
        }
        Name(scriptName);
    }
    // Reopens T to add members (possibly unnamed yet, such as an engine type whose list has
    // not run): the scene-object operations join the engine classes this way.
    explicit Class(lua_State* L) : ClassBuilder(L, Info(L)) {}

    // Every push of the same object gives the same userdata.
    Class& Singleton() {
        MarkSingleton();
        return *this;
    }

    // `Class.New(args...)`: constructs a T that the script owns. Several make overloads.
    template <class... A>
    Class& Constructor() {
        static_assert(!kEngineObject, "the engine makes its objects; bind a factory function");
        AddFunction("New", detail::MakeRecord<false>([](A... a) { return T(std::forward<A>(a)...); }), true);
        return *this;
    }

    // `Class.Name(...)`: a static member function, a free function or a callable.
    template <class F>
    Class& Function(std::string_view name, F f) {
        AddFunction(name, detail::MakeRecord<false>(std::move(f)), true);
        return *this;
    }

    // `obj:Name(...)`: a member function of T (or of a base), or a free function or callable
    // whose first parameter is the object (T*, T&, const T& or engine::Ref<T>).
    template <class F>
    Class& Method(std::string_view name, F f) {
        AddFunction(name, detail::MakeRecord<true>(std::move(f)), false);
        return *this;
    }

    // `obj:Name(...)` for operations that report their failures to the script as the error
    // result (false and the error's text, error.h) instead of raising. f is a free function or
    // callable whose first parameter is a pointer to T: nil and a destroyed object reach it as
    // null, and f decides what that means. A std::exception thrown while f runs gives the error
    // result; an argument that does not convert still raises, as for Method.
    template <class F>
    Class& MethodWithErrorResult(std::string_view name, F f) {
        static_assert(detail::TakesPointerFirst<T, typename detail::Signature<F>::Type>::value,
                      "the first parameter must be a pointer to the class");
        auto record = detail::MakeRecord<false>(std::move(f));
        record->site = detail::Site::Method;
        record->errorResult = true;
        AddFunction(name, std::move(record), false);
        return *this;
    }

    // `Class.Name(...)` served by a raw function, which pushes its results and returns their
    // count. It replaces what the name held.
    Class& RawFunction(std::string_view name, lua_CFunction f) {
        ReplaceFunction(name, std::make_unique<detail::RawRecord>(f), true);
        return *this;
    }
    // `obj:Name(...)` served by a raw member function; the object stays at index 1.
    template <class C>
    Class& RawMethod(std::string_view name, int (C::*f)(lua_State*)) {
        static_assert(std::is_base_of_v<C, T>);
        ReplaceFunction(name, std::make_unique<detail::RawMethodRecord<C>>(f), false);
        return *this;
    }

    // `obj:Name(...)` served by a plain raw function, which finds the object at index 1 and
    // checks it itself (for classes that stay free of the binding layer).
    Class& RawMethod(std::string_view name, lua_CFunction f) {
        ReplaceFunction(name, std::make_unique<detail::RawRecord>(f), false);
        return *this;
    }

    // `obj.name` through a getter (member function, or free function taking T*), and
    // `obj.name = v` through a setter when given.
    template <class G, class S = std::nullptr_t>
    Class& Property(std::string_view name, G getter, S setter = nullptr) {
        AddProperty(name, std::make_unique<detail::InstanceProperty<T, G, S>>(std::move(getter), std::move(setter)),
                    false);
        return *this;
    }
    // `Class.name` through getter() and setter(value).
    template <class G, class S = std::nullptr_t>
    Class& StaticProperty(std::string_view name, G getter, S setter = nullptr) {
        AddProperty(name, std::make_unique<detail::StaticProperty<G, S>>(std::move(getter), std::move(setter)), true);
        return *this;
    }

    // `obj.name` read and written straight from a data member; a const member is read-only.
    template <class C, class V>
    Class& Field(std::string_view name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        if constexpr (std::is_const_v<V>) {
            return Property(name, member);
        } else {
            return Property(name, member, [member](C* self, const V& v) { self->*member = v; });
        }
    }
    // `Class.name` read and written straight from a static variable.
    template <class V>
    Class& StaticField(std::string_view name, V* variable) {
        auto get = [variable]() -> const V& { return *variable; };
        if constexpr (std::is_const_v<V>) {
            return StaticProperty(name, get);
        } else {
            return StaticProperty(name, get, [variable](const V& v) { *variable = v; });
        }
    }

    // `Class.Name.Value`: a table of the enumeration's values as integers.
    template <class E>
    Class& Enum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values) {
        std::vector<std::pair<std::string, lua_Integer>> list;
        for (auto& [n, v] : values) list.emplace_back(n, static_cast<lua_Integer>(v));
        AddEnum(name, list);
        return *this;
    }

    // Names scripts must not see on this class and its instances.
    Class& Hidden(std::initializer_list<std::string_view> names) {
        for (auto n : names) Hide(n);
        return *this;
    }

private:
    template <class, class>
    friend class Class;

    static detail::ClassInfo& Info(lua_State* L) {
        return detail::ClassFor(L, detail::TypeSlot<T>(), typeid(T), kEngineObject);
    }
};

// A table of an enumeration's values as integers at a dotted path: Enum(L, "GameClient.GameStateID", {...}).
template <class E>
void Enum(lua_State* L, std::string_view dotted, std::initializer_list<std::pair<const char*, E>> values) {
    luaL_checkstack(L, 3, nullptr);
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (auto& [n, v] : values) {
        lua_pushinteger(L, static_cast<lua_Integer>(v));
        lua_setfield(L, -2, n);
    }
    detail::PlaceTable(L, dotted);
}

}  // namespace scriptbind
