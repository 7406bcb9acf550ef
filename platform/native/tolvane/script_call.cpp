#include "platform/native/tolvane/script_call.h"

#include "platform/native/tolvane/log.h"

namespace tolvane {

// Leaves [error function] function on the stack and returns the old top, or -1 with the stack
// as it was when there is nothing to call.
int BeginScriptCall(const ScriptTarget& target, int fnRef, const char* what, int* errIndex) {
    lua_State* L = target.state;
    if (!L || !IsRef(fnRef)) return -1;
    // Room for the error function, the handler and the handlers' arguments (at most a few).
    if (!lua_checkstack(L, 16)) {
        Log(std::string("tolvane: no stack room to call the ") + what + " handler");
        return -1;
    }
    int top = lua_gettop(L);
    *errIndex = 0;
    if (IsRef(target.errRef)) {
        if (lua_rawgeti(L, LUA_REGISTRYINDEX, target.errRef) == LUA_TFUNCTION)
            *errIndex = top + 1;
        else
            lua_pop(L, 1);
    }
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, fnRef) != LUA_TFUNCTION) {
        lua_settop(L, top);
        Log(std::string("tolvane: the ") + what + " handler is not a function");
        return -1;
    }
    return top;
}

bool FinishScriptCall(const ScriptTarget& target, int top, int errIndex, int nargs, const char* what) {
    lua_State* L = target.state;
    int rc = lua_pcall(L, nargs, 0, errIndex);
    if (rc != LUA_OK && errIndex == 0) {
        // No error function was registered: the message is all there is to tell.
        const char* msg = lua_tostring(L, -1);
        Log(std::string("tolvane: the ") + what + " handler failed: " + (msg ? msg : "(no message)"));
    }
    lua_settop(L, top);
    return rc == LUA_OK;
}

}  // namespace tolvane
