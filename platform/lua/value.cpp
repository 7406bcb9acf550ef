/*
 * Carries script values into a C++ variant and back. FromStack chooses the alternative by Lua
 * type, copying plain values and wrapping the rest in reference types, and Push visits the variant
 * to do the reverse. An Array is pushed as a table, which would come back as a TableRef.
 */
#include "platform/lua/value.h"

#include <lauxlib.h>

namespace scriptbind {

Value Value::FromStack(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN: return Value(static_cast<bool>(lua_toboolean(L, index)));
        case LUA_TNUMBER:
            // Lua has one type tag for both number kinds, so 3 is kept as lua_Integer and 3.0 as
            // double, and each goes back as the kind it was.
            if (lua_isinteger(L, index)) return Value(lua_tointeger(L, index));
            return Value(static_cast<double>(lua_tonumber(L, index)));
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            return Value(std::string(s, len));
        }
        case LUA_TTABLE: return Value(TableRef::FromStack(L, index));
        case LUA_TFUNCTION: return Value(FunctionRef::FromStack(L, index));
        case LUA_TNONE:
        case LUA_TNIL: return Value();
        default: return Value(Reference::FromStack(L, index));
    }
}

void Value::Push(lua_State* L) const {
    luaL_checkstack(L, 1, nullptr);
    std::visit(
        [L](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                lua_pushnil(L);
            else if constexpr (std::is_same_v<T, bool>)
                lua_pushboolean(L, v);
            else if constexpr (std::is_same_v<T, lua_Integer>)
                lua_pushinteger(L, v);
            else if constexpr (std::is_same_v<T, double>)
                lua_pushnumber(L, v);
            else if constexpr (std::is_same_v<T, std::string>)
                lua_pushlstring(L, v.data(), v.size());
            else if constexpr (std::is_same_v<T, Array>)
                Stack<Array>::Push(L, v);
            else
                v.Push(L);
        },
        _v);
}

}  // namespace scriptbind
