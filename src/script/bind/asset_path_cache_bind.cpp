#include "assets/asset_path_cache.h"
#include "platform/lua/class.h"
#include "script/bind/assets_bind.h"

namespace GameClient {

void BindAssetPathCache(lua_State* L) {
    using P = AssetPathCache;
    scriptbind::Class<P>(L, "GameClient.AssetPathCache")
        .Singleton()
        .Function("GetInstance", [] { return &P::GetInstance(); })
        .Method("InitFileList", &P::InitFileList)
        .Method("InitDB", &P::InitDB)
        .Method("CreateDB", &P::CreateDB)
        .Method("DropDB", &P::DropDB)
        .Method("CloseDB", &P::CloseDB)
        .Method("IsDBOpen", &P::IsDBOpen)
        .Method("GetFileListPath", &P::GetFileListPath)
        .Method("GetBundlePath", &P::GetBundlePath)
        .Method("GetFileCrc", &P::GetFileCrc)
        .Method("UpdateDBCache", &P::UpdateDBCache)
        .Method("ClearPathCache", &P::ClearPathCache)
        .Hidden({"ClearBundleCrcMap", "UpdateBundleCrcMap"});
}

}  // namespace GameClient
