#include "core/app_interface.h"
#include "lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

// The hooks take and give engine tasks and component types, which have no script form; the
// class is there so that scripts find it, and it gains its members as those types gain one.
void BindAppInterface(lua_State* L) { luabind::Class<AppInterface>(L, "GameClient.AppInterface"); }

}  // namespace GameClient
