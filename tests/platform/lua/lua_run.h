// Runs Lua chunks for a test on a state of its own. A chunk that does not load or raises is a
// test failure carrying Lua's message, never a crash of the binary.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "lua.hpp"
#include "platform/lua/value.h"

namespace luatest {

// Runs a chunk that must succeed and gives its first result (nil after a failure).
inline scriptbind::Value Run(lua_State* L, const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        ADD_FAILURE() << code << "\n-> " << lua_tostring(L, -1);
        lua_pop(L, 1);
        return {};
    }
    scriptbind::Value v = scriptbind::Value::FromStack(L, -1);
    lua_pop(L, 1);
    return v;
}

// The same for a first result that must be a T (T{} after a failure).
template <class T>
T RunAs(lua_State* L, const std::string& code) {
    scriptbind::Value v = Run(L, code);
    const T* p = v.As<T>();
    EXPECT_NE(p, nullptr) << code;
    return p ? *p : T{};
}

}  // namespace luatest
