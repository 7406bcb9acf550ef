#include "app/app_delegate.h"

#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "core/game_config.h"
#include "core/game_state.h"
#include "core/game_tool_dll.h"
#include "core/user_record.h"
#include "engine/application.h"
#include "engine/log.h"
#include "script/sdk_helper.h"
#include "startup/res_download_mgr.h"
#include "startup/startup_states.h"

namespace GameClient {

void AppDelegate::Start() {
    engine::Application::SetUnhandledExceptionHandler(&UnhandledExceptionEventHandler);
    engine::Application::SetTargetFrameRate(45);
    engine::Application::AddLowMemoryHandler(&OnAppLowMemory);
    // The native core keeps the callback for the life of the process; a plain function is
    // that callback, so nothing has to be held alive for it.
    GamePlugins::GameToolDll::GameTool_SetLoggerFunc(&LogCore);
    GameConfig::Init();
    engine::Debug::SetLogEnabled(GameConfig::GetClientConfigBool("LogEnable", false));
    // A writer killed mid-write leaves its temporary file behind; nothing writes yet.
    FileWriter::SweepTemporaries(AssetConfig::PersistentDataPath());
    AssetManager::Instance().Start();
    SdkHelper::Instance().Start();
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
    InitGameStates();
    GameStateMachine::Instance().ChangeState(GameStateID::Init);
}

void AppDelegate::Update() {
    AssetManager::Instance().Update();
    GameStateMachine::Instance().Update();
}

void AppDelegate::Destroy() {
    // The download save thread must not outlive the delegate; asking for the manager would
    // make one, so only a manager that exists is shut down. It records into the resource
    // database, so it stops first.
    if (ResDownloadMgr::IsCreated()) ResDownloadMgr::GetInstance().Shutdown();
    AssetManager::Instance().Stop();
    AssetPathCache::Instance().CloseDB();
    UserRecord::Instance().CloseDB();
}

void AppDelegate::OnPause(bool) {}
void AppDelegate::OnFocus(bool) {}
void AppDelegate::OnQuit() {}
void AppDelegate::OnAppLowMemory() {}

bool AppDelegate::IsFirstEnterGame() {
    return GameConfig::GetClientConfig("AppDate", "") != UserRecord::Instance().GetString("AppDate", "");
}

void AppDelegate::LogCore(const char* str) { engine::Debug::Log(str ? str : ""); }

void AppDelegate::UnhandledExceptionEventHandler(std::exception_ptr) noexcept {}

void AppDelegate::InitGameStates() { RegisterStartupStates(GameStateMachine::Instance()); }

}  // namespace GameClient
