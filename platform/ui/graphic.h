// Graphics: the UI components that draw. A graphic builds a mesh over its rectangle; the canvas
// pass rebuilds it when it is marked dirty (its vertices, its material, or both), in this order:
//   1. OnPopulateMesh fills a VertexHelper (the plain graphic: one quad over its rectangle, in
//      its colour);
//   2. every component on the object that is a mesh modifier changes the vertices, in
//      component order (a modifier that is not active leaves them as they are);
//   3. the result goes to the canvas renderer, with the material for rendering and the texture.
// Marking the vertices dirty also calls the graphic's "vertices changed" callbacks at once.
//
// The canvas pass also decides, for each graphic below a canvas, its drawing order (depth), its
// clipping rectangle from the rectangular masks above it, whether it is culled (entirely outside
// the clipping), and the alpha of the canvas groups above it; the canvas renderer keeps those.
// A graphic that is culled or has not been through a pass has depth -1 and is not hit.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/shader.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_behaviour.h"
#include "platform/ui/vertex_helper.h"

namespace engine::ui {

class Canvas;

// A component that narrows where the graphics at and below its object can be hit.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

// A component that changes the mesh of the graphic on its object at every rebuild.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// What a graphic hands to drawing: its mesh, materials, textures, and the pass's results.
class CanvasRenderer {
public:
    const std::vector<UIVertex>& vertices() const { return _verts; }
    const std::vector<int>& indices() const { return _indices; }
    void SetMesh(const VertexHelper& vh);
    void Clear();

    int materialCount() const { return static_cast<int>(_materials.size()); }
    void SetMaterialCount(int n);
    void SetMaterial(Material* m, int index);
    Material* GetMaterial(int index = 0) const;
    Texture* texture() const { return _texture.Get(); }
    void SetTexture(Texture* t) { _texture = t; }
    Texture* alphaTexture() const { return _alphaTexture.Get(); }
    void SetAlphaTexture(Texture* t) { _alphaTexture = t; }

    bool hasRectClipping() const { return _clipping; }
    Rect clipRect() const { return _clipRect; }
    void EnableRectClipping(Rect r) {
        _clipping = true;
        _clipRect = r;
    }
    void DisableRectClipping() {
        _clipping = false;
        _clipRect = {};
    }
    bool cull() const { return _cull; }
    void SetCull(bool c) { _cull = c; }
    // The alpha of the canvas groups above.
    float inheritedAlpha() const { return _alpha; }
    void SetInheritedAlpha(float a) { _alpha = a; }
    // The drawing order within the canvas's sorting root; -1 when not drawn.
    int absoluteDepth() const { return _depth; }
    void SetAbsoluteDepth(int d) { _depth = d; }

private:
    std::vector<UIVertex> _verts;
    std::vector<int> _indices;
    std::vector<Ref<Material>> _materials;
    Ref<Texture> _texture, _alphaTexture;
    bool _clipping = false, _cull = false;
    Rect _clipRect;
    float _alpha = 1;
    int _depth = -1;
};

class Graphic : public UIBehaviour {
public:
    const char* TypeName() const override { return "Graphic"; }

    Color color() const { return _color; }
    void SetColor(Color c);
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool v) { _raycastTarget = v; }

    // The material set on the graphic, or the default one when none is.
    Material* material() const;
    void SetMaterial(Material* m);
    virtual Material* defaultMaterial() const { return defaultGraphicMaterial(); }
    // The material drawing uses.
    virtual Material* materialForRendering() const { return material(); }
    // The texture drawing uses: the engine's white texture for a plain graphic.
    virtual Texture* mainTexture() const;

    // The nearest enabled canvas at or above this object; null when there is none.
    Canvas* canvas() const;
    CanvasRenderer& canvasRenderer() { return _renderer; }
    const CanvasRenderer& canvasRenderer() const { return _renderer; }
    int depth() const { return _renderer.absoluteDepth(); }

    void SetAllDirty();
    void SetVerticesDirty();
    void SetMaterialDirty();
    void SetLayoutDirty();
    bool verticesDirty() const { return _vertsDirty; }
    bool materialDirty() const { return _materialDirty; }

    // Called at once whenever the vertices are marked dirty; the id removes it.
    uint64_t RegisterDirtyVerticesCallback(std::function<void()> callback);
    void UnregisterDirtyVerticesCallback(uint64_t id);

    // The rebuild of the canvas pass: geometry and material, each when dirty.
    virtual void Rebuild();
    // Whether a screen point hits this graphic: it is active, and every raycast filter on its
    // object and those above it (up to a canvas that overrides sorting) lets the point through.
    // The rectangle test is the raycaster's.
    virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;

    // The rectangle, snapped to whole screen pixels when the canvas is pixel perfect.
    Rect GetPixelAdjustedRect() const;
    // A local point snapped to whole screen pixels when the canvas is pixel perfect; else as it is.
    Vector2 PixelAdjustPoint(Vector2 point) const;
    // Sizes the rectangle to the graphic's content (images and text do).
    virtual void SetNativeSize() {}

    // The UI layer's default material ("Default UI Material"), made again after a reset.
    static Material* defaultGraphicMaterial();
    // True while the canvas pass rebuilds graphics.
    static bool IsRebuildingGraphics();

protected:
    bool needsRectTransform() const override { return true; }
    virtual void OnPopulateMesh(VertexHelper& vh);
    virtual void UpdateGeometry();
    virtual void UpdateMaterial();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override;
    void OnTransformParentChanged() override;

private:
    friend class CanvasUpdateRegistry;
    Color _color = Color::white();
    bool _raycastTarget = true;
    Ref<Material> _material;
    CanvasRenderer _renderer;
    bool _vertsDirty = true, _materialDirty = true;
    bool _queued = false;
    struct Callback {
        uint64_t id;
        std::function<void()> fn;
    };
    std::vector<Callback> _vertsCallbacks;
    uint64_t _nextCallback = 1;
    void Queue();
};

// A graphic that masks clip: it takes the clipping rectangle of the rectangular masks above it.
class MaskableGraphic : public Graphic {
public:
    const char* TypeName() const override { return "MaskableGraphic"; }
    bool maskable() const { return _maskable; }
    void SetMaskable(bool v);
    // The clipping rectangle in effect, in the space of the canvas's sorting root.
    bool isClipped() const { return canvasRenderer().hasRectClipping(); }

private:
    bool _maskable = true;
};

}  // namespace engine::ui
