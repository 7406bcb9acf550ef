// The engine's folders in a scratch folder of this process for the life of the object, with the
// asset settings read again for them; removed with all they hold when the object goes, on every
// way out of the program's main.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/asset_config.h"
#include "platform/engine/application.h"

namespace bench {

class ScratchFolders {
public:
    explicit ScratchFolders(const std::string& stem)
        : _root(std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_root / "streaming/android");
        engine::Application::SetFolders((_root / "streaming").string(), (_root / "persistent").string(),
                                        (_root / "data").string(), (_root / "resources").string());
        GameClient::AssetConfig::Refresh();
    }
    ~ScratchFolders() {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    ScratchFolders(const ScratchFolders&) = delete;
    ScratchFolders& operator=(const ScratchFolders&) = delete;

private:
    std::filesystem::path _root;
};

}  // namespace bench
