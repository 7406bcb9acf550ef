/*
 * Turns a folder of Lua sources into the bytes of a signed, enciphered bundle and writes them out.
 * The files are zipped through a temporary file, the plain ZIP bytes are signed, and a copy of
 * them is enciphered; the bundle then takes the enciphered copy and the signature as two assets.
 * The checks here report failure by throwing ArchiveError, so a step runs only once those before
 * it have succeeded. Writing the output comes last, which leaves an existing bundle untouched when
 * packing fails.
 */
#include "archive_packer/archive_packer.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>

#include "core/file_utils.h"
#include "core/game_tool.h"
#include "core/zip_utility.h"
#include "platform/bundles/bundle_writer.h"
#include "platform/native/resolver.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// A file of our own in the temporary folder, removed again with this object.
class TempFile {
public:
    TempFile() {
        std::string pattern = (fs::temp_directory_path() / "script_archive_XXXXXX").string();
        // mkstemp replaces the six X characters in place and creates the file in the same call, so
        // no other process can take the name in between.
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw ArchiveError("cannot make a temporary file in " + fs::temp_directory_path().string());
        ::close(fd);
        // Only the descriptor is closed. The empty file stays and holds the name until the ZIP is
        // written to that path.
        _path = pattern;
    }
    ~TempFile() {
        // The error_code form keeps the destructor from throwing, which would end the program if
        // another exception were already on its way.
        std::error_code ec;
        fs::remove(_path, ec);
    }
    // A copy would remove the file while the other object still uses its path.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// The empty check comes first because front() on an empty string is undefined.
bool IsHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

// The folder's own items as ZipFileList takes them: files, then folders, each in name order,
// so that each becomes a top-level entry and the same folder always gives the same archive.
std::vector<std::string> TopLevelItems(const fs::path& folder) {
    std::vector<fs::path> files, folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // This covers the top level only; hidden items deeper down are left out by the filter that
        // ZipScriptFolder passes along.
        if (IsHidden(entry.path().filename().string())) continue;
        // An item whose type cannot be read counts as a file here, so it is still handed on
        // instead of being dropped unnoticed.
        std::error_code ec;
        if (entry.is_directory(ec))
            folders.push_back(entry.path());
        else
            files.push_back(entry.path());
    }
    auto byName = [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    std::vector<std::string> items;
    for (const fs::path& p : files) items.push_back(p.string());
    for (const fs::path& p : folders) items.push_back(p.string());
    return items;
}

std::string OpenSslCause() {
    // Takes the oldest queued error as the cause, then empties the queue so that leftovers cannot
    // turn up in the message of a later failure.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown cause";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Never prompts for a passphrase: an encrypted key is refused instead of hanging a build.
int NoPassphrase(char*, int, int, void*) { return -1; }

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The BIO reads straight from the memory of `pem` without copying it, which holds because it is
// freed before this function returns. The key is freed by its KeyPtr, also when the type check
// throws.
KeyPtr ReadPrivateKey(const std::string& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    if (!bio) throw ArchiveError("out of memory reading the private key");
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, &NoPassphrase, nullptr), &EVP_PKEY_free);
    if (!key) throw ArchiveError("the private key is not an unencrypted PEM private key (" + OpenSslCause() + ")");
    if (!EVP_PKEY_is_a(key.get(), "ED25519"))
        throw ArchiveError(std::string("the private key is a ") + EVP_PKEY_get0_type_name(key.get()) +
                           " key; the archive is signed with Ed25519");
    return key;
}

// Keeps two failures apart: an exception means that the file could not be read, an empty optional
// that there is none. `what` names the file's role in both messages.
std::string ReadTextFile(const std::string& path, const char* what) {
    std::optional<std::string> text;
    try {
        text = GameClient::FileUtils::GetStringFromFile(path);
    } catch (const std::exception& e) {
        throw ArchiveError(std::string("cannot read the ") + what + " " + path + ": " + e.what());
    }
    if (!text) throw ArchiveError(std::string("no such ") + what + ": " + path);
    return *text;
}

// The key's text leaves no copy in freed memory, whichever way the packing ends.
struct WipedOnExit {
    // A reference, so the wipe reaches the caller's own string. That string must be declared
    // before this object to be still alive when the destructor runs.
    std::string& text;
    ~WipedOnExit() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

// Trims first, then demands that from_chars use up the whole rest. " 42\r\n" has start 1 and end
// 2, which leaves "42" and gives 42. "42x" fails because ptr stops at the x, "-1" because an
// unsigned parse takes no sign, and 4294967296 because it is out of range.
uint32_t ParseSeed(std::string_view text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    std::string_view digits =
        start == std::string_view::npos ? std::string_view{} : text.substr(start, end - start + 1);
    uint32_t seed = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
        throw ArchiveError("the seed must be an unsigned 32-bit decimal number");
    return seed;
}

std::vector<uint8_t> ZipScriptFolder(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw ArchiveError("no such script folder: " + folder);
    // Checked before any zipping, so a wrong folder is refused early and with a clear cause.
    if (!fs::is_regular_file(fs::path(folder) / "main.lua", ec))
        throw ArchiveError("the script folder " + folder + " holds no main.lua, the module the shell runs first");
    TempFile zip;
    bool complete = false;
    // ZipFileList can fail in two ways, by an exception or by returning false. Both become an
    // ArchiveError, so an incomplete archive is never read back and signed.
    try {
        complete = GameClient::ZipUtility::ZipFileList(TopLevelItems(folder), zip.path(), "",
                                                       [](const std::string& name, bool) { return IsHidden(name); });
    } catch (const std::exception& e) {
        throw ArchiveError("cannot zip " + folder + ": " + e.what());
    }
    if (!complete) throw ArchiveError("a file of " + folder + " could not be added (the log above names it)");
    // The bytes must be read while `zip` is in scope, as its destructor deletes the file.
    std::optional<GameClient::Bytes> bytes = GameClient::FileUtils::GetFileRawData(zip.path());
    if (!bytes) throw ArchiveError("the temporary archive " + zip.path() + " went missing");
    return std::move(*bytes);
}

std::vector<uint8_t> SignArchive(std::span<const uint8_t> bytes, const std::string& privateKeyPem) {
    KeyPtr key = ReadPrivateKey(privateKeyPem);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::vector<uint8_t> signature(kEd25519SignatureBytes);
    // Goes in as the room in the buffer and comes back as the number of bytes written, which is
    // why it is compared again afterwards.
    size_t length = signature.size();
    // Ed25519 signs the message itself in one pass: no digest is named.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &length, bytes.data(), bytes.size()) != 1)
        throw ArchiveError("signing failed (" + OpenSslCause() + ")");
    if (length != kEd25519SignatureBytes)
        throw ArchiveError("signing gave " + std::to_string(length) + " bytes, not 64");
    return signature;
}

PackedArchive PackScriptArchive(const std::string& folder, uint32_t seed, const std::string& privateKeyPem) {
    PackedArchive out;
    out.zip = ZipScriptFolder(folder);
    out.signature = SignArchive(out.zip, privateKeyPem);
    // A copy, because the cipher works in place while out.zip must stay the plain bytes that the
    // signature covers.
    std::vector<uint8_t> enciphered = out.zip;
    // Only NotSupportedError is reworded, with a hint on where the library must lie; other
    // exceptions pass through unchanged.
    try {
        GameClient::GameTool::EncryptData(enciphered, static_cast<int64_t>(enciphered.size()), seed);
    } catch (const native::NotSupportedError& e) {
        throw ArchiveError(std::string("cannot encipher: ") + e.what() +
                           "; libtolvane.so must lie beside the program or in the lib/ folder of its installation");
    }
    engine::BundleWriter writer(kScriptBundleName);
    // The enciphered bytes are moved in, being of no further use here, while the signature is
    // copied because the caller gets it back in `out`. After a failure the remaining steps are
    // skipped, so `s` keeps the message of the first one.
    engine::BundleStatus s = writer.AddAsset(kScriptAssetName, "TextAsset", "{}", std::move(enciphered));
    if (s.ok()) s = writer.AddAsset(kScriptSignatureAssetName, "TextAsset", "{}", out.signature);
    if (s.ok()) s = writer.Finish(out.bundle);
    if (!s.ok()) throw ArchiveError("cannot build " + std::string(kScriptBundleName) + ": " + s.message);
    return out;
}

PackedArchive PackScriptArchiveFiles(const std::string& folder, const std::string& outputPath,
                                     const std::string& seedFile, const std::string& privateKeyFile) {
    // A bad seed is refused here, before the private key is read into memory.
    uint32_t seed = ParseSeed(ReadTextFile(seedFile, "seed file"));
    std::string pem = ReadTextFile(privateKeyFile, "private key file");
    WipedOnExit wipe{pem};
    PackedArchive packed = PackScriptArchive(folder, seed, pem);
    engine::BundleStatus s = engine::WriteFileAtomically(outputPath, packed.bundle);
    if (!s.ok()) throw ArchiveError("cannot write " + outputPath + ": " + s.message);
    return packed;
}

}  // namespace tools
