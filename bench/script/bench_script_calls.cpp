// The shell's call of a main-module function by name (ScriptManager::CallFunction) into a
// script function that does nothing, beside lua_getglobal and lua_pcall of the same function
// in the same state (goal: at most 1.5 times the time). Both run in turns of batches and are
// summed up by their medians. A third loop makes the same Lua API calls as CallFunction, written
// inline with nothing of the shell around them: the least this way of calling can cost.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <lauxlib.h>
#include <lua.h>
#include <unistd.h>

#include "bench/core/timing.h"
#include "core/game_config.h"
#include "platform/engine/application.h"
#include "script/script_manager.h"

namespace {
constexpr int kCallsPerBatch = 20000;
constexpr int kRounds = 31;
}  // namespace

int main() {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("bench_script_calls_" + std::to_string(getpid()));
    fs::create_directories(root / "data/scripts");
    std::ofstream(root / "data/scripts/main.lua") << "function Nothing() end\nreturn { Nothing = Nothing }\n";
    engine::Application::SetFolders((root / "streaming").string(), (root / "persistent").string(),
                                    (root / "data").string(), (root / "resources").string());
    GameClient::GameConfig::SetClientConfig("ScriptRawMode", "true");
    GameClient::GameConfig::SetClientConfig("ScriptRawPath", "scripts");

    auto& host = GameClient::ScriptManager::GetInstance();
    host.Init();
    host.StartLoadScript();
    if (!host.IsLoadFinish()) {
        std::fprintf(stderr, "bench_script_calls: the main module did not load\n");
        return 1;
    }
    lua_State* L = host.GetLuaState();
    bool ok = true;
    auto byName = [&] {
        for (int i = 0; i < kCallsPerBatch; ++i) ok &= host.CallFunction("Nothing");
    };
    auto raw = [&] {
        for (int i = 0; i < kCallsPerBatch; ++i) {
            lua_getglobal(L, "Nothing");
            ok &= lua_pcall(L, 0, 0, 0) == LUA_OK;
        }
    };
    // CallFunction's calls: error function, main table and name pushed, a raw get, the call.
    lua_rawgeti(L, LUA_REGISTRYINDEX, host.GetLuaErrorHandler());
    const lua_CFunction errorFunction = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    luaL_dostring(L, "return { Nothing = Nothing }");
    const int tableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "Nothing");
    const int nameRef = luaL_ref(L, LUA_REGISTRYINDEX);
    auto inlineCalls = [&] {
        for (int i = 0; i < kCallsPerBatch; ++i) {
            ok &= lua_checkstack(L, 4) != 0;
            lua_pushcfunction(L, errorFunction);
            lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
            lua_rawgeti(L, LUA_REGISTRYINDEX, nameRef);
            ok &= lua_rawget(L, -2) == LUA_TFUNCTION;
            ok &= lua_pcall(L, 0, 0, -3) == LUA_OK;
            lua_settop(L, -3);
        }
    };
    byName();
    raw();
    inlineCalls();
    bench::Pair t = bench::MedianOfTurns(kRounds, byName, raw);
    bench::Pair floor = bench::MedianOfTurns(kRounds, inlineCalls, raw);
    fs::remove_all(root);
    if (!ok) {
        std::fprintf(stderr, "bench_script_calls: a call failed\n");
        return 1;
    }
    double ours = t.candidate / kCallsPerBatch * 1e9, theirs = t.baseline / kCallsPerBatch * 1e9;
    std::printf("CallFunction by name: %.1f ns per call; lua_getglobal + lua_pcall: %.1f ns (goal: at most 1.5x)\n",
                ours, theirs);
    std::printf("its Lua API calls alone, inline: %.1f ns; lua_getglobal + lua_pcall beside them: %.1f ns (x%.2f)\n",
                floor.candidate / kCallsPerBatch * 1e9, floor.baseline / kCallsPerBatch * 1e9,
                floor.candidate / floor.baseline);
    bench::PrintFigure("script_call_by_name", ours, "ns/call", "lua_getglobal+lua_pcall", theirs, theirs / ours);
    return 0;
}
