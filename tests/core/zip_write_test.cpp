#include <zip.h>

#include "core/zip_utility.h"
#include "zip_test_support.h"

using GameClient::ZipError;
using GameClient::ZipUtility;
using namespace ziptest;
namespace fs = std::filesystem;

namespace {

// What libzip makes of one entry: its bytes, or the libzip error code of opening or reading it.
struct LibzipRead {
    std::string data;
    // Zero means the entry was read to its end; otherwise data may hold the part that came before
    // the error.
    int error = 0;
};

// A null password means that none is set, which is how the tests provoke libzip's "no password"
// error.
LibzipRead ReadWithLibzip(const std::string& zipPath, const std::string& entry, const char* password) {
    int code = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive whose headers
    // disagree fails to open.
    zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) return {"", code};
    if (password) zip_set_default_password(za, password);
    LibzipRead r;
    if (zip_file_t* f = zip_fopen(za, entry.c_str(), 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) r.data.append(buf, static_cast<size_t>(n));
        // zip_fread gives 0 at the end and a negative value on error. The error belongs to the
        // open entry, so it is taken before that is closed.
        if (n < 0) r.error = zip_error_code_zip(zip_file_get_error(f));
        zip_fclose(f);
    } else {
        r.error = zip_error_code_zip(zip_get_error(za));
    }
    // Frees the archive without writing anything back, which suits a handle used only for reading.
    zip_discard(za);
    return r;
}

}  // namespace

class ZipWrite : public ZipTest {
protected:
    // res/ with two files, an empty one, a UTF-8 name and a sub-folder.
    void MakeTree() {
        dir.Write("src/res/a.txt", "alpha alpha alpha");
        dir.Write("src/res/z.txt", "zulu");
        dir.Write("src/res/empty.txt", "");
        dir.Write("src/res/지도.txt", "map");
        dir.Write("src/res/img/b.png", std::string(300, '\x89'));
    }
    std::string Src(const std::string& rel = "") const { return dir / ("src/" + rel); }
    // The initializer needs dir, which is ready by then because base class members are constructed
    // first.
    std::string zip = dir / "out.zip";
};

TEST_F(ZipWrite, FolderArchiveListsTheFolderThenItsFilesThenItsSubFolders) {
    MakeTree();
    ASSERT_TRUE(ZipUtility::ZipDir(Src("res"), zip, ""));
    // Files come before sub-folders, each group sorted by name. The UTF-8 name follows z.txt
    // because its first byte is above the ASCII range.
    EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"res/", "res/a.txt", "res/empty.txt", "res/z.txt",
                                                         "res/지도.txt", "res/img/", "res/img/b.png"}));
    for (const auto& e : CentralDirectory(ReadAll(zip))) {
        // Method 8 is deflate, expected here even for folders and empty files.
        EXPECT_EQ(e.method, 8) << e.name;
        // The date packs years since 1980, month and day, so 0, 1 and 1 give 33. A fixed date
        // keeps the files' own times out of the archive.
        EXPECT_EQ(e.date, (0 << 9 | 1 << 5 | 1)) << e.name;  // 1980-01-01
        EXPECT_EQ(e.time, 0) << e.name;
        EXPECT_EQ(e.flags, 1 << 11) << e.name;  // UTF-8 names, not encrypted
    }
    EXPECT_EQ(ReadWithLibzip(zip, "res/img/b.png", nullptr).data, std::string(300, '\x89'));
    EXPECT_EQ(ReadWithLibzip(zip, "res/지도.txt", nullptr).data, "map");
    EXPECT_TRUE(logs.empty());
}

TEST_F(ZipWrite, InfoZipExtractsOurArchivesWithAndWithoutPassword) {
    MakeTree();
    for (std::string password : {"", "s3cret pass"}) {
        SCOPED_TRACE("password '" + password + "'");
        ASSERT_TRUE(ZipUtility::ZipDir(Src("res"), zip, password));
        // unzip asks before it overwrites, so files from the previous pass would get in the way.
        fs::remove_all(dir / "unzipped");
        std::string pass = password.empty() ? "" : "-P " + Quote(password) + " ";
        ASSERT_EQ(RunCommand("unzip -qq " + pass + Quote(zip) + " -d " + Quote(dir / "unzipped")), 0);
        EXPECT_EQ(Snapshot(dir / "unzipped"), Snapshot(Src()));
    }
    // A wrong password fails: mostly at the check byte, one time in 256 at the data's CRC.
    EXPECT_NE(RunCommand("unzip -qq -P wrong " + Quote(zip) + " -d " + Quote(dir / "wrong") + " 2>/dev/null"), 0);
    // The archive still in place is the one from the loop's last pass, the one with the password.
    EXPECT_EQ(RunCommand("unzip -qq -t -P " + Quote("s3cret pass") + " " + Quote(zip)), 0);
}

TEST_F(ZipWrite, LibzipReadsThePasswordArchiveOnlyWithItsPassword) {
    MakeTree();
    ASSERT_TRUE(ZipUtility::ZipDir(Src("res"), zip, "pw"));
    // Bit 0 marks encryption and bit 11 UTF-8 names, together 2049; folder entries carry both as
    // well.
    for (const auto& e : CentralDirectory(ReadAll(zip))) EXPECT_EQ(e.flags, 1 << 11 | 1) << e.name;
    EXPECT_EQ(ReadWithLibzip(zip, "res/a.txt", "pw").data, "alpha alpha alpha");
    EXPECT_EQ(ReadWithLibzip(zip, "res/empty.txt", "pw").data, "");
    EXPECT_EQ(ReadWithLibzip(zip, "res/a.txt", nullptr).error, ZIP_ER_NOPASSWD);
    // The one-byte password check lets one wrong password in 256 through to the data, which
    // then fails to inflate or to match its CRC.
    LibzipRead wrong = ReadWithLibzip(zip, "res/a.txt", "wrong");
    EXPECT_NE(wrong.error, 0);
    EXPECT_NE(wrong.data, "alpha alpha alpha");
}

TEST_F(ZipWrite, FilterLeavesOutMatchingFoldersWhereverTheyLie) {
    dir.Write("src/res/keep.txt", "k");
    dir.Write("src/res/skip.log", "l");
    dir.Write("src/res/Temp/t.txt", "t");
    dir.Write("src/res/sub/Temp/deep.txt", "d");
    dir.Write("src/res/sub/Temp.txt", "a file named like the folder stays");
    std::vector<std::pair<std::string, bool>> asked;
    auto filter = [&](const std::string& name, bool isDir) {
        asked.emplace_back(name, isDir);
        return (isDir && name == "Temp") || (!isDir && name.ends_with(".log"));
    };
    ASSERT_TRUE(ZipUtility::ZipDir(Src("res"), zip, "", filter));
    EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"res/", "res/keep.txt", "res/sub/", "res/sub/Temp.txt"}));
    EXPECT_EQ(asked.front(), (std::pair<std::string, bool>{"res", true}));
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair<std::string, bool>{"Temp.txt", false}), asked.end());
}

TEST_F(ZipWrite, MissingSourcesLeaveAnEmptyValidArchiveAndGiveFalse) {
    dir.Write("src/folder/x", "x");
    struct Case {
        const char* what;
        std::function<bool()> zip;
        const char* log;
    } cases[] = {
        {"ZipDir of a missing folder", [&] { return ZipUtility::ZipDir(Src("nothing"), zip, ""); },
         "[ZipUtility.ZipDirectory]: no such folder"},
        {"ZipFile of a missing file", [&] { return ZipUtility::ZipFile(Src("nothing"), zip, "pw"); },
         "[ZipUtility.ZipFile]: no such file"},
        {"ZipFile of a folder", [&] { return ZipUtility::ZipFile(Src("folder"), zip, ""); },
         "[ZipUtility.ZipFile]: no such file"},
    };
    for (const auto& c : cases) {
        logs.clear();
        // An archive left by the previous case could otherwise pass for the result of this one.
        fs::remove(zip);
        EXPECT_FALSE(c.zip()) << c.what;
        EXPECT_TRUE(Logged(engine::LogType::Error, c.log)) << c.what;
        EXPECT_EQ(ReadAll(zip).size(), 22u) << c.what;  // the end record alone
        int code = 0;
        zip_t* za = zip_open(zip.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        ASSERT_NE(za, nullptr) << c.what;
        EXPECT_EQ(zip_get_num_entries(za, 0), 0);
        zip_discard(za);
    }
}

TEST_F(ZipWrite, SingleFileGoesUnderItsName) {
    std::string file = dir.Write("src/deep/inside/notes.txt", "n");
    ASSERT_TRUE(ZipUtility::ZipFile(file, zip, ""));
    EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(ReadWithLibzip(zip, "notes.txt", nullptr).data, "n");
}

TEST_F(ZipWrite, FileListAddsEachItemAndStopsAtTheFirstThatFails) {
    std::string one = dir.Write("src/one.txt", "1");
    dir.Write("src/pack/two.txt", "2");
    std::string three = dir.Write("src/three.txt", "3");
    ASSERT_TRUE(ZipUtility::ZipFileList({one, Src("pack"), three}, zip, ""));
    EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"one.txt", "pack/", "pack/two.txt", "three.txt"}));

    // The items before the missing one stay in the archive, while three.txt is not added although
    // it exists.
    EXPECT_FALSE(ZipUtility::ZipFileList({one, Src("pack"), Src("missing"), three}, zip, ""));
    EXPECT_TRUE(Logged(engine::LogType::Error, "[ZipUtility.ZipFile]: no such file or folder: " + Src("missing")));
    EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"one.txt", "pack/", "pack/two.txt"}));
}

TEST_F(ZipWrite, FolderThatLostAFileReportsFailureButKeepsTheRest) {
    dir.Write("src/res/a.txt", "a");
    dir.Write("src/res/b.txt", "b");
    dir.Write("src/res/c.txt", "c");
    dir.Write("src/res/sub/d.txt", "d");
    // b.txt vanishes after the folder was listed, just before it is read.
    auto filter = [&](const std::string& name, bool) {
        if (name == "a.txt") fs::remove(Src("res/b.txt"));
        return false;
    };
    EXPECT_FALSE(ZipUtility::ZipDir(Src("res"), zip, "hunter2", filter));
    EXPECT_EQ(EntryNames(zip),
              (std::vector<std::string>{"res/", "res/a.txt", "res/c.txt", "res/sub/", "res/sub/d.txt"}));
    EXPECT_TRUE(Logged(engine::LogType::Error, "[ZipUtility.ZipFile]: no such file: " + Src("res/b.txt")));
    EXPECT_FALSE(AnyLogContains("hunter2"));

    // In a list, that folder is an item that failed: the list stops there.
    std::string after = dir.Write("src/after.txt", "x");
    dir.Write("src/res/b.txt", "b");
    EXPECT_FALSE(ZipUtility::ZipFileList({Src("res"), after}, zip, "", filter));
    EXPECT_EQ(EntryNames(zip).back(), "res/sub/d.txt");
}

TEST_F(ZipWrite, LinkedFoldersAreNotFollowed) {
    dir.Write("src/res/a.txt", "a");
    dir.Write("src/elsewhere/e.txt", "e");
    // Following this link would lead back into res without end.
    fs::create_directory_symlink(Src("res"), Src("res/loop"));  // points back at itself
    fs::create_directory_symlink(Src("elsewhere"), Src("res/away"));
    fs::create_symlink(Src("elsewhere/e.txt"), Src("res/linked.txt"));  // a linked file is its content
    // Skipping a linked folder only warns, so the result is still true.
    ASSERT_TRUE(ZipUtility::ZipDir(Src("res"), zip, ""));
    EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{"res/", "res/a.txt", "res/linked.txt"}));
    EXPECT_TRUE(Logged(engine::LogType::Warning, "[ZipUtility.ZipDirectory]: not following the linked folder"));
}

TEST_F(ZipWrite, ArchiveInsideTheFolderIsNotAddedToItself) {
    dir.Write("src/res/a.txt", "a");
    // The archive is being written inside the very folder it packs, so it has to be recognized and
    // left out.
    ASSERT_TRUE(ZipUtility::ZipDir(Src("res"), Src("res/self.zip"), ""));
    EXPECT_EQ(EntryNames(Src("res/self.zip")), (std::vector<std::string>{"res/", "res/a.txt"}));
}

TEST_F(ZipWrite, FolderPathsEndingInASeparatorOrDotNameTheFolder) {
    dir.Write("src/res/a.txt", "a");
    // The last part of these paths is empty, "." or "..", so the name must come from the resolved
    // folder. "res/sub/.." resolves only while sub exists, which is why each pass creates it first
    // and removes it afterwards.
    for (std::string path : {Src("res/"), Src("res/."), Src("res/sub/..")}) {
        fs::create_directories(Src("res/sub"));
        ASSERT_TRUE(ZipUtility::ZipDir(path, zip, "")) << path;
        EXPECT_EQ(EntryNames(zip).front(), "res/") << path;
        fs::remove(Src("res/sub"));
    }
}

TEST_F(ZipWrite, ASavePathThatCannotBeCreatedRaises) {
    dir.Write("src/a.txt", "a");
    // The missing parent folders are not created on the caller's behalf.
    EXPECT_THROW(ZipUtility::ZipFile(Src("a.txt"), dir / "no/such/folder/out.zip", ""), ZipError);
}
