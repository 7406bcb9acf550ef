/*
 * Words the layer's failures: as exceptions that carry the argument's index, or as the
 * false-plus-text pair a raw function returns.
 */
#include "platform/lua/error.h"

#include <lauxlib.h>

namespace scriptbind {

// The base is initialized first, so problem is copied into the message before it is moved: index 2
// with "no number" reads "bad argument #2 (no number)".
ArgumentError::ArgumentError(int index, std::string problem)
    : Error("bad argument #" + std::to_string(index) + " (" + problem + ")"),
      _index(index),
      _problem(std::move(problem)) {}

std::string TypeNameAt(lua_State* L, int index) {
    // Nothing is pushed when the metafield is missing, so only this branch pops, after copying the
    // string.
    if (luaL_getmetafield(L, index, "__name") != LUA_TNIL) {
        std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : luaL_typename(L, index);
        lua_pop(L, 1);
        return name;
    }
    return luaL_typename(L, index);
}

void ThrowTypeMismatch(lua_State* L, int index, std::string_view expected) {
    throw ArgumentError(index, std::string(expected) + " expected, got " + TypeNameAt(L, index));
}

int ErrorResult(lua_State* L, std::string_view text) {
    luaL_checkstack(L, 2, nullptr);
    lua_pushboolean(L, 0);
    lua_pushlstring(L, text.data(), text.size());
    return 2;
}

int ErrorResult(lua_State* L, const std::exception& e) { return ErrorResult(L, e.what()); }

}  // namespace scriptbind
