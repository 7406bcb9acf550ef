// A UI test with a script server: the engine classes the shell's bindings lean on, registered
// by hand as the engine's own lists would, and a helper that runs a chunk.
#pragma once

#include <memory>
#include <string>

#include "event_fixture.h"
#include "lua/class.h"
#include "lua/script_server.h"
#include "lua/value.h"

struct ScriptUiTest : EventTest {
    void SetUp() override {
        EventTest::SetUp();
        server = std::make_unique<luabind::ScriptServer>();
        L = server->State();
        luabind::Class<engine::Object>(L, "engine.Object").Property("name", &engine::Object::name);
        luabind::Class<engine::Component, engine::Object>(L, "engine.Component")
            .Property("gameObject", &engine::Component::gameObject);
        luabind::Class<engine::Transform, engine::Component>(L, "engine.Transform");
        luabind::Class<engine::GameObject, engine::Object>(L, "engine.GameObject")
            .Function("Find", [](const std::string& n) { return engine::GameObject::Find(n); })
            .Property("transform", &engine::GameObject::transform);
    }
    void TearDown() override {
        server.reset();
        EventTest::TearDown();
    }
    // Runs a chunk that must succeed; its first result.
    luabind::Value Run(const std::string& code) {
        if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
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

    std::unique_ptr<luabind::ScriptServer> server;
    lua_State* L = nullptr;
};
