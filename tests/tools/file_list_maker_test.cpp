// The file list maker: its list read back the way the shell reads it, its refusals, and the
// program's handling of the output file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/file_list.h"
#include "common/program.h"
#include "common/temp_dir.h"
#include "core/file_utils.h"
#include "core/game_tool.h"
#include "core/zip_utility.h"
#include "filelist_maker/file_list_maker.h"

using namespace tools;
using GameClient::FileListLine;
using GameClient::FileListReader;
using testsupport::TempDir;

namespace {

// Checks that lists from the file list maker can be read by the shell's own FileListReader.
// ParseManifest turns manifest text into ListedBundle records, and MakeFileList or
// MakeFileListText turns records plus a resource folder into a list; refusals arrive as
// FileListError. ReadBack closes the circle: it unzips a list, leaves the plain text in its out
// parameter and collects lines until Next returns false. Data that cannot be unzipped gives an
// empty vector and leaves the text untouched. The last test runs the built program and compares
// its output file across good and failing runs.
std::vector<FileListLine> ReadBack(const std::vector<uint8_t>& listFile, std::string& text) {
    std::optional<std::vector<uint8_t>> plain = GameClient::ZipUtility::UnzipData(listFile);
    if (!plain) return {};
    text.assign(plain->begin(), plain->end());
    FileListReader reader(text);
    std::vector<FileListLine> lines;
    for (FileListLine line; reader.Next(line);) lines.push_back(line);
    return lines;
}

// A file that cannot be read becomes the text "<missing>", so a comparison with real contents
// fails with a visible reason instead of an exception.
std::string FileBytes(const std::string& path) {
    std::optional<std::string> s = GameClient::FileUtils::GetStringFromFile(path);
    return s.value_or("<missing>");
}

}  // namespace

TEST(FileListMakerTest, ListReadsBackWithSizesChecksumsAndPriorities) {
    TempDir res;
    res.Write("ui/ui_initial.ab", "abc");
    res.Write("empty.ab", "");
    // Larger than the maker's read buffer, so the checksum is carried across pieces.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // Multiplying by 131 cycles through all 256 byte values, and the shifted term moves that cycle
    // by one every 2048 bytes: offset 0 holds 0 and offset 2048 holds 1. Neighbouring blocks
    // therefore differ, which constant filler would not give.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 11));
    res.Write("v2/big.bin", big);
    std::vector<ListedBundle> bundles = {
        {"ui/ui_initial.ab", "ui/ui_initial.ab", 10}, {"empty.ab", "empty.ab", -5}, {"big.ab", "v2/big.bin", 0}};

    std::string text;
    std::vector<FileListLine> lines = ReadBack(MakeFileList(res.str(), bundles), text);
    ASSERT_EQ(lines.size(), 3u) << text;
    for (const FileListLine& l : lines) EXPECT_TRUE(l.isEntry);
    // Computed over the whole buffer in one call, with the start value 0xFFFFFFFF that an empty
    // file reports as 4294967295.
    uint64_t bigCrc = GameClient::GameTool::GetCRC32(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(big.data()), big.size()), 0xFFFFFFFFu);
    struct Expected {
        const char *name, *path, *size, *priority;
        std::string checksum;
    } expected[] = {
        {"ui/ui_initial.ab", "ui/ui_initial.ab", "3", "10", "640302372"},  // the checksum's known value of "abc"
        {"empty.ab", "empty.ab", "0", "-5", "4294967295"},                 // nothing read: the start value
        {"big.ab", "v2/big.bin", "3145745", "0", std::to_string(bigCrc)},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(lines[i].bundleName, expected[i].name);
        EXPECT_EQ(lines[i].relativePath, expected[i].path);
        EXPECT_EQ(lines[i].size, expected[i].size);
        EXPECT_EQ(lines[i].checksum, expected[i].checksum);
        EXPECT_EQ(lines[i].priority, expected[i].priority);
    }
}

TEST(FileListMakerTest, ManifestTakesAlignedColumnsCommentsAndCrLf) {
    // The literals join into one text that mixes CRLF, LF and a last line with no line break at
    // all. The heading, the empty line and the tab-only line yield no bundle, so two remain.
    std::vector<ListedBundle> b = ParseManifest(
        "# name | path | priority\r\n"
        "\n"
        "  ui/ui_initial.ab |  ui/ui_initial.ab | 10 \r\n"
        "\t\n"
        "data.ab|scripts/data.ab|-3");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].name, "ui/ui_initial.ab");
    EXPECT_EQ(b[0].path, "ui/ui_initial.ab");
    EXPECT_EQ(b[0].priority, 10);
    EXPECT_EQ(b[1].name, "data.ab");
    EXPECT_EQ(b[1].path, "scripts/data.ab");
    EXPECT_EQ(b[1].priority, -3);
}

TEST(FileListMakerTest, RefusesBadManifestLinesNamingTheLine) {
    // 2147483648 is one more than a signed 32-bit integer can hold. The backslash and the doubled
    // slash are refused, not rewritten into normal form.
    struct Case {
        const char* manifest;
        const char* cause;
    } cases[] = {
        {"a.ab|a.ab", "2 fields"},           {"a.ab|a.ab|1|2", "4 fields"},        {"a.ab|a.ab|high", "priority"},
        {"a.ab|a.ab|", "priority"},          {"a.ab|a.ab|2147483648", "priority"}, {"|a.ab|1", "bundle name"},
        {"../a.ab|a.ab|1", "bundle name"},   {"a.ab|/etc/passwd|1", "path"},       {"a.ab|sub\\a.ab|1", "normal form"},
        {"a.ab|sub//a.ab|1", "normal form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        try {
            ParseManifest(std::string("# first\nok.ab|ok.ab|0\n") + c.manifest + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const FileListError& e) {
            EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }
}

TEST(FileListMakerTest, RefusesBundlesTheListCannotHoldOrTheFolderLacks) {
    TempDir res;
    res.Write("a.ab", "a");
    res.Write("sub/b.ab", "b");
    // Records are built by hand, bypassing ParseManifest, which splits at '|' and so could not
    // deliver a name containing it. The duplicate pair points at two different existing files, so
    // the repeated name alone is at fault.
    struct Case {
        const char* what;
        std::vector<ListedBundle> bundles;
        const char* cause;
    } cases[] = {
        {"missing file", {{"c.ab", "c.ab", 0}}, "no such file"},
        {"a folder", {{"sub", "sub", 0}}, "no such file"},
        {"name twice", {{"a.ab", "a.ab", 0}, {"a.ab", "sub/b.ab", 1}}, "listed twice"},
        {"separator in the name", {{"a|b.ab", "a.ab", 0}}, "'|'"},
        {"separator in the path", {{"a.ab", "a|b.ab", 0}}, "'|'"},
        {"line break in the name", {{"a\nb.ab", "a.ab", 0}}, "not a relative path"},
        {"climbing path", {{"a.ab", "sub/../../a.ab", 0}}, "not a relative path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            MakeFileListText(res.str(), c.bundles);
            ADD_FAILURE() << "accepted";
        } catch (const FileListError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(MakeFileListText(res / "nowhere", {{"a.ab", "a.ab", 0}}), FileListError);
}

TEST(FileListMakerProgramTest, WritesTheListAndLeavesItWholeWhenInputIsBad) {
    TempDir dir;
    dir.Write("res/ui/ui_initial.ab", "abc");
    dir.Write("good.txt", "ui/ui_initial.ab|ui/ui_initial.ab|7\n");
    // The out folder does not exist yet; the program has to create it.
    std::string output = dir / "out/filelist_2.db";

    toolstest::ProgramResult r = toolstest::RunProgram(FILELIST_MAKER_PROGRAM, {dir / "res", dir / "good.txt", output});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string written = FileBytes(output);
    std::string text;
    std::vector<FileListLine> lines = ReadBack(std::vector<uint8_t>(written.begin(), written.end()), text);
    EXPECT_EQ(text, "ui/ui_initial.ab|ui/ui_initial.ab|3|640302372|7\n");

    // The first line is valid, so the failure comes only at the second bundle, when part of a list
    // could already have been produced.
    dir.Write("bad.txt", "ui/ui_initial.ab|ui/ui_initial.ab|7\nmissing.ab|missing.ab|1\n");
    r = toolstest::RunProgram(FILELIST_MAKER_PROGRAM, {dir / "res", dir / "bad.txt", output});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no such file"), std::string::npos) << r.err;
    EXPECT_EQ(FileBytes(output), written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);  // no temporary left

    r = toolstest::RunProgram(FILELIST_MAKER_PROGRAM, {dir / "res", dir / "no-manifest.txt", output});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot read the manifest"), std::string::npos) << r.err;
    // Status 2 marks a wrong command line, status 1 input that could not be used.
    EXPECT_EQ(toolstest::RunProgram(FILELIST_MAKER_PROGRAM, {dir / "res"}).exitCode, 2);
}
