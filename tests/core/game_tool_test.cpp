/*
 * Checks GameTool's static helpers: hashing, an in-place cipher, time stamps, small conversions,
 * host lookup, screenshots and calls into the Android activity. The fixture installs an activity
 * under the player class name before each test and removes it afterwards, so a test can script its
 * answers and read back the calls it recorded. The screenshot test also sets static members of
 * GameTool, which outlive a test, and so has to put them back itself.
 */
#include "core/game_tool.h"

#include "core/file_utils.h"

#include "build_settings.h"
#include "common/utf8_cases.h"
#include "core_fixture.h"
#include "platform/android/activity.h"

using namespace GameClient;

namespace {
struct GameToolTest : CoreTest {
    std::shared_ptr<engine::android::Activity> activity;
    void SetUp() override {
        CoreTest::SetUp();
        activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the activity goes first, while what the base fixture set up is
        // still there.
        engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
        CoreTest::TearDown();
    }
};
}  // namespace

TEST_F(GameToolTest, Md5OfBytesAsciiAndUtf8Texts) {
    EXPECT_EQ(GameTool::GetMD5(std::string("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // The text and the byte overload must agree on plain ASCII, where no character is replaced.
    EXPECT_EQ(GameTool::GetMD5(std::vector<uint8_t>{'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
    // Outside ASCII each character becomes '?': "a한b" is hashed as "a?b".
    EXPECT_EQ(GameTool::GetMD5(std::string("a한b")), GameTool::GetMD5(std::string("a?b")));
    // The UTF-8 form must not replace the character, so its digest differs from that of "a?b".
    EXPECT_NE(GameTool::GetMD5FromUtf8("a한b"), GameTool::GetMD5(std::string("a?b")));
    EXPECT_EQ(GameTool::GetMD5FromUtf8(""), "d41d8cd98f00b204e9800998ecf8427e");
}

// The text form reads the text as UTF-16 code units, as scripts' texts are: each unit outside
// ASCII is one '?', so a character above U+FFFF gives two and an ill-formed part one.
TEST_F(GameToolTest, Md5TextFormReadsUtf8AsEveryOtherReaderDoes) {
    for (const auto& c : test_utf8::Cases()) {
        std::string ascii;
        for (char16_t u : test_utf8::ToUtf16(c.chars)) ascii += u < 0x80 ? static_cast<char>(u) : '?';
        // The expected side hashes text that is already ASCII, so it does not depend on the
        // conversion under test.
        EXPECT_EQ(GameTool::GetMD5(c.bytes), GameTool::GetMD5FromUtf8(ascii)) << c.name << ": " << ascii;
    }
}

TEST_F(GameToolTest, CipherRefusesLengthsOutsideTheArrayAndRoundTrips) {
    std::vector<uint8_t> data{1, 2, 3, 4, 5};
    // The array holds five bytes, so 6 is the first length past its end; the length is signed, so
    // a negative one has to be refused too.
    EXPECT_THROW(GameTool::EncryptData(data, 6, 1), std::out_of_range);
    EXPECT_THROW(GameTool::DecryptData(data, -1, 1), std::out_of_range);
    auto copy = data;
    GameTool::EncryptData(copy, 3, 42);
    EXPECT_EQ(copy[3], 4);  // only the first three bytes change
    // Decrypting takes the same length and the same last argument as encrypting; comparing the
    // whole vector then also shows that bytes 3 and 4 were left alone.
    GameTool::DecryptData(copy, 3, 42);
    EXPECT_EQ(copy, data);
}

TEST_F(GameToolTest, TimeStampRoundsHalfToEven) {
    // 0.5 and 1.5 are both exact ties and go to the even neighbour, 0 and 2; rounding halves up
    // would give 1 for the first.
    EXPECT_EQ(GameTool::RoundTimeStamp(0.5), 0);
    EXPECT_EQ(GameTool::RoundTimeStamp(1.5), 2);
    EXPECT_EQ(GameTool::RoundTimeStamp(2.4999), 2);
    EXPECT_EQ(GameTool::RoundTimeStamp(1700000000.6), 1700000001);
    // Past 2038 the stamp is still the time, not a 32-bit wrap.
    EXPECT_EQ(GameTool::RoundTimeStamp(2147483648.4), int64_t{2147483648});
    EXPECT_EQ(GameTool::RoundTimeStamp(4102444800.5), int64_t{4102444800});  // 2100-01-01, half to even
    int64_t now = GameTool::GetTimeStamp();
    EXPECT_GT(now, 1700000000);
}

TEST_F(GameToolTest, SmallConversions) {
    // The signed value is read as unsigned 64-bit, so -1 becomes 2^64 - 1 and -2 one less.
    EXPECT_EQ(GameTool::ToU64String(-1), "18446744073709551615");
    EXPECT_EQ(GameTool::ToU64String(-2), "18446744073709551614");
    EXPECT_EQ(GameTool::ToU64String(5), "5");
    // Only the sign of the result counts, not its size.
    EXPECT_LT(GameTool::CompareString("apple", "banana"), 0);
    EXPECT_EQ(GameTool::CompareString("same", "same"), 0);
    EXPECT_EQ(GameTool::GetDevicePerformanceLevel(), 3);
    EXPECT_EQ(GameTool::GetDeviceID().size(), 32u);
    // Asking twice must give the same id, so it cannot be made up afresh on each call.
    EXPECT_EQ(GameTool::GetDeviceID(), GameTool::GetDeviceID());
}

TEST_F(GameToolTest, HostLookupAndItsErrors) {
    std::optional<std::string> v4, v6;
    GameTool::GetIpAddress("127.0.0.1", v4, v6);
    EXPECT_EQ(v4, "127.0.0.1");
    // The .invalid domain is reserved and never resolves, so this fails with or without a network.
    EXPECT_THROW(GameTool::GetIpAddress("no-such-host.invalid", v4, v6), std::runtime_error);
}

TEST_F(GameToolTest, ActivityCallsReachTheActivityInOrderWithTheirArguments) {
    // The answer has to be registered before the call that asks for it; its string becomes the
    // result of the typed call.
    activity->Answer("GetSdkTag", [](const engine::android::JavaArgs&) -> engine::android::JavaValue {
        return std::string("tag1");
    });
    EXPECT_EQ(GameTool::CallAndroidFunc<std::string>("GetSdkTag"), "tag1");
    GameTool::ShowQuitAlert();
    GameTool::SetCrashReportAppInfo("1001", "1.2.3");
    GameTool::CallAndroidFunc("CommonSendData6",
                              {int32_t{18}, std::string(), std::string(), std::string(), std::string(), std::string()});
    // Read before the failing call below, so the count covers the four calls above, with GetSdkTag
    // at index 0.
    auto calls = activity->calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].method, "ShowQuitAlert");
    EXPECT_EQ(calls[2].method, build_settings::kAndroidCrashReportMethod);
    EXPECT_EQ(std::get<std::string>(calls[2].args[0]), "1001");
    EXPECT_EQ(std::get<std::string>(calls[2].args[1]), "1.2.3");
    EXPECT_EQ(calls[3].args.size(), 6u);
    EXPECT_THROW(GameTool::CallAndroidFunc("NoSuchMethod"), engine::android::JavaException);
}

TEST_F(GameToolTest, BrightnessIsSetOnTheUiThreadAndReadBack) {
    GameTool::SetScreenBrightValue(0.7f);
    // The value is set on the UI thread, so reading it without this wait could still give the old
    // one.
    activity->uiThread().WaitIdle();
    EXPECT_FLOAT_EQ(GameTool::GetScreenBrightValue(), 0.7f);
}

TEST_F(GameToolTest, ScanFileAsksTheMediaScanner) {
    EXPECT_NO_THROW(GameTool::ScanFile({"/sdcard/DCIM/Screenshot.jpg"}));
}

TEST_F(GameToolTest, ScreenshotWritesPngDataAtTheEndOfTheFrameAndTellsItsPath) {
    std::string told;
    // The callback holds a reference to a local of this test, so it must be cleared before the
    // test returns.
    GameTool::ScreenshotTaken = [&](const std::string& path) { told = path; };
    GameTool::CameraFolder = dir / "camera";
    engine::Screen::SetResolution(64, 32);
    GameTool::CaptureScreenshot();
    // The capture call only asks for the picture; nothing is written or told until the frame has
    // run.
    EXPECT_TRUE(told.empty());
    Step();
    GameTool::ScreenshotTaken = nullptr;
    GameTool::CameraFolder.clear();
    EXPECT_EQ(told, dir / "camera/Screenshot.jpg");
    auto bytes = FileUtils::GetFileRawData(told);
    ASSERT_TRUE(bytes);
    ASSERT_GT(bytes->size(), 8u);
    // A PNG file starts with one non-text byte followed by "PNG", so this checks the content,
    // which is PNG although the name ends in .jpg.
    EXPECT_EQ(std::string(bytes->begin() + 1, bytes->begin() + 4), "PNG");
    auto calls = activity->calls();
    EXPECT_TRUE(calls.empty());  // the media scan is a static call of the scanner class, not of the activity
}
