// Makes the secrets of a demo or test installation in a folder, once (script_keys.h): existing
// files are kept, so every later step sees the same secrets.
//
//   keygen DIR
//     DIR/http_secret.txt          32 lowercase hexadecimal digits
//     DIR/script_seed.txt          an unsigned 32-bit decimal number
//     DIR/script_signing_key.pem   the private key (PKCS#8 PEM)
//     DIR/script_public_key.txt    the public key, 64 hexadecimal digits
//
// Every file is mode 0600 from its creation on: no other user can read a secret even while it
// is being written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/command_line.h"
#include "keygen/script_keys.h"

namespace {

namespace fs = std::filesystem;

void WriteSecret(const fs::path& p, const std::string& text) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + p.string() + ": " + std::strerror(errno));
    // A file kept from before with wider rights is narrowed before the secret goes in.
    bool ok = ::fchmod(fd, 0600) == 0;
    for (size_t at = 0; ok && at < text.size();) {
        ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<size_t>(n);
    }
    int cause = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok) throw std::runtime_error("cannot write " + p.string() + ": " + std::strerror(cause));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Makes the secrets of a demo or test installation in DIR, once: existing files are kept.", "keygen"};
    std::string folder;
    app.add_option("DIR", folder, "the folder of the secrets (made when missing)")->required();
    if (std::optional<int> status = GameClient::CommandLine::Parse(app, argc, argv)) return *status;
    try {
        fs::path dir = folder;
        fs::create_directories(dir);
        if (!fs::exists(dir / "http_secret.txt")) WriteSecret(dir / "http_secret.txt", tools::MakeSigningKey() + "\n");
        if (!fs::exists(dir / "script_seed.txt"))
            WriteSecret(dir / "script_seed.txt", std::to_string(tools::MakeScriptSeed()) + "\n");
        // The pair is made again whole when either half is missing; the public half goes last,
        // so a run cut short between the two is completed by the next one.
        if (!fs::exists(dir / "script_signing_key.pem") || !fs::exists(dir / "script_public_key.txt")) {
            tools::ScriptKey key = tools::MakeScriptKey();
            WriteSecret(dir / "script_signing_key.pem", key.privatePem);
            WriteSecret(dir / "script_public_key.txt", key.publicHex + "\n");
        }
    } catch (const std::exception& e) {
        std::cerr << "keygen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
