#include "core/user_record.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "core_fixture.h"
#include "stores/sqlite_faults.h"
#include "stores/unwritable_folder.h"

using namespace GameClient;

namespace {
struct RecordsTest : CoreTest {
    // The store of the current instance set: Renew makes a fresh one, as the next launch does.
    UserRecord& r() { return UserRecord::GetInstance(); }
    void Restart() {
        Renew();
        r().InitDB();
    }
    int AsideCount() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir / "persistent"))
            n += e.path().filename().string().rfind("user.qdb.bad-", 0) == 0;
        return n;
    }
};
}  // namespace

TEST_F(RecordsTest, ValuesSurviveARestartAndReadBackTyped) {
    r().InitDB();
    ASSERT_TRUE(r().IsOpen());
    EXPECT_TRUE(Logged(engine::LogType::Log, "Sqlite: Connected to db"));
    EXPECT_EQ(r().GetInt("ResVersion", 0), 0);
    r().SetInt("ResVersion", 12);
    r().SetInt("Neg", -5);
    r().SetBool("Flag", true);
    r().SetString("Quote", "it's \"quoted\"; DROP TABLE ClientInfo;--");
    r().SetString("Empty", "");
    Restart();
    EXPECT_EQ(r().GetInt("ResVersion", 0), 12);
    EXPECT_EQ(r().GetInt("Neg", 0), -5);
    EXPECT_TRUE(r().GetBool("Flag", false));
    EXPECT_EQ(r().GetString("Flag", ""), "True");
    EXPECT_EQ(r().GetString("Quote", ""), "it's \"quoted\"; DROP TABLE ClientInfo;--");
    EXPECT_EQ(r().GetString("Empty", "dflt"), "");
    EXPECT_EQ(r().GetInt("Empty", 7), 7);
}

TEST_F(RecordsTest, TypedReadsOfStoredTexts) {
    r().InitDB();
    struct Case {
        const char* text;
        bool b;
        int i;
    };
    for (auto c : {Case{"TRUE", true, 3}, Case{"true", true, 3}, Case{"1", false, 1}, Case{"False", false, 3},
                   Case{" 42 ", false, 42}, Case{"4.5", false, 3}, Case{"99999999999", false, 3}}) {
        r().SetString("k", c.text);
        EXPECT_EQ(r().GetBool("k", false), c.b) << c.text;
        EXPECT_EQ(r().GetInt("k", 3), c.i) << c.text;
    }
}

TEST_F(RecordsTest, WritesBeforeOpenLiveInTheCacheOnly) {
    r().SetString("Early", "x");
    EXPECT_EQ(r().GetString("Early", ""), "x");
    r().InitDB();
    Restart();
    EXPECT_EQ(r().GetString("Early", "gone"), "gone");
    r().CloseDB();
    r().CloseDB();  // twice does nothing
}

// A file that is no database, or one damaged past its first page (which a plain open never
// reads), is set aside and made again: the records in it are gone, the store works.
TEST_F(RecordsTest, ADamagedFileIsSetAsideAndMadeAgain) {
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"not a database", [&] { dir.Write("persistent/user.qdb", std::string(4096, 'x')); }},
        {"damaged past its first page",
         [&] {
             r().InitDB();
             for (int i = 0; i < 20; ++i) r().SetString("key" + std::to_string(i), std::string(600, 'v'));
             Renew();
             std::fstream f(dir / "persistent/user.qdb", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096);
             f << std::string(3 * 4096, '\x7f');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "persistent");
        std::filesystem::create_directories(dir / "persistent");
        c.damage();
        logs.clear();
        r().InitDB();
        ASSERT_TRUE(r().IsOpen());
        EXPECT_TRUE(Logged(engine::LogType::Error, "Sqlite: "));
        EXPECT_TRUE(Logged(engine::LogType::Warning, "set aside as"));
        EXPECT_EQ(AsideCount(), 1);
        EXPECT_EQ(r().GetString("key7", "gone"), "gone");
        r().SetInt("ResVersion", 4);
        Restart();
        EXPECT_EQ(r().GetInt("ResVersion", 0), 4);
        Renew();
    }
}

// Faults of a store that cannot be written never reach the caller: the cache serves, and the
// first fault is logged, not every write after it.
TEST_F(RecordsTest, AStoreThatCannotBeWrittenLeavesTheCacheServingAndLogsOnce) {
    testsupport::SqliteDiskFaults disk;
    std::unique_ptr<testsupport::UnwritableFolder> frozen;
    struct Case {
        const char* name;
        bool fileFirst;     // a store with a record exists before the fault
        bool keepsRecords;  // that record is still there once the fault is gone
        bool afterOpen;     // the fault comes once the store is open, else before
        std::function<void()> fault;
    };
    // The folder cases come last: a file system that cannot make them skips the rest.
    const Case cases[] = {
        {"a full disk", true, true, true, [&] { disk.SetFull(true); }},
        {"the table dropped by another connection", true, false, true,
         [&] {
             SqliteTool other;
             other.OpenDB(SqliteTool::ConnectionString(dir / "persistent/user.qdb"));
             other.ExecuteCmd("drop table ClientInfo");
         }},
        {"a folder that cannot be written", true, true, false,
         [&] { frozen = std::make_unique<testsupport::UnwritableFolder>(dir / "persistent"); }},
        {"a folder that cannot be written, no file yet", false, false, false,
         [&] { frozen = std::make_unique<testsupport::UnwritableFolder>(dir / "persistent"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "persistent");
        std::filesystem::create_directories(dir / "persistent");
        if (c.fileFirst) {
            r().InitDB();
            r().SetString("kept", "1");
            Renew();
        }
        logs.clear();
        if (!c.afterOpen) c.fault();
        if (frozen && !frozen->ok()) GTEST_SKIP() << "this file system keeps no folder from being written";
        r().InitDB();
        if (c.afterOpen) c.fault();
        EXPECT_NO_THROW({
            r().SetString("a", "x");
            r().SetInt("b", 2);
            r().SetBool("c", true);
            EXPECT_EQ(r().GetString("never", "dflt"), "dflt");
            EXPECT_EQ(r().GetString("a", ""), "x");
            EXPECT_EQ(r().GetInt("b", 0), 2);
            EXPECT_TRUE(r().GetBool("c", false));
        });
        EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                                [](const engine::LogMessage& m) {
                                    return m.type == engine::LogType::Error && m.message.rfind("Sqlite: ", 0) == 0;
                                }),
                  1);
        EXPECT_EQ(AsideCount(), 0);  // none of these is damage
        frozen.reset();
        disk.SetFull(false);
        if (c.keepsRecords) {
            Restart();
            EXPECT_EQ(r().GetString("kept", ""), "1");  // nothing written before the fault was lost
        }
        Renew();
    }
}

TEST(SqliteToolTest, ANewQueryClosesThePreviousReaderAndCloseIsSafeAnytime) {
    testsupport::TempDir dir;
    SqliteTool tool;
    tool.CloseDB();
    tool.OpenDB(SqliteTool::ConnectionString(dir / "t.db"));
    ASSERT_TRUE(tool.IsOpen());
    tool.ExecuteCmd("create table t(a int, b text)");
    for (int i = 0; i < 3; ++i)
        tool.ExecuteCmd("insert into t values (?, ?)", {int64_t{i}, std::string("v") + char('0' + i)});
    auto first = tool.ExecuteQuery("select a from t order by a");
    ASSERT_TRUE(first->Read());
    auto second = tool.ExecuteQuery("select b from t where a = ?", {int64_t{2}});
    EXPECT_TRUE(first->IsClosed());
    EXPECT_FALSE(first->Read());
    ASSERT_TRUE(second->Read());
    EXPECT_EQ(second->GetString(0), "v2");
    EXPECT_THROW(tool.ExecuteCmd("insert into nowhere values (1)"), SqliteError);
    tool.CloseDB();
    EXPECT_FALSE(second->Read());
    EXPECT_THROW(tool.ExecuteCmd("select 1"), SqliteError);
}
