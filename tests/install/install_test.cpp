// The build installed into a fresh prefix, as a packager or a game team installs it: the
// programs run from there and find the game core in the prefix's library folder; each native
// library exports exactly the entries its installed C header declares, and that header is C.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/program.h"
#include "common/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using toolstest::ProgramResult;
using toolstest::RunProgram;

namespace {

struct Library {
    const char* file;    // under lib/
    const char* header;  // under include/
    const char* macro;   // the export macro that starts each declaration
};

const std::vector<Library> kLibraries = {
    {"libtolvane.so", "tolvane.h", "TOLVANE_API"},
    {"libCvImSdk.so", "cvimsdk.h", "CVIM_API"},
};

std::string ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The functions a header declares: each line "MACRO <result> Name(".
std::set<std::string> Declared(const fs::path& header, const std::string& macro) {
    const std::regex declaration("^" + macro + R"(\b[^(]*\b([A-Za-z_]\w*)\s*\()");
    std::set<std::string> names;
    std::istringstream lines(ReadFile(header));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, declaration)) names.insert(m[1]);
    }
    return names;
}

// The dynamic symbols the library defines, as the dynamic linker offers them to a caller.
std::set<std::string> Exported(const fs::path& library) {
    ProgramResult r = RunProgram(NM_PROGRAM, {"-D", "--defined-only", library.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto space = line.find_last_of(' ');
        if (space != std::string::npos) names.insert(line.substr(space + 1));
    }
    return names;
}

class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        _prefix = new TempDir;
        _install = new ProgramResult(RunProgram(CMAKE_PROGRAM, {"--install", BUILD_DIR, "--prefix", _prefix->str()}));
    }
    static void TearDownTestSuite() {
        delete _install;
        delete _prefix;
    }
    void SetUp() override { ASSERT_EQ(_install->exitCode, 0) << _install->out << _install->err; }

    static fs::path Prefix() { return _prefix->path(); }

private:
    static inline TempDir* _prefix = nullptr;
    static inline ProgramResult* _install = nullptr;
};

}  // namespace

TEST_F(InstallTest, PutsTheProgramsLibrariesAndHeadersInTheUsualFolders) {
    for (const char* program :
         {"gameshell", "keygen", "publisher", "bundle_packer", "archive_packer", "filelist_maker"}) {
        fs::path path = Prefix() / "bin" / program;
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << path;
    }
    for (const Library& lib : kLibraries) {
        EXPECT_TRUE(fs::is_regular_file(Prefix() / "lib" / lib.file)) << lib.file;
        EXPECT_TRUE(fs::is_regular_file(Prefix() / "include" / lib.header)) << lib.header;
    }
}

TEST_F(InstallTest, TheInstalledProgramsRunAndFindTheGameCoreInThePrefix) {
    ProgramResult version = RunProgram((Prefix() / "bin/gameshell").string(), {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, std::string(SHELL_VERSION) + "\n");

    // The packer enciphers through libtolvane.so, which it loads by name at run time: nothing
    // lies beside bin/archive_packer, so it must find the library in the prefix's lib/.
    TempDir work;
    ProgramResult keys = RunProgram((Prefix() / "bin/keygen").string(), {work / "keys"});
    ASSERT_EQ(keys.exitCode, 0) << keys.err;
    work.Write("scripts/main.lua", "return {}\n");
    ProgramResult pack = RunProgram(
        (Prefix() / "bin/archive_packer").string(),
        {work / "scripts", work / "data.ab", work / "keys/script_seed.txt", work / "keys/script_signing_key.pem"});
    EXPECT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_TRUE(fs::is_regular_file(work / "data.ab"));
}

TEST_F(InstallTest, EachLibraryExportsExactlyTheEntriesItsHeaderDeclares) {
    for (const Library& lib : kLibraries) {
        SCOPED_TRACE(lib.file);
        std::set<std::string> declared = Declared(Prefix() / "include" / lib.header, lib.macro);
        EXPECT_GT(declared.size(), 10u) << "the header's declarations were not recognised";
        EXPECT_EQ(Exported(Prefix() / "lib" / lib.file), declared);
    }
}

TEST_F(InstallTest, TheHeadersAreCAndAProgramLinksAgainstTheInstalledLibraries) {
    TempDir work;
    std::string source = work.Write("probe.c",
                                    "#include <cvimsdk.h>\n"
                                    "#include <tolvane.h>\n"
                                    "int main(void) {\n"
                                    "    CloudVoice_IM_Release();\n"
                                    "    return GameTool_GetDecryptKey();\n"
                                    "}\n");
    ProgramResult r = RunProgram(
        C_COMPILER, {"-std=c11", "-Wall", "-Wextra", "-Werror", "-pedantic", "-I" + (Prefix() / "include").string(),
                     source, "-o", work / "probe", "-L" + (Prefix() / "lib").string(), "-ltolvane", "-lCvImSdk"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}
