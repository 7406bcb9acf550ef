// The script view of the core classes. The core layer stays free of the binding layer (its
// library links no Lua, and tools use it without a script state), so its classes declare
// their registration functions here, one per class, each defined in a file named after the
// class. The composition root lists them in the class registry.
#pragma once

struct lua_State;

namespace GameClient {

void BindAppInterface(lua_State* L);
void BindAssetConfig(lua_State* L);
void BindGameConfig(lua_State* L);
void BindGameConstants(lua_State* L);
void BindGameStateMachine(lua_State* L);
void BindUserRecord(lua_State* L);
void BindFileUtils(lua_State* L);
void BindGameTool(lua_State* L);
void BindHttpRequest(lua_State* L);
void BindJsonConverter(lua_State* L);
void BindSqliteTool(lua_State* L);
void BindZipUtility(lua_State* L);

// The core's raw script functions: they take the script state, push true and their results,
// and return the count.
namespace ScriptRaw {
// JsonConverter.ParseJsonToLua (text): true and the JSON value as script values (objects and
// arrays as tables, arrays at the keys 1..n, null as nil); true and nil for an empty text;
// false and the reader's error for malformed JSON or nesting deeper than kMaxJsonDepth.
inline constexpr int kMaxJsonDepth = 256;
int ParseJsonToLua(lua_State* L);
// GameTool.CallAndroidFunc (name, ...): the activity's method with the arguments that are
// booleans, numbers (as 32-bit integers) or strings; others are skipped. True.
int CallAndroidFunc(lua_State* L);
// The same call made later on the activity's user-interface thread; true at once.
int CallAndroidFuncOnUIThread(lua_State* L);
}  // namespace ScriptRaw

}  // namespace GameClient
