// Packs the script archive the shell loads: the files of a folder of Lua sources as a ZIP
// archive (entries named by their paths inside the folder: "main.lua", "ui/login/view.lua";
// hidden files and folders, whose names start with '.', are left out), enciphered by the game
// core's cipher with the seed, as the text asset "data" of the bundle "data.ab". Beside it the
// text asset "data.sig" holds the 64-byte Ed25519 signature of the deciphered ZIP bytes, so the
// shell runs no script of an archive that was not signed with the private key.
//
// The cipher is reached through the game core's entry GameTool_EncryptData (libtolvane.so,
// beside the program).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline constexpr const char* kScriptBundleName = "data.ab";
inline constexpr const char* kScriptAssetName = "data";
inline constexpr const char* kScriptSignatureAssetName = "data.sig";
inline constexpr size_t kEd25519SignatureBytes = 64;

// Bad input or a failed step: the text names the cause, never key material.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The seed file's number: an unsigned 32-bit decimal, blanks and line ends around it allowed.
uint32_t ParseSeed(std::string_view text);

// The folder's files as ZIP bytes (no password). Refuses a folder without "main.lua", the
// module the shell runs first, and one with a file that cannot be read.
std::vector<uint8_t> ZipScriptFolder(const std::string& folder);

// The Ed25519 signature of the bytes with the private key, given as PEM text (PKCS#8, not
// encrypted). Refuses a key of another type.
std::vector<uint8_t> SignArchive(std::span<const uint8_t> bytes, const std::string& privateKeyPem);

struct PackedArchive {
    std::vector<uint8_t> zip;        // the plain ZIP bytes
    std::vector<uint8_t> signature;  // of `zip`
    std::vector<uint8_t> bundle;     // the bytes of "data.ab"
};

PackedArchive PackScriptArchive(const std::string& folder, uint32_t seed, const std::string& privateKeyPem);

// Reads the seed and key files, packs, and writes the bundle to `outputPath` atomically, making
// missing folders. Nothing is written when a step fails.
PackedArchive PackScriptArchiveFiles(const std::string& folder, const std::string& outputPath,
                                     const std::string& seedFile, const std::string& privateKeyFile);

}  // namespace tools
