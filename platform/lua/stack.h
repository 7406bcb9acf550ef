// Values crossing between C++ and scripts.
//
// Stack<T> converts one C++ type: Push(L, value) pushes it, Get(L, index) reads it (raising
// ArgumentError when the script value does not fit), and Match(L, index) says how well the
// value fits without converting it, so that overloads can be chosen by the script types of
// their arguments. Types are told apart by lua_type: a numeric string is a string, not a
// number. Match levels:
//   kExact        the script type is the parameter's own (an integer for an int, a table for
//                 a vector, a userdata of the class or a derived class for an object);
//   kConvertible  the value converts (a float with an integral value for an int, a number for
//                 a string, nil for a pointer, an optional or a callback);
//   kNoMatch      it does not.
//
// Conversions:
//   bool               boolean; nil reads as false
//   integers           numbers with an integer value, range-checked for the C++ type
//   float, double      numbers
//   enums              integers
//   std::string        strings, raw bytes kept (a number reads as its text, as in Lua)
//   std::string_view   the same, valid while the value stays on the stack
//   std::vector<uint8_t>  strings (byte arrays)
//   std::vector<T>     tables with the keys 1..n
//   std::map, std::unordered_map  tables
//   std::optional<T>   nil for none
//   T* (registered class)  the object's userdata, nil for null; a destroyed engine object
//                      reads as null
//   engine::Ref<T>     as T*
//   lua_State*, void*  a light userdata (the script state, native handles)
//   std::shared_ptr<T> an object scripts share ownership of, seen as its own registered class
//   T by value         a copy held by the userdata
// TableRef, FunctionRef and Value (reference.h, value.h) and Callback (callback.h) add theirs.
#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "platform/lua/error.h"
#include "platform/lua/object.h"

namespace scriptbind {

enum MatchLevel : int { kNoMatch = 0, kConvertible = 1, kExact = 2 };

template <class T>
struct Stack;

// True for the types with a Stack<T> of their own: plain values, as opposed to objects of
// registered classes (which convert through their userdata).
template <class T>
concept HasStack = requires {
    sizeof(Stack<T>);
};

// Stack<T> for values; objects of registered classes by value otherwise.
template <class T>
struct Converter;

template <class T>
void Push(lua_State* L, const T& value) {
    Converter<T>::Push(L, value);
}
inline void Push(lua_State* L, const char* value) {
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
}
template <class T>
T Get(lua_State* L, int index) {
    return Converter<T>::Get(L, index);
}

namespace detail {

// How an object parameter treats nil and destroyed engine objects.
enum class PointerMode {
    Nullable,   // a pointer parameter: both read as null
    Reference,  // a reference parameter: both are errors
    Self,       // the object a method is called on: both are errors
};

template <class T>
std::string ClassName(lua_State* L) {
    return ClassName(L, TypeSlot<T>(), typeid(T));
}

template <class T>
ClassInfo& RequireClass(lua_State* L) {
    if (ClassInfo* cls = FindClass(L, TypeSlot<T>())) return *cls;
    throw Error("class " + ClassName<T>(L) + " is not registered for scripts");
}

template <class T>
T* ToPointer(lua_State* L, int index, PointerMode mode) {
    using U = std::remove_cv_t<T>;
    Box* box = ToBox(L, index);
    if (!box) {
        if (mode == PointerMode::Nullable && lua_isnoneornil(L, index)) return nullptr;
        ThrowTypeMismatch(L, index, ClassName<U>(L));
    }
    if (box->engineObject && !IsAlive(box)) {
        if (mode == PointerMode::Nullable) return nullptr;
        throw ArgumentError(index, "the " + box->cls->name + " has been destroyed");
    }
    ClassInfo* want = FindClass(L, TypeSlot<U>());
    if (box->cls == want) return static_cast<U*>(box->object);
    if (want)
        if (void* p = CastTo(box, want)) return static_cast<U*>(p);
    if constexpr (std::is_base_of_v<engine::Object, U>) {
        // A class between the object's and U may be unregistered; the engine's types know.
        if (box->engineObject)
            if (U* p = dynamic_cast<U*>(box->engineObject)) return p;
    }
    ThrowTypeMismatch(L, index, ClassName<U>(L));
}

template <class T>
bool IsInstance(lua_State* L, int index) {
    using U = std::remove_cv_t<T>;
    const Box* box = ToBox(L, index);
    if (!box) return false;
    ClassInfo* want = FindClass(L, TypeSlot<U>());
    if (box->cls == want) return true;
    if (want && CastTo(box, want)) return true;
    if constexpr (std::is_base_of_v<engine::Object, U>) return box->engineObject && dynamic_cast<U*>(box->engineObject);
    return false;
}

template <class T>
int MatchPointer(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return kConvertible;
    return IsInstance<T>(L, index) ? kExact : kNoMatch;
}

template <class T>
void PushPointer(lua_State* L, T* p) {
    using U = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
        return;
    }
    U* q = const_cast<U*>(p);
    if constexpr (std::is_base_of_v<engine::Object, U>) {
        PushEngine(L, FindClass(L, TypeSlot<U>()), static_cast<engine::Object*>(q), q);
    } else {
        if constexpr (std::is_polymorphic_v<U>) {
            // Scripts see the object's own class when it is registered.
            if (typeid(*q) != typeid(U))
                if (ClassInfo* own = FindClass(L, std::type_index(typeid(*q)))) {
                    PushBorrowed(L, *own, dynamic_cast<void*>(q));
                    return;
                }
        }
        PushBorrowed(L, RequireClass<U>(L), q);
    }
}

template <class T>
void PushShared(lua_State* L, std::shared_ptr<T> p) {
    using U = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
        return;
    }
    if constexpr (std::is_base_of_v<engine::Object, U>) {
        PushPointer(L, p.get());  // the engine owns its objects; scripts hold weak handles
    } else {
        U* q = const_cast<U*>(p.get());
        if constexpr (std::is_polymorphic_v<U>) {
            // Scripts see the object's own class when it is registered, as with pointers.
            if (typeid(*q) != typeid(U))
                if (ClassInfo* own = FindClass(L, std::type_index(typeid(*q)))) {
                    void* whole = dynamic_cast<void*>(q);
                    PushShared(L, *own, std::shared_ptr<void>(std::move(p), whole));
                    return;
                }
        }
        PushShared(L, RequireClass<U>(L), std::shared_ptr<void>(std::move(p), q));
    }
}

template <class T>
std::shared_ptr<T> ToShared(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return nullptr;
    Box* box = ToBox(L, index);
    if (!box || box->kind != BoxKind::Shared) ThrowTypeMismatch(L, index, "shared " + ClassName<T>(L));
    T* p = ToPointer<T>(L, index, PointerMode::Reference);
    return std::shared_ptr<T>(*static_cast<std::shared_ptr<void>*>(box->storage()), p);
}

// Moves a copy of `value` into a new userdata of its class. Types that need more alignment
// than Lua gives userdata memory live on the heap instead.
template <class T>
void PushInline(lua_State* L, T&& value) {
    using U = std::remove_cvref_t<T>;
    static_assert(!std::is_base_of_v<engine::Object, U>, "engine objects are owned by the engine");
    if constexpr (alignof(U) > alignof(void*)) {
        PushShared(L, std::make_shared<U>(std::forward<T>(value)));
    } else {
        Box* box = NewBox(L, RequireClass<U>(L), sizeof(U));
        box->object = new (box->storage()) U(std::forward<T>(value));
        box->kind = BoxKind::Inline;
        box->destroy = [](Box* b) { static_cast<U*>(b->object)->~U(); };
    }
}

const char* IntegerName(size_t size, bool isSigned);

// Reads a table's contents; an element that does not fit is reported against the table
// argument, naming the element.
template <class F>
void RethrowAsElement(lua_State* L, int tableIndex, const std::string& where, F&& read) {
    try {
        read();
    } catch (const ArgumentError& e) {
        (void)L;
        throw ArgumentError(tableIndex, where + ": " + e.problem());
    }
}

}  // namespace detail

template <class T>
struct Converter : Stack<T> {};

template <class T>
requires(!HasStack<T> && std::is_class_v<T>) struct Converter<T> {
    static void Push(lua_State* L, const T& value) { detail::PushInline(L, value); }
    static T Get(lua_State* L, int index) { return *detail::ToPointer<T>(L, index, detail::PointerMode::Reference); }
    static int Match(lua_State* L, int index) { return detail::IsInstance<T>(L, index) ? kExact : kNoMatch; }
};

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
    static bool Get(lua_State* L, int index) {
        int type = lua_type(L, index);
        if (type == LUA_TBOOLEAN) return lua_toboolean(L, index);
        if (type == LUA_TNIL || type == LUA_TNONE) return false;
        ThrowTypeMismatch(L, index, "boolean");
    }
    static int Match(lua_State* L, int index) {
        if (lua_type(L, index) == LUA_TBOOLEAN) return kExact;
        return lua_isnoneornil(L, index) ? kConvertible : kNoMatch;
    }
};

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct Stack<T> {
    static void Push(lua_State* L, T value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
            if (value > static_cast<T>(std::numeric_limits<lua_Integer>::max())) {
                lua_pushnumber(L, static_cast<lua_Number>(value));
                return;
            }
        }
        lua_pushinteger(L, static_cast<lua_Integer>(value));
    }
    static T Get(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TNUMBER) ThrowTypeMismatch(L, index, "number");
        int isInteger = 0;
        lua_Integer v = lua_tointegerx(L, index, &isInteger);
        if (!isInteger) throw ArgumentError(index, "number has no integer representation");
        if (!std::in_range<T>(v))
            throw ArgumentError(index, "value " + std::to_string(v) + " is out of range for " +
                                           detail::IntegerName(sizeof(T), std::is_signed_v<T>));
        return static_cast<T>(v);
    }
    static int Match(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TNUMBER) return kNoMatch;
        int isInteger = 0;
        lua_Integer v = lua_tointegerx(L, index, &isInteger);
        if (!isInteger || !std::in_range<T>(v)) return kNoMatch;
        return lua_isinteger(L, index) ? kExact : kConvertible;
    }
};

template <std::floating_point T>
struct Stack<T> {
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
    static T Get(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TNUMBER) ThrowTypeMismatch(L, index, "number");
        return static_cast<T>(lua_tonumber(L, index));
    }
    static int Match(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TNUMBER) return kNoMatch;
        return lua_isinteger(L, index) ? kConvertible : kExact;
    }
};

template <class T>
requires std::is_enum_v<T>
struct Stack<T> {
    using Underlying = Stack<std::underlying_type_t<T>>;
    static void Push(lua_State* L, T value) { Underlying::Push(L, static_cast<std::underlying_type_t<T>>(value)); }
    static T Get(lua_State* L, int index) { return static_cast<T>(Underlying::Get(L, index)); }
    static int Match(lua_State* L, int index) { return Underlying::Match(L, index); }
};

namespace detail {
// The bytes of a string argument; a number is turned into its text in place, as Lua does.
inline std::string_view StringAt(lua_State* L, int index) {
    int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) ThrowTypeMismatch(L, index, "string");
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    return {s, len};
}
inline int MatchString(lua_State* L, int index) {
    int type = lua_type(L, index);
    return type == LUA_TSTRING ? kExact : type == LUA_TNUMBER ? kConvertible : kNoMatch;
}
}  // namespace detail

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
    static std::string Get(lua_State* L, int index) { return std::string(detail::StringAt(L, index)); }
    static int Match(lua_State* L, int index) { return detail::MatchString(L, index); }
};

template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
    static std::string_view Get(lua_State* L, int index) { return detail::StringAt(L, index); }
    static int Match(lua_State* L, int index) { return detail::MatchString(L, index); }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* value) { scriptbind::Push(L, value); }
    static const char* Get(lua_State* L, int index) { return detail::StringAt(L, index).data(); }
    static int Match(lua_State* L, int index) { return detail::MatchString(L, index); }
};

template <>
struct Stack<std::vector<uint8_t>> {
    static void Push(lua_State* L, const std::vector<uint8_t>& bytes) {
        lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static std::vector<uint8_t> Get(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TSTRING) ThrowTypeMismatch(L, index, "string");
        size_t len = 0;
        auto* p = reinterpret_cast<const uint8_t*>(lua_tolstring(L, index, &len));
        return std::vector<uint8_t>(p, p + len);
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING ? kExact : kNoMatch; }
};

template <class T>
struct Stack<std::vector<T>> {
    static void Push(lua_State* L, const std::vector<T>& values) {
        luaL_checkstack(L, 2, nullptr);
        lua_createtable(L, static_cast<int>(values.size()), 0);
        lua_Integer i = 0;
        for (const auto& v : values) {
            scriptbind::Push(L, v);
            lua_rawseti(L, -2, ++i);
        }
    }
    static std::vector<T> Get(lua_State* L, int index) {
        index = lua_absindex(L, index);
        if (lua_type(L, index) != LUA_TTABLE) ThrowTypeMismatch(L, index, "table");
        luaL_checkstack(L, 1, nullptr);
        std::vector<T> out;
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
        out.reserve(static_cast<size_t>(n));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, i);
            detail::RethrowAsElement(L, index, "element [" + std::to_string(i) + "]",
                                     [&] { out.push_back(scriptbind::Get<T>(L, -1)); });
            lua_pop(L, 1);
        }
        return out;
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? kExact : kNoMatch; }
};

namespace detail {
template <class Map>
struct MapStack {
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    static void Push(lua_State* L, const Map& map) {
        luaL_checkstack(L, 3, nullptr);
        lua_createtable(L, 0, static_cast<int>(map.size()));
        for (const auto& [k, v] : map) {
            scriptbind::Push(L, k);
            scriptbind::Push(L, v);
            lua_rawset(L, -3);
        }
    }
    static Map Get(lua_State* L, int index) {
        index = lua_absindex(L, index);
        if (lua_type(L, index) != LUA_TTABLE) ThrowTypeMismatch(L, index, "table");
        luaL_checkstack(L, 3, nullptr);
        Map out;
        lua_pushnil(L);
        while (lua_next(L, index)) {
            lua_pushvalue(L, -2);  // converted on a copy: lua_next needs the key as it was
            RethrowAsElement(L, index, "key", [&] {
                K key = scriptbind::Get<K>(L, -1);
                RethrowAsElement(L, index, "value", [&] { out.emplace(std::move(key), scriptbind::Get<V>(L, -2)); });
            });
            lua_pop(L, 2);
        }
        return out;
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? kExact : kNoMatch; }
};
}  // namespace detail

template <class K, class V, class C, class A>
struct Stack<std::map<K, V, C, A>> : detail::MapStack<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Stack<std::unordered_map<K, V, H, E, A>> : detail::MapStack<std::unordered_map<K, V, H, E, A>> {};

template <class T>
struct Stack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& value) {
        if (value)
            scriptbind::Push(L, *value);
        else
            lua_pushnil(L);
    }
    static std::optional<T> Get(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return std::nullopt;
        return scriptbind::Get<T>(L, index);
    }
    static int Match(lua_State* L, int index) {
        return lua_isnoneornil(L, index) ? kExact : Converter<T>::Match(L, index);
    }
};

template <>
struct Stack<std::nullptr_t> {
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

// A script state reaches scripts as an opaque light userdata (native handles do the same).
template <>
struct Stack<lua_State*> {
    static void Push(lua_State* L, lua_State* state) { lua_pushlightuserdata(L, state); }
    static lua_State* Get(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TLIGHTUSERDATA) ThrowTypeMismatch(L, index, "light userdata");
        return static_cast<lua_State*>(lua_touserdata(L, index));
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TLIGHTUSERDATA ? kExact : kNoMatch; }
};

// A native handle (a pointer that only a native library reads) is a light userdata too.
template <>
struct Stack<void*> {
    static void Push(lua_State* L, void* handle) { lua_pushlightuserdata(L, handle); }
    static void* Get(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TLIGHTUSERDATA) ThrowTypeMismatch(L, index, "light userdata");
        return lua_touserdata(L, index);
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TLIGHTUSERDATA ? kExact : kNoMatch; }
};

template <class T>
requires std::is_class_v<T>
struct Stack<T*> {
    static void Push(lua_State* L, T* p) { detail::PushPointer(L, p); }
    static T* Get(lua_State* L, int index) { return detail::ToPointer<T>(L, index, detail::PointerMode::Nullable); }
    static int Match(lua_State* L, int index) { return detail::MatchPointer<T>(L, index); }
};

template <class T>
struct Stack<engine::Ref<T>> {
    static void Push(lua_State* L, const engine::Ref<T>& ref) { detail::PushPointer(L, ref.Get()); }
    static engine::Ref<T> Get(lua_State* L, int index) {
        return engine::Ref<T>(detail::ToPointer<T>(L, index, detail::PointerMode::Nullable));
    }
    static int Match(lua_State* L, int index) { return detail::MatchPointer<T>(L, index); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& p) { detail::PushShared(L, p); }
    static std::shared_ptr<T> Get(lua_State* L, int index) { return detail::ToShared<T>(L, index); }
    static int Match(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return kConvertible;
        const detail::Box* box = detail::ToBox(L, index);
        return box && box->kind == detail::BoxKind::Shared && detail::IsInstance<T>(L, index) ? kExact : kNoMatch;
    }
};

}  // namespace scriptbind

// The engine's value types convert as tables wherever conversions are seen.
#include "platform/lua/engine_values.h"
