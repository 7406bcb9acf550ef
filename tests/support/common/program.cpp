/*
 * Starts programs with posix_spawn, with stdin at /dev/null and stderr in a temporary file, and
 * polls for their end so that no wait is unbounded. RunProgram also sends stdout to a file and
 * reads both files once the program has ended, so a large output cannot block it on a full pipe.
 * RunningProgram keeps stdout as a pipe, which ReadLine cuts into lines, and Stop collects the
 * exit code.
 */
#include "common/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace toolstest {

namespace {

using Clock = std::chrono::steady_clock;

// mkstemp creates the file as well as the name, which is why Spawn can open it without O_CREAT.
std::string TempPath(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    return pattern;
}

std::string ReadAndRemove(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::filesystem::remove(path);
    return s.str();
}

// A program ended by SIGKILL (9) gives 137, as a shell reports it.
int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts the program with stdout going to `outFd` (or the file `outPath`) and stderr to `errPath`.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int outFd, const std::string& outPath,
            const std::string& errPath) {
    // The pointers borrow from `program` and `args`, which outlive the spawn call. The list must
    // end in a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 clears close-on-exec on the copy, so the program keeps the pipe as its stdout while the
    // original descriptors close at exec.
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
    return pid;
}

// The exit code, or none when it still runs after the time-out; *peakRssKilobytes (when
// given) receives the ended program's peak resident memory.
std::optional<int> WaitFor(pid_t pid, double timeoutSeconds, long* peakRssKilobytes = nullptr) {
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        int status = 0;
        rusage usage{};
        // A successful wait4 also reaps the process, so the pid must not be waited for or
        // signalled after this returns a code.
        pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            if (peakRssKilobytes) *peakRssKilobytes = usage.ru_maxrss;
            return ExitCode(status);
        }
        if (done < 0) return -1;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string outPath = TempPath("tool-out"), errPath = TempPath("tool-err");
    pid_t pid = Spawn(program, args, -1, outPath, errPath);
    ProgramResult r;
    std::optional<int> code = WaitFor(pid, 60, &r.peakRssKilobytes);
    if (!code) {
        ::kill(pid, SIGKILL);
        // The second wait reaps the killed program and fetches its memory peak. The exit code is
        // then normally 137.
        code = WaitFor(pid, 10, &r.peakRssKilobytes);
    }
    r.exitCode = code.value_or(-1);
    r.out = ReadAndRemove(outPath);
    r.err = ReadAndRemove(errPath);
    return r;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile; an inherited write
    // end would hold back the end of the stream.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    _errPath = TempPath("tool-err");
    try {
        _pid = Spawn(program, args, fds[1], "", _errPath);
    } catch (const std::exception&) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    // With the parent's write end closed, reading reports the end once the program's own copies
    // are gone.
    _out = fds[0];
}

RunningProgram::~RunningProgram() {
    if (_pid > 0 && !Stop(SIGKILL, 10)) ::kill(_pid, SIGKILL);
    if (_out >= 0) ::close(_out);
    std::error_code ec;
    std::filesystem::remove(_errPath, ec);
}

std::optional<std::string> RunningProgram::ReadLine(double timeoutSeconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // Buffered lines are served before the clock is looked at, so one that has already arrived
        // is returned even with a time-out of 0. After reading "a\nb\nc" two calls give "a" and
        // "b", and "c" waits for its newline.
        if (size_t nl = _pending.find('\n'); nl != std::string::npos) {
            std::string line = _pending.substr(0, nl);
            _pending.erase(0, nl + 1);
            return line;
        }
        int left =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0) return std::nullopt;
        pollfd p{_out, POLLIN, 0};
        // A time-out or an interrupted poll goes round again, and the deadline check above
        // decides.
        if (::poll(&p, 1, left) <= 0) continue;
        char buf[1024];
        ssize_t n = ::read(_out, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        _pending.append(buf, static_cast<size_t>(n));
    }
}

std::optional<int> RunningProgram::Stop(int signal, double timeoutSeconds) {
    if (_pid <= 0) return std::nullopt;
    if (signal != 0) ::kill(_pid, signal);
    std::optional<int> code = WaitFor(_pid, timeoutSeconds);
    // The pid is forgotten once reaped, since the system may give it to another process. Later
    // calls, the destructor's included, then send no signal.
    if (code) _pid = -1;
    return code;
}

std::string RunningProgram::Stderr() const {
    std::ifstream in(_errPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace toolstest
