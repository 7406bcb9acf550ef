/*
 * Links the states to the singletons they work through and fills the state machine. The
 * StateSupport functions look up the loading view and the machine at each call. Registration hands
 * over one object per id, so a state's fields carry over from one entry to the next, and
 * StateEnter has to reset those that must start fresh.
 */
#include "startup/startup_states.h"

#include "core/game_constants.h"
#include "platform/engine/application.h"
#include "startup/init_module.h"
#include "startup/state_support.h"

namespace GameClient {

InitLoadingView& StateSupport::LoadingView() { return InitModule::GetInstance().GetInitLoadingView(); }
// The index is not checked here; a negative one turns into a huge size_t, so callers pass only
// positions that exist.
const std::string& StateSupport::Words(int i) { return GameConstants::LoadingWords[static_cast<size_t>(i)]; }
bool StateSupport::IsIPhone() { return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer; }
void StateSupport::Change(GameStateID id) { GameStateMachine::GetInstance().ChangeState(id); }

void RegisterStartupStates(GameStateMachine& m) {
    m.AddState(GameStateID::RequestPermissions, std::make_shared<RequestPermissionsState>());
    m.AddState(GameStateID::Init, std::make_shared<InitialState>());
    m.AddState(GameStateID::FirstEnter, std::make_shared<FirstEnterState>());
    m.AddState(GameStateID::CheckRes, std::make_shared<CheckResState>());
    m.AddState(GameStateID::GetFileList, std::make_shared<GetFileListState>());
    m.AddState(GameStateID::CompareFileList, std::make_shared<CompareFileListState>());
    m.AddState(GameStateID::UpdateRes, std::make_shared<UpdateResState>());
    m.AddState(GameStateID::GetServerInfo, std::make_shared<GetServerInfoState>());
    m.AddState(GameStateID::Loading, std::make_shared<LoadingState>());
    m.AddState(GameStateID::Playing, std::make_shared<PlayingState>());
}

}  // namespace GameClient
