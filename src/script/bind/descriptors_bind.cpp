#include <optional>
#include <string>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "assets/audio_desc.h"
#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/shader_desc.h"
#include "assets/ui_atlas_desc.h"
#include "assets/ui_prefab_desc.h"
#include "platform/lua/class.h"
#include "script/bind/assets_bind.h"

namespace GameClient {

namespace {
// True and the descriptor's list (the object at index 1) as a new table 1..n.
template <class D>
int PushDependencyList(lua_State* L, const std::vector<std::string>& (D::*list)() const, const char* cls) {
    D* desc = scriptbind::Get<D*>(L, 1);
    if (!desc) throw scriptbind::ArgumentError(1, std::string(cls) + " expected, got nil");
    luaL_checkstack(L, 3, nullptr);
    lua_pushboolean(L, 1);
    scriptbind::Push(L, (desc->*list)());
    return 2;
}
}  // namespace

// This class spells its getter GetDependBundleList, the other two GetDependentBundleList, and the
// script names keep that difference.
int ScriptRaw::UIPrefabDependBundleList(lua_State* L) {
    return PushDependencyList(L, &UIPrefabDesc::GetDependBundleList, "UIPrefabDesc");
}
int ScriptRaw::ModelPrefabDependentBundleList(lua_State* L) {
    return PushDependencyList(L, &ModelPrefabDesc::GetDependentBundleList, "ModelPrefabDesc");
}
int ScriptRaw::ParticleDependentBundleList(lua_State* L) {
    return PushDependencyList(L, &ParticleDesc::GetDependentBundleList, "ParticleDesc");
}

void BindAudioDesc(lua_State* L) {
    scriptbind::Class<AudioDesc>(L, "AudioDesc")
        .Method("GetMusic", &AudioDesc::GetMusic)
        .Method("GetSound", &AudioDesc::GetSound);
}

void BindModelPrefabDesc(lua_State* L) {
    using M = ModelPrefabDesc;
    scriptbind::Class<M>(L, "ModelPrefabDesc")
        .Method("CheckInit", &M::CheckInit)
        .Method("CreateMaterial", &M::CreateMaterial)
        .Method("CreateUIMaterial", &M::CreateUIMaterial)
        .Method("GetModelObj", &M::GetModelObj)
        .Method("GetMeshObjPath", &M::GetMeshObjPath)
        .Method("GetAnimClip", &M::GetAnimClip)
        .Method("GetAnimTime", &M::GetAnimTime)
        .RawMethod("GetDependentBundleList", &ScriptRaw::ModelPrefabDependentBundleList);
}

void BindParticleDesc(lua_State* L) {
    using P = ParticleDesc;
    scriptbind::Class<P>(L, "ParticleDesc")
        .Method("IsLoop", &P::IsLoop)
        .Method("GetLifeTime", &P::GetLifeTime)
        .RawMethod("GetDependentBundleList", &ScriptRaw::ParticleDependentBundleList)
        .Hidden({"IsUIEffect", "SetUIEffect"});
}

void BindShaderDesc(lua_State* L) {
    scriptbind::Class<ShaderDesc>(L, "ShaderDesc").Method("GetShader", &ShaderDesc::GetShader);
}

void BindUIAtlasDesc(lua_State* L) {
    using U = UIAtlasDesc;
    scriptbind::Class<U>(L, "UIAtlasDesc")
        .Method("CheckInit", &U::CheckInit)
        .Method("AnimationInfoListToSpritesDict", &U::AnimationInfoListToSpritesDict)
        .Method("GetSprite", &U::GetSprite)
        .Method("GetAlphaTexture", &U::GetAlphaTexture)
        .Method("GetAnimationSprites",
                [](U* atlas, const std::string& name) -> std::optional<std::vector<engine::Ref<engine::Sprite>>> {
                    const U::SpriteList* list = atlas->GetAnimationSprites(name);
                    if (!list) return std::nullopt;
                    return *list;
                })
        .Method("GetTexture", &U::GetTexture)
        .Method("GetMainTexture", &U::GetMainTexture)
        .Hidden({"spriteList"});
}

void BindUIPrefabDesc(lua_State* L) {
    using U = UIPrefabDesc;
    scriptbind::Class<U>(L, "UIPrefabDesc")
        .Method("GetTransformPath", &U::GetTransformPath)
        .RawMethod("GetDependBundleList", &ScriptRaw::UIPrefabDependBundleList)
        .Hidden({"Init"});
}

}  // namespace GameClient
