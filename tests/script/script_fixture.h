// The core fixture plus a fresh script host in raw mode, reading scripts from data/scripts, with
// the classes of the core, asset and script layers registered.
#pragma once

#include <lauxlib.h>
#include <lua.h>

#include "../core/core_fixture.h"
#include "platform/lua/script_server.h"
#include "script/bind/assets_bind.h"
#include "script/bind/core_bind.h"
#include "script/script_manager.h"
#include "script/sdk_helper.h"

class ScriptTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        UseRawScripts();
        using namespace GameClient;
        _listId = scriptbind::AddRegistrationList(3, [] {
            return std::vector<scriptbind::RegisterFunction>{
                BindAppInterface,      BindAssetConfig,  BindGameConfig,     BindGameConstants, BindGameStateMachine,
                BindScriptManager,     BindSdkHelper,    BindSdkEvent,       BindUserRecord,    BindFileUtils,
                BindGameTool,          BindHttpRequest,  BindJsonConverter,  BindSqliteTool,    BindZipUtility,
                BindAssetBundleLoader, BindAssetManager, BindAssetPathCache, BindAudioDesc,     BindModelPrefabDesc,
                BindParticleDesc,      BindShaderDesc,   BindUIAtlasDesc,    BindUIPrefabDesc};
        });
    }
    void TearDown() override {
        scriptbind::RemoveRegistrationList(_listId);
        CoreTest::TearDown();
    }
    // The host of the current instance set: Renew makes a fresh one, as the next launch does.
    GameClient::ScriptManager& host() { return GameClient::ScriptManager::GetInstance(); }
    // A fresh instance set with the host's raw mode set again.
    void Renew() {
        CoreTest::Renew();
        UseRawScripts();
    }

    void Script(const std::string& file, const std::string& text) { dir.Write("data/scripts/" + file, text); }
    // Writes main.lua, then Init and StartLoadScript in raw mode; true when it loaded.
    bool Load(const std::string& mainText) {
        Script("main.lua", mainText);
        host().Init();
        host().StartLoadScript();
        return host().IsLoadFinish();
    }
    // Runs a chunk in the host's state; gives the first result as text ("nil" for none).
    std::string Eval(const std::string& code) {
        lua_State* L = host().GetLuaState();
        int top = lua_gettop(L);
        std::string out = "nil";
        if (luaL_dostring(L, code.c_str()) != LUA_OK)
            out = std::string("error: ") + lua_tostring(L, -1);
        else if (lua_gettop(L) > top)
            out = luaL_tolstring(L, top + 1, nullptr);
        lua_settop(L, top);
        return out;
    }
    int _listId = 0;
    static void UseRawScripts() {
        GameClient::GameConfig::SetClientConfig("ScriptRawMode", "true");
        GameClient::GameConfig::SetClientConfig("ScriptRawPath", "scripts");
    }

    int Count(engine::LogType type, const std::string& part) const {
        int n = 0;
        for (auto& m : logs)
            if (m.type == type && m.message.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    // Made before anything a derived fixture holds, so that it closes after all of them: no
    // native service is left holding a state that has closed.
    GameClient::ScriptManager* _hostFirst = &GameClient::ScriptManager::GetInstance();
};
