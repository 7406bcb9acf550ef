#include "platform/lua/class.h"
#include "script/script_manager.h"

namespace GameClient {

void BindScriptManager(lua_State* L) {
    using scriptbind::Value;
    using SM = ScriptManager;
    scriptbind::Class<SM>(L, "GameClient.ScriptManager")
        .Singleton()
        .Function("GetInstance", [] { return &SM::GetInstance(); })
        .Method("Init", &SM::Init)
        .Method("StartLoadScript", &SM::StartLoadScript)
        .Method("IsLoadFinish", &SM::IsLoadFinish)
        .Method("OnUpdate", &SM::OnUpdate)
        .Method("GetLuaState", &SM::GetLuaState)
        .Method("GetLuaErrorHandler", &SM::GetLuaErrorHandler)
        // With the name alone a script gets the result too: the out form is bound first, so it
        // answers calls of one argument.
        .Method("CallFunction", scriptbind::Overload<bool (SM::*)(const std::string&, Value&)>(&SM::CallFunction))
        .Method("CallFunction", scriptbind::Overload<bool (SM::*)(const std::string&)>(&SM::CallFunction))
        .Method("CallFunction", scriptbind::Overload<bool (SM::*)(const std::string&, const Value&)>(&SM::CallFunction))
        .Method("CallFunction",
                scriptbind::Overload<bool (SM::*)(const std::string&, const Value&, const Value&)>(&SM::CallFunction))
        .Method("GetMemory", &SM::GetMemory)
        .Method("RunGC", &SM::RunGC)
        .Method("StopGC", &SM::StopGC)
        .Hidden({"GetLuaTraceback"});
}

}  // namespace GameClient
