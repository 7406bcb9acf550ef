#include "launch/launcher.h"

#include "app/game_client.h"
#include "build_settings.h"
#include "core/asset_config.h"
#include "core/game_config.h"
#include "core/game_tool.h"
#include "platform/android/activity.h"
#include "platform/engine/scene.h"
#include "platform/web/web_request.h"

namespace launchtest {

using namespace GameClient;

Launcher::Launcher(Options options) : _options(std::move(options)) {}

Launcher::~Launcher() {
    if (_running) End();
}

void Launcher::Begin() {
    if (_running) End();
    _instances.reset();
    _instances.emplace();
    if (_options.logSink) engine::Debug::SetSink(_options.logSink);
    const auto& r = _options.root;
    engine::Application::SetFolders(r / "streaming", r / "persistent", r / "data", r / "resources");
    AssetConfig::Refresh();
    engine::Screen::SetResolution(_options.screenWidth, _options.screenHeight);
    GameConfig::SetRootUrlOverride("dev", _options.rootUrl);
    GameTool::HttpSecretKey = _options.signingKey;

    _entered.clear();
    _begun = std::chrono::steady_clock::now();
    engine::InstanceSet::Make<GameStateMachine>([this](GameStateID id) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _begun).count();
        _entered.push_back({id, engine::Time::frameCount(), seconds});
    });
    engine::web::WebClient::InstallFrameHook();
    _activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);
    engine::GameObject::Create("GameClient")->AddComponent<GameClient::GameClient>();
    _running = true;
}

void Launcher::End() {
    if (!_running) return;
    _running = false;
    if (!engine::Player::Instance().HasShutDown()) engine::Player::Instance().Shutdown();
    engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
    _activity.reset();
}

std::optional<int> Launcher::FrameEntered(GameStateID id) const {
    for (const Entered& e : _entered)
        if (e.id == id) return e.frame;
    return std::nullopt;
}

std::string Launcher::Path() const {
    std::string path;
    for (const Entered& e : _entered) path += std::string(path.empty() ? "" : " ") + GameStateName(e.id);
    return path;
}

std::optional<GameStateID> Launcher::current() const { return GameStateMachine::GetInstance().currentId(); }

}  // namespace launchtest
