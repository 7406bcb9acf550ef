/*
 * Caches both folders in one static object that the first call fills and Refresh fills again.
 */
#include "core/asset_config.h"

#include "platform/engine/application.h"

namespace GameClient {

namespace {
struct Paths {
    std::string streaming, persistent;
    bool ready = false;
    void Load() {
        streaming = engine::Application::streamingAssetsPath() + "/android/";
        persistent = engine::Application::persistentDataPath() + "/";
        ready = true;
    }
};
// The getters return references into this object, so Refresh changes the text behind a reference
// obtained earlier.
Paths& P() {
    static Paths p;
    if (!p.ready) p.Load();
    return p;
}
}  // namespace

const std::string& AssetConfig::StreamingAssetsPath() { return P().streaming; }
const std::string& AssetConfig::PersistentDataPath() { return P().persistent; }
void AssetConfig::Refresh() { P().Load(); }

}  // namespace GameClient
