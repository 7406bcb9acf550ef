// What the start-up states share: the loading view they all drive, its texts, the platform
// check that hides parts of it, and the change to the next state.
#pragma once

#include <string>

#include "core/game_state.h"

namespace GameClient {

class InitLoadingView;

namespace StateSupport {

InitLoadingView& LoadingView();
// GameConstants::LoadingWords[i].
const std::string& Words(int i);
bool IsIPhone();
void Change(GameStateID id);

}  // namespace StateSupport

}  // namespace GameClient
