#include "script_fixture.h"

#include <stdexcept>

#include "tolvane_entries.h"

namespace tolvanetest {

namespace {
std::mutex g_logMutex;
std::vector<std::string> g_log;
}  // namespace

ScriptState::ScriptState() : _L(luaL_newstate()) {
    luaL_openlibs(_L);
    // The closure holds the bare address of this object, which therefore has to stay where it is
    // while the state is open.
    lua_pushlightuserdata(_L, this);
    lua_pushcclosure(_L, OnError, 1);
    _errRef = luaL_ref(_L, LUA_REGISTRYINDEX);
}

ScriptState::~ScriptState() { lua_close(_L); }

int ScriptState::OnError(lua_State* L) {
    auto* self = static_cast<ScriptState*>(lua_touserdata(L, lua_upvalueindex(1)));
    ++self->_errors;
    const char* msg = lua_tostring(L, 1);
    // An error object that is neither string nor number gives a null msg, hence the substitute
    // text. Level 1 starts the trace at the function that raised the error, leaving this handler
    // out.
    luaL_traceback(L, L, msg ? msg : "(error object)", 1);
    self->_lastError = lua_tostring(L, -1);
    return 1;
}

int ScriptState::Record(lua_State* L) {
    auto* calls = static_cast<std::vector<HandlerCall>*>(lua_touserdata(L, lua_upvalueindex(1)));
    static int order = 0;
    HandlerCall call;
    call.thread = std::this_thread::get_id();
    call.order = ++order;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        switch (lua_type(L, i)) {
            case LUA_TNIL: call.args.emplace_back("nil"); break;
            case LUA_TBOOLEAN: call.args.emplace_back(lua_toboolean(L, i) ? "true" : "false"); break;
            case LUA_TNUMBER:
                call.args.push_back(lua_isinteger(L, i) ? std::to_string(lua_tointeger(L, i)) : "float");
                break;
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(L, i, &len);
                call.args.emplace_back(s, len);
                break;
            }
            default: call.args.emplace_back(luaL_typename(L, i));
        }
    }
    calls->push_back(std::move(call));
    return 0;
}

int ScriptState::Recorder(std::vector<HandlerCall>& calls) {
    // Only the address is kept, so the vector must outlive every call of the handler.
    lua_pushlightuserdata(_L, &calls);
    lua_pushcclosure(_L, Record, 1);
    return luaL_ref(_L, LUA_REGISTRYINDEX);
}

void ScriptState::Run(const std::string& code, const char* chunkName) {
    // Both failures leave one message on the stack. No message handler is given to lua_pcall, so
    // errors raised here are not counted by OnError.
    if (luaL_loadbuffer(_L, code.data(), code.size(), chunkName) != LUA_OK || lua_pcall(_L, 0, 0, 0) != LUA_OK) {
        std::string msg = lua_tostring(_L, -1);
        lua_pop(_L, 1);
        throw std::runtime_error(msg);
    }
}

int ScriptState::RefGlobal(const char* name) {
    // An undefined name pushes nil, for which luaL_ref returns LUA_REFNIL.
    lua_getglobal(_L, name);
    return luaL_ref(_L, LUA_REGISTRYINDEX);
}

LogCapture::LogCapture() {
    {
        // The lock is released before the sink is installed, since Sink takes the same
        // non-recursive mutex.
        std::lock_guard lock(g_logMutex);
        g_log.clear();
    }
    SetLoggerFunc(Sink);
}

LogCapture::~LogCapture() { SetLoggerFunc(nullptr); }

void LogCapture::Sink(const char* line) {
    std::lock_guard lock(g_logMutex);
    g_log.emplace_back(line);
}

std::vector<std::string> LogCapture::Lines() const {
    // Returns a copy made under the lock, so Contains can search while other threads log.
    std::lock_guard lock(g_logMutex);
    return g_log;
}

bool LogCapture::Contains(const std::string& part) const {
    for (const std::string& line : Lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace tolvanetest
