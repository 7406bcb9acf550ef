/*
 * Moves the engine's small values between C++ and script tables, one named field at a time. The
 * readers fetch a field, check its type and throw ArgumentError on a misfit, while HasNumberFields
 * answers the same question without throwing. Each of them pops what it fetched before it returns
 * or throws.
 */
#include "platform/lua/engine_values.h"

#include <cmath>

namespace scriptbind::detail {

namespace {

// Describes the value at the top of the stack, so callers build the text before popping: "field
// 'x' of the engine.Vector3 is no number (got nil)".
std::string FieldProblem(lua_State* L, const char* typeName, const char* field, const char* wanted) {
    return std::string("field '") + field + "' of the " + typeName + " is " + wanted + " (got " + luaL_typename(L, -1) +
           ")";
}

}  // namespace

void ThrowNotAValue(lua_State* L, int index, const char* typeName) {
    ThrowTypeMismatch(L, index, std::string(typeName) + " (a table)");
}

float NumberField(lua_State* L, int index, const char* typeName, const char* field) {
    luaL_checkstack(L, 1, nullptr);
    lua_getfield(L, index, field);
    // Compares the exact type because lua_tonumber would also convert a string such as "1".
    if (lua_type(L, -1) != LUA_TNUMBER) {
        std::string problem = FieldProblem(L, typeName, field, "no number");
        lua_pop(L, 1);
        throw ArgumentError(index, problem);
    }
    auto v = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
}

uint8_t ByteField(lua_State* L, int index, const char* typeName, const char* field) {
    luaL_checkstack(L, 1, nullptr);
    lua_getfield(L, index, field);
    int isInteger = 0;
    // A float with an integral value passes, so 3.0 reads as 3; 3.5 or a non-number leaves
    // isInteger at 0 and is refused below.
    lua_Integer v = lua_type(L, -1) == LUA_TNUMBER ? lua_tointegerx(L, -1, &isInteger) : 0;
    if (!isInteger || v < 0 || v > 255) {
        std::string problem = FieldProblem(L, typeName, field, "no integer from 0 to 255");
        lua_pop(L, 1);
        throw ArgumentError(index, problem);
    }
    lua_pop(L, 1);
    return static_cast<uint8_t>(v);
}

bool HasNumberFields(lua_State* L, int index, const char* const* fields, size_t count) {
    luaL_checkstack(L, 1, nullptr);
    for (size_t i = 0; i < count; ++i) {
        // Tests only the type: for a byte type, 300 matches here and is refused later by
        // ByteField.
        bool number = lua_getfield(L, index, fields[i]) == LUA_TNUMBER;
        lua_pop(L, 1);
        if (!number) return false;
    }
    return true;
}

void PushValueTable(lua_State* L, const char* metaKey, const char* const* fields, const lua_Number* values,
                    size_t count, bool integers) {
    luaL_checkstack(L, 3, nullptr);
    lua_createtable(L, 0, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        if (integers)
            lua_pushinteger(L, static_cast<lua_Integer>(values[i]));
        else
            lua_pushnumber(L, values[i]);
        lua_setfield(L, -2, fields[i]);
    }
    // lua_getfield pushes a value even when the key is unset, so both branches remove it and leave
    // just the new table on the stack.
    if (lua_getfield(L, LUA_REGISTRYINDEX, metaKey) == LUA_TTABLE)
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

}  // namespace scriptbind::detail
