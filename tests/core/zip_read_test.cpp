#include "core/zip_utility.h"
#include "core/zip_writer.h"
#include "zip_test_support.h"

using GameClient::ZipError;
using GameClient::ZipUtility;
using GameClient::ZipWriter;
using namespace ziptest;
namespace fs = std::filesystem;

namespace {

// The span only views the characters of the text, so nothing is copied here and the text must live
// through the call.
void AddText(ZipWriter& w, const std::string& name, const std::string& text) {
    w.AddFile(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// An archive with the entries given, in order; a name ending in "/" is a folder entry.
void WriteArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::string& password = "") {
    ZipWriter w(path, 6, password);
    for (const auto& [name, text] : entries) {
        if (name.ends_with("/"))
            w.AddFolder(name);
        else
            AddText(w, name, text);
    }
    w.Finish();
}

// Passes through mem.zip in the test's folder, which the next call overwrites; the returned bytes
// are independent of it.
Bytes ArchiveBytes(const testsupport::TempDir& dir, const std::vector<std::pair<std::string, std::string>>& entries) {
    WriteArchive(dir / "mem.zip", entries);
    return ReadAll(dir / "mem.zip");
}

}  // namespace

using Unzip = ZipTest;

TEST_F(Unzip, ExtractsOurFolderArchiveWithItsPasswordOverExistingFiles) {
    dir.Write("src/res/a.txt", "alpha");
    dir.Write("src/res/img/b.png", std::string(70'000, 'b'));
    dir.Write("src/res/지도.txt", "map");
    ASSERT_TRUE(ZipUtility::ZipDir(dir / "src/res", dir / "res.zip", "pw"));
    // The old text is longer than "alpha", so overwriting without cutting the file would leave a
    // tail that the snapshot shows.
    dir.Write("out/res/a.txt", "old content that is longer");
    ASSERT_TRUE(ZipUtility::UnzipFile(dir / "res.zip", dir / "out", "pw"));
    EXPECT_EQ(Snapshot(dir / "out"), Snapshot(dir / "src"));
    EXPECT_TRUE(logs.empty());
}

TEST_F(Unzip, ExtractsInfoZipArchives) {
    dir.Write("src/res/a.txt", "alpha");
    dir.Write("src/res/sub/c.txt", std::string(10'000, 'c'));
    for (std::string password : {"", "pw"}) {
        SCOPED_TRACE("password '" + password + "'");
        fs::remove(dir / "theirs.zip");
        fs::remove_all(dir / "out");
        std::string pass = password.empty() ? "" : "-P " + password + " ";
        ASSERT_EQ(RunCommand("cd " + Quote(dir / "src") + " && zip -qr " + pass + Quote(dir / "theirs.zip") + " res"),
                  0);
        ASSERT_TRUE(ZipUtility::UnzipFile(dir / "theirs.zip", dir / "out", password));
        EXPECT_EQ(Snapshot(dir / "out"), Snapshot(dir / "src"));
    }
}

TEST_F(Unzip, WrongOrMissingPasswordFailsWithoutLoggingIt) {
    WriteArchive(dir / "secret.zip", {{"a.txt", "a"}}, "correct horse");
    for (std::string password : {"wrong battery", ""}) {
        // Without this, the message from the first password could satisfy the check for the
        // second.
        logs.clear();
        EXPECT_FALSE(ZipUtility::UnzipFile(dir / "secret.zip", dir / "out", password));
        // Refused at the check byte ("cannot open"), or one time in 256 at the data ("cannot read").
        EXPECT_TRUE(Logged(engine::LogType::Error, "[ZipUtility.UnzipFile]: cannot open entry a.txt") ||
                    Logged(engine::LogType::Error, "[ZipUtility.UnzipFile]: cannot read entry a.txt"));
        EXPECT_FALSE(fs::exists(dir / "out/a.txt"));
        EXPECT_FALSE(AnyLogContains("correct horse"));
        // A search for an empty text succeeds in any message, so the check makes sense only for a
        // real password.
        if (!password.empty()) {
            EXPECT_FALSE(AnyLogContains(password));
        }
    }
}

TEST_F(Unzip, AFileWhoseFolderHasNoEntryFailsThere) {
    WriteArchive(dir / "a.zip", {{"first.txt", "1"}, {"sub/x.txt", "x"}, {"last.txt", "2"}});
    EXPECT_FALSE(ZipUtility::UnzipFile(dir / "a.zip", dir / "out", ""));
    EXPECT_TRUE(Logged(engine::LogType::Error, "[ZipUtility.UnzipFile]: cannot create"));
    // Entries are handled in archive order and a missing parent folder is not created. first.txt
    // is already out when sub/x.txt fails, and last.txt is never reached.
    EXPECT_EQ(Snapshot(dir / "out"), (std::map<std::string, std::string>{{"first.txt", "1"}}));
}

TEST_F(Unzip, EntriesThatClimbOutOfTheFolderAreSkipped) {
    const std::string absolute = dir / "abs.txt";
    WriteArchive(dir / "evil.zip", {{"../up.txt", "x"},
                                    {"a\\..\\..\\back.txt", "x"},
                                    {"sub/../../../deep.txt", "x"},
                                    {absolute, "x"},
                                    {"\\root.txt", "x"},
                                    {"a/../ok.txt", "ok"},
                                    {"./dot.txt", "dot"},
                                    {"win\\", ""},
                                    {"win\\w.txt", "w"}});
    ASSERT_TRUE(ZipUtility::UnzipFile(dir / "evil.zip", dir / "box/out", ""));
    EXPECT_EQ(
        Snapshot(dir / "box"),
        (std::map<std::string, std::string>{
            {"out/", ""}, {"out/ok.txt", "ok"}, {"out/dot.txt", "dot"}, {"out/win/", ""}, {"out/win/w.txt", "w"}}));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(dir / "up.txt"));
    EXPECT_FALSE(fs::exists(dir / "back.txt"));
    EXPECT_FALSE(fs::exists("/root.txt"));
    EXPECT_TRUE(Logged(engine::LogType::Warning, "[ZipUtility.UnzipFile]: skipped the entry ../up.txt"));
}

// A link that already stands inside the folder leads out of it: an entry whose path crosses
// one is skipped as one climbing out through ".." is, whatever the link points at.
TEST_F(Unzip, EntriesThatCrossALinkInTheFolderAreSkipped) {
    fs::create_directories(dir / "outside");
    fs::create_directories(dir / "box/out/real");
    fs::create_directory_symlink(dir / "outside", dir / "box/out/link");
    fs::create_directory_symlink("real", dir / "box/out/inner");  // a link that stays inside is crossed too
    WriteArchive(dir / "links.zip", {{"link/x.txt", "x"},
                                     {"link/", ""},
                                     {"link/deep/", ""},
                                     {"link/deep/y.txt", "y"},
                                     {"inner/z.txt", "z"},
                                     {"real/ok.txt", "ok"}});
    ASSERT_TRUE(ZipUtility::UnzipFile(dir / "links.zip", dir / "box/out", ""));
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    EXPECT_EQ(ReadAll(dir / "box/out/real/ok.txt"), ToBytes("ok"));
    EXPECT_FALSE(fs::exists(dir / "box/out/real/z.txt"));
    EXPECT_TRUE(Logged(engine::LogType::Warning, "[ZipUtility.UnzipFile]: skipped the entry link/x.txt"));
    EXPECT_TRUE(Logged(engine::LogType::Warning, "[ZipUtility.UnzipFile]: skipped the entry inner/z.txt"));
}

TEST_F(Unzip, TotalSizeIsCappedAndNoHalfFileStays) {
    WriteArchive(dir / "big.zip", {{"one.bin", std::string(1000, '1')}, {"two.bin", std::string(1000, '2')}});
    // The cap covers the sum of the entries: one.bin uses 1000 of the 1500 bytes, which leaves 500
    // for two.bin. Exactly 2000 is enough for both.
    EXPECT_FALSE(ZipUtility::UnzipFile(dir / "big.zip", dir / "out", "", 1500));
    EXPECT_TRUE(Logged(engine::LogType::Error, "[ZipUtility.UnzipFile]: entry two.bin is larger than 500 bytes"));
    EXPECT_EQ(Snapshot(dir / "out"), (std::map<std::string, std::string>{{"one.bin", std::string(1000, '1')}}));
    EXPECT_TRUE(ZipUtility::UnzipFile(dir / "big.zip", dir / "out2", "", 2000));
}

TEST_F(Unzip, ADamagedEntryNeverReplacesTheFileItWouldOverwrite) {
    WriteArchive(dir / "a.zip", {{"a.txt", std::string(5000, 'n')}});
    Bytes zip = ReadAll(dir / "a.zip");
    auto entry = CentralDirectory(zip).at(0);
    // The CRC is changed alike in the central and the local header, so the two agree with each
    // other and only the data contradicts them. The mismatch then shows while the entry is read,
    // not when it is opened.
    PutU32(zip, entry.centralOffset + 16, entry.crc ^ 1);
    PutU32(zip, entry.localOffset + 14, entry.crc ^ 1);
    WriteAll(dir / "a.zip", zip);
    dir.Write("out/a.txt", "the good old file");
    EXPECT_FALSE(ZipUtility::UnzipFile(dir / "a.zip", dir / "out", ""));
    EXPECT_TRUE(Logged(engine::LogType::Error, "[ZipUtility.UnzipFile]: cannot read entry a.txt"));
    // The snapshot proves two things: the old content survived, and no partly written file was
    // left beside it.
    EXPECT_EQ(Snapshot(dir / "out"), (std::map<std::string, std::string>{{"a.txt", "the good old file"}}));
}

TEST_F(Unzip, BadArgumentsAndArchivesGiveFalse) {
    dir.Write("junk.zip", "this is not an archive");
    dir.Write("empty.zip", "");
    struct Case {
        // In the last case both the archive and the folder are bad; the expected message shows
        // that the folder is checked first.
        std::string file, folder, log;
    } cases[] = {
        {dir / "missing.zip", dir / "out", "[ZipUtility.UnzipFile]: cannot open " + (dir / "missing.zip")},
        {dir / "junk.zip", dir / "out", "[ZipUtility.UnzipFile]: cannot open " + (dir / "junk.zip")},
        {dir / "empty.zip", dir / "out", "[ZipUtility.UnzipFile]: cannot open " + (dir / "empty.zip")},
        {dir / "junk.zip", "", "[ZipUtility.UnzipFile]: no destination folder"},
    };
    for (const auto& c : cases) {
        logs.clear();
        EXPECT_FALSE(ZipUtility::UnzipFile(c.file, c.folder, "")) << c.log;
        EXPECT_TRUE(Logged(engine::LogType::Error, c.log)) << c.log;
    }
    // An archive that cannot be opened must not leave even an empty destination folder.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

using ZipInMemory = ZipTest;

TEST_F(ZipInMemory, FindsEntriesWithoutRegardToLetterCase) {
    auto reader = ZipUtility::CreateZipFile(
        ArchiveBytes(dir, {{"lua/", ""}, {"lua/main.lua", "print(1)"}, {"lua/MAIN.LUA", "second"}, {"b.lua", ""}}), "");
    // Two names differ only in letter case, and the first in archive order wins.
    EXPECT_EQ(ToText(*ZipUtility::GetUnzipData(reader, "LUA/Main.lua", "")), "print(1)");
    // An empty entry gives an empty value, which is not the same as the missing value for an
    // unknown name. The whole path has to match: neither a name without its extension nor one
    // without its folder is found.
    EXPECT_EQ(ZipUtility::GetUnzipData(reader, "b.lua", ""), Bytes{});
    EXPECT_FALSE(ZipUtility::GetUnzipData(reader, "lua/main", ""));
    EXPECT_FALSE(ZipUtility::GetUnzipData(reader, "main.lua", ""));
}

TEST_F(ZipInMemory, DeclaredSizesAndCrcAreCheckedNotTrusted) {
    const std::string text(20'000, 's');
    Bytes good = ArchiveBytes(dir, {{"main.lua", text}});
    const auto entry = CentralDirectory(good).at(0);
    // Each case patches the same field in both headers, at its own offset in each. The real size
    // is 20,000, so the near misses declare 19,900 and 20,100.
    struct Case {
        const char* what;
        size_t centralField, localField;
        uint32_t value;
    } cases[] = {
        {"size declared smaller", 24, 22, entry.size - 100},
        {"size declared larger", 24, 22, entry.size + 100},
        {"size declared huge", 24, 22, 0xFFFFFFF0u},
        {"wrong CRC", 16, 14, entry.crc ^ 0x80},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        PutU32(bad, entry.centralOffset + c.centralField, c.value);
        PutU32(bad, entry.localOffset + c.localField, c.value);
        // Opening still succeeds with the altered headers; the contradiction raises only when the
        // entry is fetched.
        auto reader = ZipUtility::CreateZipFile(bad, "");
        EXPECT_THROW(ZipUtility::GetUnzipData(reader, "main.lua", ""), ZipError) << c.what;
    }
    auto reader = ZipUtility::CreateZipFile(good, "");
    EXPECT_EQ(ToText(*ZipUtility::GetUnzipData(reader, "main.lua", "")), text);
    // The caller's cap has its own exception type, so going over it can be told apart from a
    // damaged archive.
    EXPECT_THROW(ZipUtility::GetUnzipData(reader, "main.lua", "", text.size() - 1), std::overflow_error);
}

TEST_F(ZipInMemory, BadBytesRaise) {
    EXPECT_THROW(ZipUtility::CreateZipFile({}, ""), ZipError);
    // The bytes start like a local file header, but there is no end record to find a directory by.
    EXPECT_THROW(ZipUtility::CreateZipFile(ToBytes("PK\x03\x04 but nothing more"), ""), ZipError);
    // Archives in memory are read without a password, so an encrypted entry cannot be read.
    WriteArchive(dir / "enc.zip", {{"main.lua", "x"}}, "pw");
    auto reader = ZipUtility::CreateZipFile(ReadAll(dir / "enc.zip"), "pw");
    EXPECT_THROW(ZipUtility::GetUnzipData(reader, "main.lua", "pw"), ZipError);
}
