/*
 * Turns a holder count's steps between zero and one into adding and removing the player hook.
 */
#include "platform/render/shared_hook.h"

namespace engine {

void SharedHook::Acquire() {
    if (_holders++ == 0) _id = Player::Instance().AddHook(_phase, _fn);
}

void SharedHook::Release() {
    if (_holders == 0) return;
    if (--_holders == 0) {
        Player::Instance().RemoveHook(_id);
        _id = 0;
    }
}

}  // namespace engine
