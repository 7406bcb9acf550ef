#include "core/asset_config.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

void BindAssetConfig(lua_State* L) {
    scriptbind::Class<AssetConfig>(L, "GameClient.AssetConfig")
        .StaticProperty("StreamingAssetsPath", [] { return AssetConfig::StreamingAssetsPath(); })
        .StaticProperty("PersistentDataPath", [] { return AssetConfig::PersistentDataPath(); });
}

}  // namespace GameClient
