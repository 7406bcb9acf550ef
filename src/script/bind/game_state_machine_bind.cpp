#include "core/game_state.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

// The machine's operations take state ids, so the ids come with it: GameClient.GameStateID.Init.
void BindGameStateMachine(lua_State* L) {
    using S = GameStateID;
    scriptbind::Enum<S>(L, "GameClient.GameStateID",
                        {{GameStateName(S::RequestPermissions), S::RequestPermissions},
                         {GameStateName(S::Init), S::Init},
                         {GameStateName(S::FirstEnter), S::FirstEnter},
                         {GameStateName(S::GetServerInfo), S::GetServerInfo},
                         {GameStateName(S::CheckRes), S::CheckRes},
                         {GameStateName(S::GetFileList), S::GetFileList},
                         {GameStateName(S::CompareFileList), S::CompareFileList},
                         {GameStateName(S::UpdateRes), S::UpdateRes},
                         {GameStateName(S::Loading), S::Loading},
                         {GameStateName(S::Playing), S::Playing}});
    scriptbind::Class<GameStateMachine>(L, "GameClient.GameStateMachine")
        .Singleton()
        .Function("GetInstance", [] { return &GameStateMachine::GetInstance(); })
        .Method("AddState", &GameStateMachine::AddState)
        .Method("ChangeState", &GameStateMachine::ChangeState)
        .Method("Update", &GameStateMachine::Update);
}

}  // namespace GameClient
