// An update killed at any moment leaves a resource database that passes its integrity check
// and whose every row names a file on disk with the row's checksum; the next launch completes
// the update. The update runs in a child process (update_child) that the test kills with
// SIGKILL, against a loopback server in the test process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "startup_fixture.h"

extern char** environ;

using namespace GameClient;
using testsupport::Fault;

namespace {

// A child process with its standard output read line by line.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        _fd = fds[0];
    }
    ~Child() {
        if (_pid > 0 && !_reaped) {
            kill(_pid, SIGKILL);
            Wait();
        }
        if (_fd >= 0) close(_fd);
    }
    bool started() const { return _pid > 0; }

    // The next line of output; false at its end or when `seconds` pass first.
    bool ReadLine(std::string* line, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            size_t nl = _buffer.find('\n');
            if (nl != std::string::npos) {
                *line = _buffer.substr(0, nl);
                _buffer.erase(0, nl + 1);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(_fd, chunk, sizeof chunk);
            if (n <= 0) return false;
            _buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    // Reads until a line starts with `prefix`, counting the "FINISHED" lines on the way.
    bool ReadUntil(const std::string& prefix, double seconds, int* finished = nullptr, std::string* found = nullptr) {
        std::string line;
        while (ReadLine(&line, seconds)) {
            if (finished && line.rfind("FINISHED ", 0) == 0) ++*finished;
            if (line.rfind(prefix, 0) == 0) {
                if (found) *found = line;
                return true;
            }
        }
        return false;
    }
    void Kill() { kill(_pid, SIGKILL); }
    // The exit status, or -signal.
    int Wait() {
        int status = 0;
        waitpid(_pid, &status, 0);
        _reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t _pid = -1;
    int _fd = -1;
    bool _reaped = false;
    std::string _buffer;
};

class KillTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        AssetPathCache::GetInstance().CloseDB();  // the child owns the database
        std::filesystem::create_directories(dir / "child/persistent");
    }
    std::unique_ptr<Child> Launch() {
        return std::make_unique<Child>(
            std::vector<std::string>{UPDATE_CHILD_PATH, dir / "child", server.Url("/res/"), server.Url("/ver/")});
    }
    // Serves `count` files of `size` bytes and the list of version 5 naming them; each
    // edition has other contents at the same paths.
    void ServeList(int count, size_t size, const std::string& extra = {}, int edition = 0) {
        std::string list = extra;
        for (int i = 0; i < count; ++i) {
            std::string content(size, static_cast<char>('a' + (i + edition) % 26));
            content += std::to_string(i) + "/" + std::to_string(edition);
            list += Serve("f" + std::to_string(i), "d" + std::to_string(i % 7) + "/f" + std::to_string(i), content);
        }
        server.SetBody("/ver/android/version", "5");
        server.SetBody("/res/android/filelist_5.db", Bzip2(list));
    }
    // The database is whole, and every row's file has the row's checksum. Returns the rows.
    int CheckDatabase() {
        std::string path = dir / "child/persistent/game.qdb";
        if (!std::filesystem::exists(path)) return 0;
        SqliteTool db;
        db.OpenDB(SqliteTool::ConnectionString(path));
        EXPECT_TRUE(db.IsOpen());
        auto check = db.ExecuteQuery("PRAGMA integrity_check");
        EXPECT_TRUE(check->Read());
        EXPECT_EQ(check->GetString(0), "ok");
        int rows = 0;
        auto r = db.ExecuteQuery("select BundleName,FilePath,Crc from ResInfo");
        while (r->Read()) {
            ++rows;
            std::string file = dir / ("child/persistent/" + r->GetString(1));
            EXPECT_TRUE(std::filesystem::exists(file)) << r->GetString(0);
            EXPECT_EQ(Crc(ReadFile(file)), r->GetString(2)) << r->GetString(0);
        }
        return rows;
    }
    bool NoTemporaries() {
        for (auto& e : std::filesystem::recursive_directory_iterator(dir / "child/persistent"))
            if (e.path().string().ends_with(".part")) return false;
        return true;
    }
    void RunToTheEnd(int expectedRows) {
        auto child = Launch();
        ASSERT_TRUE(child->started());
        std::string done;
        ASSERT_TRUE(child->ReadUntil("DONE", 60, nullptr, &done));
        EXPECT_EQ(done, "DONE 0");
        EXPECT_EQ(child->Wait(), 0);
        EXPECT_EQ(CheckDatabase(), expectedRows);
        EXPECT_TRUE(NoTemporaries());
    }
};

}  // namespace

TEST_F(KillTest, AnUpdateKilledMidFileLeavesOnlyWholeRecordedFilesAndTheNextLaunchCompletes) {
    // The large file goes first and stalls halfway; the small ones go on beside it.
    std::string big(2 << 20, 'B');
    ServeList(30, 4096, Serve("big", "big.ab", big, 10));
    server.AddFaults("/res/android/big.ab", {Fault::Stall(1 << 20, 25)});
    {
        auto child = Launch();
        ASSERT_TRUE(child->started());
        int finished = 0;
        while (finished < 10) ASSERT_TRUE(child->ReadUntil("FINISHED", 60, &finished));
        ASSERT_EQ(server.RequestCount("/res/android/big.ab"), 1);
        child->Kill();
        EXPECT_EQ(child->Wait(), -SIGKILL);
    }
    int rows = CheckDatabase();
    EXPECT_GE(rows, 9);
    EXPECT_LT(rows, 31);
    EXPECT_FALSE(std::filesystem::exists(dir / "child/persistent/big.ab"));
    RunToTheEnd(31);
    EXPECT_EQ(ReadFile(dir / "child/persistent/big.ab"), big);
}

// Kills at random moments of the downloads, saves and recordings, several times over, each
// time with new contents for files that earlier rounds have recorded.
TEST_F(KillTest, KillsAtRandomMomentsNeverLeaveARowThatLies) {
    std::mt19937 random(20240607);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ServeList(150, 48 << 10, {}, round);
        auto child = Launch();
        ASSERT_TRUE(child->started());
        int finished = 0;
        ASSERT_TRUE(child->ReadUntil("FINISHED", 60, &finished));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 150000));
        child->Kill();
        child->Wait();
        CheckDatabase();
    }
    RunToTheEnd(150);
}
