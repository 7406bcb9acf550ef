#include "platform/lua/function.h"

#include "platform/lua/context.h"

namespace scriptbind::detail {

void PushArgumentMessage(lua_State* L, const std::string& name, Site site, const ArgumentError& e) {
    const char* fn = name.c_str();
    const char* problem = e.problem().c_str();
    int index = e.index();
    switch (site) {
        case Site::Function: lua_pushfstring(L, "bad argument #%d to '%s' (%s)", index, fn, problem); break;
        case Site::Method:
            if (index == 1)
                lua_pushfstring(L, "calling '%s' on bad self (%s)", fn, problem);
            else
                lua_pushfstring(L, "bad argument #%d to '%s' (%s)", index - 1, fn, problem);
            break;
        case Site::Property:
            if (index == 1)
                lua_pushfstring(L, "cannot access '%s' of bad self (%s)", fn, problem);
            else
                lua_pushfstring(L, "bad value for '%s' (%s)", fn, problem);
            break;
    }
}

int CallRecord(lua_State* L) {
    auto* record = static_cast<const RecordBase*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Guard(
        L, record->name, record->site, [&] { return record->invoke(L, *record); }, record->errorResult);
}

namespace {

// "(number, string)", the script types of a call's arguments.
std::string ArgumentTypes(lua_State* L, int first, int nargs) {
    // With no arguments from first onwards the loop is skipped and the result is "()".
    std::string types = "(";
    for (int i = first; i <= nargs; ++i) {
        if (i > first) types += ", ";
        types += TypeNameAt(L, i);
    }
    return types + ")";
}

}  // namespace

int CallOverloads(lua_State* L) {
    auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    int nargs = lua_gettop(L);
    const RecordBase* best = nullptr;
    const RecordBase* byCount = nullptr;
    int takingCount = 0;
    int bestScore = 0;
    for (const RecordBase* c : set->candidates) {
        if (nargs < c->minArgs || nargs > c->maxArgs) continue;
        ++takingCount;
        byCount = c;
        int score = c->score(L, *c, nargs);
        if (score > bestScore) {
            best = c;
            bestScore = score;
        }
    }
    // The only one taking this many: its own conversions say best what is wrong.
    if (takingCount == 1) best = byCount;
    if (best)
        return Guard(
            L, best->name, best->site, [&] { return best->invoke(L, *best); }, best->errorResult);
    return Guard(L, set->name, Site::Function, [&]() -> int {
        // Messages count the arguments as the script wrote them: without the object of a method.
        int self = !set->candidates.empty() && set->candidates.front()->site == Site::Method ? 1 : 0;
        if (takingCount == 0)
            throw Error("no overload of '" + set->name + "' takes " + std::to_string(nargs - self) + " argument(s)");
        throw Error("no overload of '" + set->name + "' matches the arguments " + ArgumentTypes(L, 1 + self, nargs));
    });
}

void PushOwnedRecord(lua_State* L, std::unique_ptr<RecordBase> record) {
    luaL_checkstack(L, 2, nullptr);
    // The slot is created and given its metatable while the unique_ptr still owns the record, so
    // an error raised by Lua on the way frees it. Ownership passes to the userdata only at
    // release().
    auto* slot = static_cast<RecordBase**>(lua_newuserdata(L, sizeof(RecordBase*)));
    *slot = nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ContextOf(L).nativeCallableMeta);
    lua_setmetatable(L, -2);
    *slot = record.release();
    // Upvalue 1 reaches the record; upvalue 2, the userdata, frees it when collected.
    lua_pushlightuserdata(L, *slot);
    // Puts the light pointer below the userdata, since lua_pushcclosure numbers upvalues in push
    // order and CallRecord reads the first.
    lua_insert(L, -2);
    lua_pushcclosure(L, CallRecord, 2);
}

}  // namespace scriptbind::detail
