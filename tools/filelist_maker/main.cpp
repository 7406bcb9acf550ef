// filelist_maker: writes the file list of the bundles a manifest names (file_list_maker.h).
//
//   filelist_maker <resource folder> <manifest> <output file>
//
// The output is replaced atomically, and only when every bundle was read: a failure names its
// cause and leaves an existing list as it was.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/file_utils.h"
#include "core/file_writer.h"
#include "filelist_maker/file_list_maker.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <resource folder> <manifest> <output file>\n", argv[0]);
        return 2;
    }
    try {
        std::optional<std::string> manifest = GameClient::FileUtils::GetStringFromFile(argv[2]);
        if (!manifest) throw tools::FileListError(std::string("cannot read the manifest ") + argv[2]);
        std::vector<tools::ListedBundle> bundles = tools::ParseManifest(*manifest);
        std::vector<uint8_t> list = tools::MakeFileList(argv[1], bundles);
        std::filesystem::path parent = std::filesystem::path(argv[3]).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent);
        GameClient::FileWriter::WriteAtomic(argv[3], list.data(), list.size());
        std::printf("wrote %s (%zu bundles, %zu bytes)\n", argv[3], bundles.size(), list.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "filelist_maker: %s\n", e.what());
        return 1;
    }
    return 0;
}
