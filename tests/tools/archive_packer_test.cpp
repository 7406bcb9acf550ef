// The script archive packer: what the shell will find in "data.ab" (a deciphered ZIP of the
// sources and a signature over it that the public key checks), and its refusals.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <memory>

#include "archive_packer/archive_packer.h"
#include "common/program.h"
#include "common/temp_dir.h"
#include "core/file_utils.h"
#include "core/game_tool.h"
#include "core/zip_error.h"
#include "core/zip_utility.h"
#include "platform/bundles/bundle_file.h"

using namespace tools;
using GameClient::ZipUtility;
using testsupport::TempDir;

namespace {

std::string Read(const std::string& path) {
    return GameClient::FileUtils::GetStringFromFile(path).value_or("<missing>");
}

std::vector<uint8_t> FromHex(std::string_view hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

bool Verifies(std::span<const uint8_t> signature, std::span<const uint8_t> message,
              const std::vector<uint8_t>& publicKey) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()), &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

// Secrets made by keygen, as the demo makes them, and a folder of scripts.
class ArchivePackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        toolstest::ProgramResult r = toolstest::RunProgram(KEYGEN_PROGRAM, {dir / "keys"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        seed = ParseSeed(Read(dir / "keys/script_seed.txt"));
        pem = Read(dir / "keys/script_signing_key.pem");
        publicKey = FromHex(Read(dir / "keys/script_public_key.txt"));
        ASSERT_EQ(publicKey.size(), 32u);
        dir.Write("scripts/main.lua", "return require(\"ui.login.view\")\n");
        dir.Write("scripts/ui/login/view.lua", "return { Init = function() end }\n");
        dir.Write("scripts/.editor-swap", "left out");
        dir.Write("scripts/.git/config", "left out");
    }
    toolstest::ProgramResult Pack(const std::string& scripts, const std::string& seedFile, const std::string& keyFile) {
        return toolstest::RunProgram(ARCHIVE_PACKER_PROGRAM, {scripts, dir / "out/data.ab", seedFile, keyFile});
    }

    TempDir dir;
    uint32_t seed = 0;
    std::string pem;
    std::vector<uint8_t> publicKey;
};

}  // namespace

TEST_F(ArchivePackerTest, BundleDeciphersToTheSourcesZipWithAVerifyingSignature) {
    toolstest::ProgramResult r =
        Pack(dir / "scripts", dir / "keys/script_seed.txt", dir / "keys/script_signing_key.pem");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::unique_ptr<engine::BundleFile> bundle;
    engine::BundleStatus s = engine::BundleFile::OpenFile(dir / "out/data.ab", bundle);
    ASSERT_TRUE(s.ok()) << s.message;
    EXPECT_EQ(bundle->bundleName(), "data.ab");
    const engine::BundleFile::Entry* data = bundle->Find("data");
    const engine::BundleFile::Entry* sig = bundle->Find("data.sig");
    ASSERT_TRUE(data && sig);
    EXPECT_EQ(bundle->TypeName(*data), "TextAsset");
    EXPECT_EQ(bundle->TypeName(*sig), "TextAsset");

    std::span<const uint8_t> stored = bundle->Blob(*data);
    std::vector<uint8_t> zip(stored.begin(), stored.end());
    ASSERT_GE(zip.size(), 4u);
    EXPECT_NE(std::string(zip.begin(), zip.begin() + 4), "PK\x03\x04") << "stored in the clear";
    std::vector<uint8_t> wrongSeed = zip;
    GameClient::GameTool::DecryptData(wrongSeed, static_cast<int64_t>(wrongSeed.size()), seed + 1);
    EXPECT_THROW(ZipUtility::CreateZipFile(wrongSeed, ""), GameClient::ZipError);
    GameClient::GameTool::DecryptData(zip, static_cast<int64_t>(zip.size()), seed);

    GameClient::ZipReader archive = ZipUtility::CreateZipFile(zip, "");
    auto entry = [&](const std::string& name) {
        std::optional<std::vector<uint8_t>> bytes = ZipUtility::GetUnzipData(archive, name, "");
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
    };
    EXPECT_EQ(entry("main.lua"), "return require(\"ui.login.view\")\n");
    EXPECT_EQ(entry("ui/login/view.lua"), "return { Init = function() end }\n");
    std::vector<std::string> names;
    for (size_t i = 0; i < archive.EntryCount(); ++i) names.push_back(archive.EntryName(i));
    // Top-level entries, no folder of the source's own name, hidden files left out.
    EXPECT_EQ(names, (std::vector<std::string>{"main.lua", "ui/", "ui/login/", "ui/login/view.lua"}));

    std::span<const uint8_t> signature = bundle->Blob(*sig);
    ASSERT_EQ(signature.size(), 64u);
    EXPECT_TRUE(Verifies(signature, zip, publicKey));
    std::vector<uint8_t> tampered = zip;
    tampered[tampered.size() / 2] ^= 0x01;
    EXPECT_FALSE(Verifies(signature, tampered, publicKey));
    std::vector<uint8_t> badSignature(signature.begin(), signature.end());
    badSignature[0] ^= 0x80;
    EXPECT_FALSE(Verifies(badSignature, zip, publicKey));
}

TEST_F(ArchivePackerTest, TheSameSourcesGiveTheSameBundle) {
    PackedArchive a = PackScriptArchive(dir / "scripts", seed, pem);
    PackedArchive b = PackScriptArchive(dir / "scripts", seed, pem);
    EXPECT_EQ(a.bundle, b.bundle);
    EXPECT_TRUE(Verifies(a.signature, a.zip, publicKey));
}

TEST_F(ArchivePackerTest, RefusesBadInputAndWritesNothing) {
    dir.Write("noscripts/util.lua", "return 1");
    dir.Write("seed-letters.txt", "12ab\n");
    dir.Write("seed-big.txt", "4294967296\n");
    dir.Write("garbage.pem", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
    {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                                                               &EVP_PKEY_free);
        ASSERT_TRUE(ec);
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PrivateKey(bio.get(), ec.get(), nullptr, nullptr, 0, nullptr, nullptr);
        char* text = nullptr;
        long n = BIO_get_mem_data(bio.get(), &text);
        dir.Write("ec.pem", std::string(text, static_cast<size_t>(n)));
    }
    std::string goodSeed = dir / "keys/script_seed.txt", goodKey = dir / "keys/script_signing_key.pem";
    struct Case {
        std::string scripts, seedFile, keyFile;
        const char* cause;
    } cases[] = {
        {dir / "nowhere", goodSeed, goodKey, "no such script folder"},
        {dir / "noscripts", goodSeed, goodKey, "no main.lua"},
        {dir / "scripts", dir / "seed-letters.txt", goodKey, "unsigned 32-bit"},
        {dir / "scripts", dir / "seed-big.txt", goodKey, "unsigned 32-bit"},
        {dir / "scripts", dir / "no-seed.txt", goodKey, "no such seed file"},
        {dir / "scripts", goodSeed, dir / "no-key.pem", "no such private key file"},
        {dir / "scripts", goodSeed, dir / "garbage.pem", "not an unencrypted PEM private key"},
        {dir / "scripts", goodSeed, dir / "ec.pem", "Ed25519"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        toolstest::ProgramResult r = Pack(c.scripts, c.seedFile, c.keyFile);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out/data.ab"));
    }
}

TEST(ArchivePackerSeedTest, TakesOnlyAnUnsigned32BitDecimal) {
    EXPECT_EQ(ParseSeed(" 42\r\n"), 42u);
    EXPECT_EQ(ParseSeed("4294967295"), 4294967295u);
    for (const char* bad : {"", "\n", "-1", "+1", "1 2", "0x10", "4294967296"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseSeed(bad), ArchiveError);
    }
}
