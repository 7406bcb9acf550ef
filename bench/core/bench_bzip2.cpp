// bzip2 decompression of a 20 MiB file list, as the update reads it, against the bzip2 tool
// decompressing the same file to /dev/null. Both sides start from the file on disk.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/zip_utility.h"
#include "timing.h"

// Passed to posix_spawnp, so the tool runs with this process's own environment.
extern char** environ;

namespace {

// Builds exactly `size` bytes of generated lines. The seed is fixed, so every run packs and
// unpacks the same text.
std::vector<uint8_t> FileListText(size_t size) {
    std::string text;
    // The loop stops only after a line has crossed `size`; the slack holds that overshoot without
    // a reallocation.
    text.reserve(size + 128);
    uint64_t state = 12345;
    for (size_t i = 0; text.size() < size; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        std::string name = "ui/x_" + std::to_string(i) + ".ab";
        // The shift keeps the top 20 bits of the state, a number from 0 to 1048575; the low bits
        // of such a generator repeat after short periods.
        text += name + "|" + name + "|" + std::to_string(state >> 44) + "|4294967295|0\n";
    }
    // Cuts the overshoot, so the last line may end midway.
    text.resize(size);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> ReadAll(const std::string& path) { return GameClient::FileUtils::GetFileRawData(path).value(); }

// Runs "bzip2 -dc <path> > /dev/null" without a shell in between.
bool RunTool(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string arg0 = "bzip2", arg1 = "-dc";
    char* argv[] = {arg0.data(), arg1.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    // Returns an error number instead of setting errno, and looks the tool up in PATH.
    int rc = posix_spawnp(&pid, "bzip2", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool ended by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    using GameClient::ZipUtility;
    const std::vector<uint8_t> text = FileListText(size_t{20} << 20);
    char folder[] = "/tmp/bench_bzip2_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/files.bz2";
    {
        std::vector<uint8_t> packed = ZipUtility::ZipData(text);
        // The temporary stream closes at the end of this statement, so the file is flushed before
        // anything reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        std::printf("file list %zu bytes, bzip2 %zu bytes\n", text.size(), packed.size());
    }
    // This untimed pass of both sides proves the round trip and leaves the file in the page cache.
    auto check = ZipUtility::UnzipData(ReadAll(path));
    if (!check || *check != text || !RunTool(path)) {
        std::fprintf(stderr, "bench_bzip2: the round trip or the bzip2 tool failed\n");
        return 1;
    }
    auto ours = [&] {
        auto out = ZipUtility::UnzipData(ReadAll(path));
        if (!out) std::abort();
    };
    // The tool's time includes starting its process and waiting for it.
    auto tool = [&] {
        if (!RunTool(path)) std::abort();
    };
    bench::Pair median = bench::MedianOfTurns(11, ours, tool);
    // rmdir removes only an empty folder, so the file goes first.
    std::remove(path.c_str());
    rmdir(folder);
    // Both rates count unpacked bytes: 20 MiB in 0.5 s gives 40 MiB/s.
    const double mib = static_cast<double>(text.size()) / (1 << 20);
    const double oursRate = mib / median.candidate, toolRate = mib / median.baseline;
    std::printf("UnzipData   %.1f MiB/s of output (median of 11 runs)\n", oursRate);
    std::printf("bzip2 -d    %.1f MiB/s\n", toolRate);
    bench::PrintFigure("unzip_data", oursRate, "MiB/s", "bzip2_tool", toolRate, oursRate / toolRate);
    return 0;
}
