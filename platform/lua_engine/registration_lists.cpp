/*
 * Groups the binding functions into three lists and hands them to the binding layer, each with its
 * order number. Functions that build the lists are passed, not the lists themselves, so the
 * vectors are made when the binding layer asks for them.
 */
#include "lua_engine/registration_lists.h"

#include "lua_engine/bind_lists.h"

namespace engine::script {

// Base classes come before the classes derived from them.
std::vector<luabind::RegisterFunction> EngineRegistrationList() {
    // The sequence matters: BindObject precedes BindGameObject, and BindComponent precedes
    // BindTransform. Put a new class after its base.
    return {BindObject,     BindGameObject,     BindComponent,  BindTransform, BindVector2,   BindVector3,
            BindVector4,    BindQuaternion,     BindColor,      BindColor32,   BindRect,      BindTime,
            BindApplication, BindScreen,        BindDebug,      BindTextures,  BindShaders,   BindFontsAndMeshes,
            BindClips,      BindLoading,        BindRenderers,  BindCamera,    BindAnimator,  BindParticleSystem,
            BindAudioSource, BindLayerMask,     BindPhysics,    BindNavMesh};
}

std::vector<luabind::RegisterFunction> UiRegistrationList() {
    // This list has a higher order number than the engine's, so its classes can build on those
    // bound there.
    return {BindRectTransform, BindCanvas,      BindGraphics,    BindMasks,
            BindSelectables,   BindScrollRect,  BindEventSystem, BindLayout};
}

std::vector<luabind::RegisterFunction> TweenRegistrationList() {
    return {BindTweenEnums, BindTweens, BindTweenShortcuts};
}

void InstallRegistrationLists() {
    // The static initialiser runs once, even when first calls come from several threads; without
    // it a second call would add the lists again.
    static const bool installed = [] {
        luabind::AddRegistrationList(kEngineListOrder, &EngineRegistrationList);
        luabind::AddRegistrationList(kUiListOrder, &UiRegistrationList);
        luabind::AddRegistrationList(kTweenListOrder, &TweenRegistrationList);
        return true;
    }();
    (void)installed;
}

}  // namespace engine::script
