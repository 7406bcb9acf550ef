#include "script/script_manager.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include <lauxlib.h>
#include <lua.h>

#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "build_settings.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_utils.h"
#include "core/game_config.h"
#include "core/game_tool.h"
#include "core/resource_path.h"
#include "core/zip_utility.h"
#include "platform/bundles/bundle_file.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/lua/script_server.h"
#include "platform/render/assets.h"
#include "script/script_signature.h"

namespace GameClient {

static_assert(build_settings::kScriptDecryptSeed <= UINT32_MAX, "the script cipher seed is a 32-bit value");

ScriptManager::ScriptManager() : _scriptDecryptSeed(static_cast<uint32_t>(build_settings::kScriptDecryptSeed)) {}
ScriptManager::~ScriptManager() {
    if (_loadTask.valid() && !_loadTask.IsDone()) engine::TaskRunner::Main().Stop(_loadTask);
    scriptbind::SetModuleLoader({});
    scriptbind::SetErrorHook({});
}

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
    scriptbind::SetErrorHook([this](const std::string& text) { OnError(text); });
    if (_isRawMode) {
        _scriptPath =
            FileUtils::CombinePath(engine::Application::dataPath(), GameConfig::GetClientConfig("ScriptRawPath", ""));
        scriptbind::SetModuleLoader([this](const std::string& name) { return RawFileLoader(name); });
    } else {
        scriptbind::SetModuleLoader([this](const std::string& name) { return ResFileLoader(name); });
    }
    _luaServer = std::make_unique<scriptbind::ScriptServer>();
    _errorHandlerRef = _luaServer->GetErrorHandlerRef();
    _errorFunction = PlainCFunction(_luaServer->State(), _errorHandlerRef);
}

// A C function without upvalues is nothing but its address: pushing that address gives the
// very value the registry slot holds, without a registry read at each call.
lua_CFunction ScriptManager::PlainCFunction(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_CFunction fn = lua_tocfunction(L, -1);
    if (fn && lua_getupvalue(L, -1, 1)) {
        fn = nullptr;  // a closure: its upvalues would be lost
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return fn;
}

void ScriptManager::StartLoadScript() {
    if (_loadFinish || _loading) return;
    if (!_luaServer) {
        engine::Debug::LogError("ScriptManager: StartLoadScript before Init, no script state to load into");
        return;
    }
    _loading = true;
    if (_isRawMode)
        LoadScriptRawMode();
    else
        LoadScriptResMode();
}

void ScriptManager::LoadScriptRawMode() { StartScriptServer(); }

void ScriptManager::LoadScriptResMode() {
    try {
        _loadTask = AppInterface::Start(_LoadScriptFromBundle());
    } catch (const std::exception& e) {
        FailArchiveLoad(std::string("the archive load cannot start: ") + e.what());
    }
}

void ScriptManager::FailArchiveLoad(const std::string& reason) {
    if (!reason.empty()) engine::Debug::LogError("ScriptManager: " + reason);
    engine::Debug::LogError("ScriptManager: Load Script From Bundle Error!");
    _loading = false;
}

namespace {
const std::vector<uint8_t>* TextBytes(engine::TextAsset* asset) { return asset ? &asset->bytes() : nullptr; }
}  // namespace

engine::Task ScriptManager::_LoadScriptFromBundle() {
    AssetManager& assets = _assets ? *_assets : AssetManager::GetInstance();
    // Where the archive comes from is settled before it is opened: a download that proves
    // broken is forgotten on the way (its path then resolves to the packaged file).
    std::string origin = AssetPathCache::GetInstance().GetBundlePath(_scriptBundleName);
    // In raw-resource mode bundles come from the built-in resources, which ship with the package.
    bool downloaded = !GameConfig::GetClientConfigBool("ResRawMode", false) && AssetPathCache::IsDownloadedPath(origin);
    int archiveId = 0, signatureId = 0;
    try {
        archiveId = assets.LoadAssetAsync(_scriptBundleName, _scriptAssetName);
        signatureId = assets.LoadAssetAsync(_scriptBundleName, kSignatureAssetName);
    } catch (const std::exception& e) {
        FailArchiveLoad(std::string("the script archive cannot be requested: ") + e.what());
        co_return;
    }
    // Only these two ids are taken: every other finished request stays for its own poller.
    bool archiveOk = false, signatureOk = false, archiveDone = false, signatureDone = false;
    for (;;) {
        if (!archiveDone) archiveDone = assets.TakeFinishRequest(archiveId, archiveOk);
        if (!signatureDone) signatureDone = assets.TakeFinishRequest(signatureId, signatureOk);
        if (archiveDone && signatureDone) break;
        co_await engine::WaitForNextFrame();
    }
    // A failure from here on (a native entry missing, a file error) ends the load as a
    // refusal, not as a task that dies and leaves the host loading for good.
    try {
        FinishArchiveLoad(assets, archiveOk, signatureOk, origin, downloaded);
    } catch (const std::exception& e) {
        FailArchiveLoad(e.what());
    }
}

void ScriptManager::FinishArchiveLoad(AssetManager& assets, bool archiveOk, bool signatureOk, const std::string& origin,
                                      bool downloaded) {
    std::optional<std::vector<uint8_t>> zip;
    if (archiveOk) {
        engine::TextAsset* archive = assets.GetTextAsset(_scriptBundleName, _scriptAssetName);
        engine::TextAsset* signature =
            signatureOk ? assets.GetTextAsset(_scriptBundleName, kSignatureAssetName) : nullptr;
        zip = AcceptArchive(TextBytes(archive), TextBytes(signature), downloaded, origin);
    }
    if (zip && OpenArchive(std::move(*zip))) return;
    // A downloaded archive that cannot be opened or verified must not leave the launch waiting
    // in Loading: the packaged one runs now, and the update repairs the download.
    if (downloaded) {
        engine::Debug::LogWarning(std::string("ScriptManager: the downloaded script archive ") +
                                  (archiveOk ? "was refused" : "cannot be opened") + "; loading the packaged one");
        zip = LoadPackagedArchive();
        if (zip && OpenArchive(std::move(*zip))) return;
    }
    FailArchiveLoad("");
}

std::optional<std::vector<uint8_t>> ScriptManager::AcceptArchive(const std::vector<uint8_t>* enciphered,
                                                                 const std::vector<uint8_t>* signature, bool downloaded,
                                                                 const std::string& origin) const {
    if (!enciphered) {
        engine::Debug::LogError("ScriptManager: " + origin + " holds no text asset \"" + _scriptAssetName + "\"");
        return std::nullopt;
    }
    std::string keyText = GameConfig::GetClientConfig("ScriptPublicKey", "");
    std::optional<ScriptSignature::PublicKey> key;
    if (!keyText.empty()) {
        key = ScriptSignature::ParsePublicKey(keyText);
        if (!key) {
            engine::Debug::LogError(
                "ScriptManager: the client setting ScriptPublicKey is not 64 hexadecimal digits; "
                "no script archive can be verified, " +
                origin + " is refused");
            return std::nullopt;
        }
    } else if (downloaded) {
        engine::Debug::LogError("ScriptManager: no ScriptPublicKey is configured, so the downloaded script archive " +
                                origin + " cannot be verified and is refused");
        return std::nullopt;
    }
    // Deciphered in a copy: the text asset stays as the bundle gave it.
    std::vector<uint8_t> zip(*enciphered);
    GameTool::DecryptData(zip, static_cast<int64_t>(zip.size()), _scriptDecryptSeed);
    if (!key) return zip;  // packaged, and the build asks for no signature
    if (!signature) {
        engine::Debug::LogError("ScriptManager: the script archive " + origin + " has no signature \"" +
                                kSignatureAssetName + "\"; refused");
        return std::nullopt;
    }
    if (!ScriptSignature::Verify(*key, *signature, zip)) {
        engine::Debug::LogError(
            "ScriptManager: the signature of the script archive " + origin +
            " does not verify (tampered, signed with another key, or another cipher seed); refused");
        return std::nullopt;
    }
    return zip;
}

std::optional<std::vector<uint8_t>> ScriptManager::LoadPackagedArchive() const {
    std::string path = AssetPathCache::GetInstance().GetPackagedBundlePath(_scriptBundleName);
    std::unique_ptr<engine::BundleFile> file;
    engine::BundleStatus status = engine::BundleFile::OpenFile(path, file);
    if (!status.ok()) {
        engine::Debug::LogError("ScriptManager: the packaged script archive " + path +
                                " cannot be read: " + status.message);
        return std::nullopt;
    }
    // The bundle's text assets are blobs; read directly, without opening the bundle a second
    // time beside the downloaded one of the same name.
    auto blob = [&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        const engine::BundleFile::Entry* e = file->Find(name);
        if (!e || file->TypeName(*e) != "TextAsset") return std::nullopt;
        auto bytes = file->Blob(*e);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    auto archive = blob(_scriptAssetName);
    auto signature = blob(kSignatureAssetName);
    return AcceptArchive(archive ? &*archive : nullptr, signature ? &*signature : nullptr, false, path);
}

bool ScriptManager::OpenArchive(std::vector<uint8_t> zip) {
    try {
        _zipFile = ZipUtility::CreateZipFile(std::move(zip), "");
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("ScriptManager: the deciphered script archive is no ZIP archive (is the "
                                            "cipher seed the packer's?): ") +
                                e.what());
        return false;
    }
    StartScriptServer();
    return true;
}

void ScriptManager::StartScriptServer() {
    // The server runs its registration lists once; after that the main module has had its run.
    if (_luaServer->IsInitialized()) return;
    _luaServer->Init([this] { OnLoadComplete(); });
}

void ScriptManager::OnLoadComplete() {
    scriptbind::Value result = _luaServer->RunText("return require(\"main\")");
    const auto* table = result.As<scriptbind::TableRef>();
    if (!table) {
        _luaMainTable.reset();
        engine::Debug::LogError("ScriptManager: Load main.lua Error!");
        return;
    }
    _luaMainTable = *table;
    _mainTableRef = table->RegistryRef();
    _luaUpdateFunc = table->Find<scriptbind::FunctionRef>("Update").value_or(scriptbind::FunctionRef());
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

namespace {
// Names are short: two overlapping word loads compare one of 4 to 16 bytes without a loop or
// a call of memcmp; other lengths take a plain loop.
template <class Word>
inline bool SameWords(const char* a, const char* b, size_t n) {
    Word a0, b0, a1, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}
inline bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8 && n <= 16) return SameWords<uint64_t>(a, b, n);
    if (n >= 4 && n < 8) return SameWords<uint32_t>(a, b, n);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace

// The shell calls a handful of names over and over: each keeps its string in the registry,
// made once, so that a call pushes it by index instead of hashing and interning the text again.
[[gnu::always_inline]] inline void ScriptManager::PushName(lua_State* L, std::string_view name) {
    const size_t size = name.size();
    for (const KeptName& kept : _keptNames)
        if (kept.name.size() == size && SameBytes(kept.name.data(), name.data(), size)) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, kept.ref);
            return;
        }
    PushNewName(L, name);
}

void ScriptManager::PushNewName(lua_State* L, std::string_view name) {
    lua_pushlstring(L, name.data(), name.size());
    // Scripts can call any name: past the cap a name is pushed as text at each call.
    if (_keptNames.size() >= kMaxKeptNames) return;
    lua_pushvalue(L, -1);
    _keptNames.push_back({std::string(name), luaL_ref(L, LUA_REGISTRYINDEX)});
}

// The failures of a call, out of the way of the calls that work, and the protected call.
namespace {
[[gnu::cold, gnu::noinline]] void ReportNoStack() {
    engine::Debug::LogError("ScriptManager: no script stack space left for a call");
}

[[gnu::cold, gnu::noinline]] void ReportNotFound(std::string_view name) {
    engine::Debug::LogError("ScriptManager : Function " + std::string(name) + " Not Found!");
}

// A run-time error has been reported by the error function; the interpreter's other failures
// skip it and are reported here. Pops the message.
[[gnu::cold, gnu::noinline]] void ReportFailedCall(lua_State* L, int status) {
    if (status != LUA_ERRRUN) {
        const char* message = lua_tostring(L, -1);
        engine::Debug::LogError(std::string("ScriptManager: script call failed: ") +
                                (message ? message : "no message"));
    }
    lua_pop(L, 1);
}

// Runs the function below `nargs` arguments, with the error function two slots below it.
[[gnu::always_inline]] inline bool RunProtected(lua_State* L, int nargs, int nresults) {
    int status = lua_pcall(L, nargs, nresults, -(nargs + 3));
    if (status == LUA_OK) [[likely]]
        return true;
    ReportFailedCall(L, status);
    return false;
}
}  // namespace

// The stack during a call: [error function][main table][function][arguments...], so that no
// value has to be moved: the call leaves the first two, which one pop removes. The function is
// looked up raw in the main table at each call (scripts may replace it).
[[gnu::always_inline]] inline bool ScriptManager::PushMainFunction(lua_State* L, std::string_view name, int nargs) {
    if (!lua_checkstack(L, 4 + nargs)) [[unlikely]] {
        ReportNoStack();
        return false;
    }
    if (_errorFunction)
        lua_pushcfunction(L, _errorFunction);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, _errorHandlerRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _mainTableRef);
    PushName(L, name);
    if (lua_rawget(L, -2) != LUA_TFUNCTION) [[unlikely]] {
        lua_pop(L, 3);
        ReportNotFound(name);
        return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool ScriptManager::CallWithArgs(std::string_view name,
                                                               std::initializer_list<const scriptbind::Value*> args) {
    if (!_luaMainTable) return false;
    lua_State* L = _luaServer->State();
    int nargs = static_cast<int>(args.size());
    if (!PushMainFunction(L, name, nargs)) return false;
    for (const scriptbind::Value* arg : args) arg->Push(L);
    RunProtected(L, nargs, 0);
    lua_pop(L, 2);
    return true;
}

bool ScriptManager::CallByName(std::string_view name) { return CallWithArgs(name, {}); }

bool ScriptManager::CallFunction(const std::string& name, const scriptbind::Value& arg) {
    return CallWithArgs(name, {&arg});
}

bool ScriptManager::CallFunction(const std::string& name, const scriptbind::Value& arg1,
                                 const scriptbind::Value& arg2) {
    return CallWithArgs(name, {&arg1, &arg2});
}

bool ScriptManager::CallFunction(const std::string& name, scriptbind::Value& result) {
    result = scriptbind::Value();
    if (!_luaMainTable) return false;
    lua_State* L = _luaServer->State();
    int base = lua_gettop(L);
    scriptbind::detail::StackRestore restore(L);  // also when reading a result raises
    if (!PushMainFunction(L, name, 0)) return false;
    if (!RunProtected(L, 0, LUA_MULTRET)) return true;
    int first = base + 3, count = lua_gettop(L) - base - 2;
    if (count == 1) {
        result = scriptbind::Value::FromStack(L, first);
    } else if (count > 1) {
        scriptbind::Value::Array values;
        values.reserve(static_cast<size_t>(count));
        for (int i = first; i < first + count; ++i) values.push_back(scriptbind::Value::FromStack(L, i));
        result = scriptbind::Value(std::move(values));
    }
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
    scriptbind::detail::StackRestore restore(L);
    // A raw look-up: a strict-globals metatable on _G must not raise inside the error function.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "__G__TRACEBACK__");
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TFUNCTION) return;
    lua_pushlstring(L, text.data(), text.size());
    // Protected, and not re-entered: a failing handler is logged once by the error function
    // (which does not call this hook for its own failure) and the original error stands.
    _inTracebackHook = true;
    scriptbind::PCall(L, 1, 0);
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
    scriptbind::detail::StackRestore restore(L);
    lua_pushcfunction(L, fn);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        engine::Debug::LogError(std::string("ScriptManager: the script traceback failed: ") +
                                (message ? message : "no message"));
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
    scriptbind::detail::StackRestore restore(L);
    lua_pushcfunction(L, CollectStep);
    lua_pushinteger(L, step);
    if (!scriptbind::PCall(L, 1, 1)) return 0;
    return static_cast<int>(lua_tointeger(L, -1));
}

void ScriptManager::StopGC() {
    if (_luaServer) lua_gc(_luaServer->State(), LUA_GCSTOP, 0);
}

// ---- state

lua_State* ScriptManager::GetLuaState() const { return _luaServer ? _luaServer->State() : nullptr; }

int ScriptManager::GetLuaErrorHandler() const { return _luaServer ? _luaServer->GetErrorHandlerRef() : LUA_NOREF; }

}  // namespace GameClient
