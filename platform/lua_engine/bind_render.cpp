// Components that draw, animate or play: renderers, mesh filters, cameras, animators, particle
// systems, audio sources; and layers by name.
#include <lauxlib.h>

#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/render/animator.h"
#include "platform/render/audio_source.h"
#include "platform/render/camera.h"
#include "platform/render/layer_mask.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

namespace engine::script {

namespace {

using scriptbind::Class;

// LayerMask.GetMask("UI", "Default", ...): names of no layer add nothing.
int GetMask(lua_State* L) {
    // One bit per layer, combined with OR. Names that resolve to layers 0 and 5 give 1 | 32 = 33,
    // and repeating a name changes nothing. A call without arguments yields 0.
    int mask = 0;
    // Lua arguments count from 1, and lua_gettop gives how many were passed. luaL_checkstring
    // raises a Lua error for an argument that is neither a string nor a number.
    for (int i = 1; i <= lua_gettop(L); ++i) {
        int layer = LayerMask::NameToLayer(luaL_checkstring(L, i));
        // The test also keeps a negative number out of the shift, which would be undefined
        // behaviour.
        if (layer >= 0) mask |= 1 << layer;
    }
    // A raw Lua function leaves its result on the stack and returns how many values it pushed,
    // here one.
    lua_pushinteger(L, mask);
    return 1;
}

// An omitted layer passes, as do 0 and -1; a layer of 1, for example, throws. The play and
// cross-fade bindings call this before they touch the animator, so a refused call leaves its state
// unchanged.
void CheckLayer(std::optional<int> layer) {
    if (layer && *layer != -1 && *layer != 0) throw scriptbind::Error("an animator has layer 0 only (or -1 for any)");
}

}  // namespace

// Registers the shadow mode enum, the renderer classes and the mesh filter. The mesh, skinned and
// sprite renderers derive from Renderer, so materials, sorting and shadow settings are bound once
// on the base. The shadow mode is set through EnumSetter rather than directly, because scripts
// supply it as a value that needs checking against the enum.
void BindRenderers(lua_State* L) {
    scriptbind::Enum<ShadowCastingMode>(L, "engine.ShadowCastingMode",
                                        {{"Off", ShadowCastingMode::Off},
                                         {"On", ShadowCastingMode::On},
                                         {"TwoSided", ShadowCastingMode::TwoSided},
                                         {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});
    ComponentClass<Renderer, Component>(L, "engine.Renderer")
        .Property("enabled", &Renderer::enabled, &Renderer::SetEnabled)
        .Property("isVisible", &Renderer::isVisible)
        .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial)
        .Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
        .Property("material", &Renderer::material, &Renderer::SetMaterial)
        .Property("materials", &Renderer::materials, &Renderer::SetMaterials)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder)
        .Property("sortingLayerID", &Renderer::sortingLayerID, &Renderer::SetSortingLayerID)
        .Property("shadowCastingMode", &Renderer::shadowCastingMode,
                  EnumSetter(&Renderer::SetShadowCastingMode, ShadowCastingMode::ShadowsOnly, "shadow casting mode"))
        .Property("receiveShadows", &Renderer::receiveShadows, &Renderer::SetReceiveShadows);
    // Has nothing beyond Renderer's members, but needs its own registration so scripts can name
    // and receive the type.
    ComponentClass<MeshRenderer, Renderer>(L, "engine.MeshRenderer");
    ComponentClass<SkinnedMeshRenderer, Renderer>(L, "engine.SkinnedMeshRenderer")
        .Property("sharedMesh", &SkinnedMeshRenderer::sharedMesh, &SkinnedMeshRenderer::SetSharedMesh);
    ComponentClass<SpriteRenderer, Renderer>(L, "engine.SpriteRenderer")
        .Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::SetSprite)
        .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor)
        .Property("flipX", &SpriteRenderer::flipX, &SpriteRenderer::SetFlipX)
        .Property("flipY", &SpriteRenderer::flipY, &SpriteRenderer::SetFlipY);
    // Derives from Component and not from Renderer, so it has none of the material or sorting
    // properties.
    ComponentClass<MeshFilter, Component>(L, "engine.MeshFilter")
        .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh)
        .Property("mesh", &MeshFilter::mesh, &MeshFilter::SetMesh);
}

// Registers the clear flag enum, the ray type and the camera, whose ScreenPointToRay supplies rays
// that physics queries accept.
void BindCamera(lua_State* L) {
    scriptbind::Enum<CameraClearFlags>(L, "engine.CameraClearFlags",
                                       {{"Skybox", CameraClearFlags::Skybox},
                                        {"SolidColor", CameraClearFlags::SolidColor},
                                        {"Depth", CameraClearFlags::Depth},
                                        {"Nothing", CameraClearFlags::Nothing}});
    Class<Ray>(L, "engine.Ray")
        .Function("New",
                  [](Vector3 origin, Vector3 direction) {
                      // The direction is scaled to unit length when the ray is built, so a script
                      // may pass one of any length: (0, 0, 5) is stored as (0, 0, 1).
                      return Ray{origin, direction.Normalized()};
                  })
        .Field("origin", &Ray::origin)
        .Field("direction", &Ray::direction)
        .Method("GetPoint", &Ray::GetPoint);
    using C = Camera;
    // The main camera and the list of all cameras are static properties, read from the class and
    // not from an instance. Pixel size and aspect have no setter.
    ComponentClass<C, Behaviour>(L, "engine.Camera")
        .StaticProperty("main", &C::main)
        .StaticProperty("allCameras", &C::allCameras)
        .Property("clearFlags", &C::clearFlags,
                  [](C* c, lua_Integer f) {
                      // The range is tested on the wide Lua integer, before the cast. 1 and 4
                      // pass, while 0 and 5 throw, so an arbitrary number never reaches
                      // SetClearFlags. If an enumerator is added outside this range, the bounds
                      // and the message must change with it.
                      if (f < 1 || f > 4)
                          throw scriptbind::Error("clear flags " + std::to_string(f) + " are not one of 1 to 4");
                      c->SetClearFlags(static_cast<CameraClearFlags>(f));
                  })
        .Property("backgroundColor", &C::backgroundColor, &C::SetBackgroundColor)
        .Property("cullingMask", &C::cullingMask, &C::SetCullingMask)
        .Property("nearClipPlane", &C::nearClipPlane, &C::SetNearClipPlane)
        .Property("farClipPlane", &C::farClipPlane, &C::SetFarClipPlane)
        .Property("orthographic", &C::orthographic, &C::SetOrthographic)
        .Property("orthographicSize", &C::orthographicSize, &C::SetOrthographicSize)
        .Property("fieldOfView", &C::fieldOfView, &C::SetFieldOfView)
        .Property("depth", &C::depth, &C::SetDepth)
        .Property("allowHDR", &C::allowHDR, &C::SetAllowHDR)
        .Property("allowMSAA", &C::allowMSAA, &C::SetAllowMSAA)
        .Property("rect", &C::rect, &C::SetRect)
        .Property("targetTexture", &C::targetTexture, &C::SetTargetTexture)
        .Property("pixelWidth", &C::pixelWidth)
        .Property("pixelHeight", &C::pixelHeight)
        .Property("aspect", &C::aspect)
        .Method("WorldToScreenPoint", &C::WorldToScreenPoint)
        .Method("ScreenToWorldPoint", &C::ScreenToWorldPoint)
        .Method("ScreenPointToRay", &C::ScreenPointToRay)
        .Method("Render", &C::Render);
}

// Registers the culling enum, the state record and the animator. Play is bound twice, for a hash
// and for a name, while PlayInFixedTime and CrossFadeInFixedTime take only a hash; a script that
// has a name gets the number from StringToHash first.
void BindAnimator(lua_State* L) {
    scriptbind::Enum<AnimatorCullingMode>(L, "engine.AnimatorCullingMode",
                                          {{"AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate},
                                           {"CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms},
                                           {"CullCompletely", AnimatorCullingMode::CullCompletely}});
    using S = AnimatorStateInfo;
    // A plain record of values bound as fields. IsName goes through a lambda, so the script's
    // string arrives as a std::string and is passed on from there.
    Class<S>(L, "engine.AnimatorStateInfo")
        .Field("fullPathHash", &S::fullPathHash)
        .Field("shortNameHash", &S::shortNameHash)
        .Field("normalizedTime", &S::normalizedTime)
        .Field("length", &S::length)
        .Field("speed", &S::speed)
        .Field("loop", &S::loop)
        .Method("IsName", [](S* s, const std::string& name) { return s->IsName(name); });
    using A = Animator;
    ComponentClass<A, Behaviour>(L, "engine.Animator")
        .Function("StringToHash", [](const std::string& name) { return A::StringToHash(name); })
        .Property("runtimeAnimatorController", &A::runtimeAnimatorController, &A::SetRuntimeAnimatorController)
        .Property("speed", &A::speed, &A::SetSpeed)
        .Property("cullingMode", &A::cullingMode,
                  EnumSetter(&A::SetCullingMode, AnimatorCullingMode::CullCompletely, "culling mode"))
        .Property("layerCount", &A::layerCount)
        .Method("HasState", &A::HasState)
        // By hash first: an integer picks it, a name the other.
        .Method("Play",
                [](A* a, int hash, std::optional<int> layer, std::optional<float> time) {
                    // Runs first, so an unsupported layer throws before anything starts to play.
                    CheckLayer(layer);
                    // An omitted layer becomes -1, meaning any. An omitted time becomes
                    // kNoStartTime, which keeps "no time given" distinct from an explicit 0.
                    a->Play(hash, layer.value_or(-1), time.value_or(A::kNoStartTime));
                })
        .Method("Play",
                [](A* a, const std::string& name, std::optional<int> layer, std::optional<float> time) {
                    CheckLayer(layer);
                    // Same defaults as the hash version, so both forms behave alike when the
                    // trailing arguments are left out.
                    a->Play(name, layer.value_or(-1), time.value_or(A::kNoStartTime));
                })
        .Method("PlayInFixedTime",
                [](A* a, int hash, std::optional<int> layer, std::optional<float> time) {
                    CheckLayer(layer);
                    a->PlayInFixedTime(hash, layer.value_or(-1), time.value_or(A::kNoStartTime));
                })
        .Method("CrossFadeInFixedTime",
                [](A* a, int hash, float duration, std::optional<int> layer, std::optional<float> offset,
                   std::optional<float> transition) {
                    CheckLayer(layer);
                    // The duration is required. Offset and transition fall back to 0 here, not to
                    // kNoStartTime as the play methods do, so leaving them out is the same as
                    // passing 0.
                    a->CrossFadeInFixedTime(hash, duration, layer.value_or(-1), offset.value_or(0),
                                            transition.value_or(0));
                })
        .Method("GetCurrentAnimatorStateInfo", &A::GetCurrentAnimatorStateInfo)
        .Method("GetNextAnimatorStateInfo", &A::GetNextAnimatorStateInfo)
        .Method("IsInTransition", &A::IsInTransition);
}

// Registers the stop behaviour enum and the particle system. State such as isPlaying, time and
// particleCount has only a getter; scripts change it through the playback methods.
void BindParticleSystem(lua_State* L) {
    scriptbind::Enum<ParticleSystemStopBehavior>(
        L, "engine.ParticleSystemStopBehavior",
        {{"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
         {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}});
    using P = ParticleSystem;
    // Gives the optional withChildren argument its default of true in one place for all the
    // playback methods. The lambdas below capture it by value because scripts call them long after
    // this function has returned; a reference to this local would dangle.
    auto all = [](std::optional<bool> withChildren) { return withChildren.value_or(true); };
    ComponentClass<P, Component>(L, "engine.ParticleSystem")
        .Property("duration", &P::duration, &P::SetDuration)
        .Property("loop", &P::loop, &P::SetLoop)
        .Property("startLifetime", &P::startLifetime, &P::SetStartLifetime)
        .Property("rateOverTime", &P::rateOverTime, &P::SetRateOverTime)
        .Property("maxParticles", &P::maxParticles, &P::SetMaxParticles)
        .Property("simulationSpeed", &P::simulationSpeed, &P::SetSimulationSpeed)
        .Property("useUnscaledTime", &P::useUnscaledTime, &P::SetUseUnscaledTime)
        .Property("playOnAwake", &P::playOnAwake, &P::SetPlayOnAwake)
        .Property("isPlaying", &P::isPlaying)
        .Property("isPaused", &P::isPaused)
        .Property("isStopped", &P::isStopped)
        .Property("isEmitting", &P::isEmitting)
        .Property("time", &P::time)
        .Property("particleCount", &P::particleCount)
        .Method("IsAlive", [all](P* p, std::optional<bool> w) { return p->IsAlive(all(w)); })
        .Method("Play", [all](P* p, std::optional<bool> w) { p->Play(all(w)); })
        .Method("Pause", [all](P* p, std::optional<bool> w) { p->Pause(all(w)); })
        .Method("Stop",
                [all](P* p, std::optional<bool> w, std::optional<lua_Integer> behavior) {
                    // An omitted behaviour becomes 1 and then goes through the same EnumArg
                    // conversion as a number the script passes. So Stop() includes the children
                    // and uses behaviour 1, and Stop(false) changes only the first of these.
                    p->Stop(all(w),
                            EnumArg(behavior.value_or(1), ParticleSystemStopBehavior::StopEmitting, "stop behaviour"));
                })
        .Method("Clear", [all](P* p, std::optional<bool> w) { p->Clear(all(w)); })
        .Method("Simulate", [all](P* p, float seconds, std::optional<bool> w, std::optional<bool> restart) {
            // Only the time is required. Both flags default to true, so Simulate(2) includes the
            // children and restarts; a script that wants to advance step by step has to pass false
            // as the third argument.
            p->Simulate(seconds, all(w), restart.value_or(true));
        });
}

// Binds the engine's methods directly, with no defaults or checks added here. The playback
// position, time, has only a getter, so scripts can read it but not seek through this property.
void BindAudioSource(lua_State* L) {
    using A = AudioSource;
    ComponentClass<A, Behaviour>(L, "engine.AudioSource")
        .Property("clip", &A::clip, &A::SetClip)
        .Property("loop", &A::loop, &A::SetLoop)
        .Property("volume", &A::volume, &A::SetVolume)
        .Property("mute", &A::mute, &A::SetMute)
        .Property("playOnAwake", &A::playOnAwake, &A::SetPlayOnAwake)
        .Property("isPlaying", &A::isPlaying)
        .Property("time", &A::time)
        .Method("Play", &A::Play)
        .Method("PlayDelayed", &A::PlayDelayed)
        .Method("Stop", &A::Stop)
        .Method("Pause", &A::Pause)
        .Method("UnPause", &A::UnPause);
}

// The functions are static and work on plain integers, so a mask from GetMask can go straight to
// Contains or to a camera's cullingMask. GetMask is bound raw because it takes any number of
// names, which it reads from the Lua stack itself.
void BindLayerMask(lua_State* L) {
    Class<LayerMask>(L, "engine.LayerMask")
        .Function("NameToLayer", [](const std::string& name) { return LayerMask::NameToLayer(name); })
        .Function("LayerToName", &LayerMask::LayerToName)
        .RawFunction("GetMask", &GetMask)
        .Function("Contains", [](int mask, int layer) { return LayerMask::Contains(mask, layer); });
}

}  // namespace engine::script
