// Calls of script handlers kept as registry references. Every call is protected: a handler's
// error goes to the registered error function (the binding layer's, which logs it with the
// script traceback) and never past the library. Main thread only, like the script state.
#pragma once

#include <string>

#include "lua.hpp"

namespace tolvane {

// The script state a service calls back into, with its error-handler reference.
struct ScriptTarget {
    lua_State* state = nullptr;
    int errRef = LUA_NOREF;
};

// True when `ref` may name a registered function. luaL_ref gives only positive references;
// LUA_NOREF, LUA_REFNIL and 0 all mean "none", and a missing handler is skipped in silence.
inline bool IsRef(int ref) { return ref > 0; }

// Marks a service's delivery of events to its handlers for as long as it lives, so that an
// Update a handler makes finds the flag set and does nothing. Cleared on every way out, a
// script error unwinding through the delivery included.
class DeliveryGuard {
public:
    explicit DeliveryGuard(bool& delivering) : _delivering(delivering) { _delivering = true; }
    ~DeliveryGuard() { _delivering = false; }
    DeliveryGuard(const DeliveryGuard&) = delete;
    DeliveryGuard& operator=(const DeliveryGuard&) = delete;

private:
    bool& _delivering;
};

// Calls the function of registry reference `fnRef` with the arguments that `push` pushes (it
// returns their count) and drops its results. `what` names the handler in log lines. False when
// there is no state or function, or when the handler raised an error.
template <class Push>
bool CallScript(const ScriptTarget& target, int fnRef, const char* what, Push&& push);

// Not for callers: the parts of CallScript that do not depend on the arguments.
int BeginScriptCall(const ScriptTarget& target, int fnRef, const char* what, int* errIndex);
bool FinishScriptCall(const ScriptTarget& target, int top, int errIndex, int nargs, const char* what);

template <class Push>
bool CallScript(const ScriptTarget& target, int fnRef, const char* what, Push&& push) {
    int errIndex = 0;
    int top = BeginScriptCall(target, fnRef, what, &errIndex);
    if (top < 0) return false;
    int nargs = push(target.state);
    return FinishScriptCall(target, top, errIndex, nargs, what);
}

}  // namespace tolvane
