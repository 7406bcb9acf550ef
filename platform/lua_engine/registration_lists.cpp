/*
 * Gathers the binding functions into three ordered lists and hands the binding layer a function
 * for each, so a list's contents are built when that function is called.
 */
#include "platform/lua_engine/registration_lists.h"

#include "platform/lua_engine/bind_lists.h"

namespace engine::script {

// Base classes come before the classes derived from them.
std::vector<scriptbind::RegisterFunction> EngineRegistrationList() {
    return {BindObject,      BindGameObject, BindComponent, BindTransform, BindVector2,  BindVector3,
            BindVector4,     BindQuaternion, BindColor,     BindColor32,   BindRect,     BindTime,
            BindApplication, BindScreen,     BindDebug,     BindTextures,  BindShaders,  BindFontsAndMeshes,
            BindClips,       BindLoading,    BindRenderers, BindCamera,    BindAnimator, BindParticleSystem,
            BindAudioSource, BindLayerMask,  BindPhysics,   BindNavMesh};
}

std::vector<scriptbind::RegisterFunction> UiRegistrationList() {
    // BindGraphics precedes BindLayout, whose childAlignment uses the TextAnchor enum registered
    // there.
    return {BindRectTransform, BindCanvas,     BindGraphics,    BindMasks,
            BindSelectables,   BindScrollRect, BindEventSystem, BindLayout};
}

std::vector<scriptbind::RegisterFunction> TweenRegistrationList() {
    return {BindTweenEnums, BindTweens, BindTweenShortcuts};
}

void InstallRegistrationLists() {
    // The initialiser of a function-local static runs once, even with concurrent first calls, so
    // repeated calls cannot add the lists twice. If it throws, the next call runs it again from
    // the first list.
    static const bool installed = [] {
        scriptbind::AddRegistrationList(kEngineListOrder, &EngineRegistrationList);
        scriptbind::AddRegistrationList(kUiListOrder, &UiRegistrationList);
        scriptbind::AddRegistrationList(kTweenListOrder, &TweenRegistrationList);
        return true;
    }();
    (void)installed;
}

}  // namespace engine::script
