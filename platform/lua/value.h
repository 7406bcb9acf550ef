// A script value of any type, for C++ code that passes values through without knowing their
// type in advance (calling a script function by name with whatever arguments, handing back
// whatever it returned).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <lua.h>

#include "platform/lua/reference.h"
#include "platform/lua/stack.h"

namespace scriptbind {

class Value {
public:
    // Several values at once; pushed as a table with the keys 1..n.
    using Array = std::vector<Value>;

    Value() = default;  // nil
    Value(std::nullptr_t) {}
    Value(bool b) : _v(b) {}
    template <class T>
    requires(std::integral<T> && !std::same_as<T, bool>) Value(T i) : _v(static_cast<lua_Integer>(i)) {}
    Value(double d) : _v(d) {}
    Value(float f) : _v(static_cast<double>(f)) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(const char* s) : _v(std::string(s)) {}
    Value(TableRef t) : _v(std::move(t)) {}
    Value(FunctionRef f) : _v(std::move(f)) {}
    Value(Reference r) : _v(std::move(r)) {}  // userdata, threads
    Value(Array a) : _v(std::move(a)) {}

    // A table becomes a TableRef, a function a FunctionRef, a userdata or thread a Reference.
    static Value FromStack(lua_State* L, int index);
    void Push(lua_State* L) const;

    bool IsNil() const { return std::holds_alternative<std::monostate>(_v); }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(_v);
    }
    // The value as T, or null when it holds another type.
    template <class T>
    const T* As() const {
        return std::get_if<T>(&_v);
    }

private:
    std::variant<std::monostate, bool, lua_Integer, double, std::string, TableRef, FunctionRef, Reference, Array> _v;
};

template <>
struct Stack<Value> {
    static void Push(lua_State* L, const Value& v) { v.Push(L); }
    static Value Get(lua_State* L, int index) { return Value::FromStack(L, index); }
    static int Match(lua_State*, int) { return kConvertible; }
};

template <class... A>
std::optional<std::vector<Value>> FunctionRef::CallForResults(const A&... args) const {
    lua_State* L = detail::StateForUse(_cell.get(), "function");
    if (!L) return std::nullopt;
    detail::StackRestore restore(L);
    int handler = Prepare(L, args...);
    if (!handler) return std::nullopt;
    if (!detail::CallWithHandler(L, handler, static_cast<int>(sizeof...(A)), LUA_MULTRET)) return std::nullopt;
    std::vector<Value> results;
    for (int i = handler + 1; i <= lua_gettop(L); ++i) results.push_back(Value::FromStack(L, i));
    return results;
}

}  // namespace scriptbind
