// Launches whose scripts steer: a preload of nothing, a script that asks for the permission
// step, and a downloaded script archive that the shell refuses.
#include <fstream>

#include "core/user_record.h"
#include "launch_fixture.h"

using namespace GameClient;
namespace fs = std::filesystem;

namespace {

// A main module of the test's own; every call it gets shows in the engine log as "[test] ...".
const char* const kNoPreload = R"(
local M = {}
local function note(what) engine.Debug.Log("[test] " .. what) end
function M.Init() note("Init") end
function M.Preload() note("Preload") return 0 end
function M.UpdatePreload() note("UpdatePreload") return 0 end
function M.Start() note("Start") end
return M
)";

// The first frame of play closes the loading screen and asks for the permission step.
const char* const kAsksForPermission = R"(
local M = {}
local asked = false
local function note(what) engine.Debug.Log("[test] " .. what) end
function M.Init() note("Init") end
function M.Preload() return 0 end
function M.UpdatePreload() return 0 end
function M.Start() note("Start") end
function M.Update()
    if asked then return end
    asked = true
    GameClient.InitModule.GetInstance():CloseLoadingView()
    GameClient.GameStateMachine.GetInstance():ChangeState(0)  -- RequestPermissions
end
return M
)";

class LaunchScriptsTest : public LaunchTest {
protected:
    // Packages scripts whose main module is `main`; the server's version 0 is the installed
    // one, so the launch goes from the version check straight to Loading.
    void PackageMain(const char* main) {
        fs::path scripts = install->CopyDemoScripts("test");
        std::ofstream(scripts / "main.lua", std::ios::trunc) << main;
        install->SetPackagedScripts(scripts);
        publisher->SetVersion(0);
    }
};

}  // namespace

TEST_F(LaunchScriptsTest, APreloadOfNothingGivesAFullBarAndPlayingTheUpdateAfterItsOneCheck) {
    PackageMain(kNoPreload);
    launcher->Begin();
    ASSERT_TRUE(RunToState(GameStateID::Playing)) << launcher->Path();
    EXPECT_EQ(launcher->Path(), "Init FirstEnter GetServerInfo CheckRes Loading Playing");
    // A total of 0 has nothing to wait for: the bar is full, not the result of 0 / 0.
    EXPECT_FLOAT_EQ(FillOf("LoadingBar"), 1.0f);
    EXPECT_EQ(LogCount("[test] UpdatePreload"), 1);
    int loading = *launcher->FrameEntered(GameStateID::Loading);
    int init = FrameLogged("[test] Init");
    EXPECT_GE(init, loading + 2);  // the host starts in the first update, "Init" at the second at the earliest
    EXPECT_EQ(FrameLogged("[test] Preload"), init + 1);
    EXPECT_EQ(FrameLogged("[test] UpdatePreload"), init + 2);
    EXPECT_EQ(*launcher->FrameEntered(GameStateID::Playing), init + 3);
    EXPECT_EQ(FrameLogged("[test] Start"), init + 3);
}

// Scripts may return any number from the preload: the counts are 32-bit, saturated, and the
// step still ends once the progress reaches the total.
TEST_F(LaunchScriptsTest, PreloadCountsBeyondThe32BitRangeNaNAndFractionsStillEndThePreload) {
    struct Case {
        const char* total;
        const char* progress;  // the results of the calls of "UpdatePreload", in turn
        int calls;             // of "UpdatePreload" until Playing
        float bar;
    };
    const Case cases[] = {
        {"3", "{2^40}", 1, 1.0f},           // a float past the range is its top, not a wrapped value
        {"3", "{1 << 40}", 1, 1.0f},        // an integer past the range as well
        {"0/0", "{}", 1, 1.0f},             // NaN counts 0: nothing to wait for
        {"-5", "{-7, -5}", 2, 1.0f},        // a total below 1 shows a full bar
        {"4.9", "{1.5, 4}", 2, 1.0f},       // cut toward zero: 4 of 4
        {"-(2^40)", "{-(2^41)}", 1, 1.0f},  // both at the bottom of the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " " + c.progress);
        std::string main = std::string(R"(
local M = {}
local progress = )") + c.progress +
                           R"(
local calls = 0
function M.Preload() return )" +
                           c.total + R"( end
function M.UpdatePreload()
    calls = calls + 1
    engine.Debug.Log("[test] UpdatePreload " .. calls)
    return progress[calls]
end
return M
)";
        PackageMain(main.c_str());
        ClearLogs();
        launcher->Begin();
        ASSERT_TRUE(RunToState(GameStateID::Playing, 600)) << launcher->Path();
        EXPECT_EQ(LogCount("[test] UpdatePreload"), c.calls);
        EXPECT_FLOAT_EQ(FillOf("LoadingBar"), c.bar);
        launcher->End();
    }
}

TEST_F(LaunchScriptsTest, APermissionStepEnteredByTheScriptsWaitsForTheGrantThenLaunchesAgain) {
    PackageMain(kAsksForPermission);
    launcher->Begin();
    ASSERT_TRUE(RunToState(GameStateID::RequestPermissions)) << launcher->Path();
    EXPECT_TRUE(Logged(engine::LogType::Log, "GameClient RequestPermissionsState Enter!!"));
    // Other platform messages grant nothing.
    engine::PlatformMessages::Send("GameClient", "OnNativeMessage", "LoginFail");
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(launcher->current(), GameStateID::RequestPermissions);

    engine::PlatformMessages::Send("GameClient", "OnNativeMessage", "PermissionGranted");
    Step();
    // Delivered at the start of the frame, so the state's update in that frame goes on.
    EXPECT_EQ(launcher->current(), GameStateID::Init);
    EXPECT_EQ(launcher->entered().back().frame, Frame());
    ASSERT_TRUE(RunUntil([&] { return launcher->entered().back().id == GameStateID::Playing; })) << launcher->Path();
    EXPECT_EQ(launcher->Path(),
              "Init FirstEnter GetServerInfo CheckRes Loading Playing RequestPermissions "
              "Init FirstEnter GetServerInfo CheckRes Loading Playing");
    EXPECT_EQ(LogCount("[test] Init"), 2);
    EXPECT_EQ(LogCount("[test] Start"), 2);
    EXPECT_EQ(Find("LoadingTxt") != nullptr, true);  // Init opened the loading screen again
}

TEST_F(LaunchScriptsTest, ADownloadedArchiveSignedWithAnotherKeyGivesWayToThePackagedOne) {
    fs::path scripts = install->CopyDemoScripts("server");
    std::ofstream(scripts / "main.lua", std::ios::trunc) << R"(
return { Init = function() engine.Debug.Log("[server scripts] Init") end, Preload = function() return 0 end }
)";
    install->SetServerScripts(scripts, launchtest::MakeScriptKey());
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    EXPECT_EQ(Requests("/res/android/data.ab").size(), 1u);
    EXPECT_EQ(Rows().front().rfind("data.ab|data.ab|", 0), 0u);
    EXPECT_EQ(LogCount("ScriptManager: the downloaded script archive was refused; loading the packaged one"), 1);
    EXPECT_EQ(LogCount("[server scripts]"), 0);
    // The packaged demo scripts ran: their Init counts the launches.
    EXPECT_EQ(UserRecord::GetInstance().GetInt("DemoLaunches", 0), 1);
    EXPECT_EQ(HeroText(), "hero v2: a knight with a steel sword");
}
