// The ten start-up states, from the permission request to play.
#pragma once

#include "core/game_state.h"

namespace GameClient {

// Registers one object of each state under its id, in the order the delegate uses.
void RegisterStartupStates(GameStateMachine& machine);

}  // namespace GameClient
