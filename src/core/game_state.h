// The start-up state machine: ten states by id, one current state, and changes between them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "core/singleton.h"

namespace GameClient {

enum class GameStateID : int32_t {
    RequestPermissions = 0,
    Init = 1,
    FirstEnter = 2,
    GetServerInfo = 3,
    CheckRes = 4,
    GetFileList = 5,
    CompareFileList = 6,
    UpdateRes = 7,
    Loading = 8,
    Playing = 9,
};

const char* GameStateName(GameStateID id);
std::optional<GameStateID> ParseGameStateID(std::string_view name);

class GameStateBase {
public:
    virtual ~GameStateBase() = default;
    virtual void StateEnter() = 0;
    virtual void StateUpdate() = 0;
    virtual void StateQuit() = 0;
};

class GameStateMachine : public Singleton<GameStateMachine> {
public:
    using Singleton::GetInstance;

    // Told of each state just made current, before its StateEnter.
    using EnteredObserver = std::function<void(GameStateID)>;
    // A machine with no states. The composition root makes the process's machine with the
    // observer of its options (gameshell's --until watches the states so); first use makes it
    // without one.
    explicit GameStateMachine(EnteredObserver entered = nullptr) : _entered(std::move(entered)) {}

    // Adds a state under its id; an id already present raises a duplicate-key error. A state
    // of none is accepted (changing to it then does nothing).
    void AddState(GameStateID id, std::shared_ptr<GameStateBase> state);
    // Quits the current state, makes the state of `id` current, then enters it. The state is
    // current before its StateEnter runs, so StateEnter may change state again. An id never
    // added raises a key-not-found error and changes nothing.
    void ChangeState(GameStateID id);
    // The current state's StateUpdate, when there is a current state.
    void Update();

    GameStateBase* current() const { return _curState; }
    std::optional<GameStateID> currentId() const { return _curId; }

private:
    std::map<GameStateID, std::shared_ptr<GameStateBase>> _stateMap;
    GameStateBase* _curState = nullptr;
    std::optional<GameStateID> _curId;
    EnteredObserver _entered;
};

}  // namespace GameClient
