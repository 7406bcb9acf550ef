// Launches whose stores are in trouble: a damaged record store, a writable folder that is not
// writable any more, a full disk, and a resource database that another connection holds
// locked. Every one of them reaches Playing, and none loses what it need not lose.
#include <filesystem>
#include <fstream>
#include <memory>

#include "launch_fixture.h"
#include "stores/sqlite_faults.h"
#include "stores/unwritable_folder.h"

using namespace GameClient;
namespace fs = std::filesystem;

namespace {

const std::string kPackagedHero = "hero v1: a knight with a wooden sword";
const std::string kUpdatedHero = "hero v2: a knight with a steel sword";

int CountAside(const fs::path& folder, const std::string& file) {
    int n = 0;
    for (auto& e : fs::directory_iterator(folder)) n += e.path().filename().string().rfind(file + ".bad-", 0) == 0;
    return n;
}

}  // namespace

class LaunchStoresTest : public LaunchTest {
protected:
    // Two launches: the first downloads version 2, the second finds it current and stores it.
    void InstallVersion2() {
        ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
        launcher->End();
        ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
        launcher->End();
        ASSERT_EQ(StoredVersion(), 2);
        ClearLogs();
    }
    fs::path UserDb() const { return install->persistent() / "user.qdb"; }
    fs::path GameDb() const { return install->persistent() / "game.qdb"; }
};

// The store opens, but its pages past the first are overwritten: it is set aside and made
// again. Its records are gone, so the launch is the first of this build again and updates.
TEST_F(LaunchStoresTest, ARecordStoreDamagedPastItsFirstPageIsSetAsideAndTheLaunchReachesPlaying) {
    InstallVersion2();
    ASSERT_GT(fs::file_size(UserDb()), 4096u);
    {
        std::fstream f(UserDb(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096);
        f << std::string(fs::file_size(UserDb()) - 4096, '\x5a');
    }
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    EXPECT_EQ(CountAside(install->persistent(), "user.qdb"), 1);
    EXPECT_EQ(LogCount("user.qdb set aside as"), 1);
    EXPECT_EQ(HeroText(), kUpdatedHero);
    launcher->End();
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    EXPECT_EQ(StoredVersion(), 2);
    EXPECT_EQ(CountAside(install->persistent(), "user.qdb"), 1);
}

// The first launch of a new build writes its records while the stores cannot take a write:
// the launch goes on from the stores' caches and keeps what is installed.
TEST_F(LaunchStoresTest, StoresThatCannotBeWrittenLeaveTheLaunchReachingPlaying) {
    InstallVersion2();
    install->WriteConfig(R"({"AppDate": "2027-01-01"})");
    testsupport::SqliteDiskFaults disk;
    disk.SetFull(true);
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path() << "\n" << ProblemsLogged();
    EXPECT_EQ(LogCount("user.qdb: the records are kept in memory"), 1);  // the first fault, not every write
    EXPECT_EQ(CountAside(install->persistent(), "user.qdb"), 0);
    EXPECT_EQ(CountAside(install->persistent(), "game.qdb"), 0);
    launcher->End();
    disk.SetFull(false);

    testsupport::UnwritableFolder frozen(install->persistent());
    if (!frozen.ok()) GTEST_SKIP() << "this file system keeps no folder from being written";
    ClearLogs();
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path() << "\n" << ProblemsLogged();
    EXPECT_EQ(CountAside(install->persistent(), "user.qdb"), 0);
    EXPECT_EQ(CountAside(install->persistent(), "game.qdb"), 0);
    // The stores are read though not written: the installed download is still the one used.
    EXPECT_EQ(HeroText(), kUpdatedHero);
}

// Another connection holds game.qdb through the launch's wait. A lock is transient: the launch
// reads what it can, writes nothing, sets nothing aside and keeps the stored version.
TEST_F(LaunchStoresTest, AGameDatabaseLockedByAnotherConnectionIsKeptAndTheLaunchReachesPlaying) {
    InstallVersion2();
    for (auto kind : {testsupport::SqliteLock::Kind::Reserved, testsupport::SqliteLock::Kind::Exclusive}) {
        const bool reserved = kind == testsupport::SqliteLock::Kind::Reserved;
        SCOPED_TRACE(reserved ? "a writer in its transaction" : "a writer committing");
        testsupport::SqliteLock lock(GameDb().string(), kind);
        ClearLogs();
        ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
        EXPECT_EQ(StoredVersion(), 2);
        EXPECT_EQ(CountAside(install->persistent(), "game.qdb"), 0);
        EXPECT_TRUE(fs::exists(install->persistent() / "game.qdb-journal"));  // the other connection's
        EXPECT_EQ(LogCount("game.qdb is locked by another connection"), 1);
        // A writer's lock still lets the rows be read, so the installed files are used.
        if (reserved) {
            EXPECT_EQ(HeroText(), kUpdatedHero);
        }
        launcher->End();
        lock.Release();
        EXPECT_EQ(Rows(), (std::vector<std::string>{DownloadedRow("game/hero.ab"), DownloadedRow("game/map.ab")}));
    }
    ClearLogs();
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    EXPECT_EQ(launcher->Path(), "Init FirstEnter GetServerInfo CheckRes Loading Playing");
    EXPECT_EQ(HeroText(), kUpdatedHero);
    EXPECT_EQ(LogCount("locked by another connection"), 0);
}
