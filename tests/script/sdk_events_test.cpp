// The SDK bridge's two ends that need the script host: delivery to "OnSdkEvent" and
// DoSdkEvent from scripts.
#include "build_settings.h"
#include "core/game_tool.h"
#include "platform/android/activity.h"
#include "script_fixture.h"

using namespace GameClient;

namespace {
struct SdkEventsTest : ScriptTest {
    SdkHelper& sdk = SdkHelper::GetInstance();
    void TearDown() override {
        GameTool::ScreenshotTaken = nullptr;
        ScriptTest::TearDown();
    }
    // A main module whose OnSdkEvent appends "name{k=v,...}" to the global `seen`.
    bool LoadRecorder() {
        return Load(R"(
            seen = ''
            local M = {}
            function M.OnSdkEvent(name, params)
                local keys = {}
                for k in pairs(params) do keys[#keys + 1] = k end
                table.sort(keys)
                local parts = {}
                for _, k in ipairs(keys) do parts[#parts + 1] = k .. '=' .. params[k] end
                seen = seen .. name .. '{' .. table.concat(parts, ',') .. '}'
            end
            return M)");
    }
};
}  // namespace

TEST_F(SdkEventsTest, EventsReachTheScriptsOnePerUpdateInArrivalOrder) {
    for (const char* m : {"LoginSuccess#abc", "Ping", "LoginFail", "Share#1#ok"}) sdk.OnNativeMessage(m);
    host().Init();
    sdk.Update();  // scripts not loaded: the events wait
    EXPECT_EQ(sdk.PendingEventCount(), 4u);
    ASSERT_TRUE(LoadRecorder());
    const char* want[] = {"LoginSuccess{account=abc}", "LoginSuccess{account=abc}Ping{}",
                          "LoginSuccess{account=abc}Ping{}LoginFail{}",
                          "LoginSuccess{account=abc}Ping{}LoginFail{}Share{1=1,2=ok}"};
    for (const char* w : want) {
        sdk.Update();
        EXPECT_EQ(Eval("return seen"), w);
    }
    sdk.Update();  // an empty queue calls nothing
    EXPECT_EQ(Eval("return seen"), want[3]);
}

TEST_F(SdkEventsTest, ScriptsQueueEventsFromATable) {
    ASSERT_TRUE(LoadRecorder());
    Eval("GameClient.SdkHelper.GetInstance():DoSdkEvent('Pay', {order = 'A1', amount = 30, vip = true, [2] = 1.5})");
    // Takes the event straight from the queue, before any Update could deliver it to the scripts.
    auto e = sdk.PopEvent();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->_event, "Pay");
    ASSERT_TRUE(e->_params);
    EXPECT_EQ(e->_params->Get("order"), "A1");
    EXPECT_EQ(e->_params->Get("amount"), "30");
    // Every value is stored as text, and a boolean gets a capital letter, unlike Lua's own "true".
    EXPECT_EQ(e->_params->Get("vip"), "True");
    EXPECT_EQ(e->_params->Get("2"), "1.5");

    // Keys of one text, and values with no text, are the script's error; nothing is queued.
    for (const char* bad : {"{[1] = 'a', ['1'] = 'b'}", "{k = {}}", "{[print] = 1}"}) {
        std::string r = Eval(std::string("GameClient.SdkHelper.GetInstance():DoSdkEvent('Bad', ") + bad + ")");
        EXPECT_EQ(r.rfind("error:", 0), 0u) << bad;
        // The valid event was popped above, so anything left here would come from the refused
        // call.
        EXPECT_EQ(sdk.PendingEventCount(), 0u) << bad;
    }
    EXPECT_NE(Eval("GameClient.SdkHelper.GetInstance():DoSdkEvent('Bad', {[1] = 'a', ['1'] = 'b'})").find("same key"),
              std::string::npos);
}

TEST_F(SdkEventsTest, AScreenshotQueuesItsPath) {
    auto activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);
    sdk.Start();
    ASSERT_TRUE(GameTool::ScreenshotTaken);
    // No script is loaded yet, so the path waits in the queue until the Update after LoadRecorder.
    GameTool::ScreenshotTaken("/sdcard/DCIM/Screenshot.jpg");
    ASSERT_TRUE(LoadRecorder());
    sdk.Update();
    EXPECT_EQ(Eval("return seen"), "ScreenShot{path=/sdcard/DCIM/Screenshot.jpg}");
    engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
}
