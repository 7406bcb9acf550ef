#include "platform/lua/class.h"
#include "script/aoi_manager.h"

namespace GameClient {

void BindAoiManager(lua_State* L) {
    using A = AoiManager;
    scriptbind::Class<A>(L, "GameClient.AoiManager")
        .Singleton()
        .Function("GetInstance", [] { return &A::GetInstance(); })
        .Method("InitAoiInfo", &A::InitAoiInfo)
        .Method("Clear", &A::Clear)
        .Method("Update", &A::Update)
        .Method("AddObj", &A::AddObj)
        .Method("UpdateObj", &A::UpdateObj)
        .Method("DelObj", &A::DelObj)
        .Method("AddWatcher", &A::AddWatcher)
        .Method("UpdateWatcher", &A::UpdateWatcher)
        .Method("DelWatcher", &A::DelWatcher)
        .Method("GetAoiZoneObjs", &A::GetAoiZoneObjs)
        .Method("RegisterLuaHandler", &A::RegisterLuaHandler)
        .Method("GetWatcherListInfo", &A::GetWatcherListInfo);
}

}  // namespace GameClient
