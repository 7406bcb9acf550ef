// GameTool_ entries: the log callback, MD5 digests and the script cipher.
//
// The cipher is ChaCha20 keyed from the seed (SHA-256 of a fixed label and the seed), used
// as a keystream that is added to the bytes when enciphering and subtracted when deciphering,
// so the two directions differ and a length is kept.
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/native/tolvane/export.h"
#include "platform/native/tolvane/log.h"

using LoggerFunc = void (*)(const char*);

namespace {
std::atomic<LoggerFunc> g_logger{nullptr};

void Keystream(uint32_t seed, uint8_t* out, size_t len) {
    static const char kLabel[] = "tolvane/script-cipher/v1";
    uint8_t material[sizeof kLabel - 1 + 4];
    std::memcpy(material, kLabel, sizeof kLabel - 1);
    for (int i = 0; i < 4; ++i) material[sizeof kLabel - 1 + i] = static_cast<uint8_t>(seed >> (8 * i));
    uint8_t key[32];
    SHA256(material, sizeof material, key);
    uint8_t iv[16] = {0};  // counter 0, nonce 0: one keystream per seed
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::memset(out, 0, len);
    int outl = 0;
    if (ctx && EVP_EncryptInit_ex(ctx, EVP_chacha20(), nullptr, key, iv) == 1) {
        size_t done = 0;
        while (done < len) {
            int chunk = static_cast<int>(std::min<size_t>(len - done, 1 << 20));
            EVP_EncryptUpdate(ctx, out + done, &outl, out + done, chunk);
            done += static_cast<size_t>(chunk);
        }
    }
    EVP_CIPHER_CTX_free(ctx);
}

void Cipher(uint8_t* data, uint32_t len, uint32_t seed, bool encipher) {
    if (!data || len == 0) return;
    std::vector<uint8_t> ks(len);
    Keystream(seed, ks.data(), len);
    for (uint32_t i = 0; i < len; ++i) data[i] = static_cast<uint8_t>(encipher ? data[i] + ks[i] : data[i] - ks[i]);
}
}  // namespace

namespace tolvane {
void Log(const std::string& text) {
    if (LoggerFunc f = g_logger.load()) f(text.c_str());
}

void LogFailure(const char* service, const char* entry, const std::exception& e) {
    Log(std::string(service) + ": " + entry + " failed: " + e.what());
}
}  // namespace tolvane

TOLVANE_API void GameTool_SetLoggerFunc(LoggerFunc f) { g_logger.store(f); }

// The digest text stays valid until the same thread asks again.
TOLVANE_API const char* GameTool_GetMD5(const uint8_t* data, int length) {
    thread_local char hex[33];
    uint8_t digest[16];
    EVP_Digest(length > 0 ? data : reinterpret_cast<const uint8_t*>(""), length > 0 ? static_cast<size_t>(length) : 0,
               digest, nullptr, EVP_md5(), nullptr);
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 15];
    }
    hex[32] = '\0';
    return hex;
}

TOLVANE_API void GameTool_EncryptData(uint8_t* data, uint32_t length, uint32_t seed) {
    Cipher(data, length, seed, true);
}
TOLVANE_API void GameTool_DecryptData(uint8_t* data, uint32_t length, uint32_t seed) {
    Cipher(data, length, seed, false);
}

// Declared by the shell, never called by it.
TOLVANE_API int GameTool_GetDecryptKey() { return 0; }
