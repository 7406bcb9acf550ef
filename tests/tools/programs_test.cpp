// Every program of the build keeps the same command-line conventions: "--help" and "-h" print
// the usage on stdout and exit 0 without touching a file; an unknown option, or an argument
// that starts with "-" where a path goes, is refused on stderr with status 2, never taken as a
// path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/program.h"

namespace fs = std::filesystem;

namespace {

struct Program {
    const char* name;
    const char* path;
    std::vector<std::string> goodArgs;  // enough arguments that only the bad one is at fault
};

const std::vector<Program>& Programs() {
    static const std::vector<Program> programs = {
        {"gameshell", GAMESHELL_PROGRAM, {"--frames", "0"}},
        {"keygen", KEYGEN_PROGRAM, {}},
        {"publisher", PUBLISHER_PROGRAM, {}},
        {"bundle_packer", BUNDLE_PACKER_PROGRAM, {}},
        {"archive_packer", ARCHIVE_PACKER_PROGRAM, {}},
        {"filelist_maker", FILELIST_MAKER_PROGRAM, {}},
    };
    return programs;
}

// What a run left in the working folder, so that a test sees a file a program made.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ProgramsTest, HelpPrintsTheUsageOnStdoutExitsZeroAndTouchesNothing) {
    for (const Program& p : Programs()) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(p.name) + " " + flag);
            std::vector<std::string> before = Entries(fs::current_path());
            toolstest::ProgramResult r = toolstest::RunProgram(p.path, {flag});
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_NE(r.out.find("Usage: " + std::string(p.name)), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(Entries(fs::current_path()), before);
        }
    }
}

TEST(ProgramsTest, UnknownOptionsAndDashArgumentsAreUsageErrorsOnStderr) {
    for (const Program& p : Programs()) {
        for (const char* bad : {"--bogus", "-x", "--"}) {
            if (std::string(bad) == "--" && std::string(p.name) == "gameshell") continue;  // "--" alone is no error
            SCOPED_TRACE(std::string(p.name) + " " + bad);
            std::vector<std::string> args = p.goodArgs;
            args.push_back(bad);
            std::vector<std::string> before = Entries(fs::current_path());
            toolstest::ProgramResult r = toolstest::RunProgram(p.path, args);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("Usage: " + std::string(p.name)), std::string::npos) << r.err;
            EXPECT_EQ(Entries(fs::current_path()), before);
        }
    }
}

// A bad frame count is said in a line a reader can take in: the option, the value and what
// it takes.
TEST(ProgramsTest, GameshellRefusesABadFrameCountInOneShortLine) {
    for (const char* bad : {"abc", "-3", "1.5", "99999999999", ""}) {
        SCOPED_TRACE(bad);
        toolstest::ProgramResult r = toolstest::RunProgram(GAMESHELL_PROGRAM, {"--frames", bad});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find("--frames"), std::string::npos) << first;
        EXPECT_NE(first.find("a whole number of frames"), std::string::npos) << first;
        EXPECT_LT(first.size(), 160u) << first;
    }
}

TEST(ProgramsTest, GameshellPrintsItsVersion) {
    toolstest::ProgramResult r = toolstest::RunProgram(GAMESHELL_PROGRAM, {"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(SHELL_VERSION) + "\n");
}
