/*
 * Walks dotted names through nested Lua tables from the globals, and builds value metatables from
 * the class tables found that way.
 */
#include "platform/lua_engine/bind_support.h"

namespace engine::script {

void PushPath(lua_State* L, std::string_view dotted) {
    luaL_checkstack(L, 3, nullptr);
    lua_pushglobaltable(L);
    size_t start = 0;
    // The test is <= so that an empty last part is still looked up: "a." reads "a", then "".
    while (start <= dotted.size()) {
        size_t dot = dotted.find('.', start);
        std::string part(dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (lua_type(L, -1) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_getfield(L, -1, part.c_str());
        // Dropping the parent leaves one value on the stack at any depth.
        lua_remove(L, -2);
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

void MakeValueMetatable(lua_State* L, std::string_view className) {
    static const char* const kMetamethods[] = {"__add", "__sub", "__mul", "__div", "__unm", "__eq", "__tostring"};
    luaL_checkstack(L, 3, nullptr);
    PushPath(L, className);
    if (lua_type(L, -1) != LUA_TTABLE)
        throw scriptbind::Error("no class " + std::string(className) + " to take methods from");
    lua_createtable(L, 0, 8);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__index");
    for (const char* name : kMetamethods) {
        // A metamethod the class lacks reads as nil, and storing nil leaves it unset.
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_remove(L, -2);
}

}  // namespace engine::script
