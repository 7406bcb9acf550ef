// Makes the secrets of a demo or test installation in a folder, once: a server-list signing
// key, a script cipher seed and an Ed25519 key pair for signing the script archive. Existing
// files are kept, so every later step sees the same secrets.
//
//   keygen DIR
//     DIR/http_secret.txt          32 lowercase hexadecimal digits
//     DIR/script_seed.txt          an unsigned 32-bit decimal number
//     DIR/script_signing_key.pem   the private key (PKCS#8 PEM), mode 0600
//     DIR/script_public_key.txt    the public key, 64 hexadecimal digits
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string Hex(const unsigned char* p, size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

bool Exists(const std::filesystem::path& p) { return std::filesystem::exists(p); }

void WriteSecret(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text << "\n";
    f.close();
    ::chmod(p.c_str(), 0600);
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

void Random(unsigned char* p, int n) {
    if (RAND_bytes(p, n) != 1) throw std::runtime_error("no random bytes");
}

void MakeKeyPair(const std::filesystem::path& priv, const std::filesystem::path& pub) {
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key) != 1)
        throw std::runtime_error("Ed25519 key generation failed");
    EVP_PKEY_CTX_free(ctx);
    std::FILE* f = std::fopen(priv.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + priv.string());
    ::chmod(priv.c_str(), 0600);
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    unsigned char raw[32];
    size_t len = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &len);
    EVP_PKEY_free(key);
    WriteSecret(pub, Hex(raw, len));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: keygen DIR\n";
        return 2;
    }
    try {
        std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        if (!Exists(dir / "http_secret.txt")) {
            unsigned char k[16];
            Random(k, sizeof k);
            WriteSecret(dir / "http_secret.txt", Hex(k, sizeof k));
        }
        if (!Exists(dir / "script_seed.txt")) {
            unsigned char s[4];
            Random(s, sizeof s);
            unsigned long seed = (unsigned long)s[0] | (unsigned long)s[1] << 8 | (unsigned long)s[2] << 16 | (unsigned long)s[3] << 24;
            WriteSecret(dir / "script_seed.txt", std::to_string(seed));
        }
        if (!Exists(dir / "script_signing_key.pem") || !Exists(dir / "script_public_key.txt"))
            MakeKeyPair(dir / "script_signing_key.pem", dir / "script_public_key.txt");
    } catch (const std::exception& e) {
        std::cerr << "keygen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
