/*
 * Runs the UserRecord singleton against a fixture's folder and captured log, then SqliteTool by
 * itself. The record tests share one process-wide instance, so its state is dropped around each
 * test. Persistence is shown by dropping that state, opening the database again and reading the
 * values back. A read takes a default, which comes back when the key is missing or its text does
 * not convert to the type.
 */
#include "core/user_record.h"

#include <sys/stat.h>

#include "core_fixture.h"

using namespace GameClient;

namespace {
struct RecordsTest : CoreTest {
    UserRecord& r = UserRecord::Instance();
    void SetUp() override {
        // The base fixture comes up first and goes down last, so both resets of the record run
        // inside it.
        CoreTest::SetUp();
        r.ResetForTests();
    }
    void TearDown() override {
        r.ResetForTests();
        CoreTest::TearDown();
    }
    // Dropping the state before reopening means that a value read afterwards can only have come
    // from the file.
    void Restart() {
        r.ResetForTests();
        r.InitDB();
    }
};
}  // namespace

TEST_F(RecordsTest, ValuesSurviveARestartAndReadBackTyped) {
    r.InitDB();
    ASSERT_TRUE(r.IsOpen());
    EXPECT_TRUE(Logged(engine::LogType::Log, "Sqlite: Connected to db"));
    EXPECT_EQ(r.GetInt("ResVersion", 0), 0);
    r.SetInt("ResVersion", 12);
    r.SetInt("Neg", -5);
    r.SetBool("Flag", true);
    r.SetString("Quote", "it's \"quoted\"; DROP TABLE ClientInfo;--");
    r.SetString("Empty", "");
    Restart();
    EXPECT_EQ(r.GetInt("ResVersion", 0), 12);
    EXPECT_EQ(r.GetInt("Neg", 0), -5);
    EXPECT_TRUE(r.GetBool("Flag", false));
    EXPECT_EQ(r.GetString("Flag", ""), "True");
    EXPECT_EQ(r.GetString("Quote", ""), "it's \"quoted\"; DROP TABLE ClientInfo;--");
    // A stored empty text counts as present, so the default is not used; read as an int it does
    // not convert and gives 7.
    EXPECT_EQ(r.GetString("Empty", "dflt"), "");
    EXPECT_EQ(r.GetInt("Empty", 7), 7);
}

TEST_F(RecordsTest, TypedReadsOfStoredTexts) {
    r.InitDB();
    struct Case { const char* text; bool b; int i; };
    // Only "true" in any letter case reads as true. An int may have spaces around it (" 42 " gives
    // 42), while "4.5" and 99999999999, which is beyond 32 bits, give the default 3.
    for (auto c : {Case{"TRUE", true, 3}, Case{"true", true, 3}, Case{"1", false, 1}, Case{"False", false, 3},
                   Case{" 42 ", false, 42}, Case{"4.5", false, 3}, Case{"99999999999", false, 3}}) {
        r.SetString("k", c.text);
        EXPECT_EQ(r.GetBool("k", false), c.b) << c.text;
        EXPECT_EQ(r.GetInt("k", 3), c.i) << c.text;
    }
}

TEST_F(RecordsTest, WritesBeforeOpenLiveInTheCacheOnly) {
    r.SetString("Early", "x");
    EXPECT_EQ(r.GetString("Early", ""), "x");
    r.InitDB();
    Restart();
    EXPECT_EQ(r.GetString("Early", "gone"), "gone");
    r.CloseDB();
    r.CloseDB();  // twice does nothing
}

TEST_F(RecordsTest, ACorruptOrUnwritableFileLeavesTheCacheServing) {
    dir.Write("persistent/user.qdb", std::string(4096, 'x'));
    r.InitDB();
    EXPECT_FALSE(r.IsOpen());
    EXPECT_TRUE(Logged(engine::LogType::Error, "Sqlite: "));
    r.SetInt("ResVersion", 3);
    EXPECT_EQ(r.GetInt("ResVersion", 0), 3);

    std::filesystem::remove(dir / "persistent/user.qdb");
    r.ResetForTests();
    r.InitDB();
    r.SetString("a", "1");
    r.CloseDB();
    if (geteuid() != 0) {  // root writes through file modes
        chmod((dir / "persistent/user.qdb").c_str(), 0444);
        logs.clear();
        r.ResetForTests();
        r.InitDB();
        EXPECT_FALSE(r.IsOpen());
        EXPECT_TRUE(Logged(engine::LogType::Error, "Sqlite: "));
    }
}

TEST(SqliteToolTest, ANewQueryClosesThePreviousReaderAndCloseIsSafeAnytime) {
    testsupport::TempDir dir;
    SqliteTool tool;
    tool.CloseDB();
    tool.OpenDB(SqliteTool::ConnectionString(dir / "t.db"));
    ASSERT_TRUE(tool.IsOpen());
    tool.ExecuteCmd("create table t(a int, b text)");
    for (int i = 0; i < 3; ++i) tool.ExecuteCmd("insert into t values (?, ?)", {int64_t{i}, std::string("v") + char('0' + i)});
    auto first = tool.ExecuteQuery("select a from t order by a");
    ASSERT_TRUE(first->Read());
    auto second = tool.ExecuteQuery("select b from t where a = ?", {int64_t{2}});
    // Two rows were still unread, so the failed Read comes from the closing and not from the end
    // of the data.
    EXPECT_TRUE(first->IsClosed());
    EXPECT_FALSE(first->Read());
    ASSERT_TRUE(second->Read());
    EXPECT_EQ(second->GetString(0), "v2");
    EXPECT_THROW(tool.ExecuteCmd("insert into nowhere values (1)"), SqliteError);
    tool.CloseDB();
    EXPECT_FALSE(second->Read());
    EXPECT_THROW(tool.ExecuteCmd("select 1"), SqliteError);
}
