/*
 * Turns changes to a graphic into mesh and material updates. Setters do no drawing work: they set
 * a dirty flag and queue the graphic with CanvasUpdateRegistry, and Rebuild later regenerates only
 * the flagged parts and hands them to the graphic's CanvasRenderer. Layout changes take a separate
 * path through LayoutRebuilder. Hit testing asks the filters on the graphic's object and its
 * ancestors, and pixel snapping shapes the default quad.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/layout_rebuilder.h"

namespace engine::ui {

// --- canvas renderer ---

void CanvasRenderer::SetMesh(const VertexHelper& vh) {
    _verts = vh.vertices();
    _indices = vh.indices();
}

void CanvasRenderer::Clear() {
    _verts.clear();
    _indices.clear();
}

void CanvasRenderer::SetMaterialCount(int n) { _materials.resize(std::max(n, 0)); }

// Grows the list as needed: with one slot, index 3 makes four, leaving 1 and 2 empty. A negative
// index is ignored.
void CanvasRenderer::SetMaterial(Material* m, int index) {
    if (index < 0) return;
    if (index >= materialCount()) SetMaterialCount(index + 1);
    _materials[index] = m;
}

Material* CanvasRenderer::GetMaterial(int index) const {
    if (index < 0 || index >= materialCount()) return nullptr;
    return _materials[index].Get();
}

// --- graphic ---

Material* Graphic::defaultGraphicMaterial() {
    // Shared by every caller, and built again if the material it refers to is gone.
    static Ref<Material> slot;
    if (Material* m = slot.Get()) return m;
    auto* shader = Object::New<Shader>("UI/Default",
                                       std::vector<Shader::Property>{{"_MainTex", ShaderPropertyType::Texture},
                                                                     {"_Color", ShaderPropertyType::Color},
                                                                     {"_StencilComp", ShaderPropertyType::Float},
                                                                     {"_Stencil", ShaderPropertyType::Float},
                                                                     {"_StencilOp", ShaderPropertyType::Float},
                                                                     {"_StencilWriteMask", ShaderPropertyType::Float},
                                                                     {"_StencilReadMask", ShaderPropertyType::Float},
                                                                     {"_ColorMask", ShaderPropertyType::Float}});
    shader->MarkOwnedByBundle();
    auto* m = Object::New<Material>("Default UI Material", shader);
    m->SetColor(Color::white());
    m->MarkOwnedByBundle();  // an engine asset: scripts may not destroy it
    slot = m;
    return m;
}

bool Graphic::IsRebuildingGraphics() { return CanvasUpdateRegistry::IsRebuildingGraphics(); }

Material* Graphic::material() const {
    Material* m = _material.Get();
    return m ? m : defaultMaterial();
}

void Graphic::SetMaterial(Material* m) {
    if (_material.Get() == m) return;
    _material = m;
    SetMaterialDirty();
}

Texture* Graphic::mainTexture() const { return Texture2D::whiteTexture(); }

// The colour is baked into the vertices, so only the mesh needs rebuilding, not the material.
void Graphic::SetColor(Color c) {
    if (c == _color) return;
    _color = c;
    SetVerticesDirty();
}

Canvas* Graphic::canvas() const { return Canvas::NearestFrom(transform()); }

void Graphic::Queue() { CanvasUpdateRegistry::QueueGraphic(this); }

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
    // Changes made while inactive are not lost, because OnEnable marks everything dirty.
    if (!IsActive()) return;
    _vertsDirty = true;
    Queue();
    // Loops over a copy because a callback may register or unregister others. One removed during
    // the loop is skipped, and one added waits for the next change.
    for (auto& cb : std::vector(_vertsCallbacks)) {
        bool present = std::any_of(_vertsCallbacks.begin(), _vertsCallbacks.end(),
                                   [&](const Callback& c) { return c.id == cb.id; });
        if (present) cb.fn();
    }
}

void Graphic::SetMaterialDirty() {
    if (!IsActive()) return;
    _materialDirty = true;
    Queue();
}

void Graphic::SetLayoutDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

uint64_t Graphic::RegisterDirtyVerticesCallback(std::function<void()> callback) {
    uint64_t id = _nextCallback++;
    _vertsCallbacks.push_back({id, std::move(callback)});
    return id;
}

void Graphic::UnregisterDirtyVerticesCallback(uint64_t id) {
    std::erase_if(_vertsCallbacks, [id](const Callback& c) { return c.id == id; });
}

// Each flag is cleared before its work, so a dirty mark raised during that work survives for a
// later rebuild.
void Graphic::Rebuild() {
    if (_vertsDirty) {
        _vertsDirty = false;
        UpdateGeometry();
    }
    if (_materialDirty) {
        _materialDirty = false;
        UpdateMaterial();
    }
}

void Graphic::UpdateGeometry() {
    VertexHelper vh;
    RectTransform* rt = rectTransform();
    // With a negative size or no rect the mesh starts empty, but the modifiers still run and
    // SetMesh still replaces the old geometry.
    if (rt && rt->rect().width >= 0 && rt->rect().height >= 0) OnPopulateMesh(vh);
    for (auto& c : std::vector(gameObject()->components()))
        if (auto* m = dynamic_cast<IMeshModifier*>(c.get()); m && !c->IsDestroyed()) m->ModifyMesh(vh);
    _renderer.SetMesh(vh);
}

void Graphic::UpdateMaterial() {
    _renderer.SetMaterialCount(1);
    _renderer.SetMaterial(materialForRendering(), 0);
    _renderer.SetTexture(mainTexture());
}

// Corners run from lower left through upper left and upper right to lower right, and the two
// triangles share the diagonal from 0 to 2. A rect at (-50, -20) sized 100 by 40 spans to (50,
// 20).
void Graphic::OnPopulateMesh(VertexHelper& vh) {
    Rect r = GetPixelAdjustedRect();
    Color32 c = Color32::FromColor(_color);
    vh.Clear();
    vh.AddVert({r.x, r.y, 0}, c, {0, 0});
    vh.AddVert({r.x, r.y + r.height, 0}, c, {0, 1});
    vh.AddVert({r.x + r.width, r.y + r.height, 0}, c, {1, 1});
    vh.AddVert({r.x + r.width, r.y, 0}, c, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::OnEnable() {
    CanvasUpdateRegistry::DrawingChanged();
    _renderer.SetAbsoluteDepth(-1);
    SetAllDirty();
}

void Graphic::OnDisable() {
    CanvasUpdateRegistry::DrawingChanged();
    _renderer.Clear();
    _renderer.SetAbsoluteDepth(-1);
    // Calls the rebuilder directly, because SetLayoutDirty does nothing on an inactive graphic and
    // the layout must still close the gap.
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Graphic::OnDestroy() { CanvasUpdateRegistry::DrawingChanged(); }

void Graphic::OnRectTransformDimensionsChange() {
    if (!gameObject()->activeInHierarchy()) return;
    SetVerticesDirty();
    // Layout itself resizes rects, so marking it again from within its own pass would keep
    // requesting another.
    if (!CanvasUpdateRegistry::IsRebuildingLayout()) SetLayoutDirty();
}

void Graphic::OnTransformParentChanged() {
    CanvasUpdateRegistry::DrawingChanged();
    SetAllDirty();
}

// Tells whether the filters let the point through; it does not test the graphic's own rect. Any
// filter on the way up can refuse. A canvas that overrides sorting ends the walk, but only after
// the other components on its object have been asked.
bool Graphic::Raycast(Vector2 sp, const Camera* eventCamera) const {
    if (!IsActive()) return false;
    bool ignoreParentGroups = false;
    for (const Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject()->components()) {
            if (c->IsDestroyed()) continue;
            if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->IsActive() && cv->overrideSorting()) stop = true;
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c.get());
            if (!filter) continue;
            if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) {
                // Groups above one that ignores its parents do not count.
                if (ignoreParentGroups) continue;
                // The group that sets this is still asked itself. Groups checked after it are
                // skipped, while filters of other kinds higher up can still refuse.
                if (group->IsActive() && group->ignoreParentGroups()) ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(sp, eventCamera)) return false;
        }
        if (stop) break;
    }
    return true;
}

Rect Graphic::GetPixelAdjustedRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    Canvas* c = canvas();
    if (!c || c->renderMode() == RenderMode::WorldSpace || c->scaleFactor() == 0 || !c->pixelPerfect()) return r;
    // Snaps two opposite corners and takes the size from them, so both edges land on whole pixels;
    // rounding the width by itself would not ensure that.
    Vector2 a = PixelAdjustPoint({r.x, r.y});
    Vector2 b = PixelAdjustPoint({r.x + r.width, r.y + r.height});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// Goes from local to screen space, rounds there and comes back: a corner at screen x 10.4 moves to
// 10, one at 10.6 to 11. The point returns unchanged when snapping does not apply or the way back
// fails.
Vector2 Graphic::PixelAdjustPoint(Vector2 point) const {
    Canvas* c = canvas();
    RectTransform* rt = rectTransform();
    if (!c || !rt || c->renderMode() == RenderMode::WorldSpace || c->scaleFactor() == 0 || !c->pixelPerfect())
        return point;
    Camera* cam = c->eventCamera();
    Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, rt->TransformPoint({point.x, point.y, 0}));
    screen = {std::round(screen.x), std::round(screen.y)};
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screen, cam, local)) return point;
    return local;
}

void MaskableGraphic::SetMaskable(bool v) {
    if (v == _maskable) return;
    _maskable = v;
    // Reported even while the graphic is inactive, whereas the material mark below is then ignored
    // until OnEnable.
    CanvasUpdateRegistry::DrawingChanged();
    SetMaterialDirty();
}

}  // namespace engine::ui
