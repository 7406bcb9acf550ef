/*
 * Registers the overlay's type with Lua, without members of its own.
 */
#include "platform/lua/class.h"
#include "ui/fps_monitor.h"

namespace GameClient {

void BindFPSMonitor(lua_State* L) { scriptbind::Class<FPSMonitor>(L, "FPSMonitor"); }

}  // namespace GameClient
