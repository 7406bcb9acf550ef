// The download workers and the save thread against the loopback fault server, with real
// files and a real resource database: tries, pauses, checks, the hand-over to the save
// thread, the one-per-frame recording, and every way a file can fail.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "startup/res_download_handler.h"
#include "startup/res_downloader.h"
#include "startup_fixture.h"

using namespace GameClient;
using testsupport::Fault;

namespace {

struct Report {
    std::shared_ptr<ResDownloadTask> task;
    bool success;
    int frame;
    float time;
};

// Holds the save thread inside its write until released.
class WriteGate {
public:
    void Install() {
        FileWriter::SetFaultInjector([this](std::string_view step, const std::string&) -> std::optional<int> {
            if (step != "open") return std::nullopt;
            std::unique_lock lock(_m);
            ++_waiting;
            _cv.notify_all();
            _cv.wait(lock, [this] { return _open; });
            return std::nullopt;
        });
    }
    void Open() {
        std::lock_guard lock(_m);
        _open = true;
        _cv.notify_all();
    }
    int Waiting() {
        std::lock_guard lock(_m);
        return _waiting;
    }

private:
    std::mutex _m;
    std::condition_variable _cv;
    bool _open = false;
    int _waiting = 0;
};

class ResDownloaderTest : public StartupTest {
protected:
    void TearDown() override {
        if (gate) gate->Open();
        downloader.reset();
        StartupTest::TearDown();
    }

    ResDownloader& Make(ResDownloader::Options options = {}) {
        downloader = std::make_unique<ResDownloader>(std::move(options));
        downloader->SetDownloadFinishCallback([this](const std::shared_ptr<ResDownloadTask>& t, bool ok) {
            reports.push_back({t, ok, engine::Time::frameCount(), engine::Time::time()});
        });
        downloader->SetReceiveDataCallback([this](int64_t length, int tag) {
            received += length;
            tags.push_back(tag);
        });
        downloader->Start();
        downloader->SetCoroutineNum(3);
        AppInterface::Start(FinishEachFrame(downloader.get()));
        return *downloader;
    }
    static engine::Task FinishEachFrame(ResDownloader* d) {
        for (;;) {
            d->Update();
            co_await engine::WaitForNextFrame();
        }
    }
    std::shared_ptr<ResDownloadTask> Task(const std::string& name, const std::string& path,
                                          const std::string& content) {
        server.SetBody("/res/android/" + path, content);
        auto t = std::make_shared<ResDownloadTask>();
        t->_bundleName = name;
        t->_filePath = path;
        t->_url = server.Url("/res/android/" + path);
        t->_crc32 = std::stoull(Crc(content));
        t->_fileSize = static_cast<int64_t>(content.size());
        t->_tag = 7;
        return t;
    }
    bool RunUntilReported(size_t n, double seconds = 20) {
        return RunUntil([&] { return reports.size() >= n; }, 100000, seconds);
    }
    bool NoTemporaries() {
        for (auto& e : std::filesystem::recursive_directory_iterator(dir / "persistent"))
            if (e.path().string().ends_with(".part")) return false;
        return true;
    }

    std::unique_ptr<ResDownloader> downloader;
    std::unique_ptr<WriteGate> gate;
    std::vector<Report> reports;
    int64_t received = 0;
    std::vector<int> tags;
};

}  // namespace

TEST_F(ResDownloaderTest, AVerifiedFileIsWrittenRecordedAndReportedOnce) {
    std::string content(200000, 'x');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    auto& d = Make();
    auto task = Task("ui/a.ab", "deep/er/a.ab", content);
    d.AddDownloadTask(task);
    ASSERT_TRUE(RunUntilReported(1));
    for (int i = 0; i < 5; ++i) Step();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].success);
    EXPECT_EQ(reports[0].task, task);
    EXPECT_EQ(ReadFile(Persistent("deep/er/a.ab")), content);  // the folder chain was made
    EXPECT_EQ(Row("ui/a.ab"), "deep/er/a.ab|" + Crc(content) + "|1");
    EXPECT_EQ(AssetPathCache::GetInstance().GetFileCrc("ui/a.ab"), Crc(content));
    EXPECT_EQ(AssetPathCache::GetInstance().GetBundlePath("ui/a.ab"), Persistent("deep/er/a.ab"));
    EXPECT_FALSE(task->_data.has_value());  // dropped once written
    EXPECT_TRUE(NoTemporaries());
    // Every chunk reached the receive callback with the task's tag, within the shared buffer.
    EXPECT_EQ(received, static_cast<int64_t>(content.size()));
    EXPECT_GE(tags.size(), content.size() / ResDownloader::kReceiveBufferSize);
    for (int t : tags) EXPECT_EQ(t, 7);
    EXPECT_EQ(d.GetBusyWorkerNum(), 0);
    EXPECT_EQ(WarningsWith(""), 0);
}

// Each fault spoils the first try only; the second try, after the 1 second pause, succeeds.
// Transport failures log a warning; a wrong body (an error page, a bad byte, a short body
// without a length) only fails its checksum.
TEST_F(ResDownloaderTest, AFileThatFailsOnceIsSavedOnTheSecondTryAfterAPause) {
    struct Case {
        const char* name;
        Fault fault;
        bool warns;
    };
    const Case cases[] = {
        {"status 500", Fault::Status(500), false},
        {"reset mid-body", Fault::ResetAfter(100), true},
        {"truncated with a length", Fault::Truncate(1000), true},
        {"truncated without a length", Fault::TruncateNoLength(1000), false},
        {"one corrupted byte", Fault::CorruptByte(777), false},
        {"a stall", Fault::Stall(1000, 8), true},
    };
    const std::string content(5000, 'q');
    auto& d = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        logs.clear();
        std::string path = std::string("f/") + std::to_string(&c - cases) + ".ab";
        auto task = Task(path, path, content);
        server.AddFaults("/res/android/" + path, {c.fault});
        float start = engine::Time::time();
        d.AddDownloadTask(task);
        ASSERT_TRUE(RunUntilReported(1));
        EXPECT_TRUE(reports[0].success);
        EXPECT_EQ(server.RequestCount("/res/android/" + path), 2);
        EXPECT_GE(reports[0].time - start, 1.0f);
        EXPECT_EQ(WarningsWith(""), c.warns ? 1 : 0);
        EXPECT_EQ(ReadFile(Persistent(path)), content);
        EXPECT_EQ(Row(path), path + "|" + Crc(content) + "|1");
    }
}

// Read from a local file, a try takes no frames, so the game time is the pauses alone.
TEST_F(ResDownloaderTest, AFileThatNeverMatchesIsTriedThreeTimesAndReportedFailedOnce) {
    auto& d = Make();
    auto task = Task("bad.ab", "bad.ab", "good content");
    task->_url = dir.Write("served/bad.ab", "good content");
    task->_crc32 += 1;
    float start = engine::Time::time();
    d.AddDownloadTask(task);
    ASSERT_TRUE(RunUntilReported(1));
    for (int i = 0; i < 60; ++i) Step();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].success);
    EXPECT_GE(reports[0].time - start, 3.0f);  // a pause after every try, also the last
    EXPECT_LT(reports[0].time - start, 3.2f);
    EXPECT_FALSE(std::filesystem::exists(Persistent("bad.ab")));
    EXPECT_EQ(Row("bad.ab"), "");
    EXPECT_EQ(received, 3 * 12);  // the bytes of every try were reported
}

// A task that ends failed is named in one warning with its path and the cause of its last try;
// a try that failed in transport has its own warning as well.
TEST_F(ResDownloaderTest, EachFailedTaskIsNamedInOneWarningWithItsPathAndCause) {
    struct Case {
        const char* name;
        std::vector<Fault> faults;
        int warnings;
        const char* cause;
    };
    const Case cases[] = {
        {"transport", {Fault::Reset(), Fault::Reset(), Fault::Reset()}, 4, "failed after 3 tries: "},
        {"status",
         {Fault::Status(404), Fault::Status(404), Fault::Status(404)},
         1,
         "failed after 3 tries: HTTP/1.1 404 Not Found"},
        {"checksum",
         {Fault::CorruptByte(1), Fault::CorruptByte(1), Fault::CorruptByte(1)},
         1,
         "failed after 3 tries: checksum mismatch (7 bytes received, checksum "},
    };
    auto& d = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        logs.clear();
        std::string path = std::string("fail/") + c.name + ".ab";
        server.AddFaults("/res/android/" + path, c.faults);
        d.AddDownloadTask(Task(c.name, path, "content"));
        ASSERT_TRUE(RunUntilReported(1));
        EXPECT_FALSE(reports[0].success);
        EXPECT_EQ(WarningsWith(""), c.warnings);
        EXPECT_EQ(WarningsWith(std::string("ResDownloader: ") + c.name + " (" + path + ") " + c.cause), 1);
    }
    // Saved, but with no database to record it in: the task ends failed too.
    reports.clear();
    logs.clear();
    AssetPathCache::GetInstance().CloseDB();
    d.AddDownloadTask(Task("unrecorded.ab", "fail/unrecorded.ab", "content"));
    ASSERT_TRUE(RunUntilReported(1));
    EXPECT_FALSE(reports[0].success);
    EXPECT_EQ(WarningsWith("ResDownloader: unrecorded.ab (fail/unrecorded.ab) is in place but cannot be recorded"), 1);
}

TEST_F(ResDownloaderTest, AnEmptyFileHasTheStartValueAsItsChecksum) {
    auto& d = Make();
    auto task = Task("empty.ab", "empty.ab", "");
    EXPECT_EQ(task->_crc32, 4294967295u);
    std::ofstream(Persistent("empty.ab")) << "old content";
    d.AddDownloadTask(task);
    ASSERT_TRUE(RunUntilReported(1));
    EXPECT_TRUE(reports[0].success);
    EXPECT_TRUE(std::filesystem::exists(Persistent("empty.ab")));
    EXPECT_EQ(std::filesystem::file_size(Persistent("empty.ab")), 0u);
}

TEST_F(ResDownloaderTest, NothingIsFetchedWhileNoWorkerMayBeBusy) {
    auto& d = Make();
    d.SetCoroutineNum(0);
    for (int i = 0; i < 5; ++i) d.AddDownloadTask(Task("p" + std::to_string(i), "p" + std::to_string(i), "x"));
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(d.GetTaskNum(), 5);
    EXPECT_TRUE(d.IsFullWork());
    EXPECT_EQ(server.TotalRequests(), 0);
    d.SetCoroutineNum(3);
    ASSERT_TRUE(RunUntilReported(5));
    for (auto& r : reports) EXPECT_TRUE(r.success);
}

TEST_F(ResDownloaderTest, AtMostThreeFilesAreInFlightAndFinishedFilesAreRecordedOnePerFrame) {
    auto& d = Make();
    for (int i = 0; i < 9; ++i) d.AddDownloadTask(Task("n" + std::to_string(i), "n" + std::to_string(i), "body"));
    int most = 0;
    ASSERT_TRUE(RunUntil([&] {
        most = std::max(most, d.GetBusyWorkerNum());
        return reports.size() == 9;
    }));
    EXPECT_EQ(most, 3);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].frame, reports[i - 1].frame);
}

// Folders are made only for a file that verified, by the save thread as it writes it: a file
// that never arrives leaves no folder behind (one could stand where a later file must go).
TEST_F(ResDownloaderTest, FoldersAreMadeOnlyForAVerifiedFileAndOneThatCannotBeMadeFailsOnlyItsTask) {
    auto& d = Make();
    std::ofstream(Persistent("blocked")) << "a file where a folder should be";
    auto never = Task("n.ab", "never/made/n.ab", "content");
    never->_crc32 += 1;
    auto blocked = Task("b.ab", "blocked/b.ab", "content");
    auto next = Task("c.ab", "c.ab", "content");
    d.SetCoroutineNum(1);
    for (const auto& t : {never, blocked, next}) d.AddDownloadTask(t);
    ASSERT_TRUE(RunUntilReported(3));
    EXPECT_FALSE(std::filesystem::exists(Persistent("never")));
    EXPECT_EQ(reports[1].task, blocked);
    EXPECT_FALSE(reports[1].success);
    EXPECT_TRUE(Logged(engine::LogType::Error, "cannot save b.ab (blocked/b.ab): cannot create the folder"));
    EXPECT_TRUE(reports[2].success);
}

// A failed write leaves the old file whole, and the bundle's row and entry as they were; the
// save thread and the workers go on with the next file.
TEST_F(ResDownloaderTest, AWriteErrorFailsTheTaskKeepsTheOldFileWithItsRowAndTheThreadGoesOn) {
    auto& d = Make();
    std::ofstream(Persistent("w.ab")) << "old";
    AssetPathCache::GetInstance().UpdateDBCache("w.ab", "w.ab", Crc("old"), 1);
    for (const char* step : {"write", "sync", "rename"}) {
        SCOPED_TRACE(step);
        reports.clear();
        logs.clear();
        FileWriter::SetFaultInjector([step](std::string_view s, const std::string& path) -> std::optional<int> {
            if (s == step && path.ends_with("w.ab")) return ENOSPC;
            return std::nullopt;
        });
        d.AddDownloadTask(Task("w.ab", "w.ab", "new content"));
        d.AddDownloadTask(Task("ok.ab", "ok.ab", "fine"));
        ASSERT_TRUE(RunUntilReported(2));
        for (auto& r : reports) EXPECT_EQ(r.success, r.task->_bundleName == "ok.ab");
        EXPECT_EQ(ReadFile(Persistent("w.ab")), "old");
        EXPECT_EQ(Row("w.ab"), "w.ab|" + Crc("old") + "|1");
        EXPECT_EQ(AssetPathCache::GetInstance().GetFileCrc("w.ab"), Crc("old"));
        EXPECT_EQ(AssetPathCache::GetInstance().GetBundlePath("w.ab"), Persistent("w.ab"));
        EXPECT_TRUE(Logged(engine::LogType::Error, "cannot save w.ab (w.ab)"));
        EXPECT_TRUE(NoTemporaries());
    }
}

// Before a file is replaced, no row on disk holds it current, but the bundle goes on resolving
// to its old file (and checksum) until the new one is in place.
TEST_F(ResDownloaderTest, WhileAFileIsReplacedNoRowClaimsItButItsBundleStillResolvesToIt) {
    gate = std::make_unique<WriteGate>();
    gate->Install();
    auto& d = Make();
    auto& cache = AssetPathCache::GetInstance();
    cache.UpdateDBCache("g.ab", "g.ab", Crc("old"), 1);
    std::ofstream(Persistent("g.ab")) << "old";
    d.AddDownloadTask(Task("g.ab", "g.ab", "new"));
    ASSERT_TRUE(RunUntil([&] { return gate->Waiting() == 1; }));
    // Held inside the write: the old file is still there and no row claims it is current.
    EXPECT_EQ(Row("g.ab"), "");
    EXPECT_EQ(ReadFile(Persistent("g.ab")), "old");
    EXPECT_EQ(cache.GetBundlePath("g.ab"), Persistent("g.ab"));
    EXPECT_EQ(cache.GetFileCrc("g.ab"), Crc("old"));
    gate->Open();
    ASSERT_TRUE(RunUntilReported(1));
    EXPECT_EQ(Row("g.ab"), "g.ab|" + Crc("new") + "|1");
    EXPECT_EQ(cache.GetFileCrc("g.ab"), Crc("new"));
}

// A file written to a path takes it from every bundle whose row named it (the path moved from
// one bundle to another between versions): none of them is left claiming the new bytes.
TEST_F(ResDownloaderTest, AFileWrittenToAPathTakesItFromEveryBundleThatClaimedIt) {
    auto& d = Make();
    auto& cache = AssetPathCache::GetInstance();
    std::ofstream(Persistent("shared.ab")) << "old";
    cache.UpdateDBCache("old.ab", "shared.ab", Crc("old"), 1);
    cache.UpdateDBCache("case.ab", "Shared.AB", Crc("old"), 1);
    cache.UpdateDBCache("other.ab", "other.ab", Crc("other"), 1);
    ASSERT_EQ(cache.GetBundlePath("old.ab"), Persistent("shared.ab"));
    d.AddDownloadTask(Task("new.ab", "shared.ab", "new"));
    ASSERT_TRUE(RunUntilReported(1));
    ASSERT_TRUE(reports[0].success);
    EXPECT_EQ(Row("new.ab"), "shared.ab|" + Crc("new") + "|1");
    for (const char* gone : {"old.ab", "case.ab"}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(Row(gone), "");
        EXPECT_EQ(cache.GetFileCrc(gone), std::nullopt);
        EXPECT_NE(cache.GetBundlePath(gone), Persistent("shared.ab"));
    }
    EXPECT_EQ(Row("other.ab"), "other.ab|" + Crc("other") + "|1");
}

// At most one file waits with the save thread: a worker whose verified file finds it taken
// keeps the file (and the bundle's row stays as it was) and fetches nothing more until there
// is room, so no more than one file per worker and one with the save thread are in memory.
// The files still go to the disk one at a time, in the order they were checked, and are
// recorded one per frame.
TEST_F(ResDownloaderTest, AWorkerHoldsItsFileWhileOneWaitsForTheSaveThread) {
    gate = std::make_unique<WriteGate>();
    gate->Install();
    auto& d = Make();
    std::vector<std::string> names;
    for (int i = 1; i <= 6; ++i) {
        names.push_back("q" + std::to_string(i));
        AssetPathCache::GetInstance().UpdateDBCache(names.back(), names.back(), "1", 1);
        d.AddDownloadTask(Task(names.back(), names.back(), std::string(1000, static_cast<char>('0' + i))));
    }
    // One file in the save thread, three held by the three workers, two not fetched.
    ASSERT_TRUE(RunUntil([&] { return gate->Waiting() == 1 && received == 4000; }));
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(received, 4000);
    EXPECT_EQ(server.TotalRequests(), 4);
    EXPECT_EQ(d.GetTaskNum(), 2);
    EXPECT_EQ(d.GetBusyWorkerNum(), 3);
    int removedRows = 0;
    for (const auto& n : names) removedRows += Row(n) == "";
    EXPECT_EQ(removedRows, 1);
    gate->Open();
    ASSERT_TRUE(RunUntilReported(6));
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_TRUE(reports[i].success) << reports[i].task->_bundleName;
        if (i > 0) {
            EXPECT_GT(reports[i].frame, reports[i - 1].frame);
        }
    }
    for (const auto& n : names) EXPECT_EQ(ReadFile(Persistent(n)), std::string(1000, n[1]));
}

// Two downloads of one file on their way to the disk: only the later one is recorded, so the
// row never names bytes that have since been replaced.
TEST_F(ResDownloaderTest, AFileReplacedAgainBeforeItWasRecordedIsRecordedByTheLaterWrite) {
    gate = std::make_unique<WriteGate>();
    gate->Install();
    auto& d = Make();
    auto first = Task("s.ab", "s.ab", "first");
    d.AddDownloadTask(first);
    ASSERT_TRUE(RunUntil([&] { return gate->Waiting() == 1; }));
    auto second = Task("s.ab", "s.ab", "second");
    d.AddDownloadTask(second);
    // The second is fetched and checked, and waits for the first to be written.
    ASSERT_TRUE(RunUntil([&] { return d.GetTaskNum() == 0 && received == 11; }));
    gate->Open();
    ASSERT_TRUE(RunUntilReported(2));
    EXPECT_EQ(reports[0].task, first);
    EXPECT_FALSE(reports[0].success);
    EXPECT_TRUE(reports[1].success);
    EXPECT_EQ(ReadFile(Persistent("s.ab")), "second");
    EXPECT_EQ(Row("s.ab"), "s.ab|" + Crc("second") + "|1");
}

// A transfer stops at the file's listed size plus the margin, or at the general cap when the
// list gives no size or one beyond it; a listed size never presizes past its own cap.
TEST_F(ResDownloaderTest, ListedSizesNeitherPresizeBeyondTheCapNorLetATransferGrowPastIt) {
    ResDownloader::Options options;
    options.maxPresizeBytes = 4096;
    options.maxFileBytes = 3000;
    options.sizeMarginBytes = 100;
    auto& d = Make(options);
    auto huge = Task("h.ab", "h.ab", std::string(2000, 'h'));
    huge->_fileSize = int64_t{1} << 50;  // a list that lies: no petabyte buffer is asked for
    auto over = Task("o.ab", "o.ab", std::string(5000, 'o'));
    auto unlisted = Task("u.ab", "u.ab", std::string(2900, 'u'));
    unlisted->_fileSize = 0;
    auto margin = Task("m.ab", "m.ab", std::string(1100, 'm'));
    margin->_fileSize = 1000;
    auto beyond = Task("b.ab", "b.ab", std::string(1101, 'b'));
    beyond->_fileSize = 1000;
    for (const auto& t : {huge, over, unlisted, margin, beyond}) d.AddDownloadTask(t);
    ASSERT_TRUE(RunUntilReported(5));
    for (auto& r : reports)
        EXPECT_EQ(r.success, r.task == huge || r.task == unlisted || r.task == margin) << r.task->_bundleName;
    EXPECT_EQ(WarningsWith("size cap of 3000 bytes"), 4);  // three tries and the task's warning
    EXPECT_EQ(WarningsWith("size cap of 1100 bytes"), 4);
}

TEST_F(ResDownloaderTest, ShutdownStopsTheWorkersAndJoinsTheSaveThread) {
    auto& d = Make();
    d.AddDownloadTask(Task("z.ab", "z.ab", "zzz"));
    Step();
    EXPECT_TRUE(d.IsStarted());
    d.Shutdown();
    EXPECT_FALSE(d.IsStarted());
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_TRUE(reports.empty());
    d.Shutdown();  // twice is harmless
}

TEST(ResDownloadHandlerTest, ChecksumProgressAndCancel) {
    std::vector<uint8_t> buffer(4);
    ResDownloadHandler h(buffer, {}, 100, 3);
    int64_t seen = 0;
    h.RegisterReceiveDataCallback([&](int64_t length, int tag) {
        seen += length;
        EXPECT_EQ(tag, 3);
    });
    EXPECT_EQ(h.GetCrc(), 0xFFFFFFFFu);
    EXPECT_EQ(h.GetProgress(), 0.0f);
    h.ReceiveContentLength(6);
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_TRUE(h.Deliver(abc, 3));
    EXPECT_FLOAT_EQ(h.GetProgress(), 0.5f);
    EXPECT_EQ(h.GetCrc(), 640302372u);  // "abc"
    EXPECT_FALSE(h.ReceiveData(nullptr, 0));
    h.Cancel();
    EXPECT_FALSE(h.Deliver(abc, 3));
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(h.TakeDownloadData(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}
