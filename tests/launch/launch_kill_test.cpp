// The player program killed while the update downloads, then a good launch of the same
// installation: only whole, checked files were ever recorded, and the relaunch completes the
// update without fetching again what was recorded.
#include <signal.h>

#include <filesystem>

#include "common/program.h"
#include "launch_fixture.h"

using namespace GameClient;
namespace fs = std::filesystem;
using testsupport::Fault;

namespace {

bool AnyTemporary(const fs::path& folder) {
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().string().ends_with(".part")) return true;
    return false;
}

}  // namespace

TEST_F(LaunchTest, APlayerKilledDuringTheUpdateLeavesOnlyCheckedRowsAndTheRelaunchCompletesIt) {
    // The map stalls halfway through, so the kill finds the hero recorded and the map in transfer.
    const std::string mapPath = "/res/android/game/map.ab";
    faults->AddFaults(mapPath, {Fault::Stall(fs::file_size(install->server() / "game/map.ab") / 2, 10)});
    {
        toolstest::RunningProgram player(GAMESHELL_PROGRAM,
                                         PlayerArguments({"--until", "Playing+5", "--frames", "3000"}));
        bool updating = false;
        while (!updating) {
            auto line = player.ReadLine(20);
            if (!line) break;
            updating = line->find("GameClient UpdateResState Enter!") != std::string::npos;
        }
        ASSERT_TRUE(updating) << player.Stderr();
        const std::string heroRow = "game/hero.ab|" + launchtest::FileCrc(install->server() / "game/hero.ab");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               !(publisher->server().RequestCount(mapPath) == 1 && CheckedRows().size() == 1))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(player.Stop(SIGKILL, 10), 128 + SIGKILL);
        EXPECT_EQ(CheckedRows(), std::vector<std::string>{heroRow});
    }
    EXPECT_FALSE(fs::exists(install->persistent() / "game/map.ab"));

    // The relaunch sweeps the half file away and fetches only what was not recorded.
    ClearRequests();
    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    EXPECT_EQ(launcher->Path(),
              "Init FirstEnter GetServerInfo CheckRes GetFileList CompareFileList UpdateRes Loading Playing");
    EXPECT_TRUE(Requests("/res/android/game/hero.ab").empty());
    EXPECT_EQ(Requests("/res/android/game/map.ab").size(), 1u);
    EXPECT_EQ(CheckedRows(),
              (std::vector<std::string>{"game/hero.ab|" + launchtest::FileCrc(install->server() / "game/hero.ab"),
                                        "game/map.ab|" + launchtest::FileCrc(install->server() / "game/map.ab")}));
    EXPECT_FALSE(AnyTemporary(install->persistent()));
    EXPECT_EQ(HeroText(), "hero v2: a knight with a steel sword");
    launcher->End();

    ASSERT_TRUE(LaunchToPlaying()) << launcher->Path();
    EXPECT_EQ(StoredVersion(), 2);
}
