// A real Lua state for calling the library's entries as the shell does: an error handler
// registered by reference, handlers that record their calls, and the library's log captured.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lua.hpp"

namespace tolvanetest {

// One call of a recording handler: its arguments as text (integers in decimal, booleans as
// true/false, nil as "nil", strings byte for byte) and the thread it ran on.
struct HandlerCall {
    std::vector<std::string> args;
    std::thread::id thread;
    int order = 0;  // across every recorder of the process, so that lists can be interleaved
};

class ScriptState {
public:
    ScriptState();
    ~ScriptState();
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    lua_State* L() const { return _L; }
    // Registry reference of the error handler, which counts the errors it sees.
    int ErrRef() const { return _errRef; }
    int Errors() const { return _errors; }
    const std::string& LastError() const { return _lastError; }

    // A handler that appends its calls to `calls`; its registry reference.
    int Recorder(std::vector<HandlerCall>& calls);
    // Runs a chunk (throws std::runtime_error with Lua's message on failure).
    void Run(const std::string& code, const char* chunkName = "=test");
    // Registry reference of the global function `name`.
    int RefGlobal(const char* name);

private:
    static int Record(lua_State* L);
    static int OnError(lua_State* L);
    lua_State* _L;
    int _errRef;
    int _errors = 0;
    std::string _lastError;
};

// Captures the library's log lines for the life of the object (any thread may log).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& part) const;

private:
    static void Sink(const char* line);
};

}  // namespace tolvanetest
