// The script host: owns the process's one script state, loads the scripts (raw files from a
// development folder, or the enciphered and signed script archive among the resources), runs
// the main module "main" and keeps the table it returns. From then on the shell calls that
// table's functions by name. It also installs the scripts' error hook, gives a script
// traceback for crash dumps, and controls the script collector. Main thread only.
//
//   Constructed --Init--> state exists --StartLoadScript--> loading --main ran--> IsLoadFinish
//
// Init and StartLoadScript may be called again (scripts can): a second Init keeps the state it
// made, and StartLoadScript does nothing while a load runs or once the main module has run.
//
// Archive mode: the text asset "data" of the bundle "data.ab" is the enciphered archive, and
// "data.sig" beside it the Ed25519 signature of the deciphered ZIP bytes. A copy is deciphered
// with the build's seed; no byte of it runs unless
//   - the client setting "ScriptPublicKey" (of the packaged "config.game") is set and the
//     signature verifies against it, or
//   - no key is set and the archive came with the package (not from the writable folder).
// A downloaded archive that is refused or cannot be opened gives way to the packaged file,
// checked the same way. A refused or broken packaged archive leaves the host loading;
// StartLoadScript may then try again.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <lauxlib.h>

#include "core/singleton.h"
#include "core/zip_reader.h"
#include "platform/engine/task.h"
#include "platform/lua/reference.h"
#include "platform/lua/value.h"

namespace scriptbind {
class ScriptServer;
}

namespace GameClient {

class AssetManager;

class ScriptManager : public Singleton<ScriptManager> {
public:
    using Singleton::GetInstance;
    // Stops the archive load and takes back the binding layer's hooks, then closes the state.
    ~ScriptManager();

    // Reads "ScriptRawMode" and "ScriptRawPath", installs the error hook and the module loader
    // and creates the script state with Lua's standard libraries.
    void Init();
    // Raw mode starts the script server at once; archive mode starts the task that loads,
    // verifies and deciphers the archive first.
    void StartLoadScript();
    bool IsLoadFinish() const { return _loadFinish; }
    // The main module's "Update", once loaded; nothing when it has none.
    void OnUpdate();

    // The interpreter's main state, null before Init. Native services keep it.
    lua_State* GetLuaState() const;
    // The registry reference of the binding layer's error function (LUA_NOREF before Init).
    int GetLuaErrorHandler() const;
    // The script traceback for a crash dump; none before Init. A debug.traceback that scripts
    // replaced and that fails gives way to the interpreter's own traceback.
    std::optional<std::string> GetLuaTraceback() const;

    // Call the main module's function `name` through a protected call. False without a log
    // before the main module has loaded; "ScriptManager : Function {0} Not Found!" and false
    // when the name holds no function; true once it was called, also when it raised (the
    // error went to the error function and the hook).
    //
    // The out form hands back the results: nil for none or a failed call, the value for one,
    // a Value::Array for several. Pass arguments as temporaries or const values: a non-const
    // Value lvalue picks the out form.
    bool CallFunction(const std::string& name) { return CallByName(name); }
    // The same for a name the caller holds as text: no string is made for it, and a literal's
    // length is known where it is written.
    bool CallFunction(const char* name) { return CallByName(name); }
    bool CallFunction(const std::string& name, scriptbind::Value& result);
    bool CallFunction(const std::string& name, const scriptbind::Value& arg);
    bool CallFunction(const std::string& name, const scriptbind::Value& arg1, const scriptbind::Value& arg2);

    // Kilobytes in use by scripts (whole part); 0 before Init.
    int GetMemory() const;
    // step 0: a full collection; otherwise one incremental step of that size (1 when it
    // finished a cycle). 0 before Init or when a finaliser failed (logged).
    int RunGC(int step);
    // From here the collector runs only when scripts call RunGC.
    void StopGC();

    // Module name to file: every '.' becomes '/', then ".lua" (ui.login.view: ui/login/view.lua).
    static std::string ModuleFileName(const std::string& moduleName);

    // The asset management the archive is loaded through: the process's one unless the caller
    // hands in its own.
    void UseAssetManager(AssetManager* assets) { _assets = assets; }
    static constexpr const char* kSignatureAssetName = "data.sig";

private:
    friend class Singleton<ScriptManager>;
    ScriptManager();

    void LoadScriptRawMode();
    void LoadScriptResMode();
    engine::Task _LoadScriptFromBundle();
    // After both requests finished: check, open and run the archive; a downloaded one that
    // cannot be opened or is refused gives way to the packaged one.
    void FinishArchiveLoad(AssetManager& assets, bool archiveOk, bool signatureOk, const std::string& origin,
                           bool downloaded);
    // The deciphered ZIP bytes when the archive may run (see above); none, with the reason in
    // the log, otherwise. `enciphered` is copied, never changed.
    std::optional<std::vector<uint8_t>> AcceptArchive(const std::vector<uint8_t>* enciphered,
                                                      const std::vector<uint8_t>* signature, bool downloaded,
                                                      const std::string& origin) const;
    // The packaged bundle file read directly, its two assets checked as above.
    std::optional<std::vector<uint8_t>> LoadPackagedArchive() const;
    // Opens the ZIP bytes and starts the server; false (logged) when they are no archive.
    bool OpenArchive(std::vector<uint8_t> zip);
    void FailArchiveLoad(const std::string& reason);
    void StartScriptServer();
    void OnLoadComplete();
    void OnError(const std::string& text);
    std::optional<std::vector<uint8_t>> RawFileLoader(const std::string& name) const;
    std::optional<std::vector<uint8_t>> ResFileLoader(const std::string& name) const;
    // Pushes the error function, the main table and its function `name`, with room for `nargs`
    // arguments; false (stack as it was, logged) when the name holds no function.
    bool PushMainFunction(lua_State* L, std::string_view name, int nargs);
    // The C function that registry slot `ref` holds when it has no upvalues, else null.
    static lua_CFunction PlainCFunction(lua_State* L, int ref);
    // Pushes `name` as a string, from its kept registry copy when it has one.
    void PushName(lua_State* L, std::string_view name);
    void PushNewName(lua_State* L, std::string_view name);
    bool CallByName(std::string_view name);
    // The calls without results: the arguments pushed in order, nothing kept.
    bool CallWithArgs(std::string_view name, std::initializer_list<const scriptbind::Value*> args);

    std::unique_ptr<scriptbind::ScriptServer> _luaServer;
    std::optional<scriptbind::TableRef> _luaMainTable;
    scriptbind::FunctionRef _luaUpdateFunc;
    bool _loadFinish = false;
    bool _isRawMode = false;
    std::string _scriptPath;
    std::string _scriptBundleName = "data.ab";
    std::string _scriptAssetName = "data";
    uint32_t _scriptDecryptSeed;
    std::optional<ZipReader> _zipFile;
    AssetManager* _assets = nullptr;
    // Registry references of the error function and of _luaMainTable, kept for the calls; the
    // error function itself when it is a plain C function (see PlainCFunction).
    int _errorHandlerRef = LUA_NOREF;
    lua_CFunction _errorFunction = nullptr;
    int _mainTableRef = LUA_NOREF;
    // Names called so far with the registry reference of their string (see PushName).
    struct KeptName {
        std::string name;
        int ref;
    };
    static constexpr size_t kMaxKeptNames = 32;
    std::vector<KeptName> _keptNames;

    bool _loading = false;              // a load runs or ran; a failed archive load clears it
    bool _inTracebackHook = false;      // "__G__TRACEBACK__" is running
    mutable bool _inTraceback = false;  // GetLuaTraceback is running
    engine::TaskHandle _loadTask;
};

// The script view of the host: every operation but GetLuaTraceback.
void BindScriptManager(lua_State* L);

}  // namespace GameClient
