// Launches over versions of the server's list that a plain update never meets: checksums in
// loose text, a bundle's path taken over by another bundle, refused lines, a file listed inside
// another, and installed files that a cleaner deleted or that the storage damaged. After every
// launch each row's checksum is its file's, and a launch that finds the installation broken
// repairs it (at the latest the launch after).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/zip_utility.h"
#include "launch_fixture.h"

using namespace GameClient;
namespace fs = std::filesystem;

namespace {

const char* const kUpdatePath =
    "Init FirstEnter GetServerInfo CheckRes GetFileList CompareFileList UpdateRes Loading Playing";
const char* const kStorePath = "Init FirstEnter GetServerInfo CheckRes GetFileList CompareFileList Loading Playing";
const char* const kUpToDatePath = "Init FirstEnter GetServerInfo CheckRes Loading Playing";
const std::string kServerHero = "hero v2: a knight with a steel sword";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LaunchRowsTest : public LaunchTest {
protected:
    // A list line for the server's file at `path`, its checksum written by `crcText`.
    std::string Line(const std::string& name, const std::string& path, int priority = 0,
                     const std::function<std::string(const std::string&)>& crcText = {}) {
        fs::path file = install->server() / path;
        std::string crc = launchtest::FileCrc(file);
        return name + "|" + path + "|" + std::to_string(fs::file_size(file)) + "|" + (crcText ? crcText(crc) : crc) +
               "|" + std::to_string(priority) + "\n";
    }
    // The lines of version 2 as the demo lists it.
    std::string Version2Lines(const std::function<std::string(const std::string&)>& crcText = {}) {
        std::string text;
        for (const char* b : {"shader.ab", "default.ab", "ui/ui_initial.ab", "data.ab"})
            text += Line(b, b, 10, crcText);
        text += Line("game/hero.ab", "game/hero.ab", 0, crcText) + Line("game/map.ab", "game/map.ab", 0, crcText);
        return text + Line("game/extra.ab", "game/extra.ab", -1, crcText);
    }
    // Serves `text` as the list of `version`, which becomes the server's current one.
    void ServeList(int version, const std::string& text) {
        auto packed = ZipUtility::ZipData(std::vector<uint8_t>(text.begin(), text.end()));
        std::ofstream(install->server() / ("filelist_" + std::to_string(version) + ".db"), std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        publisher->SetVersion(version);
    }
    // One launch to a few frames into Playing, then its end; the path it took. `hero` keeps
    // what the scripts' preload loaded of the hero.
    std::string Launch() {
        ClearLogs();
        EXPECT_TRUE(LaunchToPlaying()) << launcher->Path() << "\n" << ProblemsLogged();
        std::string path = launcher->Path();
        hero = HeroText();
        launcher->End();
        return path;
    }
    std::string hero;
    // The two launches that install version 2 and store it.
    void InstallVersion2() {
        ASSERT_EQ(Launch(), kUpdatePath);
        ASSERT_EQ(Launch(), kStorePath);
        ASSERT_EQ(StoredVersion(), 2);
    }
    std::string WholeRow(const std::string& name, const std::string& serverPath) {
        return name + "|" + launchtest::FileCrc(install->server() / serverPath);
    }
};

}  // namespace

// Checksums listed with leading zeros, a sign or blanks are the same numbers as the rows' own:
// the files are downloaded once and the next launch stores the version.
TEST_F(LaunchRowsTest, ChecksumsInLooseTextAreDownloadedOnceAndTheVersionIsThenStored) {
    ServeList(3, Version2Lines([](const std::string& crc) { return " +000" + crc; }));
    EXPECT_EQ(Launch(), kUpdatePath);
    EXPECT_EQ(Launch(), kStorePath);
    EXPECT_EQ(StoredVersion(), 3);
    EXPECT_EQ(Launch(), kUpToDatePath);
    EXPECT_EQ(Requests("/res/android/game/").size(), 2u);
    EXPECT_EQ(CheckedRows(), (std::vector<std::string>{WholeRow("game/hero.ab", "game/hero.ab"),
                                                       WholeRow("game/map.ab", "game/map.ab")}));
}

// A downloaded file that a cleaner deleted is fetched again by the next comparison.
TEST_F(LaunchRowsTest, ADeletedDownloadIsFetchedAgainByTheNextComparison) {
    InstallVersion2();
    fs::remove(install->persistent() / "game/map.ab");
    ServeList(3, Version2Lines());
    ClearRequests();
    EXPECT_EQ(Launch(), kUpdatePath);
    EXPECT_EQ(Requests("/res/android/game/map.ab").size(), 1u);
    EXPECT_EQ(ReadFile(install->persistent() / "game/map.ab"), ReadFile(install->server() / "game/map.ab"));
    EXPECT_EQ(Launch(), kStorePath);
    EXPECT_EQ(StoredVersion(), 3);
}

// A path that moves to another bundle name: the bundle that held it loses its row when the new
// bytes are written, and a later version that lists it there again is downloaded again.
TEST_F(LaunchRowsTest, APathTakenOverByAnotherBundleLeavesNoRowClaimingItsBytes) {
    InstallVersion2();
    const std::string heroV2 = ReadFile(install->server() / "game/hero.ab");
    // Version 3: the hero's path holds the bytes of another bundle, listed under a new name.
    fs::copy_file(install->server() / "game/map.ab", install->server() / "game/hero.ab",
                  fs::copy_options::overwrite_existing);
    ServeList(3, Line("game/hero2.ab", "game/hero.ab") + Line("game/map.ab", "game/map.ab"));
    EXPECT_EQ(Launch(), kUpdatePath);
    EXPECT_EQ(CheckedRows(), (std::vector<std::string>{WholeRow("game/hero2.ab", "game/hero.ab"),
                                                       WholeRow("game/map.ab", "game/map.ab")}));
    // Version 4 lists the hero at its old path with its old checksum.
    std::ofstream(install->server() / "game/hero.ab", std::ios::binary | std::ios::trunc) << heroV2;
    ServeList(4, Version2Lines());
    EXPECT_EQ(Launch(), kUpdatePath);
    EXPECT_EQ(ReadFile(install->persistent() / "game/hero.ab"), heroV2);
    EXPECT_EQ(CheckedRows(), (std::vector<std::string>{WholeRow("game/hero.ab", "game/hero.ab"),
                                                       WholeRow("game/map.ab", "game/map.ab")}));
    EXPECT_EQ(Launch(), kStorePath);
    EXPECT_EQ(hero, kServerHero);
}

// Refused lines (a name holding a NUL, a path out of the folder, a file inside another listed
// file) are logged and left out; what the rest lists is downloaded, no folder stands where a
// file goes, and the version is not stored on such a list.
TEST_F(LaunchRowsTest, AListWithRefusedLinesDownloadsTheRestButNeverStoresTheVersion) {
    // Listed after the map, but of a higher priority, so it would be handed over first.
    std::string inner = Line("game/inner.ab", "game/map.ab", 5);
    inner.replace(0, std::string("game/inner.ab|game/map.ab").size(), "game/inner.ab|game/map.ab/inner.ab");
    std::string bad = std::string("nul\0name.ab|nul.ab|1|1|0\n", 25) + "up.ab|../up.ab|1|1|0\n";
    ServeList(3, Version2Lines() + inner + bad);
    EXPECT_EQ(Launch(), kUpdatePath);
    EXPECT_EQ(LogCount("skipped: "), 3) << ProblemsLogged();
    EXPECT_TRUE(fs::is_regular_file(install->persistent() / "game/map.ab"));
    EXPECT_EQ(CheckedRows(), (std::vector<std::string>{WholeRow("game/hero.ab", "game/hero.ab"),
                                                       WholeRow("game/map.ab", "game/map.ab")}));
    EXPECT_EQ(Launch(), kStorePath);
    EXPECT_EQ(StoredVersion(), 0);
    EXPECT_EQ(LogCount("3 lines of the file list were refused; the version is not stored"), 1);
}

// A downloaded bundle that the storage damaged fails to open: its row goes and the stored
// version with it, so the next launch fetches it again.
TEST_F(LaunchRowsTest, ADamagedDownloadThatFailsToOpenIsRepairedByTheNextLaunch) {
    InstallVersion2();
    {
        std::fstream f(install->persistent() / "game/hero.ab", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.write("garbage!", 8);
    }
    EXPECT_EQ(Launch(), kUpToDatePath);
    EXPECT_EQ(LogCount("the downloaded bundle game/hero.ab cannot be opened"), 1) << ProblemsLogged();
    EXPECT_EQ(StoredVersion(), 0);
    EXPECT_EQ(CheckedRows(), std::vector<std::string>{WholeRow("game/map.ab", "game/map.ab")});
    ClearRequests();
    EXPECT_EQ(Launch(), kUpdatePath);
    EXPECT_EQ(Requests("/res/android/game/").size(), 1u);
    EXPECT_EQ(hero, kServerHero);
    EXPECT_EQ(Launch(), kStorePath);
}

// A downloaded script archive that cannot be opened gives way to the packaged one in the same
// launch, and the next launch fetches it again.
TEST_F(LaunchRowsTest, ADamagedDownloadedScriptArchiveGivesWayToThePackagedOneAndIsRepaired) {
    fs::path scripts = install->CopyDemoScripts("server");
    std::ofstream(scripts / "main.lua", std::ios::trunc) << R"(
return { Init = function() engine.Debug.Log("[server scripts] Init") end, Preload = function() return 0 end }
)";
    install->SetServerScripts(scripts, install->scriptKey());
    InstallVersion2();
    ASSERT_EQ(LogCount("[server scripts] Init"), 1);
    fs::resize_file(install->persistent() / "data.ab", fs::file_size(install->persistent() / "data.ab") / 2);
    EXPECT_EQ(Launch(), kUpToDatePath);
    EXPECT_EQ(LogCount("ScriptManager: the downloaded script archive cannot be opened; loading the packaged one"), 1)
        << ProblemsLogged();
    EXPECT_EQ(LogCount("[server scripts]"), 0);
    EXPECT_EQ(StoredVersion(), 0);
    ClearRequests();
    EXPECT_EQ(Launch(), kUpdatePath);
    EXPECT_EQ(Requests("/res/android/data.ab").size(), 1u);
    EXPECT_EQ(LogCount("[server scripts] Init"), 1);
}
