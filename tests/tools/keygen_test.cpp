// keygen: the secrets it writes are readable by their owner alone, keep their forms, and are
// kept by a later run, which only completes what is missing.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <memory>

#include "common/program.h"
#include "common/temp_dir.h"
#include "core/file_utils.h"
#include "keygen/script_keys.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Runs the keygen program on a temporary folder and inspects the files it leaves, then calls the
// key makers directly. State is carried by that folder: later runs in the same test meet the files
// of earlier ones, so the order of the steps matters. The private key is not compared with a
// stored answer; PublicHexOf derives its public half through OpenSSL, and that must equal the
// published text. Read gives "<missing>" for a file it cannot read, which no form check accepts.
std::string Read(const std::string& path) {
    return GameClient::FileUtils::GetStringFromFile(path).value_or("<missing>");
}

bool IsLowerHex(const std::string& s, size_t digits) {
    return s.size() == digits && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The public half of a PEM private key, as hexadecimal digits ("" when it is no Ed25519 key).
std::string PublicHexOf(const std::string& pem) {
    // The memory BIO reads pem in place without copying, so pem has to outlive it. The smart
    // pointers free both OpenSSL objects on either return.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    unsigned char raw[32];
    // In and out value: the buffer's capacity going in, the number of bytes written coming back.
    size_t length = sizeof raw;
    if (!key || !EVP_PKEY_is_a(key.get(), "ED25519") || EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1)
        return "";
    std::string hex;
    // High four bits first, then the low four: 0xAF becomes "af".
    for (size_t i = 0; i < length; ++i) hex += {"0123456789abcdef"[raw[i] >> 4], "0123456789abcdef"[raw[i] & 15]};
    return hex;
}

const char* const kFiles[] = {"http_secret.txt", "script_seed.txt", "script_signing_key.pem", "script_public_key.txt"};

}  // namespace

TEST(KeygenProgramTest, WritesOwnerOnlySecretsOnceAndCompletesAMissingHalfOfThePair) {
    TempDir dir;
    const std::string keys = dir / "keys";
    toolstest::ProgramResult r = toolstest::RunProgram(KEYGEN_PROGRAM, {keys});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(keys + "/" + name));
        // The mask leaves the nine access bits, so any group or other bit beside 0600 fails, for
        // the public key file as well.
        EXPECT_EQ(fs::status(keys + "/" + name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    std::string secret = Read(keys + "/http_secret.txt"), seed = Read(keys + "/script_seed.txt");
    std::string pem = Read(keys + "/script_signing_key.pem"), publicKey = Read(keys + "/script_public_key.txt");
    // 32 digits and one closing line break; the break is cut off first because IsLowerHex accepts
    // digits alone.
    EXPECT_TRUE(IsLowerHex(secret.substr(0, secret.size() - 1), 32) && secret.back() == '\n') << secret;
    EXPECT_EQ(seed.find_first_not_of("0123456789\n"), std::string::npos) << seed;
    EXPECT_EQ(publicKey, PublicHexOf(pem) + "\n");

    // A second run keeps every file.
    ASSERT_EQ(toolstest::RunProgram(KEYGEN_PROGRAM, {keys}).exitCode, 0);
    EXPECT_EQ(Read(keys + "/http_secret.txt"), secret);
    EXPECT_EQ(Read(keys + "/script_seed.txt"), seed);
    EXPECT_EQ(Read(keys + "/script_signing_key.pem"), pem);

    // A lone private key, readable by all, is replaced by a new owner-only pair.
    fs::remove(keys + "/script_public_key.txt");
    // Loosening the mode first shows that the new file does not inherit it.
    fs::permissions(keys + "/script_signing_key.pem", fs::perms::others_read | fs::perms::group_read,
                    fs::perm_options::add);
    ASSERT_EQ(toolstest::RunProgram(KEYGEN_PROGRAM, {keys}).exitCode, 0);
    std::string newPem = Read(keys + "/script_signing_key.pem");
    EXPECT_NE(newPem, pem);
    EXPECT_EQ(Read(keys + "/script_public_key.txt"), PublicHexOf(newPem) + "\n");
    EXPECT_EQ(fs::status(keys + "/script_signing_key.pem").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Read(keys + "/http_secret.txt"), secret);
}

TEST(KeygenProgramTest, AFolderItCannotWriteFailsWithItsCause) {
    TempDir dir;
    // An ordinary file already holds the folder's name, so the folder cannot be created.
    dir.Write("keys", "a file where the folder should be");
    toolstest::ProgramResult r = toolstest::RunProgram(KEYGEN_PROGRAM, {dir / "keys"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("keygen: "), std::string::npos) << r.err;
    // Leaving out the folder is a usage error with status 2, kept apart from the status 1 of a
    // failed write.
    EXPECT_EQ(toolstest::RunProgram(KEYGEN_PROGRAM, {}).exitCode, 2);
}

TEST(ScriptKeysTest, EachCallGivesAFreshPairWhoseHalvesMatch) {
    tools::ScriptKey a = tools::MakeScriptKey(), b = tools::MakeScriptKey();
    EXPECT_TRUE(IsLowerHex(a.publicHex, 64)) << a.publicHex;
    EXPECT_EQ(PublicHexOf(a.privatePem), a.publicHex);
    EXPECT_NE(a.privatePem, b.privatePem);
    EXPECT_NE(a.publicHex, b.publicHex);
    EXPECT_TRUE(IsLowerHex(tools::MakeSigningKey(), 32));
    EXPECT_NE(tools::MakeSigningKey(), tools::MakeSigningKey());
}
