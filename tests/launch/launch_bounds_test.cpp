// Launches against a server that trickles or sends more than a reply of its kind may hold: the
// launch never waits without end, never holds a reply past its cap, and never writes one whole
// into its log. Each request that fails so goes the way of any failed request of its step.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "launch_fixture.h"

using namespace GameClient;
namespace fs = std::filesystem;
using testsupport::Fault;

namespace {

const char* const kServerList = "/pz/api_active.php";
const char* const kHero = "/res/android/game/hero.ab";
const std::string kPackagedHero = "hero v1: a knight with a wooden sword";

class LaunchBoundsTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        // Short enough for a test; the shipped figures are tens of seconds.
        LaunchRequestLimits limits;
        limits.deadlineSeconds = 2;
        LaunchRequestLimits::SetDefaults(limits);
        ResDownloader::Options files;
        files.averageRateGraceSeconds = 1;
        ResDownloader::SetDefaultOptions(files);
    }
    size_t LongestLogLine() const {
        size_t most = 0;
        for (const auto& m : logs) most = std::max(most, m.message.size());
        return most;
    }
    // The publisher's own server-list reply with `extra` put before its closing brace.
    testsupport::HttpReply PublisherReplyWith(const std::string& extra) {
        std::string body = R"({"info":"1","res_url":")" + publisher->BaseUrl() + R"(/res/","version_url":")" +
                           publisher->BaseUrl() + R"(/ver/")" + extra + "}";
        return testsupport::HttpReply{200, body, "application/json", {}};
    }
};

}  // namespace

// A server list that trickles two bytes a second passes the low-speed guard; its deadline ends
// it into the retry box, whose button then gets a good reply.
TEST_F(LaunchBoundsTest, ATricklingServerListEndsAtItsDeadlineInTheRetryBox) {
    faults->AddFaults(kServerList, {Fault::Throttle(2)});
    launcher->Begin();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunUntil([&] { return Find("OKButton") != nullptr; })) << launcher->Path();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    EXPECT_EQ(LogCount("GetServerInfo: the server list request failed: Timed out"), 1) << ProblemsLogged();
    Tap(Find("OKButton"));
    ASSERT_TRUE(RunToState(GameStateID::Playing)) << launcher->Path();
    EXPECT_EQ(publisher->server().RequestCount(kServerList), 2);
}

// A server list of many megabytes is cut off at its cap, and no log line holds more than a short excerpt
// of any reply: a good reply's session token never reaches the log.
TEST_F(LaunchBoundsTest, AnOversizedServerListIsRefusedAtItsCapAndNoReplyIsLoggedWhole) {
    // Both replies are made before the launch, so the server answers at once even on a slow
    // (sanitized) build, well within the request's deadline; the switch is read on its thread.
    const testsupport::HttpReply hugeReply =
        PublisherReplyWith(R"(,"pad":")" + std::string(size_t{20} << 20, 'p') + "\"");
    const testsupport::HttpReply goodReply = PublisherReplyWith(R"(,"token":"s3cr3t-s3ss10n-t0k3n")");
    std::atomic<bool> huge{true};
    publisher->server().SetHandler(kServerList,
                                   [&](const testsupport::HttpRequestInfo&) { return huge ? hugeReply : goodReply; });
    launcher->Begin();
    ASSERT_TRUE(RunUntil([&] { return Find("OKButton") != nullptr; }, 5000, 60)) << launcher->Path();
    EXPECT_EQ(LogCount("GetServerInfo: the server list request failed: Body larger than the size cap of 65536 bytes"),
              1)
        << ProblemsLogged();
    huge = false;
    Tap(Find("OKButton"));
    ASSERT_TRUE(RunToState(GameStateID::Playing)) << launcher->Path();
    EXPECT_EQ(LogCount("OnHttpGetSuccess {\"info\":\"1\""), 1);
    EXPECT_EQ(LogCount("s3cr3t"), 0);
    EXPECT_LT(LongestLogLine(), 400u);
}

// A file that trickles fails at its average-rate floor, and one far larger than listed at its
// cap; each is tried three times, named in one warning with its cause, and the launch goes on
// with what is installed without storing the version.
TEST_F(LaunchBoundsTest, ATricklingOrOversizedFileFailsItsTriesAndTheLaunchGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> serve;
        const char* cause;
    };
    const Case cases[] = {
        {"trickling",
         [&] {
             faults->AddFaults(kHero, {Fault::Throttle(2), Fault::Throttle(2), Fault::Throttle(2)});
         },
         "Timed out: fewer than"},
        {"oversized",
         [&] {
             std::ifstream in(install->server() / "game/hero.ab", std::ios::binary);
             std::string body(std::istreambuf_iterator<char>(in), {});
             publisher->server().SetBody(kHero, body + std::string(4 << 20, 'x'));
         },
         "Body larger than the size cap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install->persistent());
        fs::create_directories(install->persistent());
        ClearLogs();
        c.serve();
        int before = publisher->server().RequestCount(kHero);
        launcher->Begin();
        ASSERT_TRUE(RunUntil([&] { return launcher->current() == GameStateID::Playing; }, 100000, 60))
            << launcher->Path();
        EXPECT_EQ(publisher->server().RequestCount(kHero) - before, 3);
        EXPECT_EQ(LogCount("ResDownloader: game/hero.ab (game/hero.ab) failed"), 1) << ProblemsLogged();
        // A warning for each try that failed in transport, and the one for the task.
        EXPECT_EQ(LogCount(c.cause), 4) << ProblemsLogged();
        EXPECT_EQ(StoredVersion(), 0);
        EXPECT_EQ(HeroText(), kPackagedHero);
        EXPECT_EQ(Rows(), std::vector<std::string>{DownloadedRow("game/map.ab")});
        launcher->End();
    }
}
