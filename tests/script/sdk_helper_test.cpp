#include "script/sdk_helper.h"

#include "../core/core_fixture.h"
#include "build_settings.h"
#include "platform/android/activity.h"

using namespace GameClient;

namespace {
struct SdkHelperTest : CoreTest {
    // The bridge of the current instance set: Renew makes a fresh one, as the next launch does.
    SdkHelper& sdk() { return SdkHelper::GetInstance(); }
    std::shared_ptr<engine::android::Activity> activity;
    void SetUp() override {
        CoreTest::SetUp();
        activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);
    }
    void TearDown() override {
        engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
        CoreTest::TearDown();
    }
    // The event a message queues: its name and its parameters as "k=v" pairs, or "none".
    std::string Queued(const std::string& msg) {
        sdk().OnNativeMessage(msg);
        auto e = sdk().PopEvent();
        if (!e) return "(nothing)";
        std::string out = e->_event + ":";
        if (!e->_params) return out + "none";
        for (const auto& [k, v] : *e->_params) out += " " + k + "=" + v;
        return out;
    }
};
}  // namespace

TEST_F(SdkHelperTest, MessagesFollowTheTableInOrder) {
    struct Case {
        const char* msg;
        const char* want;
    };
    const Case cases[] = {
        {"LoginSuccess#abc", "LoginSuccess: account=abc"},
        {"LoginSuccess#a#b", "LoginSuccess: account=a#b"},
        {"LoginSuccess", "LoginSuccess: account=LoginSuccess"},
        {"LoginFail", "LoginFail:none"},
        {"AuthSuccess#c0de", "AuthSuccess: code=c0de"},
        {"SwitchAccountSuccess#x", "SwitchAccountSuccess:none"},
        {"AuthFail", "AuthFail:none"},
        {"SwitchAccount", "SwitchAccount:none"},
        {"LogoutSuccess", "LogoutSuccess:none"},
        {"LogoutFail", "LogoutFail:none"},
        {"PhotoGraph#/sdcard/p.jpg", "PhotoGraph: path=/sdcard/p.jpg"},
        {"Share#1#ok", "Share: 1=1 2=ok"},
        {"Ping", "Ping:"},
        {"LoginFailed", "LoginFailed:"},  // an equality test: only the whole text matches
        {"AuthFail#x", "AuthFail: 1=x"},
        {"Trail#", "Trail: 1="},
    };
    for (const auto& c : cases) EXPECT_EQ(Queued(c.msg), c.want) << c.msg;
}

TEST_F(SdkHelperTest, PermissionChannelAndQuitQueueNothing) {
    EXPECT_EQ(Queued("PermissionGranted"), "(nothing)");
    EXPECT_TRUE(sdk().GetPermissionGranted());
    EXPECT_EQ(Queued("SyncDitchID#1001"), "(nothing)");
    EXPECT_EQ(sdk().GetDitchID(), "1001");
    EXPECT_EQ(Queued("SyncDitchID#1002"), "(nothing)");
    EXPECT_EQ(sdk().GetDitchID(), "1002");
    EXPECT_EQ(Queued("QuitGame"), "(nothing)");
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(SdkHelperTest, StartTakesTheChannelFromTheConfigurationUnlessTheTagIsMorvek) {
    GameConfig::SetClientConfig("DitchID", "7");
    sdk().Start();
    EXPECT_EQ(sdk().GetDitchID(), "7");
    Renew();
    activity->Answer("GetSdkTag", [](const engine::android::JavaArgs&) -> engine::android::JavaValue {
        return std::string("morvek");
    });
    sdk().Start();
    EXPECT_EQ(sdk().GetSdkTag(), "morvek");
    EXPECT_FALSE(sdk().GetDitchID());
}

TEST_F(SdkHelperTest, EventsWaitInArrivalOrder) {
    for (const char* m : {"A", "B", "C"}) sdk().OnNativeMessage(m);
    EXPECT_EQ(sdk().PendingEventCount(), 3u);
    EXPECT_EQ(sdk().PopEvent()->_event, "A");
    EXPECT_EQ(sdk().PopEvent()->_event, "B");
    EXPECT_EQ(sdk().PopEvent()->_event, "C");
    EXPECT_FALSE(sdk().PopEvent());
}
