// The two base folders of the shell's files, both ending in a slash: packaged resources under
// the engine's streaming folder plus "/android/", writable files under the persistent folder.
// Paths are made by plain concatenation with a relative path.
#pragma once

#include <string>

namespace GameClient {

class AssetConfig {
public:
    static const std::string& StreamingAssetsPath();
    static const std::string& PersistentDataPath();
    // Reads the engine's folders again (they are read once, at first use).
    static void Refresh();
};

}  // namespace GameClient
