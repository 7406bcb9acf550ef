/*
 * Draws secrets from OpenSSL's generators and returns them as hexadecimal text, PEM text or a
 * number. The two random secrets share one path: bytes are drawn, then either spelled out in
 * hexadecimal or packed into an integer. The key pair is written through a memory BIO instead, and
 * its public half is read raw. A failed step throws KeyError, so no caller gets a half-filled
 * secret.
 */
#include "keygen/script_keys.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <memory>

namespace tools {

namespace {

std::string Hex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    // High nibble first, so the byte 0x3A becomes "3a".
    for (size_t i = 0; i < n; ++i) s += {digits[p[i] >> 4], digits[p[i] & 15]};
    return s;
}

void Random(unsigned char* p, int n) {
    if (RAND_bytes(p, n) != 1) throw KeyError("no random bytes");
}

}  // namespace

ScriptKey MakeScriptKey() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            &EVP_PKEY_free);
    if (!key) throw KeyError("Ed25519 key generation failed");
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw KeyError("cannot write the private key as PEM");
    char* data = nullptr;
    // This gives a pointer into the BIO's own buffer, not a copy: it is good only while `bio`
    // lives, and the text's end is known from `length` alone.
    long length = BIO_get_mem_data(bio.get(), &data);
    unsigned char raw[32];
    size_t rawLength = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key.get(), raw, &rawLength) != 1 || rawLength != sizeof raw)
        throw KeyError("cannot read the Ed25519 public key");
    ScriptKey out{std::string(data, static_cast<size_t>(length)), Hex(raw, rawLength)};
    // The memory BIO's copy of the private key is not left behind in freed memory.
    OPENSSL_cleanse(data, static_cast<size_t>(length));
    return out;
}

std::string MakeSigningKey() {
    unsigned char bytes[16];
    Random(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

uint32_t MakeScriptSeed() {
    unsigned char s[4];
    Random(s, sizeof s);
    // The lowest byte comes first: 1, 2, 0, 0 gives 513. Widening before the shift keeps a top
    // byte of 128 or more out of a signed int's sign bit.
    return uint32_t{s[0]} | uint32_t{s[1]} << 8 | uint32_t{s[2]} << 16 | uint32_t{s[3]} << 24;
}

}  // namespace tools
