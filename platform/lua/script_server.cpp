/*
 * Builds a Lua state with the layer's services, fills it from the registration lists and runs
 * script text in it. Hooks and lists are process-wide and sit in one static Hooks, while what
 * belongs to one state sits in its Context. Protected calls made here go through PCall, which
 * places ErrorFunction under the called function; on a run-time error that handler adds the
 * traceback and passes the text to ReportError, which logs it and calls the error hook. Lists have
 * to be added before Init, which works on a copy of them.
 */
#include "platform/lua/script_server.h"

#include <algorithm>

#include <lauxlib.h>
#include <lualib.h>

#include "platform/engine/log.h"
#include "platform/lua/context.h"
#include "platform/lua/function.h"
#include "platform/lua/object.h"

namespace scriptbind {

namespace {

// Several lists may share one `order`, so removal goes by `id`; ids count up from 1 and are not
// handed out again after a removal.
struct ListEntry {
    int id;
    int order;
    RegistrationList list;
};

struct Hooks {
    ModuleLoader loader;
    ErrorHook errorHook;
    std::vector<ListEntry> lists;
    int nextListId = 1;
};

// A function-local static is built on first use, so hooks and lists can be set even while other
// static objects are still being initialised.
Hooks& H() {
    static Hooks hooks;
    return hooks;
}

// Logs a script error and hands it to the error hook. An error raised while the hook runs is
// logged but not handed to the hook again, so a failing hook cannot recurse.
void ReportError(lua_State* L, const std::string& text) {
    engine::Debug::LogError(text);
    detail::Context& ctx = detail::ContextOf(L);
    if (ctx.inErrorHook || !H().errorHook) return;
    struct Scope {
        detail::Context& ctx;
        explicit Scope(detail::Context& c) : ctx(c) { ctx.inErrorHook = true; }
        ~Scope() { ctx.inErrorHook = false; }  // also when a Lua error unwinds the hook
    } scope(ctx);
    try {
        H().errorHook(text);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("scriptbind: the error hook failed: ") + e.what());
    }
}

// The message handler: the error's message followed by the script traceback.
int ErrorFunction(lua_State* L) {
    luaL_checkstack(L, 4, nullptr);
    const char* message = nullptr;
    // Strings and numbers are used as they are, then __tostring is tried. A plain table without
    // it, as in error({}), gives "(error object is a table value)".
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        message = lua_tostring(L, 1);
    else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
        message = lua_tostring(L, -1);
    else
        message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    // Level 1 leaves out this handler, so the traceback starts at the function that was running
    // when the error arose.
    luaL_traceback(L, L, message, 1);
    int traceback = lua_gettop(L);
    static const std::string kWhere = "error function";
    detail::Guard(L, kWhere, detail::Site::Function, [&] {
        size_t len = 0;
        const char* text = lua_tolstring(L, traceback, &len);
        ReportError(L, std::string(text, len));
        return 0;
    });
    lua_settop(L, traceback);  // the hook may have left values behind
    return 1;
}

// The searcher that asks the module loader: it sits after package.preload and before Lua's
// own path and C searchers.
int ModuleSearcher(lua_State* L) {
    // A lone string tells `require` to note the reason and try the next searcher, an error ends
    // the `require`, and a chunk with its name is a find.
    const char* name = luaL_checkstring(L, 1);
    luaL_checkstack(L, 3, nullptr);
    if (!H().loader) {
        lua_pushliteral(L, "\n\tno module loader is set");
        return 1;
    }
    std::optional<std::vector<uint8_t>> bytes;
    // The error is raised only after the catch block has ended, because lua_error does not return
    // and would leave the handler with the exception still held.
    bool failed = false;
    try {
        bytes = H().loader(name);
    } catch (const std::exception& e) {
        lua_pushfstring(L, "error loading module '%s' from the module loader:\n\t%s", name, e.what());
        failed = true;
    }
    if (failed) return lua_error(L);
    if (!bytes) {
        lua_pushfstring(L, "\n\tno module '%s' from the module loader", name);
        return 1;
    }
    // '@' makes messages and tracebacks show the module name as it is: "ui.login.view:12:".
    const char* chunkName = lua_pushfstring(L, "@%s", name);
    // Text only: a precompiled chunk is not checked by Lua and could corrupt the state.
    if (luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunkName, "t") != LUA_OK)
        return luaL_error(L, "error loading module '%s' from the module loader:\n\t%s", name, lua_tostring(L, -1));
    // `require` hands this second result to the chunk as its second argument, after the module
    // name.
    lua_pushstring(L, name);
    return 2;
}

void InstallSearcher(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    // Moves from the top down so that no entry is overwritten before it is copied: with four
    // searchers, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (lua_Integer i = n; i >= 2; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, ModuleSearcher);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

int IsNull(lua_State* L) {
    luaL_checkstack(L, 1, nullptr);
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    const detail::Box* box = detail::ToBox(L, 1);
    // A value that is no box, such as a number, gives false, and so does a box of any kind other
    // than a dead engine handle.
    lua_pushboolean(L, box && !detail::IsAlive(box));
    return 1;
}

int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    engine::Debug::LogError(std::string("scriptbind: unprotected script error: ") + (message ? message : "no message"));
    return 0;  // Lua aborts
}

// The userdata holds just a pointer to the record. It is cleared after the delete, so a second run
// would delete null, which does nothing.
int FreeOwnedRecord(lua_State* L) {
    auto* slot = static_cast<detail::RecordBase**>(lua_touserdata(L, 1));
    delete *slot;
    *slot = nullptr;
    return 0;
}

// The argument is a light userdata pointing into Init's vector, which outlives the call. It is
// read before the stack is cleared, so the registration function starts on an empty stack.
int RunRegistration(lua_State* L) {
    auto* fn = static_cast<const RegisterFunction*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    static const std::string kWhere = "registration";
    return detail::Guard(L, kWhere, detail::Site::Function, [&] {
        (*fn)(L);
        return 0;
    });
}

}  // namespace

int AddRegistrationList(int order, RegistrationList list) {
    int id = H().nextListId++;
    H().lists.push_back({id, order, std::move(list)});
    return id;
}

// An unknown id removes nothing. A server whose Init has already run keeps what the list
// registered.
void RemoveRegistrationList(int id) {
    auto& lists = H().lists;
    std::erase_if(lists, [id](const ListEntry& e) { return e.id == id; });
}

void SetModuleLoader(ModuleLoader loader) { H().loader = std::move(loader); }
void SetErrorHook(ErrorHook hook) { H().errorHook = std::move(hook); }

void PushErrorHandler(lua_State* L) {
    luaL_checkstack(L, 1, nullptr);
    lua_pushcfunction(L, ErrorFunction);
}

int GetErrorHandlerRef(lua_State* L) { return detail::ContextOf(L).errorHandlerRef; }

bool PCall(lua_State* L, int nargs, int nresults) {
    // With 5 values on the stack and 2 arguments the function is at 3; the handler takes 3 and the
    // function moves to 4. A failure cuts the stack to 2, while success removes the handler and
    // the results slide down to start at 3.
    int fn = lua_gettop(L) - nargs;
    PushErrorHandler(L);
    lua_insert(L, fn);
    if (!detail::CallWithHandler(L, fn, nargs, nresults)) {
        lua_settop(L, fn - 1);
        return false;
    }
    lua_remove(L, fn);
    return true;
}

ScriptServer::ScriptServer() {
    _L = luaL_newstate();
    if (!_L) throw Error("cannot create a script state: out of memory");
    // The context pointer goes into the state's extra space before any script runs; coroutines
    // created later start with a copy of that space and so reach the same context.
    _context = std::make_unique<detail::Context>();
    _context->main = _L;
    _context->anchor = std::make_shared<detail::Anchor>(_L);
    *static_cast<detail::Context**>(lua_getextraspace(_L)) = _context.get();
    lua_atpanic(_L, Panic);
    luaL_openlibs(_L);

    // Kept in the registry for native code, which reaches the error function by reference.
    PushErrorHandler(_L);
    _context->errorHandlerRef = luaL_ref(_L, LUA_REGISTRYINDEX);

    // Weak values let a cached userdata be collected once scripts drop it. The singleton table
    // below is an ordinary one, so its entries stay.
    lua_newtable(_L);
    lua_createtable(_L, 0, 1);
    lua_pushliteral(_L, "v");
    lua_setfield(_L, -2, "__mode");
    lua_setmetatable(_L, -2);
    _context->objectCacheRef = luaL_ref(_L, LUA_REGISTRYINDEX);
    lua_newtable(_L);
    _context->singletonRef = luaL_ref(_L, LUA_REGISTRYINDEX);
    lua_createtable(_L, 0, 1);
    lua_pushcfunction(_L, FreeOwnedRecord);
    lua_setfield(_L, -2, "__gc");
    _context->nativeCallableMeta = luaL_ref(_L, LUA_REGISTRYINDEX);

    InstallSearcher(_L);
    lua_register(_L, "IsNull", IsNull);
}

ScriptServer::~ScriptServer() {
    if (!_L) return;
    // lua_close runs finalizers, which may destroy C++ objects that hold references, so the anchor
    // is closed first. The context is a member and outlives this body, so it is still there for
    // them.
    _context->anchor->Close();  // references dropped from here on release nothing
    lua_close(_L);
}

void ScriptServer::Init(std::function<void()> onComplete, std::function<void(int, int)> onProgress) {
    if (_initialized) {
        engine::Debug::LogError("scriptbind: the script server is initialised already");
        return;
    }
    // Set before anything runs, so an Init called from within a registration function is refused
    // too.
    _initialized = true;
    auto lists = H().lists;
    // Stable, so orders 10, 0, 10 run as 0 and then the two tens as they were added.
    std::stable_sort(lists.begin(), lists.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.order < b.order; });
    std::vector<RegisterFunction> functions;
    for (auto& entry : lists) {
        try {
            for (auto& fn : entry.list()) functions.push_back(std::move(fn));
        } catch (const std::exception& e) {
            engine::Debug::LogError("scriptbind: registration list " + std::to_string(entry.order) +
                                    " failed: " + e.what());
        }
    }
    // Every list has been asked by now, so the total is fixed before the first progress report.
    // Empty functions are skipped but still counted.
    int total = static_cast<int>(functions.size());
    int done = 0;
    for (auto& fn : functions) {
        int top = lua_gettop(_L);
        if (fn) {
            lua_pushcfunction(_L, RunRegistration);
            lua_pushlightuserdata(_L, &fn);
            PCall(_L, 1, 0);
        }
        lua_settop(_L, top);
        if (onProgress) onProgress(++done, total);
    }
    if (onComplete) onComplete();
}

Value ScriptServer::RunText(std::string_view code, std::string_view chunkName) {
    detail::StackRestore restore(_L);
    _context->anchor->ReleasePending();
    std::string name(chunkName);
    if (luaL_loadbufferx(_L, code.data(), code.size(), name.c_str(), "t") != LUA_OK) {
        const char* message = lua_tostring(_L, -1);
        // Compiling does not go through the message handler, so the error is reported here,
        // without a traceback.
        ReportError(_L, message ? message : "cannot compile the chunk");
        return Value();
    }
    if (!PCall(_L, 0, 1)) return Value();
    // One result was asked for, so a chunk that returns nothing leaves nil here and "return 1, 2"
    // leaves 1. The Value is made before `restore` resets the stack.
    return Value::FromStack(_L, -1);
}

int ScriptServer::GetErrorHandlerRef() const { return _context->errorHandlerRef; }

void ScriptServer::ReleasePendingReferences() { _context->anchor->ReleasePending(); }

}  // namespace scriptbind
