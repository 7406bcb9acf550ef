// The shell's class registry: each registration function registers exactly one class under its
// documented name, in the documented order, and nothing else becomes a class on the way.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include "app/bind_custom.h"
#include "platform/bt/registry.h"
#include "platform/lua/script_server.h"
#include "platform/lua_engine/registration_lists.h"

using GameClient::BindCustom;

namespace {

// Every class table reachable from the globals, by its dotted path (class tables carry a
// metatable; the plain tables on the way are namespaces or enumerations).
constexpr const char* kClassPaths = R"(
    local found, seen = {}, {[_G] = true, [package] = true}
    local function walk(t, prefix)
        for k, v in next, t do
            if type(k) == 'string' and type(v) == 'table' and not seen[v] then
                seen[v] = true
                local path = prefix and prefix .. '.' .. k or k
                if getmetatable(v) ~= nil then found[path] = true end
                walk(v, path)
            end
        end
    end
    walk(_G, nil)
    return found)";

std::vector<std::string> ClassPaths(lua_State* L) {
    EXPECT_EQ(luaL_dostring(L, kClassPaths), LUA_OK) << lua_tostring(L, -1);
    std::vector<std::string> paths;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pop(L, 1);
        paths.emplace_back(lua_tostring(L, -1));
    }
    lua_pop(L, 1);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The registry's table: the shell's 40 classes, the behaviour-tree runtime's block under its own
// names, then the general types.
std::vector<std::string> DocumentedOrder() {
    std::vector<std::string> names = {
        "AudioDesc",
        "ClickEventTriggerListener",
        "DragEventTriggerListener",
        "EventTriggerListener",
        "FPSMonitor",
        "MaterialController",
        "ShaderDesc",
        "ModelPrefabDesc",
        "ParticleDesc",
        "PostEffector",
        "UIAtlasDesc",
        "UIPrefabDesc",
        "GameClient.AoiManager",
        "GameClient.AppDelegate",
        "GameClient.AppInterface",
        "GameClient.AssetBundleLoader",
        "GameClient.AssetConfig",
        "GameClient.AssetManager",
        "GameClient.AssetPathCache",
        "GameClient.GameConfig",
        "GameClient.GameConstants",
        "GameClient.GameStateMachine",
        "GameClient.LuaProfile",
        "GameClient.MaterialManager",
        "GameClient.NetManager",
        "GameClient.ResUpdate",
        "GameClient.ResDownloadMgr",
        "GameClient.ScriptManager",
        "GameClient.SdkHelper",
        "GameClient.SdkHelper.SdkEvent",
        "GameClient.UIManager",
        "GameClient.UserRecord",
        "GameClient.GameClient",
        "GameClient.InitModule",
        "GameClient.FileUtils",
        "GameClient.GameTool",
        "GameClient.HttpRequest",
        "GameClient.JsonConverter",
        "GameClient.SqliteTool",
        "GameClient.ZipUtility",
    };
    for (auto name : engine::bt::kClassNames) names.emplace_back(name);
    for (const char* name :
         {"ListInt", "DictIntStr", "String", "engine.tween.Vector3Tweener", "engine.tween.RotationTweener"})
        names.emplace_back(name);
    return names;
}

}  // namespace

TEST(BindCustomTest, EachRegistrationAddsItsDocumentedClassInOrder) {
    scriptbind::ScriptServer server;
    lua_State* L = server.State();
    // The engine's classes first, as when the script server starts.
    for (auto list : {engine::script::EngineRegistrationList, engine::script::UiRegistrationList,
                      engine::script::TweenRegistrationList})
        for (auto& f : list()) f(L);

    const auto& functions = BindCustom::GetBindList();
    std::vector<std::string> registered;
    std::vector<std::string> before = ClassPaths(L);
    for (const auto& f : functions) {
        f(L);
        std::vector<std::string> after = ClassPaths(L), added;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        std::string names;  // several classes, or none, show as one entry
        for (auto& a : added) names += (names.empty() ? "" : " + ") + a;
        registered.push_back(names.empty() ? "(nothing)" : names);
        before = std::move(after);
    }

    std::vector<std::string> documented = DocumentedOrder();
    ASSERT_EQ(documented.size(), 209u);
    ASSERT_EQ(registered.size(), documented.size());
    for (size_t i = 0; i < documented.size(); ++i) EXPECT_EQ(registered[i], documented[i]) << "registration " << i + 1;
    EXPECT_EQ(&BindCustom::GetBindList(), &functions) << "the functions are made once";
}
