/*
 * Gives scripts the one game state machine: GetInstance returns the address of the C++ singleton,
 * so both sides add states to and change the same object.
 */
#include "core/game_state.h"
#include "lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

void BindGameStateMachine(lua_State* L) {
    luabind::Class<GameStateMachine>(L, "GameClient.GameStateMachine")
        .Singleton()
        .Function("GetInstance", [] { return &GameStateMachine::Instance(); })
        .Method("AddState", &GameStateMachine::AddState)
        .Method("ChangeState", &GameStateMachine::ChangeState)
        .Method("Update", &GameStateMachine::Update);
}

}  // namespace GameClient
