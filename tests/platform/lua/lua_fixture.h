// A fresh script server on top of the engine fixture for each test. The process-wide hooks
// of the binding layer are cleared between tests.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../engine/engine_fixture.h"
#include "lua_run.h"
#include "platform/lua/class.h"
#include "platform/lua/script_server.h"

class LuaTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server = std::make_unique<scriptbind::ScriptServer>();
        L = server->State();
    }
    void TearDown() override {
        server.reset();
        scriptbind::SetErrorHook({});
        scriptbind::SetModuleLoader({});
        EngineTest::TearDown();
    }

    // Runs a chunk that must succeed and gives its first result (lua_run.h).
    scriptbind::Value Run(const std::string& code) { return luatest::Run(L, code); }
    template <class T>
    T RunAs(const std::string& code) {
        return luatest::RunAs<T>(L, code);
    }
    // Runs statements that must raise and gives the error message ("" when they did not).
    std::string ErrorOf(const std::string& code) {
        auto v = Run("local ok, e = pcall(function() " + code + " end) if ok then return '' end return tostring(e)");
        const std::string* s = v.As<std::string>();
        return s ? *s : "";
    }

    std::unique_ptr<scriptbind::ScriptServer> server;
    lua_State* L = nullptr;
};
