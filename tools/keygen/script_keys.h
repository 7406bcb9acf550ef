// The secrets of a demo or test installation, made from the system's random source: the
// server-list signing key, the script cipher seed and the Ed25519 pair that signs the script
// archive. keygen writes them to files; the launch tests make them in memory the same way.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tools {

// A step of the key making failed (no random bytes, OpenSSL refused).
class KeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptKey {
    std::string privatePem;  // PKCS#8, not encrypted
    std::string publicHex;   // 64 lowercase hexadecimal digits, the form "ScriptPublicKey" takes
};

// A fresh Ed25519 pair for signing the script archive.
ScriptKey MakeScriptKey();
// The server-list signing key: 32 lowercase hexadecimal digits.
std::string MakeSigningKey();
// The script cipher seed: any unsigned 32-bit number.
uint32_t MakeScriptSeed();

}  // namespace tools
