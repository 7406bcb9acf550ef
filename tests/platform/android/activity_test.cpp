#include "platform/android/activity.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace engine::android;

namespace {
const char* kPlayer = "test.PlayerClass";

// The member initializer installs the activity before the test body runs, and TearDown removes it
// under the same class name.
struct ActivityTest : ::testing::Test {
    std::shared_ptr<Activity> activity = InstallActivity(kPlayer);
    void TearDown() override { UninstallActivity(kPlayer); }
};
}  // namespace

TEST_F(ActivityTest, TheCurrentActivityIsAStaticFieldOfThePlayerClass) {
    JavaClass player(kPlayer);
    auto current = player.GetStatic<std::shared_ptr<JavaObject>>("currentActivity");
    EXPECT_EQ(current.get(), activity.get());
    EXPECT_THROW(JavaClass("no.such.Class"), JavaException);
    EXPECT_THROW(current->Call("noSuchMethod"), JavaException);
}

TEST_F(ActivityTest, ScriptedAnswersAndRecordedCalls) {
    activity->Answer("GetSdkTag", [](const JavaArgs&) -> JavaValue { return std::string("morvek"); });
    EXPECT_EQ(activity->Call<std::string>("GetSdkTag"), "morvek");
    activity->Call("CommonSendData6", {int32_t{18}, std::string(), std::string()});
    // Answered calls are recorded too: GetSdkTag is calls[0] and CommonSendData6 is calls[1].
    auto calls = activity->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "CommonSendData6");
    EXPECT_EQ(std::get<int32_t>(calls[1].args[0]), 18);
    // The scripted answer holds a string, and asking for it as a float throws.
    EXPECT_THROW(activity->Call<float>("GetSdkTag"), JavaException);
}

TEST_F(ActivityTest, RunOnUiThreadRunsOnAnotherRealThreadAndChainsReachTheWindow) {
    std::atomic<bool> onUi{false};
    auto mainId = std::this_thread::get_id();
    activity->Call("runOnUiThread", {Runnable([&] {
                       onUi = std::this_thread::get_id() != mainId && activity->uiThread().IsCurrent();
                       auto window = activity->Call<std::shared_ptr<JavaObject>>("getWindow");
                       auto attrs = window->Call<std::shared_ptr<JavaObject>>("getAttributes");
                       attrs->Set("screenBrightness", 0.25f);
                       window->Call("setAttributes", {attrs});
                   })});
    // The runnable writes onUi and captures locals by reference, so it must finish before the
    // checks and before those locals go away.
    activity->uiThread().WaitIdle();
    EXPECT_TRUE(onUi);
    EXPECT_FLOAT_EQ(activity->Call<float>("GetScreenBrightness"), 0.25f);
}

TEST_F(ActivityTest, MediaScannerRecordsNothingBadAndConstructs) {
    auto conn = JavaClass::New("android.media.MediaScannerConnection", {std::shared_ptr<JavaObject>(activity), {}});
    EXPECT_EQ(conn->className(), "android.media.MediaScannerConnection");
    JavaClass("android.media.MediaScannerConnection")
        .CallStatic("scanFile", {std::shared_ptr<JavaObject>(activity), std::vector<std::string>{"/x.jpg"}, {}, {}});
}
