/*
 * Checks how a SQLite file is opened when it is sound, damaged, locked, not writable or not usable
 * at all. SqliteTool::OpenDB names the fault, and SqliteStore::Open acts on it: a locked or
 * unwritable file is opened for reading only, and a damaged one is set aside and replaced by a new
 * one. The fixture builds sound and damaged files in the persistent folder and lists those set
 * aside. The lock wait is a static setting that each test shortens and then puts back, and the
 * timing checks depend on its value.
 */
#include "core/sqlite_store.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core_fixture.h"
#include "stores/sqlite_faults.h"
#include "stores/unwritable_folder.h"

using namespace GameClient;
namespace fs = std::filesystem;
using testsupport::SqliteLock;

namespace {

struct SqliteStoreTest : CoreTest {
    using CoreTest::dir;  // for the cases of table-driven tests
    void SetUp() override {
        CoreTest::SetUp();
        // In milliseconds. It must stay above the 100 after which one test releases its lock, and
        // above the 250 within which statements on a locked file must be done.
        SqliteTool::SetLockWait(300);
    }
    void TearDown() override {
        SqliteTool::SetLockWait(3000);
        CoreTest::TearDown();
    }
    std::string Db() const { return dir / "persistent/s.db"; }
    // A database of a few pages, then the bytes from its second page on overwritten.
    void MakeDamaged(const std::string& path, char fill = '\x7f') {
        // The forty rows hold 16000 bytes of text, more than three pages of 4096, so the two pages
        // overwritten below lie inside the file. The first page keeps its valid header, so the
        // damage is not seen by looking at that page alone.
        MakeSound(path);
        // Opening for both reading and writing keeps the content; opening for writing alone would
        // cut the file to nothing.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096);
        f << std::string(2 * 4096, fill);
    }
    void MakeSound(const std::string& path) {
        SqliteTool t;
        t.OpenDB(SqliteTool::ConnectionString(path));
        // A failed ASSERT in a helper returns from the helper only; the test that called it goes
        // on.
        ASSERT_TRUE(t.IsOpen());
        t.ExecuteCmd("create table if not exists t(a text)");
        // One transaction for all rows, so that the inserts are not each committed to disk on
        // their own.
        t.ExecuteCmd("begin");
        for (int i = 0; i < 40; ++i) t.ExecuteCmd("insert into t values (?)", {std::string(400, char('a' + i % 26))});
        t.ExecuteCmd("commit");
    }
    std::vector<std::string> Aside() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir / "persistent")) {
            std::string n = e.path().filename().string();
            // Position 0 makes this a test of the prefix, so the store file itself is not counted.
            // The names are sorted below because a directory is listed in no fixed order.
            if (n.rfind("s.db.bad-", 0) == 0) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(SqliteStoreTest, OpenChecksTheWholeFileAndTellsDamageFromAFileItCannotUse) {
    struct Case {
        const char* name;
        std::function<void(SqliteStoreTest&)> make;
        SqliteOpenFault fault;
    };
    const Case cases[] = {
        {"a new file", [](SqliteStoreTest&) {}, SqliteOpenFault::None},
        {"a sound file", [](SqliteStoreTest& t) { t.MakeSound(t.Db()); }, SqliteOpenFault::None},
        {"not a database", [](SqliteStoreTest& t) { t.dir.Write("persistent/s.db", std::string(4096, 'x')); },
         SqliteOpenFault::Damaged},
        {"damaged past its first page", [](SqliteStoreTest& t) { t.MakeDamaged(t.Db()); }, SqliteOpenFault::Damaged},
        {"a folder in its place", [](SqliteStoreTest& t) { fs::create_directories(t.Db()); },
         SqliteOpenFault::Unavailable},
        {"in a folder that is a file", [](SqliteStoreTest& t) { t.dir.Write("persistent/s.db.d", "x"); },
         SqliteOpenFault::Unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, since one of them leaves a folder where the next
        // would look for a file.
        fs::remove_all(dir / "persistent");
        fs::create_directories(dir / "persistent");
        c.make(*this);
        logs.clear();
        SqliteTool tool;
        // This case wrote a plain file named s.db.d and now uses it as a folder in the path, so no
        // database can be made there.
        std::string path = std::string(c.name) == "in a folder that is a file" ? Db() + ".d/s.db" : Db();
        tool.OpenDB(SqliteTool::ConnectionString(path));
        EXPECT_EQ(tool.openFault(), c.fault);
        EXPECT_EQ(tool.IsOpen(), c.fault == SqliteOpenFault::None);
        // Read only is a state of its own: a file that did not open at all does not count as read
        // only either.
        EXPECT_FALSE(tool.IsReadOnly());
        if (c.fault == SqliteOpenFault::None) {
            EXPECT_TRUE(Logged(engine::LogType::Log, "Sqlite: Connected to db"));
            EXPECT_TRUE(tool.ExecuteCmd("create table if not exists u(a int)"));
        } else {
            EXPECT_TRUE(Logged(engine::LogType::Error, "Sqlite: "));
        }
    }
}

// A lock is waited for; one that outlasts the wait leaves the file open for reading only, and
// a lock is never taken for damage.
TEST_F(SqliteStoreTest, ALockIsWaitedForAndOneThatHoldsLeavesTheFileReadOnly) {
    MakeSound(Db());
    {
        SqliteLock lock(Db(), SqliteLock::Kind::Exclusive);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            lock.Release();
        });
        auto tool = SqliteStore::Open(Db());
        // Joined before the first ASSERT, because returning with the thread still joinable would
        // end the whole program.
        release.join();
        ASSERT_TRUE(tool);
        EXPECT_FALSE(tool->IsReadOnly());
        // Adds one row to the forty of MakeSound, which is why the counts below expect 41.
        EXPECT_TRUE(tool->ExecuteCmd("insert into t values ('after the wait')"));
    }
    for (auto kind : {SqliteLock::Kind::Reserved, SqliteLock::Kind::Exclusive}) {
        const bool reserved = kind == SqliteLock::Kind::Reserved;
        SCOPED_TRACE(reserved ? "reserved: others may read" : "exclusive: nobody reads");
        SqliteLock lock(Db(), kind);
        logs.clear();
        bool disowned = false;
        // The callback runs when a file is set aside as damaged, so with a mere lock it must stay
        // silent.
        auto tool = SqliteStore::Open(Db(), [&] { disowned = true; });
        ASSERT_TRUE(tool);
        // The fault stays readable on the tool although Open returned one that can be used.
        EXPECT_EQ(tool->openFault(), SqliteOpenFault::Locked);
        EXPECT_TRUE(tool->IsReadOnly());
        EXPECT_TRUE(Logged(engine::LogType::Warning, "is locked by another connection"));
        EXPECT_FALSE(disowned);
        EXPECT_TRUE(Aside().empty());
        // No statement waits again: a write is refused at once, a read runs or fails at once.
        auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(tool->ExecuteCmd("insert into t values ('x')"), SqliteError);
        if (reserved) {
            auto r = tool->ExecuteQuery("select count(*) from t");
            ASSERT_TRUE(r->Read());
            EXPECT_EQ(r->GetInt64(0), 41);
        } else {
            EXPECT_THROW(tool->ExecuteQuery("select count(*) from t")->Read(), SqliteError);
        }
        // A statement that waited for the lock again would take the full 300 ms and miss this
        // bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    }
    // Once the lock is gone the file opens as before, none the worse.
    auto tool = SqliteStore::Open(Db());
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->IsReadOnly());
    auto r = tool->ExecuteQuery("select count(*) from t");
    ASSERT_TRUE(r->Read());
    // Still 41: neither refused insert left a row behind.
    EXPECT_EQ(r->GetInt64(0), 41);
}

// A sound file that cannot be written (its file system went read only) still tells what it
// holds: it opens for reading, with one error, writes are refused, and nothing is set aside.
TEST_F(SqliteStoreTest, ASoundFileThatCannotBeWrittenOpensReadOnlyAndItsRowsRead) {
    MakeSound(Db());
    // Must come after MakeSound, which has to write in this folder.
    testsupport::UnwritableFolder frozen(dir / "persistent");
    if (!frozen.ok()) GTEST_SKIP() << "this file system keeps no folder from being written";
    logs.clear();
    bool disowned = false;
    auto tool = SqliteStore::Open(Db(), [&] { disowned = true; });
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->openFault(), SqliteOpenFault::ReadOnly);
    EXPECT_TRUE(tool->IsReadOnly());
    EXPECT_TRUE(Logged(engine::LogType::Error, "cannot be written; it is read only in this process"));
    EXPECT_FALSE(disowned);
    auto r = tool->ExecuteQuery("select count(*) from t");
    ASSERT_TRUE(r->Read());
    EXPECT_EQ(r->GetInt64(0), 40);
    r->Close();
    EXPECT_THROW(tool->ExecuteCmd("insert into t values ('x')"), SqliteError);
    tool.reset();
    // The folder is made writable again before the last Open, which must then give a tool that can
    // write; the earlier fault does not stick to the file.
    frozen.Restore();
    EXPECT_TRUE(Aside().empty());
    tool = SqliteStore::Open(Db());
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->IsReadOnly());
}

TEST_F(SqliteStoreTest, ADamagedFileIsSetAsideUnderANameOfItsOwnAndOnlyTheNewestAreKept) {
    fs::create_directories(dir / "persistent");
    // An earlier launch's set-aside file in the old form of the name is the oldest of them.
    dir.Write("persistent/s.db.bad-1000", "old");
    int disowned = 0;
    // Each round marks its damaged file with a letter of its own, so that the content can tell
    // later which files were kept.
    for (char fill = 'a'; fill <= 'e'; ++fill) {
        MakeDamaged(Db(), fill);
        auto tool = SqliteStore::Open(Db(), [&] { ++disowned; });
        ASSERT_TRUE(tool) << fill;
        EXPECT_EQ(tool->openFault(), SqliteOpenFault::None);
        // Every earlier round made this table too, so the statement would fail if Open had gone on
        // with the old file instead of a new one.
        EXPECT_TRUE(tool->ExecuteCmd("create table fresh(a int)"));
    }
    EXPECT_EQ(disowned, 5);
    // Five set aside within a second or two: none overwrote another, the newest three stay.
    std::vector<std::string> files = Aside();
    // The old file and the five new ones make six, of which three must have been deleted.
    ASSERT_EQ(files.size(), 3u);
    std::string kept;
    for (auto& n : files) {
        std::ifstream f(dir / ("persistent/" + n), std::ios::binary);
        // Offset 4096 is the first byte that MakeDamaged overwrote, so it holds the letter of the
        // round.
        f.seekg(4096);
        kept += static_cast<char>(f.get());
    }
    std::sort(kept.begin(), kept.end());
    // The rounds a and b are gone. The letters are sorted first, so the check does not depend on
    // how the names of the files sort.
    EXPECT_EQ(kept, "cde");
    EXPECT_FALSE(fs::exists(dir / "persistent/s.db.bad-1000"));
}
