// The ten start-up states, from the permission request to play. The delegate registers one
// object of each and enters Init; each state moves on by itself (see each class).
//
//   Init -> FirstEnter -> GetServerInfo -> CheckRes -> GetFileList -> CompareFileList
//        -> UpdateRes -> Loading -> Playing
// Every failure of the update steps falls back to Loading with what is installed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/file_utils.h"
#include "core/game_state.h"
#include "platform/engine/task.h"

namespace GameClient {

class InitMsgBox;

// Registers one object of each state under its id, in the delegate's order.
void RegisterStartupStates(GameStateMachine& machine);

// Waits for the platform's permission grant, then Init. Entered only by scripts.
class RequestPermissionsState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override {}
};

// Opens the record store, the packaged file list and the resource database, preloads the
// default and start-up resources, then opens the loading screen and goes on to FirstEnter.
class InitialState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override;

private:
    engine::Task Preload();
    bool _loadFinish = false;
};

// On the first launch of a new application build, wipes the stored resource state over four
// frames; then GetServerInfo.
class FirstEnterState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override {}
    void StateQuit() override {}

private:
    engine::Task Wipe();
};

// Takes the channel id over, sends the signed server-list request and fills the server
// configuration from the reply; a failure shows a message box whose button tries again.
class GetServerInfoState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override;

    void OnHttpGetSuccess(const Bytes& reply);
    void OnHttpGetFail(const std::string& error);

private:
    void SendRequest();
    bool _isRequest = false;
    bool _isFinish = false;
    bool mSyncDicthID = false;
    uint64_t _entry = 0;  // replies to an earlier entry's request are stale
};

// Compares the stored resource version with the server's.
class CheckResState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override {}
};

class GetFileListState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override {}
};

// Decides what to download; stores the new version only when nothing of priority 0 or above
// is left to fetch.
class CompareFileListState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override {}
};

// Downloads the files of "DownloadPriority" and above, showing the megabytes done.
class UpdateResState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override;

    int64_t DataCurLength = 0;
    int64_t DownloadTotalLength = 1;
};

// Starts the script host and runs the scripts' "Init", "Preload" and "UpdatePreload".
class LoadingState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override;

private:
    int32_t _loadTotalNum = 0;
    int32_t _loadCurNum = 0;
    int32_t _loadState = 0;
};

// Hands the game to the scripts: each frame one SDK event, the network pump, the scripts' update.
class PlayingState final : public GameStateBase {
public:
    void StateEnter() override;
    void StateUpdate() override;
    void StateQuit() override;
};

}  // namespace GameClient
