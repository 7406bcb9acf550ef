/*
 * Finds which canvas governs another and fits a root canvas to the screen or to its camera's view.
 * Nesting is not stored: it is looked up through the parents at each call, and scale, camera and
 * pixel settings are read from the root found that way. Changes to the mode, camera, distance or
 * scale lead to UpdateRootRect(), which overwrites the rect of a screen-space root after saving
 * the authored one. That copy is put back when the canvas is moved under another.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas_painter.h"
#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/rect_transform.h"

namespace engine::ui {

namespace {
constexpr float kDeg2Rad = 0.017453292519943295f;

// The tolerance grows with the size of a: 0.00001 up to 1, but 0.01 at 1000, where float rounding
// is coarser.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a)); }
bool Near(Vector3 a, Vector3 b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }
bool Near(Quaternion a, Quaternion b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z) && Near(a.w, b.w); }
}  // namespace

void Canvas::OnEnable() {
    CanvasPainter::Install();
    if (!_claimed) {
        _claimed = true;
        CanvasUpdateRegistry::AddCanvas(this);
    }
    UpdateRootRect();
}

void Canvas::OnDisable() {
    if (_claimed) {
        _claimed = false;
        CanvasUpdateRegistry::RemoveCanvas(this);
    }
}

void Canvas::OnTransformParentChanged() {
    CanvasUpdateRegistry::DrawingChanged();
    // A saved rect means that this canvas was fitted as a root. Now that it is nested, it gets its
    // own layout back, and the copy is dropped so that becoming a root again saves a fresh one.
    if (_authored && !isRootCanvas()) {
        if (auto* rt = rectTransform()) {
            const AuthoredRect a = *_authored;
            rt->SetAnchorMin(a.anchorMin);
            rt->SetAnchorMax(a.anchorMax);
            rt->SetPivot(a.pivot);
            rt->SetSizeDelta(a.sizeDelta);
            rt->SetLocalPosition(a.localPosition);
            rt->SetLocalRotation(a.localRotation);
            rt->SetLocalScale(a.localScale);
        }
        _authored.reset();
        return;
    }
    UpdateRootRect();
}

void Canvas::SetRenderMode(RenderMode m) {
    _renderMode = m;
    UpdateRootRect();
}

void Canvas::SetWorldCamera(Camera* c) {
    _camera = c;
    UpdateRootRect();
}

void Canvas::SetPlaneDistance(float d) {
    _planeDistance = d;
    UpdateRootRect();
}

void Canvas::SetOverrideSorting(bool v) {
    if (v == _overrideSorting) return;
    _overrideSorting = v;
    CanvasUpdateRegistry::DrawingChanged();
}

void Canvas::SetSortingOrder(int order) { _sortingOrder = order; }
void Canvas::SetSortingLayerID(int id) { _sortingLayerID = id; }

// The search includes t itself, so ParentCanvas() starts one level up. Inactive canvases are
// passed over: what lies under one belongs to the next active canvas above.
Canvas* Canvas::NearestFrom(const Transform* t) {
    // Walks the components in place: layout and mesh building ask this often, up deep trees.
    for (; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && !c->IsDestroyed() && canvas->IsActive())
                return canvas;
    return nullptr;
}

Canvas* Canvas::ParentCanvas() const { return NearestFrom(transform()->parent()); }

bool Canvas::isRootCanvas() const { return ParentCanvas() == nullptr; }

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->ParentCanvas()) c = p;
    return const_cast<Canvas*>(c);
}

// The nearest canvas, from this one upwards, that overrides sorting, or else the root. A nested
// canvas without the override therefore reports the order of that canvas, not the value given to
// its own SetSortingOrder().
Canvas* Canvas::sortingRoot() const {
    const Canvas* c = this;
    while (!c->_overrideSorting) {
        Canvas* p = c->ParentCanvas();
        if (!p) break;
        c = p;
    }
    return const_cast<Canvas*>(c);
}

int Canvas::sortingOrder() const {
    const Canvas* s = sortingRoot();
    return s->_sortingOrder;
}

int Canvas::sortingLayerID() const { return sortingRoot()->_sortingLayerID; }

float Canvas::scaleFactor() const {
    Canvas* r = rootCanvas();
    // Zero or less counts as 1, the same rule as in UpdateRootRect(); the two must agree, or the
    // reported factor would not match the fitted size.
    return r->_scaleFactor > 0 ? r->_scaleFactor : 1.0f;
}

void Canvas::SetScaleFactor(float f) {
    if (f == _scaleFactor) return;
    _scaleFactor = f;
    UpdateRootRect();
}

float Canvas::referencePixelsPerUnit() const { return rootCanvas()->_referencePixelsPerUnit; }
bool Canvas::pixelPerfect() const { return rootCanvas()->_pixelPerfect; }

Camera* Canvas::eventCamera() const {
    Canvas* r = rootCanvas();
    switch (r->_renderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return r->_camera.Get();
        case RenderMode::WorldSpace: return r->_camera ? r->_camera.Get() : Camera::main();
    }
    return nullptr;
}

RectInt Canvas::pixelRect() const {
    Canvas* r = rootCanvas();
    if (r->_renderMode != RenderMode::ScreenSpaceOverlay)
        if (Camera* c = r->_camera.Get()) return c->pixelRect();
    return {0, 0, Screen::width(), Screen::height()};
}

int Canvas::renderOrder() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : CanvasUpdateRegistry::canvases())
        if (c->isRootCanvas() && c->eventCamera() == nullptr && c->_renderMode == RenderMode::ScreenSpaceOverlay)
            roots.push_back(c);
    // The sort is stable, so equal orders keep their registry order: canvases with orders 5, 0 and
    // 5 get ranks 1, 0 and 2. A canvas outside this list gets 0.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->_sortingOrder < b->_sortingOrder; });
    auto it = std::find(roots.begin(), roots.end(), this);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void Canvas::UpdateRootRect() {
    if (!IsActive() || !isRootCanvas() || _renderMode == RenderMode::WorldSpace) return;
    auto* rt = rectTransform();
    if (!rt) return;
    // Saved once, before the first overwrite; on later calls the rect already holds fitted values.
    if (!_authored)
        _authored = AuthoredRect{rt->anchorMin(),     rt->anchorMax(),  rt->pivot(),        rt->sizeDelta(),
                                 rt->localPosition(), rt->localScale(), rt->localRotation()};
    RectInt px = pixelRect();
    float s = _scaleFactor > 0 ? _scaleFactor : 1.0f;
    // The size is in canvas units: 1920 x 1080 pixels at a factor of 2 give 960 x 540. With both
    // anchors at one point, sizeDelta is the whole size.
    Vector2 size{px.width / s, px.height / s};
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);

    Camera* cam = _renderMode == RenderMode::ScreenSpaceCamera ? _camera.Get() : nullptr;
    Vector3 pos;
    Quaternion rot = Quaternion::identity();
    float scale = s;
    if (cam) {
        Transform* ct = cam->transform();
        // The height of the view at the plane distance. An orthographic size of 5 gives 10 world
        // units, so a canvas 540 units high is scaled by 10 / 540, about 0.0185, and fills the
        // view.
        float worldHeight = cam->orthographic() ? 2 * cam->orthographicSize()
                                                : 2 * _planeDistance * std::tan(cam->fieldOfView() * 0.5f * kDeg2Rad);
        scale = size.y > 0 ? worldHeight / size.y : 1.0f;
        pos = ct->position() + ct->forward() * _planeDistance;
        rot = ct->rotation();
    } else {
        pos = {px.x + px.width * 0.5f, px.y + px.height * 0.5f, 0};
    }
    if (!Near(rt->position(), pos)) rt->SetPosition(pos);
    if (!Near(rt->rotation(), rot)) rt->SetRotation(rot);
    Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
    // A root canvas can still have a plain parent, whose scale is divided out: a wanted scale of 2
    // under a parent scale of 4 gives 0.5. A zero parent scale leaves the value undivided.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    Vector3 local{div(scale, parentScale.x), div(scale, parentScale.y), div(scale, parentScale.z)};
    if (!Near(rt->localScale(), local)) rt->SetLocalScale(local);
}

void Canvas::ForceUpdateCanvases() { CanvasUpdateRegistry::PerformUpdate(); }

}  // namespace engine::ui
