// Whole launches of the shell inside this process, each in an instance set of its own
// (platform/engine/instance_set.h): every process-wide part of the shell and of the engine (the player,
// the log, the configuration, every manager) is made anew for the launch, the entry component
// GameClient goes on a scene object of its own, as the player program puts it, and the caller
// runs the frames. End takes the quit path of the player program: the application quit
// notices, then every object destroyed, which closes the stores (unless the player has taken
// that path already, as Player::Run does). What the launch made stays readable until the next
// Begin or the launcher's end.
//
// The launcher records each state the state machine enters, with the frame it entered in.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"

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
        // The launch's log output; none writes it to standard output.
        std::function<void(const engine::LogMessage&)> logSink;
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
    std::chrono::steady_clock::time_point _begun;
    std::optional<engine::InstanceSet> _instances;
    std::shared_ptr<engine::android::Activity> _activity;
};

}  // namespace launchtest
