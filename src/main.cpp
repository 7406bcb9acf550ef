// The player program: sets the engine's folders, puts the entry component on the first
// scene's object and runs frames until the application quits.
//
//   gameshell --streaming DIR --persistent DIR --data DIR --resources DIR
//             [--frames N] [--until STATE[+N]] [--root-url MODE=URL] [--secret-file PATH]
//             [--screen WxH] [--show-loading-text]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "android/activity.h"
#include "app/game_client.h"
#include "build_settings.h"
#include "core/game_config.h"
#include "core/game_state.h"
#include "core/game_tool.h"
#include "startup/init_module.h"
#include "engine/scene.h"
#include "web/web_request.h"

namespace {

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

// Ends the process with status 2, which tells a bad command line from the 1 that main returns for
// an exception. Being noreturn, it lets callers go on as if the checked value were good and lets
// ParseCount end in its catch block without a return.
[[noreturn]] void Usage(const std::string& why) {
    std::cerr << "gameshell: " << why << "\n"
              << "usage: gameshell --streaming DIR --persistent DIR --data DIR --resources DIR\n"
                 "                 [--frames N] [--until STATE[+N]] [--root-url MODE=URL]\n"
                 "                 [--secret-file PATH] [--screen WxH] [--show-loading-text]\n";
    std::exit(2);
}

// stoi stops at the first character that is no digit, so the used length is compared too: "12x"
// gives 12 with used 2 of 3 and is refused. Empty or overflowing text makes stoi throw, and the
// same catch turns that into the usage message.
int ParseCount(const std::string& text, const char* what) {
    try {
        size_t used = 0;
        int v = std::stoi(text, &used);
        if (used != text.size() || v < 0) throw std::invalid_argument(text);
        return v;
    } catch (const std::exception&) {
        Usage(std::string("bad ") + what + ": " + text);
    }
}

// A repeated option overwrites its earlier value, except --root-url, which collects a pair each
// time.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference and moves it onto the value, so the loop's own ++i then lands on
        // the next option. The next argument is taken whatever it looks like, even if it starts
        // with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage("missing value after " + a);
            return argv[++i];
        };
        if (a == "--streaming") o.streaming = value();
        else if (a == "--persistent") o.persistent = value();
        else if (a == "--data") o.data = value();
        else if (a == "--resources") o.resources = value();
        else if (a == "--frames") o.frames = ParseCount(value(), "frame count");
        else if (a == "--until") {
            std::string v = value();
            auto plus = v.find('+');
            // Without a '+', plus is npos and substr takes the whole text. For "STATE+30" it is 5,
            // which leaves "STATE" here and "30" for the count below.
            auto id = GameClient::ParseGameStateID(v.substr(0, plus));
            if (!id) Usage("unknown start-up state: " + v.substr(0, plus));
            o.untilState = id;
            if (plus != std::string::npos) o.untilExtraFrames = ParseCount(v.substr(plus + 1), "frame count");
        } else if (a == "--root-url") {
            std::string v = value();
            auto eq = v.find('=');
            // The first '=' splits the pair, so the URL may hold more of them. An empty mode is
            // refused, an empty URL is not.
            if (eq == std::string::npos || eq == 0) Usage("--root-url takes MODE=URL");
            o.rootUrls.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--secret-file") o.secretFile = value();
        else if (a == "--screen") {
            std::string v = value();
            auto x = v.find('x');
            if (x == std::string::npos) Usage("--screen takes WxH");
            // "1280x720" splits at index 4 into 1280 and 720. A second 'x' stays in the height
            // text, where ParseCount refuses it.
            o.width = ParseCount(v.substr(0, x), "width");
            o.height = ParseCount(v.substr(x + 1), "height");
        } else if (a == "--show-loading-text") {
            o.showLoadingText = true;
        } else Usage("unknown option " + a);
    }
    return o;
}

// The signing key from a file, so that it shows in no process list and no log.
std::string ReadSecret(const std::string& path) {
    std::ifstream f(path);
    std::string key;
    // Extraction skips leading white space and stops at the next, so a final newline does not
    // become part of the key. The messages name the path or the expected form, not what was read.
    if (!f || !(f >> key)) Usage("cannot read the secret file " + path);
    bool hex = key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!hex) Usage("the secret file must hold 32 lowercase hexadecimal digits");
    return key;
}

}  // namespace

// Folders, screen, overrides and key are set before the entry component is created, so that its
// code finds them in place.
int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    std::error_code ec;
    std::filesystem::create_directories(o.persistent, ec);
    engine::Application::SetFolders(o.streaming, o.persistent, o.data, o.resources);
    engine::Screen::SetResolution(o.width, o.height);
    engine::Application::InstallTerminateHook();
    for (const auto& [mode, url] : o.rootUrls) GameClient::GameConfig::SetRootUrlOverride(mode, url);
    if (!o.secretFile.empty()) GameClient::GameTool::HttpSecretKey = ReadSecret(o.secretFile);

    engine::web::WebClient::InstallFrameHook();
    auto activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);

    // --until: quit N frames after the state machine first enters the state.
    std::optional<int> enteredFrame;
    // This first value is only a placeholder; anyState tells whether a state was really entered,
    // and the closing message names one only then.
    GameClient::GameStateID reached = GameClient::GameStateID::RequestPermissions;
    bool anyState = false;
    // The listener and the hooks below refer to locals of main, so those must stay in a scope that
    // encloses player.Run. Only the first entry into the wanted state is recorded; entering it
    // again does not put off the quit.
    GameClient::GameStateMachine::Instance().SetEnteredListener([&](GameClient::GameStateID id) {
        reached = id;
        anyState = true;
        if (o.untilState && id == *o.untilState && !enteredFrame) enteredFrame = engine::Time::frameCount();
    });
    engine::Player& player = engine::Player::Instance();
    // With the state entered at frame 100 and "+5", the first check at frame 105 or later quits.
    // Without a count, the first check after the entry does.
    player.AddHook(engine::FramePhase::Destroy, [&] {
        if (enteredFrame && engine::Time::frameCount() >= *enteredFrame + o.untilExtraFrames) engine::Application::Quit();
    });

    // --show-loading-text: the loading view's status text on standard output as it changes.
    std::string shownText;
    if (o.showLoadingText) {
        // Polls once per LateUpdate, so of several changes between two polls only the last is
        // printed. shownText starts empty, so an empty first text prints nothing. The flush makes
        // each line appear at once even when the output is a pipe.
        player.AddHook(engine::FramePhase::LateUpdate, [&shownText] {
            const std::string& text = GameClient::InitModule::Instance().GetInitLoadingView().loadingText();
            if (text == shownText) return;
            shownText = text;
            std::printf("loading: %s\n", text.c_str());
            std::fflush(stdout);
        });
    }

    // Comes after the listener and hooks are installed, so a state entered as early as
    // AddComponent is still noticed.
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
    return 0;
}
