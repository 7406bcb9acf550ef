/*
 * Registers the LuaProfile singleton with the script class registry; scripts take the instance
 * from GetInstance and call the profiling operations on it as methods.
 */
#include "platform/lua/class.h"
#include "script/lua_profile.h"

namespace GameClient {

void BindLuaProfile(lua_State* L) {
    using P = LuaProfile;
    scriptbind::Class<P>(L, "GameClient.LuaProfile")
        .Singleton()
        .Function("GetInstance", [] { return &P::GetInstance(); })
        .Method("Start", &P::Start)
        .Method("Stop", &P::Stop)
        .Method("Save", &P::Save)
        .Method("AddUserData", &P::AddUserData)
        .Method("GetProfileTime", &P::GetProfileTime);
}

}  // namespace GameClient
