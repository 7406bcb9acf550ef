/*
 * Turns script values into references that C++ can hold, and back into stack values. The FromStack
 * functions check the value's type and go through MakeCell, which stores a copy in the registry
 * and wraps the slot number in a RefCell; Push and Length fetch the value from that slot again.
 * CallWithHandler stands apart: it is the protected call that FunctionRef::Call and PCall share.
 */
#include "platform/lua/reference.h"

#include <lauxlib.h>

namespace scriptbind {

namespace detail {

bool CallWithHandler(lua_State* L, int handler, int nargs, int nresults) {
    int status = lua_pcall(L, nargs, nresults, handler);
    if (status == LUA_OK) return true;
    if (status != LUA_ERRRUN) {
        const char* message = lua_tostring(L, -1);
        engine::Debug::LogError(std::string("scriptbind: script call failed: ") + (message ? message : "no message"));
    }
    // The error value is still on top of the stack here; PCall drops it with lua_settop,
    // FunctionRef::Call with its StackRestore.
    return false;
}

lua_State* StateForUseSlow(const RefCell* cell, const char* what) {
    if (!cell->anchor->main())
        engine::Debug::LogError(std::string("scriptbind: a script ") + what +
                                " was used after its script server closed");
    else
        engine::Debug::LogError(std::string("scriptbind: a script ") + what + " was used off the main thread");
    return nullptr;
}

}  // namespace detail

std::shared_ptr<const detail::RefCell> Reference::MakeCell(lua_State* L, int index) {
    detail::Context& ctx = detail::ContextOf(L);
    ctx.anchor->ReleasePending();
    luaL_checkstack(L, 1, nullptr);
    // luaL_ref pops what it stores, so a copy is pushed and the caller's value stays where it was.
    lua_pushvalue(L, index);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return std::make_shared<const detail::RefCell>(ctx.anchor, ref);
}

Reference Reference::FromStack(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return Reference();
    return Reference(MakeCell(L, index));
}

void Reference::Push(lua_State* L) const {
    luaL_checkstack(L, 1, nullptr);
    if (_cell && _cell->anchor->main())
        lua_rawgeti(L, LUA_REGISTRYINDEX, _cell->ref);
    else
        lua_pushnil(L);
}

TableRef TableRef::FromStack(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) throw Error("table expected, got " + TypeNameAt(L, index));
    return TableRef(MakeCell(L, index));
}

TableRef TableRef::Create(lua_State* L) {
    luaL_checkstack(L, 1, nullptr);
    lua_newtable(L);
    TableRef table(MakeCell(L, -1));
    // The registry slot keeps the table alive from here on, so the stack copy can go.
    lua_pop(L, 1);
    return table;
}

size_t TableRef::Length() const {
    lua_State* L = detail::StateForUse(_cell.get(), "table");
    if (!L) return 0;
    luaL_checkstack(L, 1, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _cell->ref);
    size_t n = lua_rawlen(L, -1);
    lua_pop(L, 1);
    return n;
}

FunctionRef FunctionRef::FromStack(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TFUNCTION) throw Error("function expected, got " + TypeNameAt(L, index));
    return FunctionRef(MakeCell(L, index));
}

}  // namespace scriptbind
