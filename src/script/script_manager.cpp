#include "script/script_manager.h"

#include <climits>

#include <lauxlib.h>
#include <lua.h>

#include "build_settings.h"
#include "core/file_utils.h"
#include "core/game_config.h"
#include "core/resource_path.h"
#include "core/zip_utility.h"
#include "engine/application.h"
#include "engine/log.h"
#include "lua/script_server.h"

namespace GameClient {

static_assert(build_settings::kScriptDecryptSeed <= UINT32_MAX, "the script cipher seed is a 32-bit value");

ScriptManager::ScriptManager() : _scriptDecryptSeed(static_cast<uint32_t>(build_settings::kScriptDecryptSeed)) {}
ScriptManager::~ScriptManager() = default;

std::string ScriptManager::ModuleFileName(const std::string& moduleName) {
    std::string file = moduleName;
    for (char& c : file)
        if (c == '.') c = '/';
    return file + ".lua";
}

void ScriptManager::Init() {
    if (_luaServer) {
        // Scripts can call Init; a second state would close the one they run in.
        engine::Debug::LogWarning("ScriptManager: Init again ignored, the script state exists");
        return;
    }
    _isRawMode = GameConfig::GetClientConfigBool("ScriptRawMode", false);
    luabind::SetErrorHook([this](const std::string& text) { OnError(text); });
    if (_isRawMode) {
        _scriptPath = FileUtils::CombinePath(engine::Application::dataPath(),
                                             GameConfig::GetClientConfig("ScriptRawPath", ""));
        luabind::SetModuleLoader([this](const std::string& name) { return RawFileLoader(name); });
    } else {
        luabind::SetModuleLoader([this](const std::string& name) { return ResFileLoader(name); });
    }
    _luaServer = std::make_unique<luabind::ScriptServer>();
}

void ScriptManager::StartLoadScript() {
    if (_loadFinish || _loading) return;
    if (!_luaServer) {
        engine::Debug::LogError("ScriptManager: StartLoadScript before Init, no script state to load into");
        return;
    }
    _loading = true;
    if (_isRawMode) LoadScriptRawMode();
    else LoadScriptResMode();
}

void ScriptManager::LoadScriptRawMode() { StartScriptServer(); }

void ScriptManager::LoadScriptResMode() {
    // The archive comes through asset management, which this build does not have yet.
    engine::Debug::LogError("ScriptManager: Load Script From Bundle Error!");
    _loading = false;
}

void ScriptManager::StartScriptServer() {
    // The server runs its registration lists once; after that the main module has had its run.
    if (_luaServer->IsInitialized()) return;
    _luaServer->Init([this] { OnLoadComplete(); });
}

void ScriptManager::OnLoadComplete() {
    luabind::Value result = _luaServer->RunText("return require(\"main\")");
    const auto* table = result.As<luabind::TableRef>();
    if (!table) {
        _luaMainTable.reset();
        engine::Debug::LogError("ScriptManager: Load main.lua Error!");
        return;
    }
    _luaMainTable = *table;
    _luaUpdateFunc = table->Find<luabind::FunctionRef>("Update").value_or(luabind::FunctionRef());
    _loadFinish = true;
}

std::optional<std::vector<uint8_t>> ScriptManager::RawFileLoader(const std::string& name) const {
    // Module names come from scripts: only a relative path may reach the file system, so
    // require("/etc/x") or a name with NUL cannot read outside the script folder.
    auto file = ResourcePath::Validate(ModuleFileName(name));
    if (!file) {
        engine::Debug::LogError("ScriptManager: module name " + name + " is not a relative path, not loaded");
        return std::nullopt;
    }
    return FileUtils::GetFileRawData(FileUtils::CombinePath(_scriptPath, *file));
}

std::optional<std::vector<uint8_t>> ScriptManager::ResFileLoader(const std::string& name) const {
    std::optional<std::vector<uint8_t>> bytes;
    if (_zipFile) bytes = ZipUtility::GetUnzipData(*_zipFile, ModuleFileName(name), "");
    if (!bytes) engine::Debug::LogError("ScriptManager: Can't Find File " + name + "!");
    return bytes;
}

// ---- calls by name

bool ScriptManager::PushMainFunction(lua_State* L, const std::string& name) {
    _luaMainTable->Push(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_pop(L, 2);
        engine::Debug::LogError("ScriptManager : Function " + name + " Not Found!");
        return false;
    }
    lua_remove(L, -2);
    return true;
}

namespace {
// Room for the error function, the main table, the function and two arguments.
bool HasCallRoom(lua_State* L) {
    if (lua_checkstack(L, 6)) return true;
    engine::Debug::LogError("ScriptManager: no script stack space left for a call");
    return false;
}
}  // namespace

bool ScriptManager::CallFunction(const std::string& name) {
    if (!_luaMainTable) return false;
    lua_State* L = _luaServer->State();
    if (!HasCallRoom(L)) return false;
    luabind::detail::StackRestore restore(L);
    if (!PushMainFunction(L, name)) return false;
    luabind::PCall(L, 0, 0);
    return true;
}

bool ScriptManager::CallFunction(const std::string& name, luabind::Value& result) {
    result = luabind::Value();
    if (!_luaMainTable) return false;
    lua_State* L = _luaServer->State();
    if (!HasCallRoom(L)) return false;
    luabind::detail::StackRestore restore(L);
    int base = lua_gettop(L);
    if (!PushMainFunction(L, name)) return false;
    if (!luabind::PCall(L, 0, LUA_MULTRET)) return true;
    int count = lua_gettop(L) - base;
    if (count == 1) {
        result = luabind::Value::FromStack(L, base + 1);
    } else if (count > 1) {
        luabind::Value::Array values;
        values.reserve(static_cast<size_t>(count));
        for (int i = base + 1; i <= base + count; ++i) values.push_back(luabind::Value::FromStack(L, i));
        result = luabind::Value(std::move(values));
    }
    return true;
}

bool ScriptManager::CallFunction(const std::string& name, const luabind::Value& arg) {
    if (!_luaMainTable) return false;
    lua_State* L = _luaServer->State();
    if (!HasCallRoom(L)) return false;
    luabind::detail::StackRestore restore(L);
    if (!PushMainFunction(L, name)) return false;
    arg.Push(L);
    luabind::PCall(L, 1, 0);
    return true;
}

bool ScriptManager::CallFunction(const std::string& name, const luabind::Value& arg1, const luabind::Value& arg2) {
    if (!_luaMainTable) return false;
    lua_State* L = _luaServer->State();
    if (!HasCallRoom(L)) return false;
    luabind::detail::StackRestore restore(L);
    if (!PushMainFunction(L, name)) return false;
    arg1.Push(L);
    arg2.Push(L);
    luabind::PCall(L, 2, 0);
    return true;
}

void ScriptManager::OnUpdate() {
    if (_loadFinish && _luaUpdateFunc) _luaUpdateFunc.Call();
}

// ---- errors and tracebacks

void ScriptManager::OnError(const std::string& text) {
    engine::Debug::LogWarning(text);
    if (!_loadFinish || _inTracebackHook || !_luaServer) return;
    lua_State* L = _luaServer->State();
    if (!lua_checkstack(L, 3)) return;
    luabind::detail::StackRestore restore(L);
    // A raw look-up: a strict-globals metatable on _G must not raise inside the error function.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "__G__TRACEBACK__");
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TFUNCTION) return;
    lua_pushlstring(L, text.data(), text.size());
    // Protected, and not re-entered: a failing handler is logged once by the error function
    // (which does not call this hook for its own failure) and the original error stands.
    _inTracebackHook = true;
    luabind::PCall(L, 1, 0);
    _inTracebackHook = false;
}

namespace {

// Runs protected: debug.traceback(), the script's own, which scripts may have replaced.
int ScriptTraceback(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "debug");
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TTABLE) return 0;
    lua_pushliteral(L, "traceback");
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TFUNCTION) return 0;
    lua_call(L, 0, 1);
    return lua_type(L, -1) == LUA_TSTRING ? 1 : 0;
}

// Runs protected: the interpreter's own traceback, which no script can replace.
int InterpreterTraceback(lua_State* L) {
    luaL_traceback(L, L, nullptr, 0);
    return 1;
}

std::optional<std::string> RunTraceback(lua_State* L, lua_CFunction fn) {
    luabind::detail::StackRestore restore(L);
    lua_pushcfunction(L, fn);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        engine::Debug::LogError(std::string("ScriptManager: the script traceback failed: ") + (message ? message : "no message"));
        return std::nullopt;
    }
    if (lua_type(L, -1) != LUA_TSTRING) return std::nullopt;
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    return std::string(text, len);
}

}  // namespace

std::optional<std::string> ScriptManager::GetLuaTraceback() const {
    if (!_luaServer || !_luaServer->State()) return std::nullopt;
    lua_State* L = _luaServer->State();
    if (!lua_checkstack(L, 4)) return std::nullopt;
    if (_inTraceback) return RunTraceback(L, InterpreterTraceback);
    _inTraceback = true;
    auto text = RunTraceback(L, ScriptTraceback);
    if (!text) text = RunTraceback(L, InterpreterTraceback);
    _inTraceback = false;
    return text;
}

// ---- collector

int ScriptManager::GetMemory() const {
    if (!_luaServer) return 0;
    return lua_gc(_luaServer->State(), LUA_GCCOUNT, 0);
}

namespace {
// Runs protected: an error in a finaliser propagates out of lua_gc.
int CollectStep(lua_State* L) {
    int step = static_cast<int>(lua_tointeger(L, 1));
    lua_pushinteger(L, step == 0 ? lua_gc(L, LUA_GCCOLLECT, 0) : lua_gc(L, LUA_GCSTEP, step));
    return 1;
}
}  // namespace

int ScriptManager::RunGC(int step) {
    if (!_luaServer) return 0;
    lua_State* L = _luaServer->State();
    if (!lua_checkstack(L, 3)) return 0;
    luabind::detail::StackRestore restore(L);
    lua_pushcfunction(L, CollectStep);
    lua_pushinteger(L, step);
    if (!luabind::PCall(L, 1, 1)) return 0;
    return static_cast<int>(lua_tointeger(L, -1));
}

void ScriptManager::StopGC() {
    if (_luaServer) lua_gc(_luaServer->State(), LUA_GCSTOP, 0);
}

// ---- state

lua_State* ScriptManager::GetLuaState() const { return _luaServer ? _luaServer->State() : nullptr; }

int ScriptManager::GetLuaErrorHandler() const { return _luaServer ? _luaServer->GetErrorHandlerRef() : LUA_NOREF; }

void ScriptManager::ResetForTests() {
    if (_loadTask.valid()) engine::TaskRunner::Main().Stop(_loadTask);
    _loadTask = {};
    _luaUpdateFunc = {};
    _luaMainTable.reset();
    _zipFile.reset();
    _luaServer.reset();
    luabind::SetModuleLoader({});
    luabind::SetErrorHook({});
    _loadFinish = _isRawMode = _loading = _inTracebackHook = _inTraceback = false;
    _scriptPath.clear();
}

}  // namespace GameClient
