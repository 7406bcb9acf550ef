// The player program's exit status tells a smoke run how the launch went: 0 when it reached
// the state asked for, 1 when it stopped short of it (the last line still names where), 2 when
// it could not start on the folders given.
#include <filesystem>

#include "common/program.h"
#include "launch_fixture.h"

namespace {

std::string LastLine(const std::string& out) {
    std::string text = out.ends_with('\n') ? out.substr(0, out.size() - 1) : out;
    return text.substr(text.rfind('\n') + 1);
}

}  // namespace

TEST_F(LaunchTest, ThePlayersExitStatusSaysWhetherTheLaunchReachedTheStateAskedFor) {
    toolstest::ProgramResult reached =
        toolstest::RunProgram(GAMESHELL_PROGRAM, PlayerArguments({"--until", "Playing+5", "--frames", "3000"}));
    EXPECT_EQ(reached.exitCode, 0) << reached.err;
    EXPECT_TRUE(LastLine(reached.out).ends_with(" in state Playing")) << LastLine(reached.out);

    // Too few frames to get there: the run ends in an earlier state and says so.
    toolstest::ProgramResult shortOf =
        toolstest::RunProgram(GAMESHELL_PROGRAM, PlayerArguments({"--until", "Playing", "--frames", "10"}));
    EXPECT_EQ(shortOf.exitCode, 1);
    EXPECT_NE(LastLine(shortOf.out).find(" in state "), std::string::npos) << shortOf.out;
    EXPECT_EQ(LastLine(shortOf.out).find("Playing"), std::string::npos) << shortOf.out;
    EXPECT_NE(shortOf.err.find("did not reach Playing"), std::string::npos) << shortOf.err;

    // Without --until, frames that run out with no fatal error are a good run.
    toolstest::ProgramResult counted = toolstest::RunProgram(GAMESHELL_PROGRAM, PlayerArguments({"--frames", "10"}));
    EXPECT_EQ(counted.exitCode, 0) << counted.err;
}

TEST_F(LaunchTest, APlayerGivenAFolderItCannotUseRefusesToStartAndNamesIt) {
    const std::string missing = (dir.path() / "no-such-folder").string();
    for (const char* option : {"--streaming", "--data", "--resources"}) {
        SCOPED_TRACE(option);
        toolstest::ProgramResult r = toolstest::RunProgram(GAMESHELL_PROGRAM, PlayerArguments({option, missing}));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A persistent folder that cannot be made (a file stands in the way).
    std::string blocker = dir.Write("a-file", "x");
    toolstest::ProgramResult r =
        toolstest::RunProgram(GAMESHELL_PROGRAM, PlayerArguments({"--persistent", blocker + "/persistent"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(blocker), std::string::npos) << r.err;
}
