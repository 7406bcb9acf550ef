// Replays kept inputs through a fuzz target, in the regular build and without libFuzzer, so that
// ctest runs every fault the fuzzing found once more (and the seeds, which must pass too).
//
//   fuzz_replay <target> <file or folder>...
//
// A folder gives its files in name order. Exit status 0 when every input ran (a fault aborts the
// program on the input, named on stderr), 2 for a usage error or a path that cannot be read.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_targets.h"

namespace fs = std::filesystem;

namespace {

struct Target {
    std::string_view name;
    void (*setUp)();
    void (*run)(const uint8_t*, size_t);
};

#define SHELL_FUZZ_TARGET(t) \
    Target { #t, &shellfuzz::t::SetUp, &shellfuzz::t::Run }
const Target kTargets[] = {
    SHELL_FUZZ_TARGET(bundle_reader), SHELL_FUZZ_TARGET(file_list),  SHELL_FUZZ_TARGET(server_reply),
    SHELL_FUZZ_TARGET(config_game),   SHELL_FUZZ_TARGET(markup),     SHELL_FUZZ_TARGET(session_frames),
    SHELL_FUZZ_TARGET(voice_answer),  SHELL_FUZZ_TARGET(zip_reader),
};
#undef SHELL_FUZZ_TARGET

int Usage(FILE* out) {
    std::fprintf(out, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
    for (const Target& t : kTargets) std::fprintf(out, " %.*s", static_cast<int>(t.name.size()), t.name.data());
    std::fprintf(out, "\n");
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) return Usage(stdout);
    if (argc < 3) return Usage(stderr);
    const Target* target = nullptr;
    for (const Target& t : kTargets)
        if (t.name == argv[1]) target = &t;
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target named \"%s\"\n", argv[1]);
        return Usage(stderr);
    }

    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        fs::path path = argv[i];
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(path, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(path, ec)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "fuzz_replay: %s is neither a file nor a folder\n", argv[i]);
            return 2;
        }
    }

    target->setUp();
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", path.c_str());
            return 2;
        }
        std::fprintf(stderr, "fuzz_replay: %s\n", path.c_str());
        target->run(bytes.data(), bytes.size());
    }
    std::printf("fuzz_replay %s: %zu inputs replayed\n", argv[1], inputs.size());
    return 0;
}
