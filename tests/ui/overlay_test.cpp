// The frame-rate overlay and the log component, read through the overlay recorder.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui/gui.h"
#include "ui/fps_monitor.h"
#include "ui/logger.h"
#include "ui_assets_fixture.h"

using namespace engine;

namespace {

// The helpers here fix how the tests read results: the logger has had its first frame before a
// test uses it, the log file comes back byte for byte, and labels come back in the order the
// recorder holds them.
struct OverlayTest : UiAssetsTest {
    // Both settings are stored as strings before the component is created, so they are in place
    // when its first frame runs. Judging by the tests below, mode 2 lists on screen and 3 writes
    // the file; level 1 keeps plain logs and level 2 drops them.
    Logger* StartLogger(int mode, int level) {
        GameClient::GameConfig::SetClientConfig("LogMode", std::to_string(mode));
        GameClient::GameConfig::SetClientConfig("LogLevel", std::to_string(level));
        auto* logger = GameObject::Create("entry")->AddComponent<Logger>();
        Step();  // Start
        return logger;
    }
    // Binary mode keeps the leading mark and the line ends as they were written. A file that
    // cannot be opened reads as an empty string.
    std::string LogFile() const {
        std::ifstream in(dir / "persistent/outLog.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Copies are returned, so the result does not depend on what the recorder holds later. Index 0
    // is the first label recorded.
    std::vector<gui::DrawItem> Labels() const {
        std::vector<gui::DrawItem> out;
        for (auto& i : gui::Recorder::Items())
            if (i.kind == gui::DrawItem::Kind::Label) out.push_back(i);
        return out;
    }
};

}  // namespace

TEST_F(OverlayTest, TheFrameRateIsRoundedHalfToEvenAndShownInTheLowerLeftCorner) {
    struct Case {
        // The durations are binary fractions, so their sums are exact and the ties are real: 0.125
        // four times plus 1.5 is 2 seconds for 5 frames, 2.5 a second. That row tells half-to-even
        // from half-up, which would give 3; the 1.5 and 3.5 rows come out the same under both.
        std::vector<double> frames;  // durations; the last one completes the measurement
        int fps;
    } cases[] = {
        {{0.25, 0.25, 0.25, 0.25}, 4},
        {{0.25, 0.25, 1.5}, 2},                                        // 1.5 frames a second: to 2
        {{0.125, 0.125, 0.125, 0.125, 1.5}, 2},                        // 2.5: to 2
        {{0.0625, 0.0625, 0.0625, 0.0625, 0.0625, 0.0625, 1.625}, 4},  // 3.5: to 4
    };
    Screen::SetResolution(1280, 720);
    for (const Case& c : cases) {
        auto* fps = GameObject::Create("entry")->AddComponent<FPSMonitor>();
        // All frames but the last are run here. They add up to at most 0.75 seconds, less than a
        // full measurement, so the rate must still read 0.
        for (size_t i = 0; i + 1 < c.frames.size(); ++i) Step(c.frames[i]);  // the first frame starts it
        EXPECT_EQ(fps->fps(), 0);
        Step(c.frames.back());
        EXPECT_EQ(fps->fps(), c.fps);
        const gui::DrawItem* label = gui::Recorder::Find("FPS: " + std::to_string(c.fps));
        ASSERT_NE(label, nullptr);
        // The rectangle's y counts from the top of the screen: 720 high less the label's 50 gives
        // 670.
        EXPECT_EQ(label->rect, (Rect{0, 670, 100, 50}));
        EXPECT_EQ(label->fontSize, 14);
        EXPECT_EQ(label->textColor, (Color{1, 0.5f, 0, 1}));
        // Two cases expect 2 and two expect 4, so a monitor left alive could draw the text that a
        // later case looks for.
        Object::DestroyImmediate(fps->gameObject());
    }

    // A paused game still measures: the overlay runs on unscaled time.
    auto* fps = GameObject::Create("entry")->AddComponent<FPSMonitor>();
    // At scale 0 a monitor that summed scaled time would never reach a full measurement and would
    // stay at 0.
    Time::SetTimeScale(0);
    for (int i = 0; i < 4; ++i) Step(0.25);
    EXPECT_EQ(fps->fps(), 4);
    // The scale is global state, so it is put back for whatever runs next.
    Time::SetTimeScale(1);
}

TEST(LoggerLevels, EachLevelKeepsItsTypes) {
    using T = LogType;
    using L = Logger::LogLevel;
    // The order must match the columns of keeps below, because both are read with the same index.
    const T types[] = {T::Error, T::Assert, T::Warning, T::Log, T::Exception};
    // The levels do not form a simple scale of types: Warning drops only plain logs, and Error
    // still keeps asserts and exceptions. A value outside the enum, such as 7, keeps nothing.
    struct Row {
        L level;
        bool keeps[5];  // error, assert, warning, log, exception
    } rows[] = {
        {L::None, {false, false, false, false, false}},
        {L::Verbose, {true, true, true, true, true}},
        {L::Warning, {true, true, true, false, true}},
        {L::Error, {true, true, false, false, true}},
        {static_cast<L>(7), {false, false, false, false, false}},
    };
    for (const Row& r : rows)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Logger::Keeps(r.level, types[i]), r.keeps[i]) << static_cast<int>(r.level) << " " << i;
}

TEST_F(OverlayTest, FileModeStartsAFreshFileWithOneMarkAndWritesStacksAfterTheirMessages) {
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the logger starts.
    std::ofstream(dir / "persistent/outLog.txt") << "last launch\n";
    Logger* logger = StartLogger(3, 1);
    // The old file is gone after the first frame and no new one exists yet: a launch that logs
    // nothing leaves no file.
    EXPECT_FALSE(std::filesystem::exists(dir / "persistent/outLog.txt"));
    EXPECT_EQ(logger->logFilePath(), GameClient::AssetConfig::PersistentDataPath() + "outLog.txt");

    Debug::Log("first");
    // The third argument is the stack, which must appear on its own line right after its message.
    Debug::Write(LogType::Exception, "boom", "at Boom()");
    Step();  // delivered to the component
    Step();  // written by its update
    // A second write, after the file exists, shows that output is appended and that the mark is
    // not repeated.
    Debug::Log("second");
    Step();
    Step();
    // The three leading bytes are the UTF-8 byte order mark, expected once although the file was
    // written in two rounds.
    EXPECT_EQ(LogFile(),
              "\xEF\xBB\xBF"
              "first\nboom\nat Boom()\nsecond\n");
    EXPECT_TRUE(logger->entries().empty());
}

TEST_F(OverlayTest, AFileThatCannotBeWrittenIsReportedOnceAndFileOutputStops) {
    // A folder in the file's place that the fresh start cannot remove.
    std::filesystem::create_directories(dir / "persistent/outLog.txt/keep");
    Logger* logger = StartLogger(3, 1);
    Debug::LogWarning("lost");
    // Six frames leave room for repeated attempts, so a single report shows that the logger gave
    // up after the first failure.
    for (int i = 0; i < 6; ++i) Step();
    int reports = 0;
    for (auto& m : logs) reports += m.message.find("[Logger.Update]: cannot open") != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(logger->mode(), Logger::LogMode::None);
    // With the mode now None, a later message must not pile up in a list that nothing would empty.
    Debug::Log("later");
    Step();
    EXPECT_TRUE(logger->entries().empty());
}

TEST_F(OverlayTest, ScreenModeShowsTheTenNewestInTheirColoursUntilCleared) {
    Screen::SetResolution(1280, 720);
    Logger* logger = StartLogger(2, 1);
    // Thirteen logs, a warning and an error make 15 entries. The ten newest are "broken",
    // "careful" and "log 13" down to "log 6".
    for (int i = 1; i <= 13; ++i) Debug::Log("log " + std::to_string(i));
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    Step();
    ASSERT_EQ(logger->entries().size(), 15u);
    std::vector<gui::DrawItem> labels = Labels();
    // This stops the test before the fixed indexes below could run past the end. It also shows
    // that the limit of ten applies to drawing, not to the stored list.
    ASSERT_EQ(labels.size(), 10u);
    EXPECT_EQ(labels[0].text, "broken");
    EXPECT_EQ(labels[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(labels[0].textColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(labels[0].fontSize, 20);
    EXPECT_EQ(labels[1].text, "careful");
    EXPECT_EQ(labels[1].textColor, (Color{1, 1, 0.1f, 1}));
    EXPECT_EQ(labels[2].text, "log 13");
    EXPECT_EQ(labels[2].color, Color::white());
    EXPECT_EQ(labels[9].text, "log 6");
    EXPECT_LT(labels[0].rect.y, labels[1].rect.y);  // placed one below the other
    const gui::DrawItem* clear = gui::Recorder::Find("Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->color, Color::white());

    // Pressing "Clear" removes all fifteen; then no button is shown.
    Vector2 at{clear->rect.x + 2, 720 - (clear->rect.y + 2)};
    // The recorded rectangle counts y from the top while pointer positions count from the bottom,
    // hence 720 minus y. The 2 pixels put the point inside the button's corner.
    input.Press(7, at);
    input.Release(7);
    Step();
    EXPECT_TRUE(logger->entries().empty());
    Step();
    EXPECT_EQ(gui::Recorder::Find("Clear"), nullptr);
}

TEST_F(OverlayTest, ScreenModeFiltersByLevelAndKeepsABoundedList) {
    Logger* logger = StartLogger(2, 2);
    Debug::Log("plain");
    Debug::LogWarning("shown");
    Step();
    ASSERT_EQ(logger->entries().size(), 1u);
    EXPECT_EQ(logger->entries().front()._msg, "shown");
    EXPECT_FALSE(logger->entries().front()._stack.has_value());

    // Together with "shown" this sends 21 more entries than the list may hold.
    for (size_t i = 0; i < Logger::kMaxScreenEntries + 20; ++i) Debug::LogWarning("w" + std::to_string(i));
    Step();
    EXPECT_EQ(logger->entries().size(), Logger::kMaxScreenEntries);
    // The last message has index kMaxScreenEntries + 19, so a full list drops its oldest entries
    // and still takes new ones.
    EXPECT_EQ(logger->entries().back()._msg, "w" + std::to_string(Logger::kMaxScreenEntries + 19));
}

TEST_F(OverlayTest, NoneAndConsoleModesKeepNothing) {
    for (int mode : {0, 1}) {
        Logger* logger = StartLogger(mode, 1);
        Debug::LogError("anything");
        Step();
        EXPECT_TRUE(logger->entries().empty()) << mode;
        EXPECT_TRUE(Labels().empty()) << mode;
        // Without this, the first logger would still be running while the second mode is checked.
        Object::DestroyImmediate(logger->gameObject());
    }
}
