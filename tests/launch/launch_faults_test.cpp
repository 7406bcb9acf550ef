// Launches whose server misbehaves or whose channel id is unusable: the retry box of the
// server-list step, and the update steps that fall back to Loading with what is installed.
#include <algorithm>

#include <filesystem>

#include "core/game_config.h"
#include "launch_fixture.h"
#include "startup/init_module.h"
#include "startup/startup_texts.h"

using namespace GameClient;
using testsupport::Fault;

namespace {

const char* const kServerList = "/pz/api_active.php";
const std::string kPackagedHero = "hero v1: a knight with a wooden sword";

}  // namespace

TEST_F(LaunchTest, TheServerListFailingTwiceIsRetriedThroughTheBoxesOKButtonAndThenSucceeds) {
    faults->AddFaults(kServerList, {Fault::Status(500), Fault::Status(503)});
    launcher->Begin();
    for (int failure = 1; failure <= 2; ++failure) {
        SCOPED_TRACE(failure);
        ASSERT_TRUE(RunUntil([&] { return Find("OKButton") != nullptr; }));
        // Each failure opens its own box; the one before was closed by its button.
        EXPECT_EQ(CountObjects("OKButton"), 1);
        EXPECT_EQ(TextOf("Title"), Words(2));
        EXPECT_EQ(TextOf("Content"), Words(3));
        EXPECT_EQ(launcher->current(), GameStateID::GetServerInfo);
        // Nothing happens until the player answers.
        for (int i = 0; i < 30; ++i) Step();
        EXPECT_EQ(publisher->server().RequestCount(kServerList), failure);
        Tap(Find("OKButton"));
        Step();  // the box goes at the end of the frame it was closed in
        EXPECT_EQ(Find("OKButton"), nullptr);
    }
    ASSERT_TRUE(RunToState(GameStateID::Playing)) << launcher->Path();
    EXPECT_EQ(launcher->Path(),
              "Init FirstEnter GetServerInfo GetServerInfo GetServerInfo CheckRes GetFileList CompareFileList "
              "UpdateRes Loading Playing");
    EXPECT_EQ(publisher->server().RequestCount(kServerList), 3);
    EXPECT_EQ(LogCount("Root Url: "), 3);
    EXPECT_EQ(HeroText(), "hero v2: a knight with a steel sword");
}

// The channel id is sent as it is, so one that is missing, empty or outside [A-Za-z0-9_.-]
// sends nothing and shows the retry box; a usable one from the platform then goes through.
TEST_F(LaunchTest, AnUnusableChannelIdSendsNoRequestAndShowsTheRetryBox) {
    const char* const cases[] = {
        R"({"DitchID": ""})",       R"({"DitchID": "10 01"})", R"({"DitchID": "1001&time=1"})",
        R"({"DitchID": "1001#2"})", R"({"DitchID": "채널"})",  R"({"DitchID": "1001/../x"})",
    };
    for (const char* config : cases) {
        SCOPED_TRACE(config);
        install->WriteConfig(config);
        ClearLogs();
        launcher->Begin();
        ASSERT_TRUE(RunUntil([&] { return Find("OKButton") != nullptr; }));
        for (int i = 0; i < 10; ++i) Step();
        EXPECT_EQ(publisher->server().RequestCount(kServerList), 0);
        EXPECT_EQ(LogCount("GetServerInfo Error: DitchID Or RootUrl is Null!"), 1);
        EXPECT_EQ(LogCount("Root Url: "), 0);
        EXPECT_EQ(launcher->current(), GameStateID::GetServerInfo);
        launcher->End();
    }

    // The platform reports a usable id; the box's OK takes it over and the launch goes on.
    launcher->Begin();
    ASSERT_TRUE(RunUntil([&] { return Find("OKButton") != nullptr; }));
    engine::PlatformMessages::Send("GameClient", "OnNativeMessage", "SyncDitchID#2002");
    Step();
    Tap(Find("OKButton"));
    ASSERT_TRUE(RunToState(GameStateID::Playing)) << launcher->Path();
    auto lists = Requests("/pz/api_active.php?channel=2002&");
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_EQ(GameConfig::GetClientConfig("DitchID", ""), "2002");
}

TEST_F(LaunchTest, AVersionBodyThatIsNoNumberGoesStraightToLoadingWithThePackagedResources) {
    publisher->server().SetHandler("/ver/android/version", [](const testsupport::HttpRequestInfo&) {
        return testsupport::HttpReply{200, "two", "text/plain", {}};
    });
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    EXPECT_EQ(launcher->Path(), "Init FirstEnter GetServerInfo CheckRes Loading Playing");
    // A reply is not retried: a body that is no number will not become one.
    auto queries = publisher->server().Queries("/ver/android/version");
    EXPECT_EQ(std::count_if(queries.begin(), queries.end(), [](const std::string& q) { return q.rfind("n=", 0) == 0; }),
              1);
    EXPECT_TRUE(Requests("/res/").empty());
    EXPECT_EQ(StoredVersion(), 0);
    EXPECT_EQ(HeroText(), kPackagedHero);
}

TEST_F(LaunchTest, AFileListThatFailsThreeTimesFallsBackToLoadingWithTheInstalledResources) {
    faults->AddFaults("/res/android/filelist_2.db", {Fault::Status(500), Fault::Status(503), Fault::Status(404)});
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    EXPECT_EQ(launcher->Path(), "Init FirstEnter GetServerInfo CheckRes GetFileList Loading Playing");
    EXPECT_EQ(publisher->server().RequestCount("/res/android/filelist_2.db"), 3);
    EXPECT_EQ(faults->PendingFaults("/res/android/filelist_2.db"), 0u);
    EXPECT_EQ(Requests("/res/").size(), 3u);  // the list's three tries, nothing more
    EXPECT_EQ(StoredVersion(), 0);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(HeroText(), kPackagedHero);
}

// The status text of the update: megabytes received of the pass's total, until the bytes
// received pass the total because a file had to be fetched again; then "in a moment".
TEST_F(LaunchTest, TheUpdateShowsItsMegabytesAndTheInAMomentTextOnceRetriesPassTheTotal) {
    namespace fs = std::filesystem;
    const double total = static_cast<double>(fs::file_size(install->server() / "game/hero.ab") +
                                             fs::file_size(install->server() / "game/map.ab"));
    const std::string whole = FormatWithN2(Words(6), total / 1048576, total / 1048576);
    for (bool corrupt : {false, true}) {
        SCOPED_TRACE(corrupt ? "the hero arrives damaged once" : "every file arrives whole");
        if (corrupt) faults->AddFaults("/res/android/game/hero.ab", {Fault::CorruptByte(100)});
        fs::remove_all(install->persistent());
        fs::create_directories(install->persistent());
        const int heroRequestsBefore = publisher->server().RequestCount("/res/android/game/hero.ab");
        launcher->Begin();
        std::vector<std::string> shown;
        const auto hook = engine::Player::Instance().AddHook(engine::FramePhase::LateUpdate, [&] {
            const std::string& text = InitModule::GetInstance().GetInitLoadingView().loadingText();
            if (shown.empty() || shown.back() != text) shown.push_back(text);
        });
        const bool reached = RunToState(GameStateID::Loading);
        engine::Player::Instance().RemoveHook(hook);
        ASSERT_TRUE(reached) << launcher->Path();
        ASSERT_GE(shown.size(), 3u);
        // The last texts of the pass, before Loading's own.
        EXPECT_EQ(shown.back(), Words(0));
        const std::string& last = shown[shown.size() - 2];
        if (corrupt) {
            EXPECT_EQ(last, Words(11));
            EXPECT_EQ(publisher->server().RequestCount("/res/android/game/hero.ab") - heroRequestsBefore, 2);
        } else {
            EXPECT_EQ(last, whole);
            EXPECT_EQ(std::count(shown.begin(), shown.end(), Words(11)), 0);
        }
        ASSERT_TRUE(RunToState(GameStateID::Playing));
        EXPECT_EQ(Rows(), (std::vector<std::string>{DownloadedRow("game/hero.ab"), DownloadedRow("game/map.ab")}));
        launcher->End();
        ClearRequests();
    }
}
