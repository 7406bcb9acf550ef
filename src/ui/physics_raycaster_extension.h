// The operation on physics raycasters that scripts call as a method of the raycaster. A null
// raycaster raises std::invalid_argument, which the binding layer turns into the script's error
// result.
#pragma once

#include "platform/ui/raycaster.h"

struct lua_State;

class PhysicsRaycasterExtension {
public:
    PhysicsRaycasterExtension() = delete;

    // The layers whose colliders the raycaster hits: bit i stands for layer i.
    static void SetEventMask(engine::ui::PhysicsRaycaster* r, int mask);
};

namespace GameClient {
// The script view: the operation as a method of the engine's physics raycaster class.
void BindPhysicsRaycasterExtension(lua_State* L);
}  // namespace GameClient
