// The script view of the resource update: "GameClient.ResUpdate" and "GameClient.ResDownloadMgr".
#pragma once

struct lua_State;

namespace GameClient {

void BindResUpdate(lua_State* L);
void BindResDownloadMgr(lua_State* L);

}  // namespace GameClient
