#include "launch/launcher.h"

#include "android/activity.h"
#include "app/game_client.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "assets/asset_task.h"
#include "build_settings.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/game_config.h"
#include "core/game_tool.h"
#include "core/user_record.h"
#include "engine/scene.h"
#include "script/net_manager.h"
#include "script/script_manager.h"
#include "script/sdk_helper.h"
#include "startup/init_module.h"
#include "startup/res_download_mgr.h"
#include "ui/material_manager.h"
#include "web/web_request.h"
#include "common/task_hooks.h"

namespace launchtest {

using namespace GameClient;

void ResetShellProcessState() {
    // The threads and the script state first: nothing may call into what goes after them.
    if (ResDownloadMgr::IsCreated()) ResDownloadMgr::GetInstance().Shutdown();
    NetManager::GetInstance().ResetForTests();
    ScriptManager::GetInstance().ResetForTests();
    SdkHelper::GetInstance().ResetForTests();
    InitModule::GetInstance().ResetForTests();
    MaterialManager::GetInstance().ResetForTests();
    AssetManager::GetInstance().ResetForTests();
    AssetPathCache::GetInstance().ResetForTests();
    UserRecord::GetInstance().ResetForTests();
    GameStateMachine::GetInstance().Reset();
    GameConfig::ResetForTests();
    GameTool::HttpSecretKey.clear();
    engine::Player::Instance().ResetForTests();
    AssetTask::CurTaskNum = 0;
    testsupport::BindTaskHooksToMainRunner();
    if (ResDownloadMgr::IsCreated()) ResDownloadMgr::GetInstance().ResetForTests();
}

Launcher::Launcher(Options options) : _options(std::move(options)) {}

Launcher::~Launcher() {
    if (_running) End();
}

void Launcher::Begin() {
    if (_running) End();
    ResetShellProcessState();
    const auto& r = _options.root;
    engine::Application::SetFolders(r / "streaming", r / "persistent", r / "data", r / "resources");
    AssetConfig::Refresh();
    engine::Screen::SetResolution(_options.screenWidth, _options.screenHeight);
    GameConfig::SetRootUrlOverride("dev", _options.rootUrl);
    GameTool::HttpSecretKey = _options.signingKey;
    engine::web::WebClient::InstallFrameHook();
    _activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);

    _entered.clear();
    _begun = std::chrono::steady_clock::now();
    GameStateMachine::GetInstance().SetEnteredListener([this](GameStateID id) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _begun).count();
        _entered.push_back({id, engine::Time::frameCount(), seconds});
    });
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
