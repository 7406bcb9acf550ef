// The packed file: what the writer makes, what the reader accepts, and every kind of damage
// it must refuse cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "bundle_fixture.h"
#include "bundle_fixtures/bundle_surgery.h"
#include "common/temp_dir.h"
#include "platform/bundles/bundle_file.h"
#include "platform/bundles/bundle_source.h"
#include "platform/bundles/limits.h"
#include "platform/bundles/resource_path.h"

using namespace engine;
using testsupport::Reseal;

namespace {

// The tests that patch bytes rely on this exact content: the names set where the strings lie, and
// "second" is the entry at index 1 that they damage. A change here has to be carried over to the
// offsets worked out in those tests.
std::vector<uint8_t> SampleFile() {
    BundleWriter w("ui/sample.ab");
    EXPECT_TRUE(w.AddDependency("ui/common.ab").ok());
    EXPECT_TRUE(w.AddAsset("first", "TextAsset", R"({"text":"one"})").ok());
    EXPECT_TRUE(w.AddAsset("second", "TextAsset", "{}", {1, 2, 3, 4, 5}).ok());
    EXPECT_TRUE(w.AddAsset("third", "Font", R"({"baseSize":20})").ok());
    std::vector<uint8_t> out;
    EXPECT_TRUE(w.Finish(out).ok());
    return out;
}

// Also checks, on every call, that a file object is handed out exactly when the status is ok, so
// no refused input leaves a half-read file behind.
BundleStatus OpenBytes(std::vector<uint8_t> bytes) {
    std::unique_ptr<BundleFile> f;
    BundleStatus s = BundleFile::Open(std::move(bytes), f);
    EXPECT_EQ(s.ok(), f != nullptr);
    return s;
}

}  // namespace

TEST(BundleFormat, RoundTripKeepsNamesDependenciesTypesAndPayloads) {
    std::unique_ptr<BundleFile> f;
    ASSERT_TRUE(BundleFile::Open(SampleFile(), f).ok());
    EXPECT_EQ(f->bundleName(), "ui/sample.ab");
    EXPECT_EQ(f->dependencies(), std::vector<std::string>{"ui/common.ab"});
    ASSERT_EQ(f->entries().size(), 3u);
    EXPECT_EQ(f->typeNames().size(), 2u);  // shared by the two text assets

    const auto* first = f->Find("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(f->TypeName(*first), "TextAsset");
    EXPECT_EQ(f->Fields(*first), R"({"text":"one"})");
    EXPECT_TRUE(f->Blob(*first).empty());

    const auto* second = f->Find("second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(f->Fields(*second), "{}");
    auto blob = f->Blob(*second);
    EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(f->TypeName(*f->Find("third")), "Font");
    EXPECT_EQ(f->Find("fourth"), nullptr);
}

// A bundle without assets is valid: zero entries must not be taken for a damaged index.
TEST(BundleFormat, AnEmptyBundleIsSound) {
    BundleWriter w("empty");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Finish(bytes).ok());
    std::unique_ptr<BundleFile> f;
    ASSERT_TRUE(BundleFile::Open(bytes, f).ok());
    EXPECT_TRUE(f->entries().empty());
}

// The asset "x" is added first so that the repeated name has something to clash with. A refused
// asset must leave the writer as it was, which is why the count is still 1 after all the cases.
TEST(BundleFormat, WriterRefusesBadInput) {
    BundleWriter w("a.ab");
    ASSERT_TRUE(w.AddAsset("x", "TextAsset", "{}").ok());
    struct Case {
        const char* what;
        std::string name, type, fields;
        BundleError error;
    } cases[] = {
        {"repeated name", "x", "TextAsset", "{}", BundleError::DuplicateName},
        {"name with a slash", "a/b", "TextAsset", "{}", BundleError::BadName},
        {"name with a leading dot", ".hidden", "TextAsset", "{}", BundleError::BadName},
        {"empty name", "", "TextAsset", "{}", BundleError::BadName},
        {"type with a space", "y", "Text Asset", "{}", BundleError::BadName},
        {"fields not JSON", "y", "TextAsset", "{", BundleError::Corrupt},
        {"fields not an object", "y", "TextAsset", "[1]", BundleError::Corrupt},
    };
    for (auto& c : cases) EXPECT_EQ(w.AddAsset(c.name, c.type, c.fields).error, c.error) << c.what;
    EXPECT_EQ(w.assetCount(), 1u);
    EXPECT_EQ(w.AddDependency("../up.ab").error, BundleError::BadName);

    std::vector<uint8_t> out;
    // The constructor has no status to return, so a bad name for the bundle itself is reported by
    // Finish.
    EXPECT_EQ(BundleWriter("/abs.ab").Finish(out).error, BundleError::BadName);
}

// The lengths run from an empty file, through cuts inside the header and right after its 24 bytes,
// to a file one byte short. All must give Truncated and not ChecksumMismatch, so the lengths are
// compared with the file size before the checksum is.
TEST(BundleFormat, TruncatedFilesAreRefusedAtEveryLength) {
    auto file = SampleFile();
    for (size_t keep : {size_t{0}, size_t{3}, size_t{10}, size_t{24}, size_t{31}, file.size() / 2, file.size() - 8,
                        file.size() - 1}) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + keep);
        BundleStatus s = OpenBytes(cut);
        EXPECT_EQ(s.error, BundleError::Truncated) << "kept " << keep << ": " << s.message;
    }
}

TEST(BundleFormat, EveryCorruptedByteIsCaught) {
    auto file = SampleFile();
    // Every single-byte change anywhere is refused, whichever check sees it first.
    for (size_t i = 0; i < file.size(); ++i) {
        auto bad = file;
        // XOR with a value other than zero changes every byte, whatever it held. Writing a fixed
        // value could leave a byte as it was and make the case meaningless.
        bad[i] ^= 0x5A;
        EXPECT_FALSE(OpenBytes(bad).ok()) << "byte " << i;
    }
    auto bad = file;
    // This flips one bit of content. Lengths, offsets and names all stay valid, so only the
    // checksum can notice, and the exact error can be demanded.
    bad[testsupport::DataStartOf(bad) + 6] ^= 1;  // inside a payload
    EXPECT_EQ(OpenBytes(bad).error, BundleError::ChecksumMismatch);
}

TEST(BundleFormat, HeaderDamageIsNamed) {
    auto file = SampleFile();
    auto magic = file;
    magic[0] = 'X';
    EXPECT_EQ(OpenBytes(magic).error, BundleError::BadMagic);
    auto version = file;
    // The version is the 32-bit number after the four bytes of magic. Nothing is resealed here,
    // yet the errors are BadMagic and UnsupportedVersion, so both are checked before the checksum.
    // A file of another version is thus reported as that and not as damaged.
    testsupport::PutU32(version, 4, 2);
    EXPECT_EQ(OpenBytes(version).error, BundleError::UnsupportedVersion);
    auto longer = file;
    // With one byte too many, the sections no longer add up to the size of the file. That is
    // Corrupt, since nothing is missing.
    longer.push_back(0);
    EXPECT_EQ(OpenBytes(longer).error, BundleError::Corrupt);
}

// Each case breaks one number or name and then has the checksum made right again. The checksum
// therefore passes, and the reader's own bounds and name checks must refuse the file. Without
// resealing, every case would stop at the checksum and prove nothing about them.
TEST(BundleFormat, LyingLengthsAndOffsetsAreRefusedPastTheChecksum) {
    const auto file = SampleFile();
    // Gives the positions in the file of the index fields of entry 1, "second". Its payload
    // follows that of "first", so a length equal to the whole data section must run past the end.
    const auto place = testsupport::IndexFieldsOf(file, 1);
    const uint64_t dataLength = testsupport::GetU64(file, 16);
    // The meta section of SampleFile: its name, one dependency, then two type names.
    const size_t depCount = kBundleHeaderBytes + 2 + std::strlen("ui/sample.ab");
    // Each string has a 16-bit length in front, and each list a 16-bit count. The header takes 24
    // bytes and both names 12, so depCount is 24 + 2 + 12 = 38, dep is 42 and typeCount is 54.
    const size_t dep = depCount + 2 + 2, typeCount = dep + std::strlen("ui/common.ab");
    // Position 58, the first letter of "TextAsset". The case that writes a space at type + 4 turns
    // it into "Text sset".
    const size_t type = typeCount + 2 + 2;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        BundleError error;
    } cases[] = {
        {"offset past the data", [&](auto& f) { testsupport::PutU64(f, place.offset, dataLength + 1); },
         BundleError::Corrupt},
        {"length past the data", [&](auto& f) { testsupport::PutU64(f, place.length, dataLength); },
         BundleError::Corrupt},
        {"offset plus length wraps",
         [&](auto& f) {
             // The sum is 8 + (2^64 - 5), which wraps round to 3. A reader that only compared
             // offset plus length with the size of the data would accept it, so the check has to
             // be done without adding.
             testsupport::PutU64(f, place.offset, 8);
             testsupport::PutU64(f, place.length, UINT64_MAX - 4);
         },
         BundleError::Corrupt},
        {"payload shorter than its header", [&](auto& f) { testsupport::PutU64(f, place.length, 3); },
         BundleError::Corrupt},
        {"fields longer than the payload",
         [&](auto& f) {
             // A payload begins with the 32-bit length of its fields, followed by the fields and
             // then the blob. This is also why a payload of 3 bytes is refused as shorter than its
             // header.
             size_t payload = testsupport::DataStartOf(f) + testsupport::GetU64(f, place.offset);
             testsupport::PutU32(f, payload, 0xFFFFFF00u);
         },
         BundleError::Corrupt},
        {"type index out of range", [&](auto& f) { testsupport::PutU16(f, place.typeIndex, 7); }, BundleError::Corrupt},
        {"asset count larger than the index", [&](auto& f) { testsupport::PutU32(f, 12, 4); }, BundleError::Corrupt},
        {"huge asset count", [&](auto& f) { testsupport::PutU32(f, 12, 0xFFFFFFFFu); }, BundleError::TooLarge},
        {"meta length over the file", [&](auto& f) { testsupport::PutU32(f, 8, 0xFFFFFFF0u); }, BundleError::Truncated},
        {"data length over the file", [&](auto& f) { testsupport::PutU64(f, 16, UINT64_MAX); }, BundleError::Truncated},
        {"sections shorter than the file", [&](auto& f) { testsupport::PutU64(f, 16, dataLength - 1); },
         BundleError::Corrupt},
        {"string length past the meta", [&](auto& f) { testsupport::PutU16(f, 24, 0xFFFF); }, BundleError::Corrupt},
        {"bundle name escaping",
         [&](auto& f) {
             // The name starts at 24 + 2, after its length. Overwriting three letters turns
             // "ui/sample.ab" into "../sample.ab" with the length unchanged, so only the name
             // check can object.
             f[24 + 2] = '.';
             f[24 + 3] = '.';
             f[24 + 4] = '/';
         },
         BundleError::BadName},
        {"asset name with a slash", [&](auto& f) { f[place.typeIndex - 1] = '/'; }, BundleError::BadName},
        {"dependency name escaping",
         [&](auto& f) {
             f[dep] = '.';
             f[dep + 1] = '.';
         },
         BundleError::BadName},
        {"dependencies over the cap",
         [&](auto& f) { testsupport::PutU16(f, depCount, BundleLimits::kMaxDependencies + 1); }, BundleError::TooLarge},
        {"type name with a space", [&](auto& f) { f[type + 4] = ' '; }, BundleError::BadName},
        {"types over the cap", [&](auto& f) { testsupport::PutU16(f, typeCount, BundleLimits::kMaxTypes + 1); },
         BundleError::TooLarge},
    };
    for (auto& c : cases) {
        // Each case damages its own copy, so no damage carries over to the next.
        auto bad = file;
        c.damage(bad);
        // Resealing must come after the damage, since the checksum is worked out from the bytes as
        // they then are.
        Reseal(bad);
        BundleStatus s = OpenBytes(bad);
        EXPECT_EQ(s.error, c.error) << c.what << ": " << BundleErrorName(s.error) << " " << s.message;
    }
}

// The writer refuses a repeated name, so such a file can only be made by patching a finished one.
// The two names have the same length and differ in their last letter, which lets one byte make
// them equal.
TEST(BundleFormat, DuplicateNamesInAFileAreRefused) {
    BundleWriter w("dup.ab");
    ASSERT_TRUE(w.AddAsset("aa", "TextAsset", "{}").ok());
    ASSERT_TRUE(w.AddAsset("ab", "TextAsset", "{}").ok());
    std::vector<uint8_t> file;
    ASSERT_TRUE(w.Finish(file).ok());
    auto place = testsupport::IndexFieldsOf(file, 1);
    // In the index, the asset's name lies directly before its type index, so the byte in front of
    // that field is the last letter of the name.
    file[place.typeIndex - 1] = 'a';  // "ab" becomes "aa"
    Reseal(file);
    EXPECT_EQ(OpenBytes(file).error, BundleError::DuplicateName);
}

TEST(BundleFormat, OpenFileRefusesMissingAndOversizedFiles) {
    testsupport::TempDir dir;
    std::unique_ptr<BundleFile> f;
    EXPECT_EQ(BundleFile::OpenFile(dir / "none.ab", f).error, BundleError::Io);
    // A folder where the file should be is named as such, not taken for a file of huge size.
    std::filesystem::create_directories(dir / "folder.ab");
    BundleStatus folder = BundleFile::OpenFile(dir / "folder.ab", f);
    EXPECT_EQ(folder.error, BundleError::Io);
    EXPECT_NE(folder.message.find("is a folder"), std::string::npos) << folder.message;

    // A sparse file over the cap: refused by its size, before any of it is read.
    std::string big = dir / "big.ab";
    { std::ofstream(big, std::ios::binary) << "GSAB"; }
    std::filesystem::resize_file(big, BundleLimits::kMaxFileBytes + 1);
    EXPECT_EQ(BundleFile::OpenFile(big, f).error, BundleError::TooLarge);

    std::string good = dir / "ok/good.ab";
    BundleWriter w("good.ab");
    ASSERT_TRUE(w.AddAsset("t", "TextAsset", "{}").ok());
    // The folder "ok" does not exist yet, so WriteFile has to create it.
    ASSERT_TRUE(w.WriteFile(good).ok());
    ASSERT_TRUE(BundleFile::OpenFile(good, f).ok());
    EXPECT_EQ(f->bundleName(), "good.ab");
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "ok"), std::filesystem::directory_iterator()), 1);
}

TEST(ResourcePaths, FolderRuleAndPathChecks) {
    EXPECT_EQ(BundleFolderOf("ui/ui_initial.ab"), "ui/ui_initial");
    // The folder is the name cut at its last dot, whatever follows the dot: "a.b.c" gives "a.b",
    // and a name without a dot stays whole.
    EXPECT_EQ(BundleFolderOf("default.ab"), "default");
    EXPECT_EQ(BundleFolderOf("default"), "default");
    EXPECT_EQ(BundleFolderOf("a.b.c"), "a.b");

    // The literal holds two real backslashes. Runs of separators of either kind become one slash,
    // and the slash at the end is dropped.
    EXPECT_EQ(NormalizeRelativePath("ui\\\\common//x/", 100), "ui/common/x");
    // Absolute paths, drive letters, dot segments and control characters are refused, not cleaned
    // up. The last literal is written in two pieces because \x takes every hex digit that follows,
    // and the b would otherwise become part of the escape.
    for (const char* bad : {"", "/etc/passwd", "..", "a/../b", "a\\..\\b", "./a", "C:/x",
                            "a\x01"
                            "b"})
        EXPECT_FALSE(NormalizeRelativePath(bad, 100)) << bad;
    // The length is passed explicitly, since a plain literal would end at the zero byte and leave
    // the valid path "a".
    EXPECT_FALSE(NormalizeRelativePath(std::string("a\0b", 3), 100));
    // One character over the limit of 100 given in the call.
    EXPECT_FALSE(NormalizeRelativePath(std::string(101, 'a'), 100));
}

TEST(BundleSource, PacksAFolderIntoTheSameAssets) {
    testsupport::TempDir src;
    // The settings of the bundle lie in a file among its assets and must not become an asset,
    // which the count of two entries confirms.
    src.Write("ui/ui_initial/.bundle.json", R"({"dependencies": ["ui/common.ab"]})");
    src.Write("ui/ui_initial/b_text.json", R"({"name": "b_text", "type": "TextAsset", "fields": {"text": "hi"}})");
    // Without a "name" the asset takes that of its file, so this one is "a_raw". It is written
    // after b_text and must still come first in the bundle, so the order does not depend on when
    // files were made.
    src.Write("ui/ui_initial/a_raw.json", R"({"type": "TextAsset", "blob": "raw.bin"})");
    src.Write("ui/ui_initial/raw.bin", "RAW");
    src.Write("ui/ui_initial/nested/other.json", R"({"type": "TextAsset"})");  // another bundle's folder

    std::vector<uint8_t> bytes;
    // The source folder follows from the bundle's name by the folder rule: "ui/ui_initial.ab" is
    // packed from ui/ui_initial under the given root.
    BundleStatus s = PackBundleFolder(src.str(), "ui/ui_initial.ab", bytes);
    ASSERT_TRUE(s.ok()) << s.message;
    std::unique_ptr<BundleFile> f;
    ASSERT_TRUE(BundleFile::Open(bytes, f).ok());
    EXPECT_EQ(f->bundleName(), "ui/ui_initial.ab");
    EXPECT_EQ(f->dependencies(), std::vector<std::string>{"ui/common.ab"});
    ASSERT_EQ(f->entries().size(), 2u);
    EXPECT_EQ(f->entries()[0].name, "a_raw");  // name order
    auto blob = f->Blob(f->entries()[0]);
    EXPECT_EQ(std::string(blob.begin(), blob.end()), "RAW");
    // The fields are compared as parsed JSON, so the packer is free to write them with other
    // spacing than the source.
    EXPECT_EQ(nlohmann::json::parse(f->Fields(f->entries()[1])), nlohmann::json::parse(R"({"text": "hi"})"));
}

TEST(BundleSource, MalformedSourcesFailWithTheirCause) {
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    } cases[] = {
        {"name differs from the file", R"({"name": "other", "type": "TextAsset"})", "must be the file's name"},
        {"no type", R"({"fields": {}})", "\"type\""},
        {"unknown key", R"({"type": "TextAsset", "feilds": {}})", "unknown key 'feilds'"},
        {"fields not an object", R"({"type": "TextAsset", "fields": 3})", "\"fields\""},
        {"missing blob", R"({"type": "TextAsset", "blob": "gone.bin"})", "no file"},
        {"blob outside the folder", R"({"type": "TextAsset", "blob": "../x.bin"})", "\"blob\""},
        {"not JSON", "{", "not a JSON object"},
    };
    for (auto& c : cases) {
        // Every case gets an empty folder, so the one asset in it is the only possible cause of
        // the failure.
        testsupport::TempDir src;
        src.Write("b/asset.json", c.json);
        std::vector<uint8_t> bytes;
        BundleStatus s = PackBundleFolder(src.str(), "b.ab", bytes);
        EXPECT_FALSE(s.ok()) << c.what;
        EXPECT_NE(s.message.find(c.message), std::string::npos) << c.what << ": " << s.message;
        // A failed pack must leave the output empty, so that a caller cannot write out part of a
        // bundle.
        EXPECT_TRUE(bytes.empty());
    }
    std::vector<uint8_t> bytes;
    EXPECT_EQ(PackBundleFolder("/nonexistent", "b.ab", bytes).error, BundleError::Io);
    // Cut at its last dot, "...ab" would give the folder "..", the parent of the source root. The
    // name is refused before it can lead there, although /tmp may well exist.
    EXPECT_EQ(PackBundleFolder("/tmp", "...ab", bytes).error, BundleError::BadName);
}
