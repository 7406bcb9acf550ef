// A static class without operations: scripts see its name among the asset classes, and
// nothing else of it. Bundle files are opened by the bundle tasks (asset_tasks.h).
#pragma once

namespace GameClient {

class AssetBundleLoader {
public:
    AssetBundleLoader() = delete;
};

}  // namespace GameClient
