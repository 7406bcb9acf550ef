#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/temp_dir.h"
#include "platform/native/resolver.h"

namespace {
int FortyTwo() { return 42; }

// Restores the module from the destructor, so the table is dropped even when an exception or a
// FAIL() leaves the test early.
struct TableGuard {
    native::Module& m;
    ~TableGuard() { m.UseLibrary(); }
};
}  // namespace

TEST(Resolver, AMissingEntryNamesItselfAndIsLookedUpAgainNextCall) {
    native::Module& m = native::Module::Get("testmod");
    TableGuard guard{m};
    m.UseTable({});
    native::Entry<int()> entry{"testmod", "Test_Answer"};
    try {
        entry();
        FAIL() << "expected NotSupportedError";
    } catch (const native::NotSupportedError& e) {
        EXPECT_NE(std::string(e.what()).find("Test_Answer"), std::string::npos);
    }
    EXPECT_FALSE(entry.Available());
    // The same entry object is called again, so a remembered miss would fail here. The table
    // erases the type: FortyTwo has to match the entry's int() signature.
    m.UseTable({{"Test_Answer", reinterpret_cast<void*>(&FortyTwo)}});
    EXPECT_EQ(entry(), 42);
}

TEST(Resolver, AMissingLibraryIsNotSupportedToo) {
    native::Entry<int()> entry{"no_such_library_here", "Anything"};
    EXPECT_THROW(entry(), native::NotSupportedError);
}

// The voice SDK beside the program is the shipped build, without test hooks; its test build lies
// in a folder of its own, and a module pointed at a folder loads from there only.
TEST(Resolver, AModulePointedAtAFolderLoadsItsLibraryFromThereOnly) {
    native::Module shipped("CvImSdk");
    EXPECT_NE(shipped.Resolve("CloudVoice_IM_Init"), nullptr);
    EXPECT_EQ(shipped.Resolve("cloudvoice_test_reset"), nullptr);

    native::Module tests("CvImSdk");
    tests.UseFolder(CVIMSDK_TEST_HOOKS_DIR);
    EXPECT_NE(tests.Resolve("cloudvoice_test_reset"), nullptr);
    EXPECT_NE(tests.Resolve("CloudVoice_IM_Init"), shipped.Resolve("CloudVoice_IM_Init"));

    testsupport::TempDir empty;
    tests.UseFolder(empty.str());
    EXPECT_EQ(tests.Resolve("CloudVoice_IM_Init"), nullptr);
}

// The real stand-in library, loaded from beside the test program.
namespace {
native::Entry<const char*(const uint8_t*, int)> GetMD5{"tolvane", "GameTool_GetMD5"};
native::Entry<void(uint8_t*, uint32_t, uint32_t)> Encrypt{"tolvane", "GameTool_EncryptData"};
native::Entry<void(uint8_t*, uint32_t, uint32_t)> Decrypt{"tolvane", "GameTool_DecryptData"};

// Copies the returned text into a string at once, so comparisons do not depend on how long the
// library keeps its buffer.
std::string Md5(const std::string& s) {
    return GetMD5(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}
}  // namespace

TEST(Tolvane, Md5VectorsInLowercaseHex) {
    EXPECT_EQ(Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(Tolvane, CipherRoundTripsForSeedsAndLengthsAndDirectionsDiffer) {
    // A fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (uint32_t seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        for (size_t len : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4096}, size_t{100000}}) {
            std::vector<uint8_t> plain(len);
            for (auto& b : plain) b = static_cast<uint8_t>(rng());
            auto enc = plain;
            Encrypt(enc.data(), static_cast<uint32_t>(len), seed);
            EXPECT_NE(enc, plain);
            auto dec = plain;
            Decrypt(dec.data(), static_cast<uint32_t>(len), seed);
            // On very short buffers the two directions could agree by chance, so only 63 bytes and
            // up are compared.
            if (len > 8) {
                EXPECT_NE(dec, enc) << "enciphering and deciphering must differ";
            }
            Decrypt(enc.data(), static_cast<uint32_t>(len), seed);
            EXPECT_EQ(enc, plain) << "seed " << seed << " length " << len;
        }
    }
    std::vector<uint8_t> a(32, 0), b(32, 0);
    Encrypt(a.data(), 32, 1);
    Encrypt(b.data(), 32, 2);
    EXPECT_NE(a, b);
}
