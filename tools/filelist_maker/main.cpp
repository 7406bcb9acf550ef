// filelist_maker: writes the file list of the bundles a manifest names (file_list_maker.h).
//
//   filelist_maker FOLDER MANIFEST OUTPUT   (filelist_maker --help)
//
// The output is replaced atomically, and only when every bundle was read: a failure names its
// cause and leaves an existing list as it was.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/command_line.h"
#include "core/file_utils.h"
#include "core/file_writer.h"
#include "filelist_maker/file_list_maker.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes the bzip2 file list of the bundles a manifest names.", "filelist_maker"};
    std::string folder, manifestFile, output;
    app.add_option("FOLDER", folder, "the resource folder holding the bundles")->required();
    app.add_option("MANIFEST", manifestFile, "the manifest: one bundle a line")->required();
    app.add_option("OUTPUT", output, "the file list to write (replaced atomically)")->required();
    if (std::optional<int> status = GameClient::CommandLine::Parse(app, argc, argv)) return *status;
    try {
        std::optional<std::string> manifest = GameClient::FileUtils::GetStringFromFile(manifestFile);
        if (!manifest) throw tools::FileListError("cannot read the manifest " + manifestFile);
        std::vector<tools::ListedBundle> bundles = tools::ParseManifest(*manifest);
        std::vector<uint8_t> list = tools::MakeFileList(folder, bundles);
        std::filesystem::path parent = std::filesystem::path(output).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent);
        GameClient::FileWriter::WriteAtomic(output, list.data(), list.size());
        std::printf("wrote %s (%zu bundles, %zu bytes)\n", output.c_str(), bundles.size(), list.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "filelist_maker: %s\n", e.what());
        return 1;
    }
    return 0;
}
