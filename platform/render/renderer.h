// Renderers: components that draw a mesh or a sprite with materials. A renderer holds a list of
// shared materials (assets, possibly used by many renderers). Asking for `material()` or
// `materials()` gives the renderer its own copies, made from the shared ones on first access
// and kept in their slots from then on; the renderer destroys the copies it made when it is
// destroyed, so they never outlive it.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/render/assets.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"

namespace engine {

enum class LightProbeUsage { Off = 0, BlendProbes = 1 };
enum class ReflectionProbeUsage { Off = 0, BlendProbes = 1 };
enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
enum class MotionVectorGenerationMode { Camera = 0, Object = 1, ForceNoMotion = 2 };

class Renderer : public Component {
public:
    const char* TypeName() const override { return "Renderer"; }

    bool enabled() const { return _enabled; }
    void SetEnabled(bool e) { _enabled = e; }
    // Drawn by some camera this frame: enabled, on an active object, on a layer that an enabled
    // camera sees.
    bool isVisible() const;

    // The shared materials, one per slot. Destroyed materials read as null.
    std::vector<Material*> sharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    Material* sharedMaterial() const;            // slot 0, or null
    void SetSharedMaterial(Material* material);  // slot 0 (made when there are no slots)
    // The renderer's own material of slot 0 (null when the slot is empty or there is none).
    Material* material();
    // Sets slot 0 and counts the material as the renderer's own: it is not copied again.
    void SetMaterial(Material* material);
    // The renderer's own materials, one per slot.
    std::vector<Material*> materials();
    void SetMaterials(const std::vector<Material*>& materials);

    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    int sortingLayerID() const { return _sortingLayerID; }
    void SetSortingLayerID(int id) { _sortingLayerID = id; }

    LightProbeUsage lightProbeUsage() const { return _lightProbes; }
    void SetLightProbeUsage(LightProbeUsage u) { _lightProbes = u; }
    ReflectionProbeUsage reflectionProbeUsage() const { return _reflectionProbes; }
    void SetReflectionProbeUsage(ReflectionProbeUsage u) { _reflectionProbes = u; }
    ShadowCastingMode shadowCastingMode() const { return _shadowCasting; }
    void SetShadowCastingMode(ShadowCastingMode m) { _shadowCasting = m; }
    bool receiveShadows() const { return _receiveShadows; }
    void SetReceiveShadows(bool v) { _receiveShadows = v; }
    MotionVectorGenerationMode motionVectorGenerationMode() const { return _motionVectors; }
    void SetMotionVectorGenerationMode(MotionVectorGenerationMode m) { _motionVectors = m; }

protected:
    void OnObjectDestroyed() override;

private:
    struct Slot {
        Ref<Material> material;
        bool own = false;  // this renderer's own material: handed out as it is
    };
    std::vector<Slot> _slots;
    std::vector<Ref<Material>> _copies;  // the copies this renderer made
    bool _enabled = true;
    int _sortingOrder = 0;
    int _sortingLayerID = 0;
    LightProbeUsage _lightProbes = LightProbeUsage::BlendProbes;
    ReflectionProbeUsage _reflectionProbes = ReflectionProbeUsage::BlendProbes;
    ShadowCastingMode _shadowCasting = ShadowCastingMode::On;
    bool _receiveShadows = true;
    MotionVectorGenerationMode _motionVectors = MotionVectorGenerationMode::Object;

    Material* OwnMaterial(size_t slot);
};

// The mesh of a mesh renderer. `mesh()` gives the object its own copy of the shared mesh on
// first access, as the renderer does with materials.
class MeshFilter : public Component {
public:
    const char* TypeName() const override { return "MeshFilter"; }
    Mesh* sharedMesh() const { return _shared.Get(); }
    void SetSharedMesh(Mesh* mesh) {
        _shared = mesh;
        _own = false;
    }
    // The filter's own mesh (a copy of the shared one, or a new empty mesh when there is none).
    Mesh* mesh();
    void SetMesh(Mesh* mesh) {
        _shared = mesh;
        _own = true;
    }

protected:
    void OnObjectDestroyed() override;

private:
    Ref<Mesh> _shared;
    bool _own = false;
    Ref<Mesh> _copy;
};

class MeshRenderer : public Renderer {
public:
    const char* TypeName() const override { return "MeshRenderer"; }
};

// A renderer of a mesh deformed by bones; the mesh is set on the renderer itself.
class SkinnedMeshRenderer : public Renderer {
public:
    const char* TypeName() const override { return "SkinnedMeshRenderer"; }
    Mesh* sharedMesh() const { return _mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { _mesh = mesh; }

private:
    Ref<Mesh> _mesh;
};

class SpriteRenderer : public Renderer {
public:
    const char* TypeName() const override { return "SpriteRenderer"; }
    Sprite* sprite() const { return _sprite.Get(); }
    void SetSprite(Sprite* s) { _sprite = s; }
    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    bool flipX() const { return _flipX; }
    void SetFlipX(bool v) { _flipX = v; }
    bool flipY() const { return _flipY; }
    void SetFlipY(bool v) { _flipY = v; }

private:
    Ref<Sprite> _sprite;
    Color _color = Color::white();
    bool _flipX = false, _flipY = false;
};

}  // namespace engine
