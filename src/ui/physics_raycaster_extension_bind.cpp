#include "platform/lua/class.h"
#include "ui/physics_raycaster_extension.h"

namespace GameClient {

void BindPhysicsRaycasterExtension(lua_State* L) {
    scriptbind::Class<engine::ui::PhysicsRaycaster>(L).MethodWithErrorResult("SetEventMask",
                                                                             &PhysicsRaycasterExtension::SetEventMask);
}

}  // namespace GameClient
