/*
 * Gives scripts the two asset folder paths through lambdas that ask AssetConfig when they run, not
 * through values fixed at registration.
 */
#include "core/asset_config.h"
#include "lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

void BindAssetConfig(lua_State* L) {
    luabind::Class<AssetConfig>(L, "GameClient.AssetConfig")
        .StaticProperty("StreamingAssetsPath", [] { return AssetConfig::StreamingAssetsPath(); })
        .StaticProperty("PersistentDataPath", [] { return AssetConfig::PersistentDataPath(); });
}

}  // namespace GameClient
