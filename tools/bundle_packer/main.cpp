// bundle_packer: packs the source folders of bundles into .ab files.
//
//   bundle_packer <source root> <output root> <bundle name>...
//
// For each bundle name ("ui/ui_initial.ab"), the folder <source root>/ui/ui_initial is packed
// into <output root>/ui/ui_initial.ab. The first failure stops the run with its cause; files
// already written stay, each one whole (they are written atomically).
#include <cstdio>
#include <string>
#include <vector>

#include "bundles/bundle_source.h"
#include "bundles/bundle_writer.h"
#include "bundles/resource_path.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <source root> <output root> <bundle name>...\n", argv[0]);
        return 2;
    }
    std::string sourceRoot = argv[1], outputRoot = argv[2];
    for (int i = 3; i < argc; ++i) {
        auto name = engine::NormalizeBundleName(argv[i]);
        if (!name) {
            std::fprintf(stderr, "bundle_packer: invalid bundle name '%s'\n", argv[i]);
            return 1;
        }
        std::vector<uint8_t> bytes;
        engine::BundleStatus s = engine::PackBundleFolder(sourceRoot, *name, bytes);
        if (s.ok()) s = engine::WriteFileAtomically(outputRoot + "/" + *name, bytes);
        if (!s.ok()) {
            std::fprintf(stderr, "bundle_packer: %s: %s\n", name->c_str(), s.message.c_str());
            return 1;
        }
        std::printf("packed %s (%zu bytes)\n", name->c_str(), bytes.size());
    }
    return 0;
}
