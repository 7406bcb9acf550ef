// The player program: sets the engine's folders, puts the entry component on the first
// scene's object and runs frames until the application quits (gameshell --help lists the
// options).
//
// Exit status: 0 when the launch reached the --until state and ran its frames after it, or,
// without --until, when the frames ran out or the application quit with no fatal error; 1 when
// the --until state was not reached or a fatal error ended the run; 2 for a usage error or a
// folder or file that cannot be used. The last line on standard output names the state the
// launch stopped in.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/game_client.h"
#include "build_settings.h"
#include "core/command_line.h"
#include "core/game_config.h"
#include "core/game_state.h"
#include "core/game_tool.h"
#include "platform/android/activity.h"
#include "platform/engine/instance_set.h"
#include "platform/engine/scene.h"
#include "platform/web/web_request.h"
#include "startup/init_module.h"

namespace {

namespace fs = std::filesystem;

// An option left out keeps the value given here. An empty untilState means no state ends the run,
// and an empty secretFile leaves GameTool's key as it is. The -1 in frames reaches Player::Run
// unchanged; the command line cannot produce it, because ParseCount refuses negative numbers.
struct Options {
    std::string streaming = ".", persistent = "./persistent", data = ".", resources = "./resources";
    int frames = -1;
    std::optional<GameClient::GameStateID> untilState;
    int untilExtraFrames = 0;
    std::vector<std::pair<std::string, std::string>> rootUrls;
    std::string secretFile;
    int width = 1280, height = 720;
    bool showLoadingText = false;
};

// Refuses the run with a usage status; `why` names the path or value at fault.
[[noreturn]] void Refuse(const std::string& why) {
    std::cerr << "gameshell: " << why << "\n";
    std::exit(GameClient::CommandLine::kUsageError);
}

// A count of frames as written on the command line: digits only, at most nine of them.
bool IsFrameCount(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// "STATE" or "STATE+N": the state to reach and the frames to run after entering it.
std::string ParseUntil(const std::string& text, Options& o) {
    auto plus = text.find('+');
    auto id = GameClient::ParseGameStateID(text.substr(0, plus));
    if (!id) return "unknown start-up state: " + text.substr(0, plus);
    o.untilState = id;
    if (plus == std::string::npos) return "";
    std::string count = text.substr(plus + 1);
    if (!IsFrameCount(count)) return "bad frame count after '+': " + count;
    o.untilExtraFrames = std::stoi(count);
    return "";
}

std::optional<int> Parse(int argc, char** argv, Options& o) {
    CLI::App app{"The game's client shell: runs the start-up and the game headless, frame by frame.", "gameshell"};
    app.set_version_flag("--version", build_settings::kVersion);
    app.add_option("--streaming", o.streaming, "packaged (streaming) folder, holding config.game and android/")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    app.add_option("--persistent", o.persistent, "writable folder of the device (made when missing)")
        ->capture_default_str();
    app.add_option("--data", o.data, "the engine's data folder (raw scripts in development)")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    app.add_option("--resources", o.resources, "the built-in resources folder")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    app.add_option("--frames", o.frames, "stop after N frames (default: run until the application quits)")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                if (!IsFrameCount(v)) return "takes a whole number of frames, 0 or more, not '" + v.substr(0, 20) + "'";
                return "";
            },
            "N"));
    app.add_option_function<std::string>(
           "--until",
           [&o](const std::string& v) {
               if (std::string why = ParseUntil(v, o); !why.empty()) throw CLI::ValidationError("--until", why);
           },
           "quit N frames after first entering STATE (STATE or STATE+N); not reaching it exits 1")
        ->type_name("STATE[+N]");
    app.add_option_function<std::string>(
           "--root-url",
           [&o](const std::string& v) {
               auto eq = v.find('=');
               if (eq == std::string::npos || eq == 0) throw CLI::ValidationError("--root-url", "takes MODE=URL");
               o.rootUrls.emplace_back(v.substr(0, eq), v.substr(eq + 1));
           },
           "server-list address of a root-address mode (repeatable)")
        ->type_name("MODE=URL")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--secret-file", o.secretFile, "file holding the server-list signing key")->check(CLI::ExistingFile);
    app.add_option_function<std::string>(
           "--screen",
           [&o](const std::string& v) {
               unsigned w = 0, h = 0;
               char rest = 0;
               if (std::sscanf(v.c_str(), "%ux%u%c", &w, &h, &rest) != 2 || w > 100000 || h > 100000)
                   throw CLI::ValidationError("--screen", "takes WxH");
               o.width = static_cast<int>(w);
               o.height = static_cast<int>(h);
           },
           "screen size in pixels (default 1280x720)")
        ->type_name("WxH");
    app.add_flag("--show-loading-text", o.showLoadingText, "print the loading view's status text as it changes");
    return GameClient::CommandLine::Parse(app, argc, argv);
}

// The signing key from a file, so that it shows in no process list and no log.
std::string ReadSecret(const std::string& path) {
    std::ifstream f(path);
    std::string key;
    if (!f || !(f >> key)) Refuse("cannot read the secret file " + path);
    bool hex = key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!hex) Refuse("the secret file " + path + " must hold 32 lowercase hexadecimal digits");
    return key;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (std::optional<int> status = Parse(argc, argv, o)) return *status;
    // What the hooks and the observer below read, declared before the run's instances so that it
    // is still there when they close.
    std::shared_ptr<engine::android::Activity> activity;
    std::optional<int> enteredFrame;  // --until: the frame the state machine first entered the state
    GameClient::GameStateID reached = GameClient::GameStateID::RequestPermissions;
    bool anyState = false;
    bool reachedUntil = false;
    std::string shownText;  // --show-loading-text: the text last shown
    // The run's instances: the engine's and the managers' state is made in this set on first use
    // and destroyed, newest first, when main returns (the player ends its scene first).
    engine::InstanceSet instances;
    // The persistent folder is made when missing; one that cannot be made is a usage error. One
    // that stands but cannot be written is the device's state, which the launch must survive.
    std::error_code ec;
    fs::create_directories(o.persistent, ec);
    if (!fs::is_directory(o.persistent, ec)) Refuse("--persistent: cannot make the folder " + o.persistent);
    engine::Application::SetFolders(o.streaming, o.persistent, o.data, o.resources);
    engine::Screen::SetResolution(o.width, o.height);
    engine::Application::InstallTerminateHook();
    try {
        for (const auto& [mode, url] : o.rootUrls) GameClient::GameConfig::SetRootUrlOverride(mode, url);
    } catch (const std::invalid_argument& e) {
        Refuse(std::string("--root-url: ") + e.what());
    }
    if (!o.secretFile.empty()) GameClient::GameTool::HttpSecretKey = ReadSecret(o.secretFile);

    engine::web::WebClient::InstallFrameHook();
    activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);

    // --until: quit N frames after the state machine first enters the state.
    engine::InstanceSet::Make<GameClient::GameStateMachine>([&](GameClient::GameStateID id) {
        reached = id;
        anyState = true;
        if (o.untilState && id == *o.untilState && !enteredFrame) enteredFrame = engine::Time::frameCount();
    });
    engine::Player& player = engine::Player::Instance();
    player.AddHook(engine::FramePhase::Destroy, [&] {
        if (!enteredFrame || engine::Time::frameCount() < *enteredFrame + o.untilExtraFrames) return;
        reachedUntil = true;
        engine::Application::Quit();
    });

    // --show-loading-text: the loading view's status text on standard output as it changes.
    if (o.showLoadingText) {
        player.AddHook(engine::FramePhase::LateUpdate, [&shownText] {
            const std::string& text = GameClient::InitModule::GetInstance().GetInitLoadingView().loadingText();
            if (text == shownText) return;
            shownText = text;
            std::printf("loading: %s\n", text.c_str());
            std::fflush(stdout);
        });
    }

    auto* entry = engine::GameObject::Create("GameClient");
    entry->AddComponent<GameClient::GameClient>();

    int frames = 0;
    try {
        frames = player.Run(o.frames);
    } catch (const std::exception& e) {
        engine::Application::ReportUnhandledException(std::current_exception());
        std::fprintf(stderr, "gameshell: %s\n", e.what());
        return 1;
    }
    std::printf("gameshell: stopped after %d frames%s%s\n", frames, anyState ? " in state " : "",
                anyState ? GameClient::GameStateName(reached) : "");
    engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
    if (o.untilState && !reachedUntil) {
        std::fprintf(stderr, "gameshell: the launch did not reach %s%s\n", GameClient::GameStateName(*o.untilState),
                     enteredFrame ? " and the frames after it" : "");
        return 1;
    }
    return 0;
}
