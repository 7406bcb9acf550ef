/*
 * Makes the network manager callable from scripts as GameClient.NetManager, under the exact member
 * names given as strings here.
 */
#include "platform/lua/class.h"
#include "script/net_manager.h"

namespace GameClient {

void BindNetManager(lua_State* L) {
    using N = NetManager;
    // The two protocol methods are bound raw because the native protocol entries read their
    // arguments from the script stack itself, after the object at index 1.
    scriptbind::Class<N>(L, "GameClient.NetManager")
        .Singleton()
        .Function("GetInstance", [] { return &N::GetInstance(); })
        .Property("NetPtr", &N::NetPtr)
        .Method("Start", &N::Start)
        .Method("Update", &N::Update)
        .Method("Stop", &N::Stop)
        .Method("Connect", &N::Connect)
        .Method("ConnectAsyn", &N::ConnectAsyn)
        .Method("Disconnect", &N::Disconnect)
        .Method("SetHeartBeatEnable", &N::SetHeartBeatEnable)
        .Method("SetHeartBeatInfo", &N::SetHeartBeatInfo)
        .Method("RegisterLuaHandler", &N::RegisterLuaHandler)
        .RawMethod("RegisterLuaProtocal", &N::RegisterLuaProtocal)
        .RawMethod("SendProtocal", &N::SendProtocal);
}

}  // namespace GameClient
