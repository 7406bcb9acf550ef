#include "app/app_delegate.h"
#include "app/game_client.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "../core/core_fixture.h"
#include "core/game_state.h"
#include "core/game_tool_dll.h"
#include "core/user_record.h"
#include "native/resolver.h"
#include "android/activity.h"
#include "build_settings.h"
#include "script/sdk_helper.h"
#include "startup/res_download_mgr.h"

using namespace GameClient;

namespace {
GamePlugins::GameToolDll::LOGGER_DELEGATE g_logger = nullptr;
void FakeSetLogger(GamePlugins::GameToolDll::LOGGER_DELEGATE f) { g_logger = f; }

struct AppTest : CoreTest {
    void SetUp() override {
        CoreTest::SetUp();
        AppInterface::Unbind();
        GameStateMachine::Instance().Reset();
        UserRecord::Instance().ResetForTests();
        native::Module::Get("tolvane").UseTable({{"GameTool_SetLoggerFunc", reinterpret_cast<void*>(&FakeSetLogger)}});
        activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);
        SdkHelper::Instance().ResetForTests();
    }
    void TearDown() override {
        engine::Player::Instance().ResetForTests();  // destroys the entry component first
        native::Module::Get("tolvane").UseLibrary();
        GameStateMachine::Instance().Reset();
        UserRecord::Instance().ResetForTests();
        SdkHelper::Instance().ResetForTests();
        engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
        CoreTest::TearDown();
    }
    std::shared_ptr<engine::android::Activity> activity;
    GameClient::GameClient* Launch() {
        auto* go = engine::GameObject::Create("GameClient");
        auto* c = go->AddComponent<GameClient::GameClient>();
        Step();
        return c;
    }
};
}  // namespace

TEST_F(AppTest, StartUpBindsTheHooksLoadsTheConfigurationAndEntersInit) {
    dir.Write("streaming/config.game", R"({"LogEnable": "True", "AppDate": "2026"})");
    auto* client = Launch();
    EXPECT_TRUE(client->gameObject()->dontDestroyOnLoad());
    EXPECT_TRUE(AppInterface::StartCoroutine && AppInterface::StopCoroutine && AppInterface::AddComponent);
    EXPECT_EQ(engine::Application::targetFrameRate(), 45);
    EXPECT_EQ(engine::Screen::sleepTimeout(), -1);
    EXPECT_TRUE(engine::Debug::IsLogEnabled());
    EXPECT_EQ(GameStateMachine::Instance().currentId(), GameStateID::Init);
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
    EXPECT_TRUE(app.IsFirstEnterGame());
    UserRecord::Instance().SetString("AppDate", "2026-12");
    EXPECT_FALSE(app.IsFirstEnterGame());
}

TEST_F(AppTest, DestroyingTheEntryComponentClosesTheRecordStoreAndUnbindsTheHooks) {
    auto* client = Launch();
    EXPECT_TRUE(UserRecord::Instance().IsOpen());
    engine::Object::Destroy(client->gameObject());
    Step();
    EXPECT_FALSE(UserRecord::Instance().IsOpen());
    EXPECT_FALSE(AppInterface::StartCoroutine);
}

TEST_F(AppTest, StartUpStartsAssetManagementWhichRunsEachFrameAndDestroyClosesTheResourceDatabase) {
    auto* client = Launch();
    auto& assets = AssetManager::Instance();
    EXPECT_TRUE(assets.IsStarted());
    assets.UnloadUnusedAsset();
    Step();
    Step();
    EXPECT_EQ(assets.GetTaskNum(), 0);  // the delegate's update ran the queue
    AssetPathCache::Instance().InitDB();
    ASSERT_TRUE(AssetPathCache::Instance().IsDBOpen());
    engine::Object::Destroy(client->gameObject());
    Step();
    EXPECT_FALSE(AssetPathCache::Instance().IsDBOpen());
    EXPECT_FALSE(UserRecord::Instance().IsOpen());
    AssetPathCache::Instance().ResetForTests();
}

TEST_F(AppTest, PlatformMessagesReachTheEntryComponent) {
    Launch();
    engine::PlatformMessages::Send("GameClient", "OnNativeMessage", "Ping");
    logs.clear();
    Step();
    EXPECT_FALSE(Logged(engine::LogType::Warning, "has no receiver"));
    EXPECT_EQ(SdkHelper::Instance().PopEvent()->_event, "Ping");
}

TEST_F(AppTest, TheChannelIdComesFromTheConfigurationAtStart) {
    dir.Write("streaming/config.game", R"({"DitchID": "1001"})");
    Launch();
    EXPECT_EQ(SdkHelper::Instance().GetDitchID(), "1001");
}

TEST_F(AppTest, StartSweepsStaleTemporariesAndDestroyJoinsTheDownloadSaveThread) {
    std::string stale = dir.Write("persistent/ui/a.ab.123.0.part", "half a file");
    std::string kept = dir.Write("persistent/ui/a.ab", "whole");
    auto* client = Launch();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(kept));

    auto& downloader = ResDownloadMgr::GetInstance().GetResDownloader();
    EXPECT_TRUE(downloader.IsStarted());
    engine::Object::Destroy(client->gameObject());
    Step();
    EXPECT_FALSE(downloader.IsStarted());
}
