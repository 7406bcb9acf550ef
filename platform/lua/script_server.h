// The script server: owns the one lua_State of a script host and starts it.
//
// Constructing a server makes the state with Lua's standard libraries and the layer's own
// services:
//   - the module searcher, second in package.searchers: after package.preload and before
//     Lua's path and C searchers, `require` asks the process-wide module loader;
//   - the error function (the message handler of every protected call the layer makes);
//   - the global IsNull(value): true for nil and for the handle of a destroyed engine object.
//     Handles of live objects compare equal by identity, so `a == b` and table keys work.
// Init then runs the registration lists and calls the completion.
//
// Everything here runs on the main thread: the thread that made the server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <lua.h>

#include "platform/lua/value.h"

namespace scriptbind {

namespace detail {
struct Context;
}

// Registers one class (or a few related ones) in a state.
using RegisterFunction = std::function<void(lua_State* L)>;
// A registration list: gives its registration functions, in the order they are to run.
using RegistrationList = std::function<std::vector<RegisterFunction>()>;

// Adds a registration list for every server started later. Lists run in ascending `order`;
// lists of equal order in the order they were added. Returns an id for RemoveRegistrationList.
// The composition root adds the lists (a static initialiser in a static library may never be
// linked in, so the layer does not rely on them).
int AddRegistrationList(int order, RegistrationList list);
void RemoveRegistrationList(int id);

// Gives the bytes of a module's chunk for a module name as `require` was given it, or none
// when the module is not the loader's (require then tries Lua's own searchers).
using ModuleLoader = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;
// Receives the text of every script error the error function handles: the message followed by
// the script traceback, already logged as an error.
using ErrorHook = std::function<void(const std::string& text)>;

// Process-wide hooks; an empty function removes one. Main thread only.
void SetModuleLoader(ModuleLoader loader);
void SetErrorHook(ErrorHook hook);

// Calls the function below `nargs` arguments on top of the stack through a protected call with
// the error function, like lua_pcall. Returns true when it ran without error; on error the
// error function has logged it and nothing (not even the message) is left on the stack.
bool PCall(lua_State* L, int nargs, int nresults);

// The registry reference of the error function of the state's server.
int GetErrorHandlerRef(lua_State* L);

class ScriptServer {
public:
    ScriptServer();
    // Closes the state. References still held read as empty afterwards.
    ~ScriptServer();
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    lua_State* State() const { return _L; }

    // Runs every registration list in ascending order value, then calls `onComplete`.
    // `onProgress`, when given, hears (functions run, functions in all) after each function.
    // A registration function that fails is logged and skipped; the rest still run. A second
    // Init is refused (logged) and calls nothing.
    void Init(std::function<void()> onComplete, std::function<void(int done, int total)> onProgress = {});
    bool IsInitialized() const { return _initialized; }

    // Compiles and runs `code` and gives its first result converted (a TableRef for a table).
    // Gives nil on error: a compile error is logged and passed to the error hook, a run-time
    // error goes through the error function.
    Value RunText(std::string_view code, std::string_view chunkName = "=RunText");

    // The registry reference of the error function; native services push it as their message
    // handler.
    int GetErrorHandlerRef() const;

    // Releases the registry slots of references dropped on other threads.
    void ReleasePendingReferences();

private:
    lua_State* _L = nullptr;
    std::unique_ptr<detail::Context> _context;
    bool _initialized = false;
};

}  // namespace scriptbind
