#include "startup/startup_states.h"

#include <memory>

#include "core/user_record.h"
#include "engine/log.h"

namespace GameClient {

namespace {

// A state whose only work so far is to announce itself.
class AnnouncingState : public GameStateBase {
public:
    explicit AnnouncingState(const char* enterText) : _enterText(enterText) {}
    void StateEnter() override { engine::Debug::Log(_enterText); }
    void StateUpdate() override {}
    void StateQuit() override {}

private:
    const char* _enterText;
};

class InitialState final : public AnnouncingState {
public:
    InitialState() : AnnouncingState("GameClient InitialState Enter!") {}
    void StateEnter() override {
        AnnouncingState::StateEnter();
        UserRecord::Instance().InitDB();
    }
};

}  // namespace

void RegisterStartupStates(GameStateMachine& m) {
    m.AddState(GameStateID::RequestPermissions, std::make_shared<AnnouncingState>("GameClient RequestPermissionsState Enter!!"));
    m.AddState(GameStateID::Init, std::make_shared<InitialState>());
    m.AddState(GameStateID::FirstEnter, std::make_shared<AnnouncingState>("GameClient FirstEnterState Enter!"));
    m.AddState(GameStateID::CheckRes, std::make_shared<AnnouncingState>("GameClient CheckResState Enter!"));
    m.AddState(GameStateID::GetFileList, std::make_shared<AnnouncingState>("GameClient GetFileListState Enter!"));
    m.AddState(GameStateID::CompareFileList, std::make_shared<AnnouncingState>("GameClient CompareFileListState Enter!"));
    m.AddState(GameStateID::UpdateRes, std::make_shared<AnnouncingState>("GameClient UpdateResState Enter!"));
    m.AddState(GameStateID::GetServerInfo, std::make_shared<AnnouncingState>("GameClient GetServerInfoState Enter!"));
    m.AddState(GameStateID::Loading, std::make_shared<AnnouncingState>("GameClient LoadingState Enter!"));
    m.AddState(GameStateID::Playing, std::make_shared<AnnouncingState>("GameClient PlayingState Enter!"));
}

}  // namespace GameClient
