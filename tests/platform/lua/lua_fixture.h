// A fresh script server on top of the engine fixture for each test. The process-wide hooks
// of the binding layer are cleared between tests.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../engine/engine_fixture.h"
#include "lua/class.h"
#include "lua/script_server.h"

class LuaTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server = std::make_unique<luabind::ScriptServer>();
        L = server->State();
    }
    void TearDown() override {
        server.reset();
        luabind::SetErrorHook({});
        luabind::SetModuleLoader({});
        EngineTest::TearDown();
    }

    // Runs a chunk that must succeed and gives its first result.
    luabind::Value Run(const std::string& code) {
        EXPECT_EQ(luaL_loadstring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            ADD_FAILURE() << code << "\n-> " << lua_tostring(L, -1);
            lua_pop(L, 1);
            return {};
        }
        luabind::Value v = luabind::Value::FromStack(L, -1);
        lua_pop(L, 1);
        return v;
    }
    template <class T>
    T RunAs(const std::string& code) {
        luabind::Value v = Run(code);
        const T* p = v.As<T>();
        EXPECT_NE(p, nullptr) << code;
        return p ? *p : T{};
    }
    // Runs statements that must raise and gives the error message ("" when they did not).
    std::string ErrorOf(const std::string& code) {
        auto v = Run("local ok, e = pcall(function() " + code + " end) if ok then return '' end return tostring(e)");
        const std::string* s = v.As<std::string>();
        return s ? *s : "";
    }

    std::unique_ptr<luabind::ScriptServer> server;
    lua_State* L = nullptr;
};
