// archive_packer: the signed, enciphered script archive (archive_packer.h).
//
//   archive_packer <script folder> <output bundle> <seed file> <private key file>
//
// The key files are the ones keygen makes (script_seed.txt, script_signing_key.pem). The output
// is replaced atomically, and only when every step succeeded.
#include <cstdio>
#include <exception>

#include "archive_packer/archive_packer.h"
#include "engine/log.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <script folder> <output bundle> <seed file> <private key file>\n", argv[0]);
        return 2;
    }
    // The ZIP helper names a file it could not add in the engine log; that belongs on stderr.
    engine::Debug::SetSink([](const engine::LogMessage& m) {
        std::fprintf(stderr, "archive_packer: %s\n", m.message.c_str());
    });
    try {
        tools::PackedArchive packed = tools::PackScriptArchiveFiles(argv[1], argv[2], argv[3], argv[4]);
        std::printf("packed %s (archive %zu bytes, bundle %zu bytes)\n", argv[2], packed.zip.size(), packed.bundle.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "archive_packer: %s\n", e.what());
        return 1;
    }
    return 0;
}
