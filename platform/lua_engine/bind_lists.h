// The registration functions of the engine's three lists, one per group of classes. Internal
// to the lists (registration_lists.cpp puts them in order).
#pragma once

#include <lua.h>

namespace engine::script {

// Order 0: the engine.
void BindObject(lua_State* L);
void BindGameObject(lua_State* L);
void BindComponent(lua_State* L);
void BindTransform(lua_State* L);
void BindVector2(lua_State* L);
void BindVector3(lua_State* L);
void BindVector4(lua_State* L);
void BindQuaternion(lua_State* L);
void BindColor(lua_State* L);
void BindColor32(lua_State* L);
void BindRect(lua_State* L);
void BindTime(lua_State* L);
void BindApplication(lua_State* L);
void BindScreen(lua_State* L);
void BindDebug(lua_State* L);
void BindTextures(lua_State* L);
void BindShaders(lua_State* L);
void BindFontsAndMeshes(lua_State* L);
void BindClips(lua_State* L);
void BindLoading(lua_State* L);
void BindRenderers(lua_State* L);
void BindCamera(lua_State* L);
void BindAnimator(lua_State* L);
void BindParticleSystem(lua_State* L);
void BindAudioSource(lua_State* L);
void BindLayerMask(lua_State* L);
void BindPhysics(lua_State* L);
void BindNavMesh(lua_State* L);

// Order 1: the UI layer.
void BindRectTransform(lua_State* L);
void BindCanvas(lua_State* L);
void BindGraphics(lua_State* L);
void BindMasks(lua_State* L);
void BindSelectables(lua_State* L);
void BindScrollRect(lua_State* L);
void BindEventSystem(lua_State* L);
void BindLayout(lua_State* L);

// Order 2: the tweening library.
void BindTweenEnums(lua_State* L);
void BindTweens(lua_State* L);
void BindTweenShortcuts(lua_State* L);

}  // namespace engine::script
