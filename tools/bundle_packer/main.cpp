// bundle_packer: packs the source folders of bundles into .ab files.
//
//   bundle_packer SOURCE OUTPUT BUNDLE...   (bundle_packer --help)
//
// For each bundle name ("ui/ui_initial.ab"), the folder <source root>/ui/ui_initial is packed
// into <output root>/ui/ui_initial.ab. The first failure stops the run with its cause; files
// already written stay, each one whole (they are written atomically).
#include <cstdio>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "platform/bundles/bundle_source.h"
#include "platform/bundles/bundle_writer.h"
#include "platform/bundles/resource_path.h"

int main(int argc, char** argv) {
    CLI::App app{"Packs the source folders of bundles into .ab files.", "bundle_packer"};
    std::string sourceRoot, outputRoot;
    std::vector<std::string> bundleNames;
    app.add_option("SOURCE", sourceRoot, "the root of the bundle source folders")->required();
    app.add_option("OUTPUT", outputRoot, "the root the .ab files are written under")->required();
    app.add_option("BUNDLE", bundleNames, "bundle names, such as ui/ui_initial.ab")->required();
    if (std::optional<int> status = GameClient::CommandLine::Parse(app, argc, argv)) return *status;
    for (const std::string& given : bundleNames) {
        auto name = engine::NormalizeBundleName(given);
        if (!name) {
            std::fprintf(stderr, "bundle_packer: invalid bundle name '%s'\n", given.c_str());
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
