// A UI test with a script server: the engine classes the shell's bindings lean on, registered
// by hand as the engine's own lists would, and a helper that runs a chunk.
#pragma once

#include <memory>
#include <string>

#include "../platform/lua/lua_run.h"
#include "event_fixture.h"
#include "platform/lua/class.h"
#include "platform/lua/script_server.h"

struct ScriptUiTest : EventTest {
    void SetUp() override {
        EventTest::SetUp();
        server = std::make_unique<scriptbind::ScriptServer>();
        L = server->State();
        scriptbind::Class<engine::Object>(L, "engine.Object").Property("name", &engine::Object::name);
        scriptbind::Class<engine::Component, engine::Object>(L, "engine.Component")
            .Property("gameObject", &engine::Component::gameObject);
        scriptbind::Class<engine::Transform, engine::Component>(L, "engine.Transform");
        scriptbind::Class<engine::GameObject, engine::Object>(L, "engine.GameObject")
            .Function("Find", [](const std::string& n) { return engine::GameObject::Find(n); })
            .Property("transform", &engine::GameObject::transform);
    }
    void TearDown() override {
        server.reset();
        EventTest::TearDown();
    }
    // Runs a chunk that must succeed; its first result (lua_run.h).
    scriptbind::Value Run(const std::string& code) { return luatest::Run(L, code); }
    template <class T>
    T RunAs(const std::string& code) {
        return luatest::RunAs<T>(L, code);
    }

    std::unique_ptr<scriptbind::ScriptServer> server;
    lua_State* L = nullptr;
};
