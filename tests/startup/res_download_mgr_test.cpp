// The update manager against the loopback resource server: the version and file-list steps
// with their retries, the comparison with its frame budget and its line rules, the passes by
// priority with their figures, and whole updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <regex>
#include <set>

#include "assets/asset_manager.h"
#include "startup_fixture.h"

using namespace GameClient;
using testsupport::Fault;

namespace {

class ResDownloadMgrTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        WatchFinishes();
    }
    void Renew() {
        StartupTest::Renew();
        WatchFinishes();
    }
    void WatchFinishes() {
        Mgr().SetFileFinishCallback([this](const std::string& name, bool ok) { finished.emplace_back(name, ok); });
    }
    void RunVersion() {
        Mgr().StartGetVersion();
        ASSERT_TRUE(RunUntil([&] { return Mgr().IsGetVersionFinish(); }));
    }
    // Serves the list (as the list of version 0) and runs the file-list step.
    void RunFileList(const std::string& text) {
        server.SetBody("/res/android/filelist_0.db", Bzip2(text));
        Mgr().StartGetFileList();
        ASSERT_TRUE(RunUntil([&] { return Mgr().IsGetFileListFinish(); }));
        ASSERT_TRUE(Mgr().IsGetFileListSuccess());
    }
    void RunCompare(int* frames = nullptr) {
        Mgr().StartCompareFileList();
        ASSERT_TRUE(RunUntil([&] { return Mgr().IsCompareFileListFinish(); }, 100000, 20, frames));
    }
    void Compare(const std::string& text, int* frames = nullptr) {
        RunFileList(text);
        RunCompare(frames);
        ASSERT_TRUE(Mgr().IsCompareFileListSuccess());
    }
    // A pass at `priority` with three workers, run until every task of it has finished.
    void RunPass(int priority, int workers = 3) {
        Mgr().SetCoroutineNum(workers);
        Mgr().StartDownload(priority);
        ASSERT_TRUE(RunUntil([&] { return Mgr().DownloadCurNum() >= Mgr().DownloadTotalNum(); }));
        for (int i = 0; i < 3; ++i) Step();
    }
    std::set<std::string> Pending() {
        auto list = Mgr().GetDownloadList();
        return {list.begin(), list.end()};
    }

    std::vector<std::pair<std::string, bool>> finished;
};

}  // namespace

// --- the version ---

TEST_F(ResDownloadMgrTest, TheVersionIsAnIntegerBodyAndAReplyIsNeverRetried) {
    struct Case {
        const char* body;
        bool success;
        int version;
    };
    const Case cases[] = {
        {"42\n", true, 42}, {" -7 ", true, -7}, {"+5", true, 5},
        {"4x2", false, 0},  {"", false, 0},     {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.SetBody("/ver/android/version", c.body);
        int before = server.RequestCount("/ver/android/version");
        float start = engine::Time::time();
        RunVersion();
        EXPECT_GE(engine::Time::time() - start, 1.0f);  // each attempt waits a second first
        EXPECT_EQ(Mgr().IsGetVersionSuccess(), c.success);
        if (c.success) {
            EXPECT_EQ(Mgr().NewVersion(), c.version);
        }
        EXPECT_EQ(server.RequestCount("/ver/android/version"), before + 1);
        EXPECT_TRUE(Logged(engine::LogType::Log, std::string("VersionStr: ") + c.body));
    }
    // The cache-buster: milliseconds, never in exponent form.
    for (const std::string& q : server.Queries("/ver/android/version")) {
        SCOPED_TRACE(q);
        EXPECT_TRUE(std::regex_match(q, std::regex("n=[0-9]{13,}(\\.[0-9]+)?")));
    }
    EXPECT_TRUE(Logged(engine::LogType::Log, "Version Url: " + server.Url("/ver/android/version?n=")));
}

TEST_F(ResDownloadMgrTest, AFailedVersionRequestIsRetriedUpToThreeRequests) {
    server.SetBody("/ver/android/version", "8");
    server.AddFaults("/ver/android/version", {Fault::Status(500)});
    RunVersion();
    EXPECT_TRUE(Mgr().IsGetVersionSuccess());
    EXPECT_EQ(Mgr().NewVersion(), 8);
    EXPECT_EQ(server.RequestCount("/ver/android/version"), 2);

    logs.clear();
    server.AddFaults("/ver/android/version", {Fault::Status(500), Fault::Status(503), Fault::Status(500)});
    float start = engine::Time::time();
    RunVersion();
    EXPECT_FALSE(Mgr().IsGetVersionSuccess());
    EXPECT_EQ(server.RequestCount("/ver/android/version"), 5);
    EXPECT_GE(engine::Time::time() - start, 3.0f);
    EXPECT_EQ(WarningsWith("Get ResVersion Fail : HTTP/1.1 50"), 3);
}

TEST_F(ResDownloadMgrTest, TheCacheBusterIsPrintedShortestAndNeverInExponentForm) {
    struct Case {
        double ms;
        const char* text;
    };
    const Case cases[] = {
        {1700000000000.0, "1700000000000"}, {1712345678901.25, "1712345678901.25"},
        {1712345678901.0, "1712345678901"}, {0.5, "0.5"},
        {1e21, "1000000000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResDownloadMgr::VersionRequestUrl("u", c.ms), std::string("u?n=") + c.text);
}

TEST_F(ResDownloadMgrTest, MissingOrBadServerAddressesEndTheStepsWithAnError) {
    const std::optional<std::string> bad[] = {std::nullopt, "", "ftp://127.0.0.1/", server.Url("/no-slash"),
                                              "file:///tmp/"};
    auto set = [](const char* key, const std::optional<std::string>& v) {
        auto keep = GameConfig::GetServerConfig(key == std::string("res_url") ? "version_url" : "res_url");
        GameConfig::ClearServerConfig();
        if (keep) GameConfig::SetServerConfig(key == std::string("res_url") ? "version_url" : "res_url", *keep);
        if (v) GameConfig::SetServerConfig(key, *v);
    };
    // The comparison needs a list to get as far as the address.
    RunFileList(Serve("a.ab", "a.ab", "x"));
    std::string goodRes = *GameConfig::GetServerConfig("res_url");
    for (const auto& value : bad) {
        SCOPED_TRACE(value.value_or("(missing)"));
        int before = server.TotalRequests();
        logs.clear();
        set("version_url", value);
        RunVersion();
        EXPECT_FALSE(Mgr().IsGetVersionSuccess());
        EXPECT_TRUE(Logged(engine::LogType::Error, "\"version_url\""));

        set("res_url", value);
        Mgr().StartCompareFileList();
        ASSERT_TRUE(RunUntil([&] { return Mgr().IsCompareFileListFinish(); }));
        EXPECT_FALSE(Mgr().IsCompareFileListSuccess());
        Mgr().StartGetFileList();
        ASSERT_TRUE(RunUntil([&] { return Mgr().IsGetFileListFinish(); }));
        EXPECT_FALSE(Mgr().IsGetFileListSuccess());
        EXPECT_TRUE(Logged(engine::LogType::Error, "\"res_url\""));
        EXPECT_EQ(server.TotalRequests(), before);
        set("res_url", goodRes);
    }
}

// --- the file list ---

TEST_F(ResDownloadMgrTest, TheFileListOfTheNewVersionIsFetchedAndDecompressed) {
    server.SetBody("/ver/android/version", "7");
    RunVersion();
    server.SetBody("/res/android/filelist_7.db", Bzip2(Serve("a.ab", "a.ab", "x")));
    Mgr().StartGetFileList();
    ASSERT_TRUE(RunUntil([&] { return Mgr().IsGetFileListFinish(); }));
    EXPECT_TRUE(Mgr().IsGetFileListSuccess());
    EXPECT_EQ(server.RequestCount("/res/android/filelist_7.db"), 1);
}

TEST_F(ResDownloadMgrTest, AnUnusableFileListIsTriedThreeTimes) {
    struct Case {
        const char* name;
        std::string body;
        bool found;
    };
    const Case cases[] = {
        {"not bzip2", "plain text, not compressed", true},
        {"corrupt bzip2", Bzip2(std::string(5000, 'l')).substr(0, 40) + std::string(30, '\x55'), true},
        {"decompresses to nothing", Bzip2(""), true},
        {"missing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HttpServer own;
        GameConfig::SetServerConfig("res_url", own.Url("/res/"));
        if (c.found) own.SetBody("/res/android/filelist_0.db", c.body);
        Mgr().StartGetFileList();
        ASSERT_TRUE(RunUntil([&] { return Mgr().IsGetFileListFinish(); }));
        EXPECT_FALSE(Mgr().IsGetFileListSuccess());
        EXPECT_EQ(own.RequestCount("/res/android/filelist_0.db"), 3);
        EXPECT_EQ(Mgr()._getFileListRetryCount, 3);
        // Without a list the comparison finishes unsuccessfully.
        Mgr().StartCompareFileList();
        ASSERT_TRUE(RunUntil([&] { return Mgr().IsCompareFileListFinish(); }));
        EXPECT_FALSE(Mgr().IsCompareFileListSuccess());
    }
}

// A reply that trickles or is larger than its purpose allows fails its attempt, which the step
// retries; a list that decompresses past its cap is refused the same way, its buffer never
// growing beyond the cap.
TEST_F(ResDownloadMgrTest, TheVersionAndTheFileListHaveADeadlineAndACapOfTheirOwn) {
    LaunchRequestLimits limits;
    limits.deadlineSeconds = 1;
    limits.versionMaxBytes = 100;
    limits.fileListMaxBytes = 4096;
    LaunchRequestLimits::SetDefaults(limits);

    const std::string version = "12" + std::string(40, ' ');
    server.SetBody("/ver/android/version", version);
    server.AddFaults("/ver/android/version", {Fault::Throttle(8), Fault::Throttle(8)});
    RunVersion();
    EXPECT_TRUE(Mgr().IsGetVersionSuccess());
    EXPECT_EQ(server.RequestCount("/ver/android/version"), 3);
    EXPECT_EQ(WarningsWith("Get ResVersion Fail : Timed out"), 2);
    server.SetBody("/ver/android/version", "12" + std::string(200, ' '));
    RunVersion();
    EXPECT_FALSE(Mgr().IsGetVersionSuccess());
    EXPECT_EQ(WarningsWith("Get ResVersion Fail : Body larger than the size cap of 100 bytes"), 3);

    std::mt19937 random(7);
    std::string noise(6000, '\0');
    for (char& b : noise) b = static_cast<char>(random());
    struct Case {
        const char* name;
        std::string body;
        const char* cause;
    };
    const Case cases[] = {
        {"compressed body over the cap", Bzip2(noise), "size cap of 4096 bytes"},
        {"decompresses past the cap", Bzip2(std::string(100000, 'x')), "more than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        int before = server.RequestCount("/res/android/filelist_12.db");
        server.SetBody("/res/android/filelist_12.db", c.body);
        Mgr().StartGetFileList();
        ASSERT_TRUE(RunUntil([&] { return Mgr().IsGetFileListFinish(); }));
        EXPECT_FALSE(Mgr().IsGetFileListSuccess());
        EXPECT_EQ(server.RequestCount("/res/android/filelist_12.db") - before, 3);
        EXPECT_TRUE(Logged(engine::LogType::Warning, c.cause) || Logged(engine::LogType::Error, c.cause));
    }
}

// --- the comparison ---

TEST_F(ResDownloadMgrTest, TheComparisonMakesOneTaskPerChangedBundleAndSkipsBadLines) {
    auto& cache = AssetPathCache::GetInstance();
    cache.UpdateDBCache("current.ab", "current.ab", "555", 1);
    dir.Write("persistent/current.ab", "installed");
    std::string list = "\xEF\xBB\xBF";
    list += "current.ab|current.ab|10|555|0\r\n";  // installed and equal: skipped
    list += "zero.ab|zero.ab|10|0123|0\r";         // not installed: a task
    list += "new.ab|sub/new.ab|10|77|3\n";
    list += "\n\r\n";  // empty lines
    list += "four.ab|four.ab|10|77\n";
    list += "six.ab|six.ab|10|77|0|extra\n";
    list += "up.ab|../up.ab|10|77|0\n";
    list += "deep.ab|a/../../deep.ab|10|77|0\n";
    list += "abs.ab|/etc/abs.ab|10|77|0\n";
    list += "db.ab|game.qdb|10|77|0\n";
    list += "records.ab|user.qdb|10|77|0\n";
    list += "log.ab|outLog.txt|10|77|0\n";
    list += "img.ab|ImageCache/x|10|77|0\n";
    list += "../name.ab|name.ab|10|77|0\n";   // the name is a resource path too
    list += "new.ab|other/new.ab|10|78|0\n";  // a repeat of a name: the first wins
    list += "twin.ab|SUB/NEW.AB|10|77|0\n";   // a path already listed
    list += "space.ab|ui/with space.ab|10|77|0\n";
    list += "last.ab|last.ab|10|77|-1";  // no line end at the end
    Compare(list);
    EXPECT_EQ(Pending(), (std::set<std::string>{"zero.ab", "new.ab", "space.ab", "last.ab"}));
    EXPECT_EQ(Mgr().ResUpdateInfo().TotalNum, 4);
    EXPECT_EQ(Mgr().ResUpdateInfo().TotalSize, 40);
    EXPECT_TRUE(Mgr().HasNewFileNeedDownload());
    EXPECT_EQ(WarningsWith("skipped"), 9);
    EXPECT_EQ(Mgr().RefusedLineCount(), 9);
    EXPECT_EQ(Mgr().GetDownloadLengthByPriority(3), 10);
    EXPECT_EQ(Mgr().GetDownloadCountByPriority(0), 3);
    EXPECT_EQ(Mgr().GetDownloadCountByPriority(-1), 4);
    EXPECT_TRUE(Mgr().NeedDownload("new.ab"));
    EXPECT_FALSE(Mgr().NeedDownload("current.ab"));

    // The path of the URL is percent-encoded; the file goes to the checked path.
    server.SetBody("/res/android/ui/with space.ab", "s");
    server.SetBody("/res/android/sub/new.ab", "n");
    RunPass(-1);
    EXPECT_EQ(server.RequestCount("/res/android/ui/with space.ab"), 3);  // the checksum 77 never matches
    EXPECT_EQ(server.RequestCount("/res/android/sub/new.ab"), 3);
    EXPECT_EQ(server.RequestCount("/res/android/other/new.ab"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "up.ab"));
}

// An installed copy is current when its checksum is the listed number, whatever the text form
// of either, and, for a downloaded copy, when its file is still there at the listed path. A
// checksum field that is no number makes a task and a warning.
TEST_F(ResDownloadMgrTest, ChecksumsCompareAsNumbersAndADownloadedRowCountsOnlyWithItsFileAtTheListedPath) {
    auto& cache = AssetPathCache::GetInstance();
    auto installed = [&](const std::string& name, const std::string& path, const std::string& crc, bool file) {
        cache.UpdateDBCache(name, path, crc, 1);
        if (file) dir.Write("persistent/" + path, "bytes of " + name);
    };
    installed("lead.ab", "lead.ab", "123", true);
    installed("plus.ab", "plus.ab", "123", true);
    installed("blank.ab", "blank.ab", "123", true);
    installed("loose.ab", "loose.ab", "0042", true);   // a row's text is not always canonical
    installed("gone.ab", "gone.ab", "5", false);       // deleted by a cleaner
    installed("moved.ab", "old/moved.ab", "6", true);  // the list now puts it elsewhere
    installed("word.ab", "word.ab", "7", true);
    cache.UpdateDBCache("packaged.ab", "packaged.ab", "8", 0);  // packaged: no file of ours to look for
    Compare(
        "lead.ab|lead.ab|1|0123|0\n"
        "plus.ab|plus.ab|1|+123|0\n"
        "blank.ab|blank.ab|1| 123 |0\n"
        "loose.ab|loose.ab|1|42|0\n"
        "gone.ab|gone.ab|1|5|0\n"
        "moved.ab|new/moved.ab|1|6|0\n"
        "word.ab|word.ab|1|7x|0\n"
        "packaged.ab|packaged.ab|1|8|0\n");
    EXPECT_EQ(Pending(), (std::set<std::string>{"gone.ab", "moved.ab", "word.ab"}));
    EXPECT_EQ(WarningsWith("the checksum \"7x\" of word.ab is not a number"), 1);
    EXPECT_EQ(Mgr().RefusedLineCount(), 0);
}

// A listed path inside another listed file's path would need a folder where the file is: the
// later of the two lines is refused, in either order and in any letter case.
TEST_F(ResDownloadMgrTest, AFileListedInsideAnotherListedFileIsRefused) {
    Compare(
        "game/map.ab|game/map.ab|1|1|0\n"
        "inner.ab|game/map.ab/inner.ab|1|2|0\n"
        "deep.ab|a/b/c/deep.ab|1|3|0\n"
        "folder.ab|A/B|1|4|0\n"
        "fine.ab|a/b/c/other.ab|1|5|0\n");
    EXPECT_EQ(Pending(), (std::set<std::string>{"game/map.ab", "deep.ab", "fine.ab"}));
    EXPECT_EQ(WarningsWith("skipped: the path \"game/map.ab/inner.ab\" lies inside the listed file"), 1);
    EXPECT_EQ(WarningsWith("skipped: the path \"A/B\" is a folder of the listed file"), 1);
    EXPECT_EQ(Mgr().RefusedLineCount(), 2);
}

// A warning about a list line quotes its fields as the server sent them only in part: a short
// excerpt, with control bytes written out, so a 4 MiB name or a NUL or terminal escape in it
// neither floods the log nor cuts or drives it.
TEST_F(ResDownloadMgrTest, WarningsQuoteAListLineShortAndWithItsControlBytesWrittenOut) {
    std::string list = "../" + std::string(size_t{4} << 20, 'x') + "|p.ab|1|1|0\n";
    list += std::string("nul\0name.ab|a.ab|1|1|0\n", 23);
    list += "esc.ab|\x1b[2J\x1b]0;owned\x07/../e.ab|1|1|0\n";
    list += "word.ab|word.ab|1|7\x1b[31m|0\n";
    Compare(list);
    EXPECT_EQ(Mgr().RefusedLineCount(), 3);
    EXPECT_EQ(WarningsWith("skipped: the bundle name \"../xxxx"), 1);
    EXPECT_EQ(WarningsWith("skipped: the bundle name \"nul\\x00name.ab\" is not a resource path"), 1);
    EXPECT_EQ(WarningsWith("skipped: the path \"\\x1b[2J\\x1b]0;owned\\x07/../e.ab\""), 1);
    EXPECT_EQ(WarningsWith("the checksum \"7\\x1b[31m\" of word.ab is not a number"), 1);
    for (const auto& m : logs) {
        SCOPED_TRACE(m.message.substr(0, 80));
        EXPECT_LT(m.message.size(), 400u);
        EXPECT_EQ(std::count_if(m.message.begin(), m.message.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
                  0);
    }
}

TEST_F(ResDownloadMgrTest, ComparingAnEmptyTaskMapAndReplacingTheOldOne) {
    EXPECT_TRUE(Mgr().GetDownloadList().empty());
    Compare(Serve("a.ab", "a.ab", "x"));
    EXPECT_EQ(Pending(), (std::set<std::string>{"a.ab"}));
    Compare(Serve("b.ab", "b.ab", "y"));
    EXPECT_EQ(Pending(), (std::set<std::string>{"b.ab"}));  // the tasks of the earlier list are dropped
    EXPECT_EQ(Mgr().ResUpdateInfo().TotalNum, 2);           // the summary only adds up
}

// The frame is given up after every 101 counted lines; empty lines and current ones do not
// count. The end of the list costs one more frame.
TEST_F(ResDownloadMgrTest, TheComparisonGivesUpTheFrameAfterEvery101CountedLines) {
    auto& cache = AssetPathCache::GetInstance();
    for (int i = 0; i < 50; ++i) cache.UpdateDBCache("cur" + std::to_string(i), "cur", "1", 1);
    dir.Write("persistent/cur", "installed");
    auto list = [](int counted) {
        std::string text;
        for (int i = 0; i < 50; ++i) text += "cur" + std::to_string(i) + "|cur|1|1|0\n\n";
        for (int i = 0; i < counted; ++i) {
            std::string n = "f" + std::to_string(i);
            text += i % 2 ? "x|y\n" : n + "|" + n + "|1|2|0\n";  // counted whether a task or not
        }
        return text;
    };
    for (auto [counted, frames] : {std::pair{100, 1}, {101, 2}, {202, 3}, {0, 1}}) {
        SCOPED_TRACE(counted);
        int ran = 0;
        RunFileList(list(counted));
        RunCompare(&ran);
        EXPECT_EQ(ran, frames);
    }
}

// A size or checksum that does not parse counts 0, and its line is still a task: whether
// anything is left is a matter of counting tasks.
TEST_F(ResDownloadMgrTest, UnparsableAndOverflowingSizesStillCountAsPending) {
    Compare(
        "a.ab|a.ab|abc|1|0\n"
        "b.ab|b.ab|99999999999999999999|2|0\n"
        "c.ab|c.ab|0|x|0\n"
        "d.ab|d.ab|-40|3|0\n"
        "e.ab|e.ab|5|4|zz\n");
    EXPECT_EQ(Mgr().GetDownloadLengthByPriority(0), 5);
    EXPECT_EQ(Mgr().GetDownloadCountByPriority(0), 5);
    EXPECT_EQ(Mgr().GetTotalDownloadLength(), 5);
    EXPECT_EQ(Mgr().ResUpdateInfo().TotalSize, 5);
}

TEST_F(ResDownloadMgrTest, SizesAndSumsAre64Bit) {
    Compare("a.ab|a.ab|3000000000|1|0\nb.ab|b.ab|3000000000|2|0\n");
    EXPECT_EQ(Mgr().GetDownloadLengthByPriority(0), 6000000000);
    Mgr().SetCoroutineNum(0);
    Mgr().StartDownload(0);
    EXPECT_EQ(Mgr().DownloadTotalLength(), 6000000000);
}

// --- passes ---

TEST_F(ResDownloadMgrTest, APassHandsOverTheTasksOfItsPriorityHighestFirstOnePerFrame) {
    std::string list = Serve("p5.ab", "p5.ab", "five", 5) + Serve("p1b.ab", "p1b.ab", "one b", 1) +
                       Serve("p1a.ab", "p1a.ab", "one a", 1) + Serve("p0.ab", "p0.ab", "zero", 0) +
                       Serve("m1.ab", "m1.ab", "minus", -1);
    Compare(list);
    Mgr().StartDownload(100);
    EXPECT_EQ(Mgr().DownloadTotalNum(), 0);  // above every task: an empty pass
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(server.TotalRequests(), 1);  // the list only

    RunPass(1, 1);  // one worker: the files go in hand-over order
    EXPECT_EQ(Mgr().DownloadTotalNum(), 3);
    EXPECT_EQ(Mgr().DownloadTotalLength(), 14);
    EXPECT_EQ(Mgr().DownloadCurLength(), 14);
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished[0].first, "p5.ab");
    EXPECT_EQ(finished[1].first, "p1a.ab");
    EXPECT_EQ(finished[2].first, "p1b.ab");
    EXPECT_EQ(Pending(), (std::set<std::string>{"p0.ab", "m1.ab"}));
    EXPECT_EQ(Mgr().ResUpdateInfo().CurNum, 3);
    EXPECT_EQ(Mgr().ResUpdateInfo().CurSize, 14);
    EXPECT_EQ(Mgr().GetDownloadCountByPriority(0), 1);

    // The hand-over gives out one task per frame and keeps no more waiting than workers.
    Mgr().SetCoroutineNum(0);
    Mgr().StartDownload(-1);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(Mgr().GetResDownloader().GetTaskNum(), 0);
    Mgr().SetCoroutineNum(2);
    Step();
    EXPECT_EQ(Mgr().GetResDownloader().GetTaskNum(), 1);
}

TEST_F(ResDownloadMgrTest, BytesOfFailedTriesCountAndAFailedFileStaysForTheNextPass) {
    std::string good(3000, 'g'), bad(1000, 'b');
    Compare(Serve("good.ab", "good.ab", good) + Serve("bad.ab", "bad.ab", bad));
    server.AddFaults("/res/android/good.ab", {Fault::CorruptByte(5)});
    server.SetBody("/res/android/bad.ab", std::string(1000, 'B'));  // never what the list says
    RunPass(0);
    EXPECT_EQ(Mgr().DownloadTotalLength(), 4000);
    EXPECT_EQ(Mgr().DataCurLength(), 2 * 3000 + 3 * 1000);  // every try counted
    EXPECT_EQ(Mgr().DownloadCurNum(), 2);
    EXPECT_EQ(Mgr().DownloadCurLength(), 4000);
    EXPECT_EQ(Pending(), (std::set<std::string>{"bad.ab"}));
    EXPECT_EQ(Mgr().ResUpdateInfo().CurNum, 1);
    std::set<std::pair<std::string, bool>> got(finished.begin(), finished.end());
    EXPECT_EQ(got, (std::set<std::pair<std::string, bool>>{{"good.ab", true}, {"bad.ab", false}}));

    server.SetBody("/res/android/bad.ab", bad);
    finished.clear();
    RunPass(0);
    EXPECT_EQ(Mgr().DownloadTotalNum(), 1);
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(finished, (std::vector<std::pair<std::string, bool>>{{"bad.ab", true}}));
}

// A comparison made while a pass runs replaces the task map. A task of the old map that
// finishes then counts for its pass but must not take the new task of its bundle along.
TEST_F(ResDownloadMgrTest, AFinishedTaskIsMatchedByIdentityNotByName) {
    engine::web::Limits patient = engine::web::WebRequest::DefaultLimits();
    patient.lowSpeedSeconds = 10;
    engine::web::WebRequest::SetDefaultLimits(patient);
    Compare(Serve("a.ab", "a.ab", "old"));
    server.AddFaults("/res/android/a.ab", {Fault::Delay(3)});
    Mgr().SetCoroutineNum(3);
    Mgr().StartDownload(0);
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount("/res/android/a.ab") == 1; }));
    Compare(Line("a.ab", "a.ab", "new"));  // served later
    ASSERT_TRUE(finished.empty());         // the old file is still on its way
    ASSERT_TRUE(RunUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished[0], std::make_pair(std::string("a.ab"), true));  // the old file is in place...
    EXPECT_EQ(Mgr().DownloadCurNum(), 1);                               // ...its pass has ended...
    EXPECT_TRUE(Mgr().NeedDownload("a.ab"));                            // ...and the new one is still due
    EXPECT_EQ(Mgr().ResUpdateInfo().CurNum, 0);

    server.SetBody("/res/android/a.ab", "new");
    RunPass(0);
    EXPECT_FALSE(Mgr().NeedDownload("a.ab"));
    EXPECT_EQ(ReadFile(Persistent("a.ab")), "new");
    EXPECT_EQ(Row("a.ab"), "a.ab|" + Crc("new") + "|1");
}

TEST_F(ResDownloadMgrTest, AddPriorityByPathRaisesTheMatchingBundlesAndTheirDependencies) {
    Mgr().AddPriorityByPath("ui/", 5);  // before any comparison: nothing, and no failure
    AssetManager::GetInstance().AddDependency("ui/a.ab", {"common/c.ab"});
    AssetManager::GetInstance().AddDependency("ui/b.ab", {"common/c.ab", "gone.ab"});
    Compare("ui/a.ab|ui/a.ab|1|1|0\nui/b.ab|ui/b.ab|10|1|0\ncommon/c.ab|common/c.ab|100|1|0\nx/d.ab|x/d.ab|1000|1|0\n");
    Mgr().AddPriorityByPath("ui/", 5);
    EXPECT_EQ(Mgr().GetDownloadLengthByPriority(10), 100);  // raised once for each bundle that needs it
    EXPECT_EQ(Mgr().GetDownloadLengthByPriority(5), 111);
    EXPECT_EQ(Mgr().GetDownloadLengthByPriority(0), 1111);
    Mgr().AddPriority("x/d.ab", std::numeric_limits<int>::max());
    Mgr().AddPriority("x/d.ab", 1);  // saturates instead of wrapping round
    EXPECT_EQ(Mgr().GetDownloadLengthByPriority(std::numeric_limits<int>::max()), 1000);
}

// --- whole updates ---

TEST_F(ResDownloadMgrTest, AWholeUpdateDownloadsRecordsAndThenFindsNothingLeft) {
    std::string list;
    for (int i = 0; i < 12; ++i)
        list += Serve("b" + std::to_string(i), "d/b" + std::to_string(i), std::string(500 + i, 'a' + i));
    server.SetBody("/ver/android/version", "3");
    RunVersion();
    server.SetBody("/res/android/filelist_3.db", Bzip2(list));
    Mgr().StartGetFileList();
    ASSERT_TRUE(RunUntil([&] { return Mgr().IsGetFileListFinish(); }));
    RunCompare();
    EXPECT_EQ(Mgr().GetDownloadCountByPriority(0), 12);
    RunPass(0);
    EXPECT_EQ(Mgr().GetDownloadCountByPriority(0), 0);
    EXPECT_EQ(Mgr().ResUpdateInfo().CurNum, 12);
    for (int i = 0; i < 12; ++i) {
        std::string name = "b" + std::to_string(i);
        EXPECT_EQ(ReadFile(Persistent("d/" + name)), std::string(500 + i, 'a' + i));
        EXPECT_EQ(Row(name), "d/" + name + "|" + Crc(std::string(500 + i, 'a' + i)) + "|1");
    }
    // The next launch: the database is read again and the same list finds everything current.
    Renew();
    AssetPathCache::GetInstance().UpdateBundleCrcMap();
    RunVersion();
    Mgr().StartGetFileList();
    ASSERT_TRUE(RunUntil([&] { return Mgr().IsGetFileListFinish(); }));
    RunCompare();
    EXPECT_FALSE(Mgr().HasNewFileNeedDownload());
}
