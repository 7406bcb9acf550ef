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
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "core/zip_reader.h"
#include "engine/task.h"
#include "lua/reference.h"
#include "lua/value.h"

struct lua_State;

namespace luabind {
class ScriptServer;
}

namespace GameClient {

class ScriptManager : public Singleton<ScriptManager> {
public:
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
    bool CallFunction(const std::string& name);
    bool CallFunction(const std::string& name, luabind::Value& result);
    bool CallFunction(const std::string& name, const luabind::Value& arg);
    bool CallFunction(const std::string& name, const luabind::Value& arg1, const luabind::Value& arg2);

    // Kilobytes in use by scripts (whole part); 0 before Init.
    int GetMemory() const;
    // step 0: a full collection; otherwise one incremental step of that size (1 when it
    // finished a cycle). 0 before Init or when a finaliser failed (logged).
    int RunGC(int step);
    // From here the collector runs only when scripts call RunGC.
    void StopGC();

    // Module name to file: every '.' becomes '/', then ".lua" (ui.login.view: ui/login/view.lua).
    static std::string ModuleFileName(const std::string& moduleName);

    // Closes the state and forgets everything, hooks included (between tests).
    void ResetForTests();

private:
    friend class Singleton<ScriptManager>;
    ScriptManager();
    ~ScriptManager();

    void LoadScriptRawMode();
    void LoadScriptResMode();
    void StartScriptServer();
    void OnLoadComplete();
    void OnError(const std::string& text);
    std::optional<std::vector<uint8_t>> RawFileLoader(const std::string& name) const;
    std::optional<std::vector<uint8_t>> ResFileLoader(const std::string& name) const;
    // Pushes the main module's function `name` below nothing else; false (stack as it was)
    // when there is no main table or no such function, logging the second.
    bool PushMainFunction(lua_State* L, const std::string& name);

    std::unique_ptr<luabind::ScriptServer> _luaServer;
    std::optional<luabind::TableRef> _luaMainTable;
    luabind::FunctionRef _luaUpdateFunc;
    bool _loadFinish = false;
    bool _isRawMode = false;
    std::string _scriptPath;
    std::string _scriptBundleName = "data.ab";
    std::string _scriptAssetName = "data";
    uint32_t _scriptDecryptSeed;
    std::optional<ZipReader> _zipFile;

    bool _loading = false;              // a load runs or ran; a failed archive load clears it
    bool _inTracebackHook = false;      // "__G__TRACEBACK__" is running
    mutable bool _inTraceback = false;  // GetLuaTraceback is running
    engine::TaskHandle _loadTask;
};

// The script view of the host: every operation but GetLuaTraceback.
void BindScriptManager(lua_State* L);

}  // namespace GameClient
