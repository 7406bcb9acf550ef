/*
 * Drives the application shell from launch to destruction: a test writes the configuration into
 * its directory, launches the entry component, steps frames and then looks at the managers, the
 * log and the files. The configuration has to be on disk before Launch, which already runs a
 * frame. The fixture puts fakes in place of the native core and the Android activity, and they
 * must outlast the components that call them. The script tests load a main.lua on top and read
 * results back through the Lua stack, popping what they push.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include <lauxlib.h>
#include <lua.h>

#include "../core/core_fixture.h"
#include "app/app_delegate.h"
#include "app/bind_custom.h"
#include "app/game_client.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "build_settings.h"
#include "core/file_writer.h"
#include "core/game_state.h"
#include "core/game_tool_dll.h"
#include "core/user_record.h"
#include "platform/android/activity.h"
#include "platform/lua/class.h"
#include "platform/native/resolver.h"
#include "script/script_manager.h"
#include "script/sdk_helper.h"
#include "startup/res_download_mgr.h"
#include "ui/async_image_download.h"
#include "ui/fps_monitor.h"
#include "ui/logger.h"
#include "ui/ui_manager.h"
#include "voice/cloud_voice_im_sdk.h"

using namespace GameClient;

namespace {
// The callback last handed to the fake core, kept so that a test can log as the core would. It is
// not cleared between tests.
GamePlugins::GameToolDll::LOGGER_DELEGATE g_logger = nullptr;
void FakeSetLogger(GamePlugins::GameToolDll::LOGGER_DELEGATE f) { g_logger = f; }

struct AppTest : CoreTest {
    void SetUp() override {
        CoreTest::SetUp();
        // The hooks are static and could still be bound from an earlier test; clearing them means
        // that bound hooks seen later come from this launch.
        AppInterface::Unbind();
        native::Module::Get("tolvane").UseTable({{"GameTool_SetLoggerFunc", reinterpret_cast<void*>(&FakeSetLogger)}});
        activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);
    }
    void TearDown() override {
        // The entry component first, then every manager, while the core's stand-in still serves.
        instances.reset();
        native::Module::Get("tolvane").UseLibrary();
        engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
        CoreTest::TearDown();
    }
    std::shared_ptr<engine::android::Activity> activity;
    // Creates the entry component and runs one frame. The component is returned so that a test can
    // destroy its scene object and watch the shutdown.
    GameClient::GameClient* Launch() {
        auto* go = engine::GameObject::Create("GameClient");
        auto* c = go->AddComponent<GameClient::GameClient>();
        Step();
        return c;
    }
};
}  // namespace

TEST_F(AppTest, StartUpBindsTheHooksLoadsTheConfigurationAndEntersInit) {
    // LogEnable is given as a string here and as a JSON boolean in the next test; both forms have
    // to be understood.
    dir.Write("streaming/config.game", R"({"LogEnable": "True", "AppDate": "2026"})");
    auto* client = Launch();
    EXPECT_TRUE(client->gameObject()->dontDestroyOnLoad());
    EXPECT_TRUE(AppInterface::StartCoroutine && AppInterface::StopCoroutine && AppInterface::AddComponent);
    EXPECT_EQ(engine::Application::targetFrameRate(), 45);
    EXPECT_EQ(engine::Screen::sleepTimeout(), -1);
    EXPECT_TRUE(engine::Debug::IsLogEnabled());
    EXPECT_EQ(GameStateMachine::GetInstance().currentId(), GameStateID::Init);
    EXPECT_TRUE(Logged(engine::LogType::Log, "GameClient InitialState Enter!"));
    // The native core logs through the delegate's callback into the engine log.
    ASSERT_NE(g_logger, nullptr);
    g_logger("from the core");
    EXPECT_TRUE(Logged(engine::LogType::Log, "from the core"));
}

TEST_F(AppTest, LoggingFollowsLogEnable) {
    dir.Write("streaming/config.game", R"({"LogEnable": false})");
    Launch();
    EXPECT_FALSE(engine::Debug::IsLogEnabled());
}

TEST_F(AppTest, FirstLaunchOfABuildIsTheAppDateDifferingFromTheStoredOne) {
    dir.Write("streaming/config.game", R"({"AppDate": "2026-12"})");
    Launch();
    auto& app = AppDelegate::Instance();
    // Nothing has been stored yet, so the configured value differs from the stored one; once the
    // same text is stored, the answer turns false without a restart.
    EXPECT_TRUE(app.IsFirstEnterGame());
    UserRecord::GetInstance().SetString("AppDate", "2026-12");
    EXPECT_FALSE(app.IsFirstEnterGame());
}

TEST_F(AppTest, DestroyingTheEntryComponentClosesTheRecordStoreAndUnbindsTheHooks) {
    auto* client = Launch();
    EXPECT_TRUE(UserRecord::GetInstance().IsOpen());
    engine::Object::Destroy(client->gameObject());
    // The effects of Destroy are checked after a further frame, as in the other shutdown tests
    // here.
    Step();
    EXPECT_FALSE(UserRecord::GetInstance().IsOpen());
    EXPECT_FALSE(AppInterface::StartCoroutine);
}

TEST_F(AppTest, StartUpStartsAssetManagementWhichRunsEachFrameAndDestroyClosesTheResourceDatabase) {
    auto* client = Launch();
    auto& assets = AssetManager::GetInstance();
    EXPECT_TRUE(assets.IsStarted());
    // Puts at least one task of the test's own in the queue, beside whatever the start-up preload
    // left there.
    assets.UnloadUnusedAsset();
    // The delegate's update runs the queue: the unload and the start-up preload (whose bundles
    // are missing here, so each load ends at once as a failure) all leave it. The queue spends a
    // real-time slice per frame, so a loaded machine needs more frames: bound the wait by real time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (assets.GetTaskNum() > 0 && std::chrono::steady_clock::now() < giveUp) Step();
    // Also reached when the time limit ends the loop, so a stuck queue fails here instead of
    // hanging the run.
    EXPECT_EQ(assets.GetTaskNum(), 0);
    // Opens the database explicitly, so that there is something for the destruction below to
    // close.
    AssetPathCache::GetInstance().InitDB();
    ASSERT_TRUE(AssetPathCache::GetInstance().IsDBOpen());
    engine::Object::Destroy(client->gameObject());
    Step();
    EXPECT_FALSE(AssetPathCache::GetInstance().IsDBOpen());
    EXPECT_FALSE(UserRecord::GetInstance().IsOpen());
}

TEST_F(AppTest, StartUpAttachesTheOverlaysBySettingAndBuildsTheUIRoot) {
    dir.Write("streaming/config.game", R"({"ShowFPS": "True", "LogEnable": "true"})");
    auto* client = Launch();
    EXPECT_NE(client->gameObject()->GetComponent<FPSMonitor>(), nullptr);
    EXPECT_NE(client->gameObject()->GetComponent<Logger>(), nullptr);
    EXPECT_NE(UIManager::GetInstance().GetCamera(), nullptr);
    EXPECT_NE(engine::GameObject::Find("_UIRoot"), nullptr);
}

TEST_F(AppTest, WithoutTheSettingsNeitherOverlayIsAttached) {
    // Covers both ways to be off: ShowFPS is present but false, and LogEnable is absent.
    dir.Write("streaming/config.game", R"({"ShowFPS": "False"})");
    auto* client = Launch();
    EXPECT_EQ(client->gameObject()->GetComponent<FPSMonitor>(), nullptr);
    EXPECT_EQ(client->gameObject()->GetComponent<Logger>(), nullptr);
}

TEST_F(AppTest, PlatformMessagesReachTheEntryComponent) {
    Launch();
    engine::PlatformMessages::Send("GameClient", "OnNativeMessage", "Ping");
    // Cleared between the send and the frame, so the check below sees only what is logged while
    // the frame runs.
    logs.clear();
    Step();
    EXPECT_FALSE(Logged(engine::LogType::Warning, "has no receiver"));
    EXPECT_EQ(SdkHelper::GetInstance().PopEvent()->_event, "Ping");
}

TEST_F(AppTest, TheChannelIdComesFromTheConfigurationAtStart) {
    dir.Write("streaming/config.game", R"({"DitchID": "1001"})");
    Launch();
    EXPECT_EQ(SdkHelper::GetInstance().GetDitchID(), "1001");
}

// A step that fails is logged and passed over; the state machine starts whatever failed. A
// tag that cannot be had is none, so the channel id comes from the configuration.
TEST_F(AppTest, AFailingStartStepIsLoggedAndTheStateMachineStillStarts) {
    // `fault` runs after SetUp and before Launch, so it breaks one start-up step; `logged` is text
    // that the resulting error entry must contain.
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* logged;
    };
    const Case cases[] = {
        {"the activity raises for GetSdkTag",
         [&] {
             activity->Answer("GetSdkTag", [](const engine::android::JavaArgs&) -> engine::android::JavaValue {
                 throw engine::android::JavaException("java.lang.IllegalStateException: the SDK is not ready");
             });
         },
         "the SDK is not ready"},
        {"the native core lacks its log entry", [] { native::Module::Get("tolvane").UseTable({}); },
         "GameTool_SetLoggerFunc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("streaming/config.game", R"({"DitchID": "1001", "LogEnable": "True"})");
        c.fault();
        logs.clear();
        Launch();
        EXPECT_EQ(GameStateMachine::GetInstance().currentId(), GameStateID::Init);
        EXPECT_TRUE(Logged(engine::LogType::Error, c.logged));
        EXPECT_EQ(SdkHelper::GetInstance().GetSdkTag(), "");
        EXPECT_EQ(SdkHelper::GetInstance().GetDitchID(), "1001");
        EXPECT_NE(UIManager::GetInstance().GetCamera(), nullptr);  // the steps after it ran
        // Each case needs a fresh world, so the fixture is cycled by hand. The order matters: the
        // SetUp after the last case pairs with the TearDown the test framework runs at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(AppTest, StartSweepsStaleTemporariesAndDestroyJoinsTheDownloadSaveThread) {
    std::string stale = FileWriter::TemporaryPath(dir / "persistent/ui/a.ab");
    // Write takes a path relative to the test directory, while TemporaryPath was given the full
    // path, hence the conversion.
    dir.Write(std::filesystem::relative(stale, dir.path()).string(), "half a file");
    std::string kept = dir.Write("persistent/ui/a.ab", "whole");
    // A similar-looking name that the sweep must leave alone: only the writer's own temporaries
    // go, not every file with a suffix after `.ab`.
    std::string scripts = dir.Write("persistent/ui/a.ab.part", "the scripts' own");
    auto* client = Launch();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::exists(scripts));

    // The reference is used again after the entry component is gone; the managers themselves stay
    // until TearDown.
    auto& downloader = ResDownloadMgr::GetInstance().GetResDownloader();
    EXPECT_TRUE(downloader.IsStarted());
    engine::Object::Destroy(client->gameObject());
    Step();
    EXPECT_FALSE(downloader.IsStarted());
}

namespace {
// The delegate with the script host loaded in raw mode from data/scripts.
struct AppScriptTest : AppTest {
    void TearDown() override {
        // The injector is static, so one left behind would make file writes fail in later tests.
        // It is cleared before the base TearDown, which may still run shutdown code.
        FileWriter::SetFaultInjector({});
        AppTest::TearDown();
    }
    // Call it after Launch. The two settings come before Init, so that the script host finds raw
    // mode and its folder already chosen. A failed ASSERT here leaves only this helper, not the
    // test that called it.
    void LoadScripts(const std::string& main) {
        dir.Write("data/scripts/main.lua", main);
        GameConfig::SetClientConfig("ScriptRawMode", "true");
        GameConfig::SetClientConfig("ScriptRawPath", "scripts");
        ScriptManager::GetInstance().Init();
        ScriptManager::GetInstance().StartLoadScript();
        ASSERT_TRUE(ScriptManager::GetInstance().IsLoadFinish());
    }
    std::string Global(const char* name) {
        lua_State* L = ScriptManager::GetInstance().GetLuaState();
        lua_getglobal(L, name);
        // luaL_tolstring pushes a second value, the text form, above the global, so two values are
        // popped. It also handles values that are not strings: an unset global reads as "nil".
        std::string out = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return out;
    }
    // Full paths of the files directly in the persistent directory whose names start with
    // `exception_`; rfind with position 0 can match only at the start. Directory order is
    // unspecified, so callers rely on the count or on a single entry.
    std::vector<std::string> Dumps() {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir / "persistent"))
            if (e.path().filename().string().rfind("exception_", 0) == 0) out.push_back(e.path().string());
        return out;
    }
};
}  // namespace

TEST_F(AppScriptTest, LifeCycleNoticesReachTheScripts) {
    Launch();
    // `notes` is deliberately a global, since Global can read nothing else. Each handler appends
    // to it, so the final string shows the order and the arguments as well as the fact of each
    // call.
    LoadScripts(R"(
        notes = ''
        local M = {}
        function M.OnPause(p) notes = notes .. 'pause:' .. tostring(p) .. ' ' end
        function M.OnFocus(f) notes = notes .. 'focus:' .. tostring(f) .. ' ' end
        function M.OnQuit() notes = notes .. 'quit ' end
        function M.OnAppLowMemory() notes = notes .. 'low ' end
        return M)");
    auto& app = AppDelegate::Instance();
    app.OnPause(true);
    app.OnFocus(false);
    // Raised through the engine, unlike the direct calls around it, so this also proves that the
    // delegate is subscribed to the event.
    engine::Application::RaiseLowMemory();
    app.OnQuit();
    EXPECT_EQ(Global("notes"), "pause:true focus:false low quit ");
}

TEST_F(AppScriptTest, TheRegistryShowsTheShellClassesToScripts) {
    Launch();
    LoadScripts(R"(
        return {
            seen = type(GameClient.ScriptManager) .. type(GameClient.AppDelegate) .. type(GameClient.GameClient)
                .. tostring(GameClient.ScriptManager.GetInstance().GetLuaTraceback)
                .. tostring(GameClient.AppDelegate.GetInstance():IsFirstEnterGame()),
        })");
    lua_State* L = ScriptManager::GetInstance().GetLuaState();
    luaL_dostring(L, "return require('main').seen");
    // Read as table, table, table, nil, false: the three classes are registered, GetLuaTraceback
    // is not offered to scripts, and with no AppDate configured this is not a first launch.
    // Scripts reach the delegate through GetInstance, although its C++ accessor is Instance.
    EXPECT_STREQ(lua_tostring(L, -1), "tabletabletablenilfalse");
    lua_pop(L, 1);
}

TEST_F(AppScriptTest, TheRegistryShowsTheUpdateManagerTheStartUpModuleAndTheBehaviourTrees) {
    Launch();
    LoadScripts(R"(
        local mgr = GameClient.ResDownloadMgr.GetInstance()
        local ok, list = mgr:GetDownloadList()
        return {
            seen = tostring(ok) .. #list .. type(GameClient.ResUpdate) .. tostring(mgr.DataCurLength)
                .. type(GameClient.InitModule.GetInstance().InitLoadingView) .. type(bt) .. type(ListInt)
                .. tostring(pcall(mgr.GetDownloadList, 5)) .. ' '
                -- the views have no script name; the module's views answer their operations
                .. type(GameClient.InitModule.InitLoadingView) .. type(GameClient.InitModule.InitMsgBox)
                .. type(GameClient.InitModule.GetInstance().InitLoadingView.SetLoadingText),
        })");
    lua_State* L = ScriptManager::GetInstance().GetLuaState();
    luaL_dostring(L, "return require('main').seen");
    // Read as true, 0, table, nil, userdata, table, table, false, then nil, nil, function. The
    // download list is empty, DataCurLength is not visible to scripts, and calling GetDownloadList
    // with 5 as its object raises a Lua error that pcall turns into false.
    EXPECT_STREQ(lua_tostring(L, -1), "true0tableniluserdatatabletablefalse nilnilfunction");
    lua_pop(L, 1);
}

TEST_F(AppScriptTest, TheRegistryShowsTheUIClassesAndTheSceneObjectOperations) {
    Launch();
    LoadScripts(R"(
        local ui = GameClient.UIManager.GetInstance()
        local w, h = ui:GetFullScreenUISize()
        return {
            seen = type(ClickEventTriggerListener.Get) .. type(DragEventTriggerListener) .. type(EventTriggerListener)
                .. type(FPSMonitor) .. type(MaterialController) .. type(GameClient.MaterialManager.GetInstance())
                .. ' ' .. w .. 'x' .. h,
        })");
    lua_State* L = ScriptManager::GetInstance().GetLuaState();
    luaL_dostring(L, "return require('main').seen");
    // One function, four class tables and one userdata instance, then the size. The numbers reach
    // Lua as floats, so they print as 1280.0 and 720.0 rather than as integers.
    EXPECT_STREQ(lua_tostring(L, -1), "functiontabletabletabletableuserdata 1280.0x720.0");
    lua_pop(L, 1);
    // The chunk returns nothing, so on success there is nothing to pop; on failure the message on
    // top of the stack is printed.
    ASSERT_EQ(luaL_dostring(L, "local t = engine.GameObject.Find('_UIRoot').transform t:SetVisible(false)"), LUA_OK)
        << lua_tostring(L, -1);
    EXPECT_FALSE(UIManager::GetInstance().root()->gameObject()->activeSelf());
    // The shell's overrides serve the engine's functions.
    ASSERT_EQ(luaL_dostring(L,
                            "return select(2, engine.Object.Destroy()) .. ' ' .. "
                            "select(2, engine.NavMesh.SamplePosition())"),
              LUA_OK);
    EXPECT_STREQ(lua_tostring(L, -1), "No matched override function to call No matched override function to call");
    lua_pop(L, 1);
}

TEST_F(AppScriptTest, TheCrashDumpWritesTheScriptTraceback) {
    dir.Write("streaming/config.game", R"({"LogEnable": true})");
    Launch();
    // Reports an exception through the engine's handler without throwing one, so the same lambda
    // can run on the main thread and on a worker.
    auto crash = [] {
        engine::Application::ReportUnhandledException(std::make_exception_ptr(std::runtime_error("x")));
    };
    crash();  // no script state yet
    EXPECT_TRUE(Dumps().empty());

    LoadScripts("return {}");
    std::thread worker(crash);  // off the main thread: nothing, and nothing touches the state
    // Joined before looking, so an empty result means that the handler wrote nothing, not that it
    // has yet to run.
    worker.join();
    EXPECT_TRUE(Dumps().empty());

    crash();
    auto dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    std::string name = std::filesystem::path(dumps[0]).filename().string();
    // The pattern fixes the digits and separators only, because the time itself depends on the
    // clock.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(exception_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.txt)"))) << name;
    std::ifstream in(dumps[0]);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("stack traceback"), std::string::npos);

    // A failing write is logged; the handler never throws.
    std::filesystem::remove(dumps[0]);
    // Returning an error number makes that step fail with it, and nullopt lets the step proceed.
    // Only "write" fails here, as on a full disk.
    FileWriter::SetFaultInjector([](std::string_view step, const std::string&) -> std::optional<int> {
        return step == "write" ? std::optional<int>(ENOSPC) : std::nullopt;
    });
    EXPECT_NO_THROW(crash());
    EXPECT_TRUE(Logged(engine::LogType::Error, "the crash dump could not be written"));
    EXPECT_TRUE(Dumps().empty());
}

TEST(CrashDumpTime, IsLocalTimeInAFileNameSafeForm) {
    const char* old = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may become invalid when setenv changes the
    // variable.
    std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ; the call at the end does the same for the
    // restored one.
    tzset();
    EXPECT_EQ(AppDelegate::CrashDumpTime(0), "1970-01-01_00-00-00");
    // 1798268953 is 20813 whole days of 86400 seconds plus 25753 seconds, and 25753 is 7 hours, 9
    // minutes and 13 seconds. Every field keeps its leading zero, and hyphens stand where a clock
    // time would have colons.
    EXPECT_EQ(AppDelegate::CrashDumpTime(1798268953), "2026-12-26_07-09-13");
    // An unset TZ is not the same as an empty one: unset means the system's local zone, so it has
    // to be removed again rather than set to "".
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(AppTest, StartUpStartsTheImageCache) {
    Launch();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "persistent/ImageCache"));
    // The path comes from the cache itself, so the test does not depend on the record file's name.
    EXPECT_TRUE(std::filesystem::exists(AsyncImageDownload::GetInstance().recordPath()));
}

namespace {
// A plain counter, because the fake release function is called through a C entry point and has no
// object to record into.
int g_voiceReleases = 0;
int32_t FakeVoiceInit(CloudVoiceIM::CloudVoiceCallBack, uint32_t, uint32_t, const char*, int32_t) { return 0; }
void FakeVoiceRelease() { ++g_voiceReleases; }
}  // namespace

TEST_F(AppTest, DestroyingTheEntryComponentReleasesTheVoiceSdkOnceWhenGameCodeStartedIt) {
    native::Module& voice = native::Module::Get("CvImSdk");
    voice.UseTable({{"CloudVoice_IM_Init", reinterpret_cast<void*>(&FakeVoiceInit)},
                    {"CloudVoice_IM_Release", reinterpret_cast<void*>(&FakeVoiceRelease)}});
    // The counter is global, so it starts again from zero here, for instance when the test is
    // repeated in one process.
    g_voiceReleases = 0;
    auto* client = Launch();
    // Starting the SDK is the test's own step, playing the part of game code; a result of 0 comes
    // from the fake and shows that the call reached it.
    ASSERT_EQ(CloudVoiceIM::CloudVoiceImSDK::instance()->Init(1, 2, "", false), 0);
    engine::Object::Destroy(client->gameObject());
    Step();
    EXPECT_EQ(g_voiceReleases, 1);
    // A second shutdown, after the one that came with the destruction, must find nothing left to
    // release, so the count stays at 1.
    CloudVoiceIM::CloudVoiceImInterface::Shutdown();
    EXPECT_EQ(g_voiceReleases, 1);
    // The fixture's TearDown restores only the core's module, so this test puts the voice module
    // back itself.
    voice.UseLibrary();
}
