#include <filesystem>
#include <fstream>
#include <functional>

#include "assets_fixture.h"
#include "core/sqlite_tool.h"
#include "core/zip_utility.h"
#include "stores/sqlite_faults.h"
#include "stores/unwritable_folder.h"

using namespace GameClient;

namespace {

struct PathCacheTest : AssetsTest {
    // The cache of the current instance set: Renew makes a fresh one, as the next launch does.
    AssetPathCache& cache() { return AssetPathCache::GetInstance(); }
    std::string S() const { return AssetConfig::StreamingAssetsPath(); }
    std::string P() const { return AssetConfig::PersistentDataPath(); }
    void WriteFileList(const std::string& text) {
        auto packed = ZipUtility::ZipData(std::vector<uint8_t>(text.begin(), text.end()));
        dir.Write("streaming/android/filelist.db", std::string(packed.begin(), packed.end()));
    }
    std::string DbPath() const { return P() + "game.qdb"; }
    std::vector<std::string> RowNames() const {
        SqliteTool t;
        t.OpenDB(SqliteTool::ConnectionString(DbPath()));
        std::vector<std::string> names;
        auto r = t.ExecuteQuery("select BundleName from ResInfo order by BundleName");
        while (r->Read()) names.push_back(r->GetString(0));
        return names;
    }
    int AsideCount() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir / "persistent"))
            n += e.path().filename().string().rfind("game.qdb.bad-", 0) == 0;
        return n;
    }
    std::vector<std::string> Rows() const {
        SqliteTool t;
        t.OpenDB(SqliteTool::ConnectionString(DbPath()));
        std::vector<std::string> rows;
        auto r = t.ExecuteQuery("select BundleName,FilePath,Crc,Version from ResInfo order by BundleName");
        while (r->Read())
            rows.push_back(r->GetString(0) + "|" + r->GetString(1) + "|" + r->GetString(2) + "|" +
                           std::to_string(r->GetInt64(3)));
        return rows;
    }
    // A row written behind the cache's back, as another launch would have left it.
    void AddRow(const std::string& name, const std::string& path, const std::string& crc, int version) {
        SqliteTool t;
        t.OpenDB(SqliteTool::ConnectionString(DbPath()));
        ASSERT_TRUE(t.IsOpen());
        ASSERT_TRUE(t.ExecuteCmd("replace into ResInfo values (?, ?, ?, ?)", {name, path, crc, int64_t{version}}));
    }
};

}  // namespace

TEST_F(PathCacheTest, TheFileListKeepsEntriesOfExactlyFiveSafeFields) {
    WriteFileList(
        "\xEF\xBB\xBFui/a.ab|ui/a_1.ab|100|111|5\r\n"
        "\n"
        "four|fields|only|1\n"
        "six|fields|are|too|many|1\r"
        "empty.ab||0|222|0\n"
        "ui\\win.ab|ui\\win.ab|1|333|0\n"
        "up.ab|../../outside.ab|1|444|0\n"
        "/abs.ab|abs.ab|1|555|0\n"
        "ui/a.ab|ui/second.ab|1|999|0\n");
    cache().InitFileList();
    EXPECT_EQ(cache().GetBundlePath("ui/a.ab"), S() + "ui/a_1.ab");  // the first entry of a name stands
    EXPECT_EQ(cache().GetFileCrc("ui/a.ab"), "111");
    EXPECT_EQ(cache().GetBundlePath("empty.ab"), S());  // an empty relative path is accepted
    EXPECT_EQ(cache().GetFileCrc("empty.ab"), "222");
    EXPECT_EQ(cache().GetBundlePath("ui/win.ab"), S() + "ui/win.ab");
    EXPECT_EQ(cache().GetFileCrc("ui\\win.ab"), "333");
    for (const char* skipped : {"four", "six"}) EXPECT_EQ(cache().GetFileCrc(skipped), std::nullopt) << skipped;
    // Unsafe entries are refused: the name falls back to the packaged root.
    EXPECT_EQ(cache().GetFileCrc("up.ab"), std::nullopt);
    EXPECT_EQ(cache().GetBundlePath("up.ab"), S() + "up.ab");
    EXPECT_TRUE(Logged(engine::LogType::Warning, "file list entry refused: up.ab|../../outside.ab"));
    EXPECT_TRUE(Logged(engine::LogType::Warning, "file list entry refused: /abs.ab"));
    EXPECT_EQ(cache().GetFileListPath(), S() + "filelist.db");
}

TEST_F(PathCacheTest, AMissingOrDamagedFileListGivesNoEntries) {
    cache().InitFileList();  // missing
    EXPECT_EQ(cache().GetFileCrc("a.ab"), std::nullopt);
    dir.Write("streaming/android/filelist.db", "a.ab|a.ab|1|1|1\n");  // not bzip2
    cache().InitFileList();
    EXPECT_TRUE(Logged(engine::LogType::Error, "cannot be decompressed"));
    EXPECT_EQ(cache().GetFileCrc("a.ab"), std::nullopt);
    EXPECT_EQ(cache().GetBundlePath("a.ab"), S() + "a.ab");
}

TEST_F(PathCacheTest, DatabaseRowsResolveByTheirVersion) {
    WriteFileList("both.ab|packaged/both.ab|1|10|0\nlisted.ab|packaged/listed.ab|1|20|0\n");
    cache().InitFileList();
    cache().InitDB();
    ASSERT_TRUE(cache().IsDBOpen());
    AddRow("both.ab", "dl/both.ab", "11", 1);
    AddRow("zero.ab", "rows/zero.ab", "30", 0);
    AddRow("neg.ab", "rows/neg.ab", "31", -3);
    EXPECT_EQ(cache().GetBundlePath("both.ab"), P() + "dl/both.ab");  // the row wins over the list
    EXPECT_EQ(cache().GetBundlePath("zero.ab"), S() + "rows/zero.ab");
    EXPECT_EQ(cache().GetBundlePath("neg.ab"), S() + "rows/neg.ab");
    EXPECT_EQ(cache().GetBundlePath("listed.ab"), S() + "packaged/listed.ab");
    // Checksums: the list's, then the rows' once loaded.
    EXPECT_EQ(cache().GetFileCrc("both.ab"), "10");
    cache().UpdateBundleCrcMap();
    EXPECT_EQ(cache().GetFileCrc("both.ab"), "11");
    EXPECT_EQ(cache().GetFileCrc("zero.ab"), "30");
    EXPECT_EQ(cache().GetFileCrc("listed.ab"), "20");
    EXPECT_EQ(cache().GetFileCrc("nobody.ab"), std::nullopt);
}

TEST_F(PathCacheTest, PathsFoundAreCachedAndTheFallbackIsNot) {
    cache().InitDB();
    EXPECT_EQ(cache().GetBundlePath("late.ab"), S() + "late.ab");
    AddRow("late.ab", "dl/late.ab", "1", 1);
    EXPECT_EQ(cache().GetBundlePath("late.ab"), P() + "dl/late.ab");  // looked up again
    AddRow("late.ab", "dl/changed.ab", "2", 1);
    EXPECT_EQ(cache().GetBundlePath("late.ab"), P() + "dl/late.ab");  // now cached
    cache().ClearPathCache();
    EXPECT_EQ(cache().GetBundlePath("late.ab"), P() + "dl/changed.ab");
    // A row holding an unsafe path is passed over.
    AddRow("evil.ab", "../../evil.ab", "3", 1);
    EXPECT_EQ(cache().GetBundlePath("evil.ab"), S() + "evil.ab");
    // A name the path rule refuses resolves to nothing.
    EXPECT_EQ(cache().GetBundlePath("../x.ab"), "");
    EXPECT_TRUE(Logged(engine::LogType::Error, "is not a safe relative path"));
}

TEST_F(PathCacheTest, UpdateDBCacheRepointsABundleWithOrWithoutTheDatabase) {
    WriteFileList("a.ab|a.ab|1|10|0\n");
    cache().InitFileList();
    EXPECT_EQ(cache().GetBundlePath("a.ab"), S() + "a.ab");
    EXPECT_FALSE(cache().UpdateDBCache("a.ab", "dl/a.ab", "11", 1));  // no database: maps only
    EXPECT_EQ(cache().GetBundlePath("a.ab"), P() + "dl/a.ab");
    EXPECT_EQ(cache().GetFileCrc("a.ab"), "11");

    cache().InitDB();
    EXPECT_TRUE(cache().UpdateDBCache("it's.ab", "dl/it's.ab", "12", 1));  // values are bound, not pasted
    EXPECT_TRUE(cache().UpdateDBCache("a.ab", "dl/a2.ab", "13", 1));
    EXPECT_EQ(cache().GetBundlePath("a.ab"), P() + "dl/a2.ab");
    EXPECT_EQ(cache().GetFileCrc("a.ab"), "13");
    cache().ClearPathCache();
    EXPECT_EQ(cache().GetBundlePath("it's.ab"), P() + "dl/it's.ab");  // from the row

    // Refused input changes nothing.
    EXPECT_FALSE(cache().UpdateDBCache("a.ab", "../../a.ab", "14", 1));
    EXPECT_FALSE(cache().UpdateDBCache("/a.ab", "a.ab", "14", 1));
    EXPECT_EQ(cache().GetFileCrc("a.ab"), "13");
    cache().ClearPathCache();
    EXPECT_EQ(cache().GetBundlePath("a.ab"), P() + "dl/a2.ab");
}

// Before the update writes a file, no row on disk names the bundle or the path, so a launch
// that dies before the new row is written fetches it again. In memory the bundle keeps its old
// file until the new one is recorded, and its row comes back if the write fails; other bundles
// whose rows named the path (in any letter case) are forgotten at once: their file is going.
TEST_F(PathCacheTest, InvalidateForWriteClearsTheRowsOfTheBundleAndOfThePathButKeepsTheBundlesOwnEntry) {
    WriteFileList("a.ab|a.ab|1|10|0\nb.ab|b.ab|1|20|0\n");
    cache().InitFileList();
    cache().InitDB();
    ASSERT_TRUE(cache().UpdateDBCache("a.ab", "dl/a.ab", "11", 1));
    ASSERT_TRUE(cache().UpdateDBCache("b.ab", "dl/NEW.ab", "12", 1));
    ASSERT_TRUE(cache().UpdateDBCache("c.ab", "dl/c.ab", "13", 1));
    std::optional<ResInfoRow> previous;
    EXPECT_TRUE(cache().InvalidateForWrite("a.ab", "dl/new.ab", &previous));
    EXPECT_EQ(RowNames(), std::vector<std::string>{"c.ab"});
    EXPECT_EQ(cache().GetFileCrc("a.ab"), "11");
    EXPECT_EQ(cache().GetBundlePath("a.ab"), P() + "dl/a.ab");
    EXPECT_EQ(cache().GetFileCrc("b.ab"), "20");  // the packaged copy stands again
    EXPECT_EQ(cache().GetBundlePath("b.ab"), S() + "b.ab");
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->filePath, "dl/a.ab");
    EXPECT_EQ(previous->crc, "11");
    EXPECT_EQ(previous->version, 1);
    EXPECT_TRUE(cache().RestoreRow("a.ab", *previous));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"a.ab", "c.ab"}));

    EXPECT_TRUE(cache().InvalidateForWrite("never.ab", "dl/never.ab", &previous));
    EXPECT_FALSE(previous.has_value());
    EXPECT_FALSE(cache().InvalidateForWrite("../a.ab", "dl/a.ab", &previous));
    EXPECT_FALSE(cache().InvalidateForWrite("a.ab", "../a.ab", &previous));
    cache().CloseDB();
    EXPECT_TRUE(cache().InvalidateForWrite("c.ab", "dl/c.ab", &previous));  // no database: nothing to delete
}

TEST_F(PathCacheTest, DropDBEmptiesTheTableButNotTheMaps) {
    cache().InitDB();
    ASSERT_TRUE(cache().UpdateDBCache("a.ab", "dl/a.ab", "7", 1));
    cache().DropDB();
    EXPECT_EQ(cache().GetFileCrc("a.ab"), "7");
    EXPECT_EQ(cache().GetBundlePath("a.ab"), P() + "dl/a.ab");
    cache().ClearPathCache();
    cache().ClearBundleCrcMap();
    cache().UpdateBundleCrcMap();
    EXPECT_EQ(cache().GetFileCrc("a.ab"), std::nullopt);
    EXPECT_EQ(cache().GetBundlePath("a.ab"), S() + "a.ab");
}

TEST_F(PathCacheTest, InitDBOpensOnceAndAgainAfterClose) {
    cache().InitDB();
    ASSERT_TRUE(cache().IsDBOpen());
    ASSERT_TRUE(cache().UpdateDBCache("a.ab", "dl/a.ab", "7", 1));
    cache().InitDB();  // nothing while open
    cache().CloseDB();
    EXPECT_FALSE(cache().IsDBOpen());
    cache().CloseDB();
    cache().DropDB();  // nothing without a database
    cache().UpdateBundleCrcMap();
    cache().InitDB();
    cache().ClearPathCache();
    EXPECT_EQ(cache().GetBundlePath("a.ab"), P() + "dl/a.ab");  // the row survived
}

TEST_F(PathCacheTest, ADamagedDatabaseIsSetAsideAndTheLaunchGoesOn) {
    struct Case {
        const char* name;
        std::function<void(PathCacheTest&)> damage;
    };
    const Case cases[] = {
        {"not a database", [](PathCacheTest& t) { t.dir.Write("persistent/game.qdb", std::string(4096, 'x')); }},
        {"damaged pages",
         [](PathCacheTest& t) {
             t.cache().InitDB();
             for (int i = 0; i < 200; ++i) t.cache().UpdateDBCache("b" + std::to_string(i) + ".ab", "dl/b.ab", "1", 1);
             t.cache().CloseDB();
             std::fstream f(t.DbPath(), std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096);  // the whole second page: the schema reads, the table does not
             f << std::string(4096, '\x7f');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        std::filesystem::remove_all(dir / "persistent");
        std::filesystem::create_directories(dir / "persistent");
        c.damage(*this);
        logs.clear();
        UserRecord::GetInstance().SetInt("ResVersion", 1020000003);
        cache().InitDB();
        EXPECT_TRUE(cache().IsDBOpen());
        EXPECT_TRUE(Logged(engine::LogType::Error, "Sqlite: "));
        EXPECT_TRUE(Logged(engine::LogType::Warning, "set aside as"));
        EXPECT_EQ(UserRecord::GetInstance().GetInt("ResVersion", -1), 0);
        EXPECT_EQ(AsideCount(), 1);
        // The fresh database works.
        EXPECT_TRUE(cache().UpdateDBCache("a.ab", "dl/a.ab", "1", 1));
    }
    // A sound database keeps the stored version.
    cache().CloseDB();
    UserRecord::GetInstance().SetInt("ResVersion", 5);
    cache().InitDB();
    EXPECT_EQ(UserRecord::GetInstance().GetInt("ResVersion", -1), 5);
}

// A lock is transient and a file that cannot be opened may be sound: neither is damage, so the
// file stays where it is, with the other connection's journal, and the stored version stands.
// A locked file is read but this launch writes nothing to it.
TEST_F(PathCacheTest, ALockedOrUnavailableDatabaseIsNeitherSetAsideNorForgotten) {
    SqliteTool::SetLockWait(200);
    WriteFileList("a.ab|a.ab|1|10|0\n");
    std::unique_ptr<testsupport::SqliteLock> lock;
    std::unique_ptr<testsupport::UnwritableFolder> frozen;
    struct Case {
        const char* name;
        std::function<void()> fault;
        bool opens;     // open read only
        bool rowsRead;  // and its rows can be read
    };
    // The folder case comes last: a file system that cannot make it skips the rest.
    const Case cases[] = {
        {"locked by a writer",
         [&] { lock = std::make_unique<testsupport::SqliteLock>(DbPath(), testsupport::SqliteLock::Kind::Reserved); },
         true, true},
        {"locked by a committing writer",
         [&] { lock = std::make_unique<testsupport::SqliteLock>(DbPath(), testsupport::SqliteLock::Kind::Exclusive); },
         true, false},
        {"a folder in its place",
         [&] {
             std::filesystem::rename(DbPath(), DbPath() + ".moved");
             std::filesystem::create_directories(DbPath());
         },
         false, false},
        {"a folder that cannot be written",
         [&] {
             std::filesystem::remove(DbPath());
             frozen = std::make_unique<testsupport::UnwritableFolder>(dir / "persistent");
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        cache().InitFileList();
        std::filesystem::remove_all(dir / "persistent");
        std::filesystem::create_directories(dir / "persistent");
        cache().InitDB();
        ASSERT_TRUE(cache().UpdateDBCache("a.ab", "dl/a.ab", "11", 1));
        Renew();  // as the next launch finds it
        cache().InitFileList();
        UserRecord::GetInstance().SetInt("ResVersion", 1020000003);
        c.fault();
        if (frozen && !frozen->ok()) GTEST_SKIP() << "this file system keeps no folder from being written";
        logs.clear();
        cache().InitDB();
        cache().UpdateBundleCrcMap();
        EXPECT_EQ(cache().IsDBOpen(), c.opens);
        EXPECT_EQ(UserRecord::GetInstance().GetInt("ResVersion", -1), 1020000003);
        EXPECT_EQ(AsideCount(), 0);
        EXPECT_FALSE(Logged(engine::LogType::Warning, "set aside"));
        EXPECT_EQ(cache().GetBundlePath("a.ab"), c.rowsRead ? P() + "dl/a.ab" : S() + "a.ab");
        EXPECT_EQ(cache().GetFileCrc("a.ab"), c.rowsRead ? "11" : "10");
        // Look-ups the lock keeps failing say so once, not once each.
        for (const char* other : {"b.ab", "c.ab", "a.ab"}) (void)cache().GetBundlePath(other);
        EXPECT_LE(LogCount(engine::LogType::Error, "Sqlite: "), 1);
        if (lock) {
            EXPECT_TRUE(std::filesystem::exists(DbPath() + "-journal"));  // the writer's, untouched
            // Nothing is written: a bundle cannot be forgotten before its file is replaced.
            EXPECT_FALSE(cache().UpdateDBCache("b.ab", "dl/b.ab", "12", 1));
            std::optional<ResInfoRow> replaced;
            EXPECT_FALSE(cache().InvalidateForWrite("a.ab", "dl/a.ab", &replaced));
            lock.reset();
            // What was resolved while the rows could not be read is not kept.
            EXPECT_EQ(cache().GetBundlePath("a.ab"), P() + "dl/a.ab");
            cache().CloseDB();
            cache().ClearPathCache();
            cache().InitDB();
            EXPECT_FALSE(Logged(engine::LogType::Warning, "set aside"));
            EXPECT_EQ(cache().GetBundlePath("a.ab"), P() + "dl/a.ab");  // the row is there after the lock
            EXPECT_EQ(cache().GetBundlePath("b.ab"), S() + "b.ab");     // and nothing was written
        }
        frozen.reset();
    }
    SqliteTool::SetLockWait(3000);
}

// A ResInfo of another layout passes the file's check, but every write to it would fail: it is
// made again, and the stored version cleared so that the next comparison fills it.
TEST_F(PathCacheTest, AResInfoOfAnotherLayoutIsRebuiltAndTheVersionCleared) {
    const char* const layouts[] = {
        "CREATE TABLE ResInfo(BundleName char(256),FilePath char(256),Crc char(256),PRIMARY KEY (BundleName))",
        "CREATE TABLE ResInfo(BundleName char(256),FilePath char(256),Crc char(256),Version int,Size int,PRIMARY "
        "KEY (BundleName))",
        "CREATE TABLE ResInfo(BundleName char(256),Path char(256),Crc char(256),Version int,PRIMARY KEY (BundleName))",
        "CREATE TABLE ResInfo(BundleName char(256),FilePath char(256),Crc char(256),Version int)",
    };
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        Renew();
        std::filesystem::remove_all(dir / "persistent");
        std::filesystem::create_directories(dir / "persistent");
        {
            SqliteTool t;
            t.OpenDB(SqliteTool::ConnectionString(DbPath()));
            t.ExecuteCmd(layout);
            t.ExecuteCmd("insert into ResInfo (BundleName, Crc) values ('old.ab', '5')");
        }
        UserRecord::GetInstance().SetInt("ResVersion", 7);
        logs.clear();
        cache().InitDB();
        ASSERT_TRUE(cache().IsDBOpen());
        EXPECT_TRUE(Logged(engine::LogType::Warning, "ResInfo"));
        EXPECT_EQ(UserRecord::GetInstance().GetInt("ResVersion", -1), 0);
        EXPECT_EQ(AsideCount(), 0);
        cache().UpdateBundleCrcMap();
        EXPECT_EQ(cache().GetFileCrc("old.ab"), std::nullopt);  // its rows are gone
        EXPECT_TRUE(cache().UpdateDBCache("a.ab", "dl/a.ab", "1", 1));
        EXPECT_TRUE(cache().UpdateDBCache("a.ab", "dl/a2.ab", "2", 1));  // replaced, not added
        EXPECT_EQ(Rows(), std::vector<std::string>{"a.ab|dl/a2.ab|2|1"});
    }
    // Our own layout keeps its rows and the version.
    cache().CloseDB();
    UserRecord::GetInstance().SetInt("ResVersion", 7);
    cache().InitDB();
    EXPECT_EQ(UserRecord::GetInstance().GetInt("ResVersion", -1), 7);
    EXPECT_EQ(Rows(), std::vector<std::string>{"a.ab|dl/a2.ab|2|1"});
}
