/*
 * Turns a pointer position into a list of results, from canvas graphics or from physics colliders.
 * Enabled raycasters keep themselves in a shared list, which all() narrows to the active ones.
 * Both Raycast methods first reject a pointer outside the camera's pixel rectangle, then append to
 * the caller's vector without clearing it, so several raycasters can fill one list.
 */
#include "platform/ui/raycaster.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/physics.h"
#include "platform/ui/rect_transform.h"

namespace engine::ui {

namespace {
std::vector<Ref<BaseRaycaster>>& Raycasters() {
    static std::vector<Ref<BaseRaycaster>> list;
    return list;
}
}  // namespace

void BaseRaycaster::OnEnable() {
    // The flag keeps a repeated enable from listing the raycaster twice; OnDisable clears it so
    // that the next enable adds it again at the end.
    if (_registered) return;
    _registered = true;
    auto& list = Raycasters();
    std::erase_if(list, [](const Ref<BaseRaycaster>& r) { return !r; });
    list.push_back(this);
}

void BaseRaycaster::OnDisable() {
    if (!_registered) return;
    _registered = false;
    std::erase_if(Raycasters(), [this](const Ref<BaseRaycaster>& r) { return !r || r.Get() == this; });
}

std::vector<BaseRaycaster*> BaseRaycaster::all() {
    std::vector<BaseRaycaster*> out;
    for (auto& r : Raycasters())
        if (BaseRaycaster* p = r.Get(); p && p->IsActive()) out.push_back(p);
    return out;
}

// Climbs to the root and overwrites the answer at each ancestor with an active raycaster, so the
// last one found is the outermost. With none above, the answer is this raycaster itself.
BaseRaycaster* BaseRaycaster::rootRaycaster() const {
    const BaseRaycaster* root = this;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        for (auto* r : t->gameObject()->GetComponents<BaseRaycaster>())
            if (r->IsActive()) {
                root = r;
                break;
            }
    return const_cast<BaseRaycaster*>(root);
}

// --- graphics ---

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    // The root canvas decides the mode, but the order comes from this canvas, so nested canvases
    // can differ here while they share the root's render order below.
    if (c && c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay) return c->sortingOrder();
    return INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = canvas();
    if (c && c->rootCanvas()->renderMode() == RenderMode::ScreenSpaceOverlay) return c->rootCanvas()->renderOrder();
    return INT_MIN;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->IsActive()) return;
    Camera* cam = eventCamera();
    Vector2 pos = eventData.position;
    if (cam) {
        RectInt px = cam->pixelRect();
        if (pos.x < px.x || pos.y < px.y || pos.x > px.x + px.width || pos.y > px.y + px.height) return;
    }
    struct Hit {
        Graphic* g;
        int depth;
    };
    std::vector<Hit> hits;
    for (const auto& entry : CanvasUpdateRegistry::DrawOrder(c->sortingRoot())) {
        Graphic* g = entry.graphic;
        // The draw order is that of the whole sorting root and may hold graphics of other
        // canvases, which are not this raycaster's to report. The cheap tests come before the
        // graphic's own Raycast.
        if (entry.canvas != c || g->depth() == -1 || !g->raycastTarget() || g->canvasRenderer().cull()) continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(g->rectTransform(), pos, cam)) continue;
        if (cam && cam->WorldToScreenPoint(g->transform()->position()).z > cam->farClipPlane()) continue;
        if (!g->Raycast(pos, cam)) continue;
        hits.push_back({g, g->depth()});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });

    // Without a camera, world units are pixels, so the ray runs straight along z through the
    // pointer.
    Ray ray = cam ? cam->ScreenPointToRay({pos.x, pos.y, 0}) : Ray{{pos.x, pos.y, -1}, {0, 0, 1}};
    Vector3 viewDir = cam ? cam->transform()->forward() : Vector3::forward();
    for (const Hit& h : hits) {
        Transform* t = h.g->transform();
        Vector3 fwd = t->forward();
        // A graphic faces the viewer when its forward axis points the same way as the view. One
        // seen exactly edge-on gives 0 and is dropped too.
        if (_ignoreReversed && Vector3::Dot(viewDir, fwd) <= 0) continue;
        float distance = 0;
        if (cam && c->rootCanvas()->renderMode() != RenderMode::ScreenSpaceOverlay) {
            float denom = Vector3::Dot(fwd, ray.direction);
            if (denom == 0) continue;
            // Distance along the ray to the graphic's plane: a plane 10 units straight ahead gives
            // 10 / 1 = 10. A zero denom means the ray is parallel to the plane, and a negative
            // distance puts the plane behind the ray. Overlay hits skip this and keep distance 0.
            distance = Vector3::Dot(fwd, t->position() - ray.origin) / denom;
            if (distance < 0) continue;
        }
        RaycastResult r;
        r.gameObject = h.g->gameObject();
        r.module = this;
        r.distance = distance;
        // The index continues from whatever the vector already holds, so it records the order of
        // arrival across raycasters that share the vector.
        r.index = static_cast<float>(results.size());
        r.depth = h.depth;
        r.sortingLayer = c->sortingLayerID();
        r.sortingOrder = c->sortingOrder();
        r.worldPosition = ray.GetPoint(distance);
        r.worldNormal = -fwd;
        r.screenPosition = pos;
        results.push_back(r);
    }
}

// --- physics ---

Camera* PhysicsRaycaster::eventCamera() const { return GetComponent<Camera>(); }

int PhysicsRaycaster::finalEventMask() const {
    Camera* cam = eventCamera();
    // A layer must be in both masks to be hit. The -1 (every layer) serves outside callers, since
    // Raycast returns early without a camera.
    return cam ? (cam->cullingMask() & _eventMask) : -1;
}

void PhysicsRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Camera* cam = eventCamera();
    if (!cam || !cam->isActiveAndEnabled()) return;
    Vector2 pos = eventData.position;
    RectInt px = cam->pixelRect();
    if (pos.x < px.x || pos.y < px.y || pos.x > px.x + px.width || pos.y > px.y + px.height) return;
    Ray ray = cam->ScreenPointToRay({pos.x, pos.y, 0});
    // The cast is as long as the gap between the clip planes: near 1 and far 100 give 99.
    float distance = cam->farClipPlane() - cam->nearClipPlane();
    for (const RaycastHit& hit : Physics::RaycastAll(ray, distance, finalEventMask())) {
        // Depth and sorting fields keep their defaults, as a collider belongs to no canvas.
        RaycastResult r;
        r.gameObject = hit.collider->gameObject();
        r.module = this;
        r.distance = hit.distance;
        r.index = static_cast<float>(results.size());
        r.worldPosition = hit.point;
        r.worldNormal = hit.normal;
        r.screenPosition = pos;
        results.push_back(r);
    }
}

}  // namespace engine::ui
