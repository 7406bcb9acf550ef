/*
 * Checks a detached Ed25519 signature with OpenSSL. A caller first turns the key's text into raw
 * bytes, then passes them on with the signature and the data. Neither step keeps state between
 * calls.
 */
#include "script/script_signature.h"

#include <memory>

#include <openssl/evp.h>

namespace GameClient {

namespace {
// Gives -1 for a character that is no digit, a result no real digit (0 to 15) can have.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<ScriptSignature::PublicKey> ScriptSignature::ParsePublicKey(std::string_view hex) {
    if (hex.size() != 2 * kPublicKeyBytes) return std::nullopt;
    PublicKey key{};
    for (size_t i = 0; i < kPublicKeyBytes; ++i) {
        int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit is the high half of the byte: "3f" gives 3 << 4 | 15 = 63.
        key[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return key;
}

bool ScriptSignature::Verify(const PublicKey& key, std::span<const uint8_t> signature, std::span<const uint8_t> data) {
    if (signature.size() != kSignatureBytes) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !ctx) return false;
    // Ed25519 signs the message itself: no digest is named, and the check is one shot.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    // Only 1 means a match. OpenSSL reports a mismatch as 0 and other failures as other values, so
    // a test for non-zero would accept errors.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

}  // namespace GameClient
