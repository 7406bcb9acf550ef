// The script view of the asset classes, declared here for the same reason as core_bind.h: the
// asset layer stays free of the binding layer. One registration function per class.
#pragma once

struct lua_State;

namespace GameClient {

void BindAssetBundleLoader(lua_State* L);
void BindAssetManager(lua_State* L);
void BindAssetPathCache(lua_State* L);
void BindAudioDesc(lua_State* L);
void BindModelPrefabDesc(lua_State* L);
void BindParticleDesc(lua_State* L);
void BindShaderDesc(lua_State* L);
void BindUIAtlasDesc(lua_State* L);
void BindUIPrefabDesc(lua_State* L);

namespace ScriptRaw {
// manager:InitDependency(bundleName, names): with exactly those arguments, registers the names
// (the table's values as text, in its traversal order; no table gives an empty list) as the
// bundle's direct dependencies and gives true; with any other count, false.
int InitDependency(lua_State* L);
// desc:GetDependBundleList() / desc:GetDependentBundleList(): true and a new table of the
// descriptor's bundle names at the keys 1..n.
int UIPrefabDependBundleList(lua_State* L);
int ModelPrefabDependentBundleList(lua_State* L);
int ParticleDependentBundleList(lua_State* L);
}  // namespace ScriptRaw

}  // namespace GameClient
