// Programs of the build (the content tools, the player) run as real processes, as a build
// script runs them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace toolstest {

struct ProgramResult {
    int exitCode = -1;  // 128 + the signal when a signal ended it
    std::string out, err;
    long peakRssKilobytes = 0;  // the most resident memory it ever had, as the kernel counted it
};

// Runs the program to its end (killed after 60 s) and gives its exit code, output and peak
// memory.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args);

// A program left running: its stdout is read line by line, its stderr collected in a file.
// The destructor kills it if it still runs.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& args);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The next line of stdout without its "\n", or none at its end or after the time-out.
    std::optional<std::string> ReadLine(double timeoutSeconds);
    // Sends the signal (0: none) and waits for the end: the exit code as RunProgram gives it,
    // or none when it still runs after the time-out.
    std::optional<int> Stop(int signal, double timeoutSeconds);
    std::string Stderr() const;

private:
    pid_t _pid = -1;
    int _out = -1;
    std::string _errPath;
    std::string _pending;
};

}  // namespace toolstest
