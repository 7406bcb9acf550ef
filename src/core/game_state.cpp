#include "core/game_state.h"

#include <stdexcept>
#include <string>

namespace GameClient {

namespace {
constexpr const char* kNames[] = {
    "RequestPermissions", "Init",      "FirstEnter", "GetServerInfo", "CheckRes", "GetFileList",
    "CompareFileList",    "UpdateRes", "Loading",    "Playing"};
}

const char* GameStateName(GameStateID id) {
    int i = static_cast<int>(id);
    return (i >= 0 && i < 10) ? kNames[i] : "Unknown";
}

std::optional<GameStateID> ParseGameStateID(std::string_view name) {
    for (int i = 0; i < 10; ++i)
        if (name == kNames[i]) return static_cast<GameStateID>(i);
    return std::nullopt;
}

void GameStateMachine::AddState(GameStateID id, std::shared_ptr<GameStateBase> state) {
    // Checked first because emplace would silently keep the old state.
    if (_stateMap.count(id))
        throw std::invalid_argument(std::string("An item with the same key has already been added. Key: ") +
                                    GameStateName(id));
    _stateMap.emplace(id, std::move(state));
}

void GameStateMachine::ChangeState(GameStateID id) {
    auto it = _stateMap.find(id);
    if (it == _stateMap.end())
        throw std::out_of_range(std::string("The given key '") + GameStateName(id) +
                                "' was not present in the dictionary.");
    auto state = it->second;  // keep it alive while it runs
    // Returning before StateQuit leaves the current state running. Changing to the state that is
    // already current, by contrast, quits and enters it again.
    if (!state) return;
    if (_curState) _curState->StateQuit();
    _curState = state.get();
    _curId = id;
    if (_entered) _entered(id);
    // Must stay the last step: when StateEnter changes state itself, nothing here then overwrites
    // the newer one.
    state->StateEnter();
}

void GameStateMachine::Update() {
    if (_curState) _curState->StateUpdate();
}

}  // namespace GameClient
