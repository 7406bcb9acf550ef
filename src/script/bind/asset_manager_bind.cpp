#include <string>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "assets/asset_bundle_loader.h"
#include "assets/asset_manager.h"
#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/shader_desc.h"
#include "assets/streaming_asset_info.h"
#include "assets/ui_prefab_desc.h"
#include "platform/bundles/prefab.h"
#include "platform/lua/class.h"
#include "script/bind/assets_bind.h"

namespace GameClient {

int ScriptRaw::InitDependency(lua_State* L) {
    luaL_checkstack(L, 3, nullptr);
    if (lua_gettop(L) != 3) {
        lua_pushboolean(L, 0);
        return 1;
    }
    AssetManager* manager = scriptbind::Get<AssetManager*>(L, 1);
    if (!manager) throw scriptbind::ArgumentError(1, "GameClient.AssetManager expected, got nil");
    std::string bundleName = scriptbind::Get<std::string>(L, 2);
    std::vector<std::string> names;
    if (lua_type(L, 3) == LUA_TTABLE) {
        lua_pushnil(L);
        while (lua_next(L, 3)) {
            int type = lua_type(L, -1);
            if (type != LUA_TSTRING && type != LUA_TNUMBER)
                throw scriptbind::ArgumentError(3,
                                                std::string("bundle names are text, got a ") + lua_typename(L, type));
            size_t len = 0;
            const char* s = lua_tolstring(L, -1, &len);  // the value, not the key: lua_next is not disturbed
            names.emplace_back(s, len);
            lua_pop(L, 1);
        }
    }
    manager->AddDependency(bundleName, std::move(names));
    lua_pushboolean(L, 1);
    return 1;
}

void BindAssetBundleLoader(lua_State* L) { scriptbind::Class<AssetBundleLoader>(L, "GameClient.AssetBundleLoader"); }

void BindAssetManager(lua_State* L) {
    using A = AssetManager;
    using S = const std::string&;
    // The records reach scripts as opaque objects: the registry lists no class of theirs.
    scriptbind::Class<AssetBundleInfo>{L};
    scriptbind::Class<StreamingAssetInfo>{L};
    scriptbind::Class<A>(L, "GameClient.AssetManager")
        .Singleton()
        .Function("GetInstance", [] { return &A::GetInstance(); })
        .Function("SetMaxTaskNum", &A::SetMaxTaskNum)
        .Function("GetBundleNum", &A::GetBundleNum)
        .RawMethod("InitDependency", &ScriptRaw::InitDependency)
        .Method("LoadAssetAsync", &A::LoadAssetAsync)
        .Method("Unload", &A::Unload)
        .Method("GetBundleInfo", [](A* a, S name) { return a->GetBundleInfo(name); })
        .Method("GetFinishRequest", &A::GetFinishRequest)
        .Method("UnloadUnusedAsset", &A::UnloadUnusedAsset)
        .Method("GetTaskNum", &A::GetTaskNum)
        .Method("GetAssetObj", &A::GetAssetObj)
        .Method("GetTexture2D", &A::GetTexture2D)
        .Method("GetMaterial", &A::GetMaterial)
        .Method("GetUIPrefabDesc", &A::GetUIPrefabDesc)
        .Method("GetUIAtlasDesc", &A::GetUIAtlasDesc)
        .Method("GetModelPrefabDesc", &A::GetModelPrefabDesc)
        .Method("GetParticleDesc", &A::GetParticleDesc)
        .Method("GetShaderDesc", &A::GetShaderDesc)
        .Method("GetSceneObject", &A::GetSceneObject)
        .Method("GetFont", &A::GetFont)
        .Method("GetMesh", &A::GetMesh)
        .Method("GetTextAsset", &A::GetTextAsset)
        .Method("GetNavMeshData", &A::GetNavMeshData)
        .Method("GetAudioClip", &A::GetAudioClip)
        .Method("GetAnimatorController", &A::GetAnimatorController)
        .Method("GetSprite", &A::GetSprite)
        .Method("GetAlphaTexture", &A::GetAlphaTexture)
        .Method("Debug", &A::Debug)
        .Method("LoadStreamingAssetAsync", &A::LoadStreamingAssetAsync)
        .Method("GetFinishStreamingRequest", &A::GetFinishStreamingRequest)
        .Method("UnloadStreamingAsset", &A::UnloadStreamingAsset)
        .Method("GetTexture2D_StreamingAsset", &A::GetTexture2D_StreamingAsset)
        .Method("GetStreamingAssetInfo", [](A* a, S path) { return a->GetStreamingAssetInfo(path); })
        .Method("GetText_StreamingAsset", [](A* a, S path) { return a->GetText_StreamingAsset(path); })
        .Method("CheckStreamingRequests", &A::CheckStreamingRequests)
        .Hidden({"AddDependency", "AddTask", "GetAssetObjWithType", "GetDependency", "Start", "Stop", "Update"});
}

}  // namespace GameClient
