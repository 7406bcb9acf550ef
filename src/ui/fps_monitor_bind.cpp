/*
 * Registers the FPSMonitor type with a Lua state, without any members.
 */
#include "lua/class.h"
#include "ui/fps_monitor.h"

namespace GameClient {

void BindFPSMonitor(lua_State* L) { luabind::Class<FPSMonitor>(L, "FPSMonitor"); }

}  // namespace GameClient
