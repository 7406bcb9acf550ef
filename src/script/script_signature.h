// The check that script code arriving by download runs only when the publisher signed it: the
// packer signs the deciphered ZIP bytes of the script archive with Ed25519 and stores the raw
// 64-byte signature beside the archive; the packaged configuration holds the public key as
// 64 hexadecimal digits (client setting "ScriptPublicKey").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace GameClient {

class ScriptSignature {
public:
    static constexpr size_t kPublicKeyBytes = 32;
    static constexpr size_t kSignatureBytes = 64;
    using PublicKey = std::array<uint8_t, kPublicKeyBytes>;

    // The key of its hexadecimal text (either letter case); none for any other text.
    static std::optional<PublicKey> ParsePublicKey(std::string_view hex);
    // True only for a signature of exactly these bytes by the key's private half.
    static bool Verify(const PublicKey& key, std::span<const uint8_t> signature, std::span<const uint8_t> data);
};

}  // namespace GameClient
