// Whole launches of the shell inside this process. Before each launch every process-wide part
// of the shell and of the engine is made as a new process finds it (the player, the
// configuration, every manager); then the entry component GameClient goes on a scene object of
// its own, as the player program puts it, and the caller runs the frames. End takes the quit
// path of the player program: the application quit notices, then every object destroyed,
// which closes the stores (unless the player has taken that path already, as Player::Run does).
//
// The launcher records each state the state machine enters, with the frame it entered in.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"

namespace engine::android {
class Activity;
}

namespace launchtest {

class Launcher {
public:
    struct Options {
        std::filesystem::path root;  // streaming/, persistent/, data/, resources/ beneath
        std::string rootUrl;         // the server-list address of the "dev" mode
        std::string signingKey;      // the server-list signing key
        // The screen in pixels; the engine paints the UI into a frame of this size each frame.
        int screenWidth = 1280, screenHeight = 720;
    };
    struct Entered {
        GameClient::GameStateID id;
        int frame;
        double seconds;  // on the steady real clock, from Begin
    };

    explicit Launcher(Options options);
    ~Launcher();

    void Begin();
    void End();
    bool running() const { return _running; }

    const std::vector<Entered>& entered() const { return _entered; }
    // The frame of the first entry of the state in this launch.
    std::optional<int> FrameEntered(GameClient::GameStateID id) const;
    // The states entered, as "Init FirstEnter GetServerInfo ...".
    std::string Path() const;
    std::optional<GameClient::GameStateID> current() const;

private:
    Options _options;
    bool _running = false;
    std::vector<Entered> _entered;
    std::shared_ptr<engine::android::Activity> _activity;
    std::chrono::steady_clock::time_point _begun;
};

// Every process-wide part of the shell as a new process finds it, the player included; the
// per-frame task hooks are left bound to the player's main runner.
void ResetShellProcessState();

}  // namespace launchtest
