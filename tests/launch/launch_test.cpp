// The demo's launches end to end: a fresh install that updates, the next launch that stores the
// version, an up-to-date one, and the first launch of a new application build.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "assets/asset_path_cache.h"
#include "core/game_tool.h"
#include "launch_fixture.h"

using namespace GameClient;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* const kUpdatePath =
    "Init FirstEnter GetServerInfo CheckRes GetFileList CompareFileList UpdateRes Loading Playing";
const char* const kStorePath = "Init FirstEnter GetServerInfo CheckRes GetFileList CompareFileList Loading Playing";
const char* const kUpToDatePath = "Init FirstEnter GetServerInfo CheckRes Loading Playing";

}  // namespace

TEST_F(LaunchTest, AFreshInstallUpdatesTheNextLaunchStoresTheVersionAndTheThirdOnlyChecksIt) {
    {
        SCOPED_TRACE("launch 1: a fresh install, the server has version 2");
        ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
        EXPECT_EQ(launcher->Path(), kUpdatePath);
        EXPECT_EQ(LogCount("CheckVersion : 0 2"), 1);
        // The start-up's requests, in order; the bundle of priority -1 is left to the scripts.
        auto requests = Requests();
        ASSERT_GE(requests.size(), 5u);
        EXPECT_EQ(Requests("/pz/api_active.php?").size(), 1u);
        EXPECT_EQ(Requests("/ver/android/version?n=").size(), 1u);
        EXPECT_EQ(Requests("/res/android/filelist_2.db").size(), 1u);
        EXPECT_EQ(Requests("/res/android/game/hero.ab").size(), 1u);
        EXPECT_EQ(Requests("/res/android/game/map.ab").size(), 1u);
        EXPECT_EQ(Requests("/res/android/game/extra.ab").size(), 0u);
        EXPECT_EQ(Requests("/res/android/").size(), 3u);
        // Only whole, checked files are recorded, and the scripts loaded the new hero.
        for (const char* bundle : {"game/hero.ab", "game/map.ab"})
            EXPECT_EQ(ReadFile(install->persistent() / bundle), ReadFile(install->server() / bundle)) << bundle;
        EXPECT_FALSE(fs::exists(install->persistent() / "game/extra.ab"));
        EXPECT_EQ(Rows(), (std::vector<std::string>{DownloadedRow("game/hero.ab"), DownloadedRow("game/map.ab")}));
        EXPECT_EQ(HeroText(), "hero v2: a knight with a steel sword");
        // Files were downloaded: the version waits for the next launch.
        EXPECT_EQ(StoredVersion(), 0);
        EXPECT_EQ(TextOf("LoadingTxt"), Words(0));
        EXPECT_FLOAT_EQ(FillOf("LoadingBar"), 1.0f);
        EXPECT_EQ(TextOf("AppVersionTxt"), "AppVersion: 1.0.0");
        EXPECT_EQ(ProblemsLogged(), "");
        launcher->End();
    }
    {
        SCOPED_TRACE("launch 2: the downloaded files are current");
        ClearRequests();
        ClearLogs();
        ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
        EXPECT_EQ(launcher->Path(), kStorePath);
        EXPECT_EQ(StoredVersion(), 2);
        EXPECT_EQ(Requests("/res/android/").size(), 1u);  // the list only
        EXPECT_EQ(HeroText(), "hero v2: a knight with a steel sword");
        EXPECT_EQ(ProblemsLogged(), "");
        launcher->End();
    }
    {
        SCOPED_TRACE("launch 3: up to date");
        ClearRequests();
        ClearLogs();
        launcher->Begin();
        ASSERT_TRUE(RunToState(GameStateID::Playing)) << launcher->Path();
        // Counted as Playing is entered; the scripts' own request (the version, without a
        // query) may be on its way already.
        auto requests = Requests();
        std::erase_if(requests, [](const std::string& q) { return q.rfind("GET /ver/android/version ->", 0) == 0; });
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].rfind("GET /pz/api_active.php?", 0), 0u) << requests[0];
        EXPECT_EQ(requests[1].rfind("GET /ver/android/version?n=", 0), 0u) << requests[1];
        EXPECT_EQ(launcher->Path(), kUpToDatePath);
        EXPECT_EQ(LogCount("CheckVersion : 2 2"), 1);
        EXPECT_EQ(TextOf("ResVersionTxt"), "ResVersion:0.0.2");
        EXPECT_EQ(HeroText(), "hero v2: a knight with a steel sword");
        EXPECT_EQ(ProblemsLogged(), "");
    }
}

// Where the start-up states give frame behaviour, the frames counted on the manual clock.
TEST_F(LaunchTest, TheStatesTakeTheirFramesFirstEnterFourGetServerInfoThreeLoadingFive) {
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    auto at = [&](GameStateID id) { return launcher->FrameEntered(id).value_or(-1000); };
    // Init goes on in the first update after its preload: the loading view is open by then.
    EXPECT_GT(at(GameStateID::FirstEnter), at(GameStateID::Init));
    // The first launch of this build: the wipe's four frames.
    EXPECT_EQ(at(GameStateID::GetServerInfo) - at(GameStateID::FirstEnter), 4);
    // One update takes the channel id over, the next sends, and one after the reply goes on.
    EXPECT_EQ(FrameLogged("Root Url: "), at(GameStateID::GetServerInfo) + 2);
    EXPECT_GE(at(GameStateID::CheckRes), FrameLogged("OnHttpGetSuccess "));
    EXPECT_GE(at(GameStateID::CheckRes) - at(GameStateID::GetServerInfo), 3);
    // The script host starts in the first update, "Init" in the second at the earliest, then
    // "Preload", "UpdatePreload", and Playing in the update after it reports completion.
    EXPECT_GE(at(GameStateID::Playing) - at(GameStateID::Loading), 5);
}

TEST_F(LaunchTest, TheLoggedServerListAddressHasItsTicketRedactedAndNoLogHoldsAKey) {
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    std::string line;
    for (const auto& m : logs)
        if (m.message.rfind("Root Url: ", 0) == 0) line = m.message;
    std::smatch parts;
    ASSERT_TRUE(
        std::regex_match(line, parts, std::regex(R"(Root Url: (.*)\?channel=1001&time=(\d+)&ticket=<redacted>)")))
        << line;
    EXPECT_EQ(parts[1].str(), ServerListUrl());
    // The server took the real ticket (the reply was good), and no line shows it or the key.
    std::string ticket = GameTool::GetMD5("channel=1001&time=" + parts[2].str() + install->signingKey());
    for (const auto& m : logs) {
        EXPECT_EQ(m.message.find(ticket), std::string::npos) << m.message;
        EXPECT_EQ(m.message.find(install->signingKey()), std::string::npos) << m.message;
    }
    for (const auto& r : Requests()) EXPECT_EQ(r.find(ticket), std::string::npos) << r;
}

TEST_F(LaunchTest, TheFirstLaunchOfANewBuildWipesTheStoredStateOverFourFramesExactlyOnce) {
    ASSERT_TRUE(LaunchToPlaying());
    launcher->End();
    ASSERT_TRUE(LaunchToPlaying());
    ASSERT_EQ(StoredVersion(), 2);
    launcher->End();
    const std::vector<std::string> downloaded{DownloadedRow("game/hero.ab"), DownloadedRow("game/map.ab")};
    ASSERT_EQ(Rows(), downloaded);

    install->WriteConfig(R"({"AppDate": "2027-03-01"})");
    launcher->Begin();
    ASSERT_TRUE(RunToState(GameStateID::FirstEnter));
    const std::string packagedHero = launchtest::FileCrc(install->packaged() / "game/hero.ab");
    auto& paths = AssetPathCache::GetInstance();
    auto& records = UserRecord::GetInstance();
    // The frame of entering: nothing yet.
    EXPECT_EQ(StoredVersion(), 2);
    EXPECT_EQ(Rows(), downloaded);
    EXPECT_EQ(paths.GetFileCrc("game/hero.ab"), launchtest::FileCrc(install->server() / "game/hero.ab"));
    Step();
    EXPECT_EQ(StoredVersion(), 0);
    EXPECT_EQ(Rows(), downloaded);
    Step();
    EXPECT_TRUE(Rows().empty());
    // The checksums read from the old rows went with them: the packaged ones stand again.
    EXPECT_EQ(paths.GetFileCrc("game/hero.ab"), packagedHero);
    EXPECT_EQ(paths.GetFileCrc("game/map.ab"), std::nullopt);
    EXPECT_EQ(paths.GetBundlePath("game/hero.ab"), (install->packaged() / "game/hero.ab").string());
    EXPECT_EQ(records.GetString("AppDate", ""), "2026-12-26");
    Step();
    EXPECT_EQ(records.GetString("AppDate", ""), "2027-03-01");
    EXPECT_EQ(launcher->current(), GameStateID::FirstEnter);
    Step();
    EXPECT_EQ(launcher->current(), GameStateID::GetServerInfo);

    // This build no longer knows the downloaded files: it fetches them again.
    ASSERT_TRUE(RunToState(GameStateID::Playing)) << launcher->Path();
    EXPECT_EQ(launcher->Path(), kUpdatePath);
    EXPECT_EQ(Rows(), downloaded);
    launcher->End();

    // The wipe happens once: the next launch of the same build goes straight on and stores.
    ASSERT_TRUE(LaunchToPlaying());
    EXPECT_EQ(launcher->FrameEntered(GameStateID::GetServerInfo), launcher->FrameEntered(GameStateID::FirstEnter));
    EXPECT_EQ(launcher->Path(), kStorePath);
    EXPECT_EQ(StoredVersion(), 2);
    EXPECT_EQ(Rows(), downloaded);
}
