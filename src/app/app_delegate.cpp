#include "app/app_delegate.h"

#include <ctime>

#include "app/bind_custom.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "core/game_config.h"
#include "core/game_state.h"
#include "core/game_tool_dll.h"
#include "core/user_record.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/lua/class.h"
#include "platform/lua_engine/registration_lists.h"
#include "script/net_manager.h"
#include "script/script_manager.h"
#include "script/sdk_helper.h"
#include "startup/res_download_mgr.h"
#include "startup/startup_states.h"
#include "ui/async_image_download.h"
#include "ui/fps_monitor.h"
#include "ui/logger.h"
#include "ui/ui_manager.h"
#include "voice/cloud_voice_im_interface.h"

namespace GameClient {

namespace {
// Runs one step of the start-up that the launch can do without: a step that raises is logged
// and passed over, so that the steps after it, and the state machine above all, still run.
template <class F>
void Guarded(const char* step, F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("AppDelegate.Start: ") + step + " failed: " + e.what());
    }
}
}  // namespace

void AppDelegate::Start() {
    // The engine's lists (orders 0 to 2) and the shell's registry (3), before any script server starts.
    Guarded("the script registration lists", [] {
        engine::script::InstallRegistrationLists();
        BindCustom::Install();
    });
    engine::Application::SetUnhandledExceptionHandler(&UnhandledExceptionEventHandler);
    engine::Application::SetTargetFrameRate(45);
    engine::Application::AddLowMemoryHandler(&OnAppLowMemory);
    // The native core keeps the callback for the life of the process; a plain function is
    // that callback, so nothing has to be held alive for it.
    Guarded("the native core's log callback", [] { GamePlugins::GameToolDll::GameTool_SetLoggerFunc(&LogCore); });
    Guarded("the client configuration", [] { GameConfig::Init(); });
    const bool logEnabled = GameConfig::GetClientConfigBool("LogEnable", false);
    engine::Debug::SetLogEnabled(logEnabled);
    if (GameConfig::GetClientConfigBool("ShowFPS", false))
        Guarded("the frame-rate overlay", [] { AppInterface::Add(engine::TypeOf<FPSMonitor>("FPSMonitor")); });
    if (logEnabled) Guarded("the log component", [] { AppInterface::Add(engine::TypeOf<Logger>("Logger")); });
    // A writer killed mid-write leaves its temporary file behind; nothing writes yet.
    Guarded("the sweep of temporary files", [] { FileWriter::SweepTemporaries(AssetConfig::PersistentDataPath()); });
    Guarded("asset management", [] { AssetManager::GetInstance().Start(); });
    Guarded("the UI root", [] { UIManager::GetInstance().Start(); });
    Guarded("the SDK bridge", [] { SdkHelper::GetInstance().Start(); });
    Guarded("the image cache", [] { AsyncImageDownload::GetInstance().Start(); });
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
    InitGameStates();
    GameStateMachine::GetInstance().ChangeState(GameStateID::Init);
}

void AppDelegate::Update() {
    AssetManager::GetInstance().Update();
    GameStateMachine::GetInstance().Update();
}

void AppDelegate::Destroy() {
    // The network first: its threads end before the services below go.
    NetManager::GetInstance().Stop();
    // The download save thread must not outlive the delegate; asking for the manager would
    // make one, so only a manager that exists is shut down. It records into the resource
    // database, so it stops before that closes.
    if (ResDownloadMgr::IsCreated()) ResDownloadMgr::GetInstance().Shutdown();
    AssetManager::GetInstance().Stop();
    AssetPathCache::GetInstance().CloseDB();
    UserRecord::GetInstance().CloseDB();
    // Game code may have started the voice SDK; it is released once, after its last answer.
    CloudVoiceIM::CloudVoiceImInterface::Shutdown();
}

void AppDelegate::OnPause(bool pauseStatus) { ScriptManager::GetInstance().CallFunction("OnPause", pauseStatus); }
void AppDelegate::OnFocus(bool hasFocus) { ScriptManager::GetInstance().CallFunction("OnFocus", hasFocus); }
void AppDelegate::OnQuit() { ScriptManager::GetInstance().CallFunction("OnQuit"); }
void AppDelegate::OnAppLowMemory() { ScriptManager::GetInstance().CallFunction("OnAppLowMemory"); }

bool AppDelegate::IsFirstEnterGame() { return UserRecord::IsFirstLaunchOfBuild(); }

void AppDelegate::LogCore(const char* str) { engine::Debug::Log(str ? str : ""); }

std::string AppDelegate::CrashDumpTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    // Only digits, '-' and '_': the name must hold on every file system.
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(text, n);
}

void AppDelegate::UnhandledExceptionEventHandler(std::exception_ptr) noexcept {
    // The script state belongs to the main thread: another thread must not touch it, even to
    // read a traceback, while the main thread may be running scripts.
    if (!engine::Application::IsMainThread()) return;
    try {
        auto traceback = ScriptManager::GetInstance().GetLuaTraceback();
        if (!traceback) return;
        std::string path =
            AssetConfig::PersistentDataPath() + "exception_" + CrashDumpTime(std::time(nullptr)) + ".txt";
        FileWriter::WriteAtomic(path, *traceback);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("AppDelegate: the crash dump could not be written: ") + e.what());
    }
}

void AppDelegate::InitGameStates() { RegisterStartupStates(GameStateMachine::GetInstance()); }

void BindAppDelegate(lua_State* L) {
    scriptbind::Class<AppDelegate>(L, "GameClient.AppDelegate")
        .Singleton()
        .Function("GetInstance", [] { return &AppDelegate::Instance(); })
        .Method("Start", &AppDelegate::Start)
        .Method("Update", &AppDelegate::Update)
        .Method("Destroy", &AppDelegate::Destroy)
        .Method("OnPause", &AppDelegate::OnPause)
        .Method("OnFocus", &AppDelegate::OnFocus)
        .Method("OnQuit", &AppDelegate::OnQuit)
        .Method("IsFirstEnterGame", &AppDelegate::IsFirstEnterGame);
}

}  // namespace GameClient
