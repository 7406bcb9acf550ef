// The kinds of rendering, physics, animation and sound (engine_component_kinds.h).
#include <string>

#include "platform/bundles/engine_component_kinds.h"
#include "platform/bundles/kind_fields.h"
#include "platform/render/animator.h"
#include "platform/render/audio_source.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/physics.h"

namespace engine::kinds {

namespace {

// Each getter's value serves as the default, so an absent field sets what the collider already
// has. The key check is left to the callers, since only they know the full set of names.
void ApplyCollider(Collider& c, const Fields& f) {
    c.SetEnabled(f.Bool("enabled", c.enabled()));
    c.SetIsTrigger(f.Bool("isTrigger", c.isTrigger()));
}

void ApplyBox(BoxCollider& b, const Fields& f) {
    // The list has to name the fields read by ApplyCollider as well, or a box with "isTrigger"
    // would be refused. It runs before the first setter, so an unknown field is found while the
    // collider is still unchanged.
    f.OnlyKeys({"enabled", "isTrigger", "center", "size"});
    ApplyCollider(b, f);
    b.SetCenter(f.Vec3("center", b.center()));
    b.SetSize(f.Vec3("size", b.size()));
}

void ApplySphere(SphereCollider& s, const Fields& f) {
    f.OnlyKeys({"enabled", "isTrigger", "center", "radius"});
    ApplyCollider(s, f);
    s.SetCenter(f.Vec3("center", s.center()));
    s.SetRadius(f.Float("radius", s.radius()));
}

// The part shared by the three renderer kinds; like ApplyCollider it leaves the check of names to
// its callers. A field added here must be added to the list of each of them.
void ApplyRenderer(Renderer& r, const Fields& f) {
    // References have no current value passed as a default, so Has guards them: an absent field
    // leaves the materials alone, while a present one replaces the whole list.
    if (f.Has("materials")) r.SetSharedMaterials(f.References<Material>("materials"));
    r.SetSortingOrder(f.Int("sortingOrder", r.sortingOrder()));
    r.SetSortingLayerID(f.Int("sortingLayerID", r.sortingLayerID()));
    r.SetEnabled(f.Bool("enabled", r.enabled()));
}

void ApplyMeshRenderer(MeshRenderer& r, const Fields& f) {
    f.OnlyKeys({"materials", "sortingOrder", "sortingLayerID", "enabled"});
    ApplyRenderer(r, f);
}

void ApplySkinned(SkinnedMeshRenderer& r, const Fields& f) {
    // The four names of ApplyRenderer plus the mesh, which this renderer holds itself; a plain
    // MeshRenderer refuses "mesh", and there a MeshFilter carries it.
    f.OnlyKeys({"materials", "sortingOrder", "sortingLayerID", "enabled", "mesh"});
    ApplyRenderer(r, f);
    if (f.Has("mesh")) r.SetSharedMesh(f.Reference<Mesh>("mesh"));
}

void ApplySpriteRenderer(SpriteRenderer& r, const Fields& f) {
    f.OnlyKeys({"materials", "sortingOrder", "sortingLayerID", "enabled", "sprite", "color", "flipX", "flipY"});
    ApplyRenderer(r, f);
    // Without the guard, a template that leaves the sprite out would still go through the setter.
    if (f.Has("sprite")) r.SetSprite(f.Reference<Sprite>("sprite"));
    r.SetColor(f.ColorValue("color", r.color()));
    r.SetFlipX(f.Bool("flipX", r.flipX()));
    r.SetFlipY(f.Bool("flipY", r.flipY()));
}

void ApplyAnimator(Animator& a, const Fields& f) {
    f.OnlyKeys({"controller", "speed", "cullingMode"});
    // Set only when named, so an animator can take just a new speed and keep its controller.
    if (f.Has("controller")) a.SetRuntimeAnimatorController(f.Reference<RuntimeAnimatorController>("controller"));
    a.SetSpeed(f.Float("speed", a.speed()));
    a.SetCullingMode(EnumField(f, "cullingMode", a.cullingMode(), AnimatorCullingMode::CullCompletely));
}

// All fields are plain values, so no Has guard is needed: {"loop": false} changes loop and sets
// the other seven to what they were.
void ApplyParticles(ParticleSystem& p, const Fields& f) {
    f.OnlyKeys({"duration", "loop", "startLifetime", "rateOverTime", "maxParticles", "simulationSpeed",
                "useUnscaledTime", "playOnAwake"});
    p.SetDuration(f.Float("duration", p.duration()));
    p.SetLoop(f.Bool("loop", p.loop()));
    p.SetStartLifetime(f.Float("startLifetime", p.startLifetime()));
    p.SetRateOverTime(f.Float("rateOverTime", p.rateOverTime()));
    p.SetMaxParticles(f.Int("maxParticles", p.maxParticles()));
    p.SetSimulationSpeed(f.Float("simulationSpeed", p.simulationSpeed()));
    p.SetUseUnscaledTime(f.Bool("useUnscaledTime", p.useUnscaledTime()));
    p.SetPlayOnAwake(f.Bool("playOnAwake", p.playOnAwake()));
}

void ApplyAudio(AudioSource& a, const Fields& f) {
    f.OnlyKeys({"clip", "loop", "volume", "mute", "playOnAwake"});
    // The clip is the one reference among these fields and so the only one behind a guard.
    if (f.Has("clip")) a.SetClip(f.Reference<AudioClip>("clip"));
    a.SetLoop(f.Bool("loop", a.loop()));
    a.SetVolume(f.Float("volume", a.volume()));
    a.SetMute(f.Bool("mute", a.mute()));
    a.SetPlayOnAwake(f.Bool("playOnAwake", a.playOnAwake()));
}

void ApplyCamera(Camera& c, const Fields& f) {
    f.OnlyKeys({"clearFlags", "backgroundColor", "cullingMask", "nearClipPlane", "farClipPlane", "orthographic",
                "orthographicSize", "fieldOfView", "depth", "allowHDR", "allowMSAA", "rect"});
    // The accepted numbers start at 1, not 0, so both bounds are given here, where the animator's
    // cullingMode passes EnumField a single one. The current flags go in as an int to serve as the
    // default and come back through the cast.
    c.SetClearFlags(static_cast<CameraClearFlags>(
        IntInRange(f, "clearFlags", static_cast<int>(c.clearFlags()), 1, static_cast<int>(CameraClearFlags::Nothing))));
    c.SetBackgroundColor(f.ColorValue("backgroundColor", c.backgroundColor()));
    // Read as a plain int with no bounds passed, unlike clearFlags.
    c.SetCullingMask(f.Int("cullingMask", c.cullingMask()));
    c.SetNearClipPlane(f.Float("nearClipPlane", c.nearClipPlane()));
    c.SetFarClipPlane(f.Float("farClipPlane", c.farClipPlane()));
    c.SetOrthographic(f.Bool("orthographic", c.orthographic()));
    c.SetOrthographicSize(f.Float("orthographicSize", c.orthographicSize()));
    c.SetFieldOfView(f.Float("fieldOfView", c.fieldOfView()));
    c.SetDepth(f.Float("depth", c.depth()));
    c.SetAllowHDR(f.Bool("allowHDR", c.allowHDR()));
    c.SetAllowMSAA(f.Bool("allowMSAA", c.allowMSAA()));
    c.SetRect(f.RectValue("rect", c.rect()));
}

// T is named by the caller and Apply is deduced, so functions and lambdas both fit. The result of
// Register is dropped: a name already taken keeps its earlier kind, which is why running the
// registration again changes nothing.
template <class T, class Apply>
void Add(std::string name, Apply apply) {
    ComponentKinds::Register(ComponentKindOf<T>(std::move(name), std::function<void(T&, const Fields&)>(apply)));
}

}  // namespace

// The strings are the type names that templates use, so changing one breaks the templates that
// name it. No kind here has a link step, since none of their fields is a path to another object.
void RegisterRenderKinds() {
    Add<BoxCollider>("BoxCollider", ApplyBox);
    Add<SphereCollider>("SphereCollider", ApplySphere);
    Add<MeshFilter>("MeshFilter", [](MeshFilter& m, const Fields& f) {
        f.OnlyKeys({"mesh"});
        if (f.Has("mesh")) m.SetSharedMesh(f.Reference<Mesh>("mesh"));
    });
    Add<MeshRenderer>("MeshRenderer", ApplyMeshRenderer);
    Add<SkinnedMeshRenderer>("SkinnedMeshRenderer", ApplySkinned);
    Add<SpriteRenderer>("SpriteRenderer", ApplySpriteRenderer);
    Add<Animator>("Animator", ApplyAnimator);
    Add<ParticleSystem>("ParticleSystem", ApplyParticles);
    Add<AudioSource>("AudioSource", ApplyAudio);
    Add<Camera>("Camera", ApplyCamera);
}

}  // namespace engine::kinds
