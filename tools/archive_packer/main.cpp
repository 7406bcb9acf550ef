// archive_packer: the signed, enciphered script archive (archive_packer.h).
//
//   archive_packer SCRIPTS OUTPUT SEED KEY   (archive_packer --help)
//
// The key files are the ones keygen makes (script_seed.txt, script_signing_key.pem). The output
// is replaced atomically, and only when every step succeeded.
#include <cstdio>
#include <exception>

#include "archive_packer/archive_packer.h"
#include "core/command_line.h"
#include "platform/engine/log.h"

int main(int argc, char** argv) {
    CLI::App app{"Packs a folder of Lua sources into the signed, enciphered script archive bundle.", "archive_packer"};
    std::string scripts, output, seedFile, keyFile;
    app.add_option("SCRIPTS", scripts, "the folder of Lua sources")->required();
    app.add_option("OUTPUT", output, "the bundle to write (replaced atomically)")->required();
    app.add_option("SEED", seedFile, "the cipher seed file (keygen's script_seed.txt)")->required();
    app.add_option("KEY", keyFile, "the signing key file (keygen's script_signing_key.pem)")->required();
    if (std::optional<int> status = GameClient::CommandLine::Parse(app, argc, argv)) return *status;
    // The ZIP helper names a file it could not add in the engine log; that belongs on stderr.
    engine::Debug::SetSink(
        [](const engine::LogMessage& m) { std::fprintf(stderr, "archive_packer: %s\n", m.message.c_str()); });
    try {
        tools::PackedArchive packed = tools::PackScriptArchiveFiles(scripts, output, seedFile, keyFile);
        std::printf("packed %s (archive %zu bytes, bundle %zu bytes)\n", output.c_str(), packed.zip.size(),
                    packed.bundle.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "archive_packer: %s\n", e.what());
        return 1;
    }
    return 0;
}
