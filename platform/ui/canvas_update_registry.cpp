/*
 * Collects the UI work marked dirty during a frame and carries it out in one ordered pass, keeping
 * a cached drawing order for each sorting root. All of it shares one Registry: queues of layouts
 * and graphics, the lists of canvases and scalers, and an epoch counter that makes every cached
 * order stale when raised. PerformUpdate empties the queues, then asks DrawOrder for each sorting
 * root; DrawOrder calls BuildDrawOrder only if the epoch or the root transform's version has
 * moved. That walk also writes depth, alpha and clipping to the renderers, so later readers depend
 * on it having run.
 */
#include "platform/ui/canvas_update_registry.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/render/shared_hook.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/mask.h"

namespace engine::ui {

namespace {
// `order` may be reused only while both numbers match: `version` follows the root's transform,
// `epoch` the changes reported through DrawingChanged.
struct DrawCache {
    uint64_t version = 0, epoch = 0;
    bool valid = false;
    std::vector<CanvasUpdateRegistry::DrawEntry> order;
};

struct Registry {
    std::vector<Ref<Graphic>> graphics;
    std::vector<Ref<RectTransform>> layouts;
    // Mirrors `layouts` by instance id, so that a duplicate is found without searching the list.
    // The two must be filled and cleared together.
    std::unordered_set<int> layoutIds;
    std::vector<Ref<Canvas>> canvases;
    std::vector<Ref<CanvasScaler>> scalers;
    std::unordered_map<int, DrawCache> draw;
    uint64_t epoch = 1;
    bool performing = false, inLayout = false, inGraphics = false;
};

Registry& R() {
    static Registry r;
    return r;
}

SharedHook& PassHook() {
    static SharedHook hook(FramePhase::Layout, [] { CanvasUpdateRegistry::PerformUpdate(); });
    return hook;
}

template <class T>
void Prune(std::vector<Ref<T>>& v) {
    std::erase_if(v, [](const Ref<T>& r) { return !r; });
}

// The rectangle of a rect transform in the space of another transform, as a box around its corners.
Rect RectIn(const RectTransform* rt, const Transform* space) {
    // A rotated rectangle gives a larger box: a 10 x 10 square turned by 45 degrees gives about
    // 14.1 x 14.1.
    auto c = rt->GetWorldCorners();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& w : c) {
        Vector3 p = space->InverseTransformPoint(w);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// Strict comparisons: rectangles that merely touch do not overlap.
bool Overlaps(Rect a, Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

template <class T>
T* EnabledComponent(GameObject* go) {
    for (auto& c : go->components()) {
        if (c.get() == go->transform()) continue;  // never one of these: spare the cast
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed() && t->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

// Works out the drawing of one sorting root: a walk of its hierarchy, an object before its
// children, carrying the clipping rectangle and the groups' alpha down.
void BuildDrawOrder(Canvas* root, std::vector<CanvasUpdateRegistry::DrawEntry>& order) {
    order.clear();
    Transform* rootT = root->transform();
    struct Item {
        Transform* t;
        float alpha;
        bool clipped;
        Rect clip;
        Canvas* canvas;
    };
    // The groups above the root count too.
    float alpha = 1;
    // Stops after a group that ignores its parents, whose own alpha still counts. The root's own
    // group is left to the walk below, so it is not counted twice.
    for (Transform* t = rootT->parent(); t; t = t->parent()) {
        auto* g = EnabledComponent<CanvasGroup>(t->gameObject());
        if (!g) continue;
        alpha *= g->alpha();
        if (g->ignoreParentGroups()) break;
    }
    std::vector<Item> stack{{rootT, alpha, false, {}, root}};
    int depth = 0;
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        GameObject* go = it.t->gameObject();
        // Testing activeSelf is enough below the root, because the walk never enters the children
        // of an inactive object.
        if (!go || !go->activeSelf()) continue;
        if (it.t != rootT) {
            if (auto* c = EnabledComponent<Canvas>(go)) {
                // Skips the whole subtree. Its own walk starts unclipped, so masks above such a
                // canvas do not cut it, though the alpha of groups above still reaches it.
                if (c->overrideSorting()) continue;  // draws on its own
                it.canvas = c;
            }
        }
        // With 0.5 carried down and 0.5 here, the result is 0.25, or 0.5 if the group ignores its
        // parents.
        if (auto* g = EnabledComponent<CanvasGroup>(go))
            it.alpha = g->ignoreParentGroups() ? g->alpha() : it.alpha * g->alpha();
        auto* rect = dynamic_cast<RectTransform*>(it.t);
        // A rectangular mask clips what is on its own object and below it.
        if (auto* m = EnabledComponent<RectMask2D>(go); m && rect) {
            Rect own = m->PaddedRect(RectIn(rect, rootT));
            it.clip = it.clipped ? Intersect(it.clip, own) : own;
            it.clipped = true;
        }
        if (auto* gr = EnabledComponent<Graphic>(go)) {
            CanvasRenderer& cr = gr->canvasRenderer();
            cr.SetInheritedAlpha(it.alpha);
            auto* mg = dynamic_cast<MaskableGraphic*>(gr);
            // A graphic that is not maskable escapes clipping itself, but `it.clip` still goes on
            // to its children.
            bool clip = it.clipped && mg && mg->maskable();
            if (clip)
                cr.EnableRectClipping(it.clip);
            else
                cr.DisableRectClipping();
            bool culled = clip && rect && !Overlaps(RectIn(rect, rootT), it.clip);
            cr.SetCull(culled);
            // Culled graphics use up no depth, so the drawn ones are numbered 0, 1, 2 without
            // gaps. They are still listed, which means readers of the order must check the depth.
            cr.SetAbsoluteDepth(culled ? -1 : depth++);
            order.push_back({gr, it.canvas});
        }
        // A stencil mask clips what is below it, not its own graphic.
        Item down = it;
        if (auto* m = EnabledComponent<Mask>(go); m && rect && m->MaskEnabled()) {
            Rect own = RectIn(rect, rootT);
            down.clip = it.clipped ? Intersect(it.clip, own) : own;
            down.clipped = true;
        }
        // Pushed last to first, since the stack hands back the newest entry first and siblings
        // must be drawn in order.
        for (int i = it.t->childCount() - 1; i >= 0; --i)
            stack.push_back({it.t->GetChild(i), down.alpha, down.clipped, down.clip, it.canvas});
    }
}
}  // namespace

bool CanvasUpdateRegistry::IsPerformingUpdate() { return R().performing; }
bool CanvasUpdateRegistry::IsRebuildingLayout() { return R().inLayout; }
bool CanvasUpdateRegistry::IsRebuildingGraphics() { return R().inGraphics; }

void CanvasUpdateRegistry::QueueGraphic(Graphic* g) {
    // The flag on the graphic keeps it from being queued twice; PerformUpdate clears it just
    // before the rebuild.
    if (!g || g->_queued) return;
    g->_queued = true;
    R().graphics.push_back(g);
}

void CanvasUpdateRegistry::QueueLayout(RectTransform* root) {
    if (!root) return;
    auto& r = R();
    if (!r.layoutIds.insert(root->GetInstanceID()).second) return;
    r.layouts.push_back(root);
}

bool CanvasUpdateRegistry::IsLayoutQueued(const RectTransform* root) {
    return root && R().layoutIds.count(root->GetInstanceID()) != 0;
}

void CanvasUpdateRegistry::DrawingChanged() { ++R().epoch; }

// The reference points into the cache: a later rebuild rewrites the list in place and RemoveCanvas
// erases it. The entries are raw pointers, so a removed graphic must raise the epoch or the
// version before the list is read again.
const std::vector<CanvasUpdateRegistry::DrawEntry>& CanvasUpdateRegistry::DrawOrder(Canvas* root) {
    auto& r = R();
    DrawCache& cache = r.draw[root->GetInstanceID()];
    uint64_t version = root->transform()->version();
    if (!cache.valid || cache.version != version || cache.epoch != r.epoch) {
        BuildDrawOrder(root, cache.order);
        cache.version = version;
        cache.epoch = r.epoch;
        cache.valid = true;
    }
    return cache.order;
}

void CanvasUpdateRegistry::AddCanvas(Canvas* c) {
    auto& r = R();
    Prune(r.canvases);
    // There is no check for duplicates here, unlike in AddScaler: each call also acquires the
    // hook, and needs exactly one RemoveCanvas to release it.
    r.canvases.push_back(c);
    PassHook().Acquire();
    DrawingChanged();
}

void CanvasUpdateRegistry::RemoveCanvas(Canvas* c) {
    // A canvas being destroyed already reads as null through its handle.
    auto& r = R();
    std::erase_if(r.canvases, [c](const Ref<Canvas>& x) { return !x || x.Get() == c; });
    PassHook().Release();
    r.draw.erase(c->GetInstanceID());
    DrawingChanged();
}

// Returns a fresh list, so callers can loop over it while canvases are being added or removed.
std::vector<Canvas*> CanvasUpdateRegistry::canvases() {
    std::vector<Canvas*> out;
    for (auto& c : R().canvases)
        if (Canvas* p = c.Get(); p && p->IsActive()) out.push_back(p);
    return out;
}

void CanvasUpdateRegistry::AddScaler(CanvasScaler* s) {
    auto& r = R();
    Prune(r.scalers);
    if (std::find(r.scalers.begin(), r.scalers.end(), s) == r.scalers.end()) r.scalers.push_back(s);
}

void CanvasUpdateRegistry::RemoveScaler(CanvasScaler* s) {
    std::erase_if(R().scalers, [s](const Ref<CanvasScaler>& x) { return !x || x.Get() == s; });
}

void CanvasUpdateRegistry::PerformUpdate() {
    auto& r = R();
    if (r.performing) return;
    r.performing = true;

    // Iterates over a copy, so that scalers may register or unregister meanwhile. Scalers come
    // before the root rectangles, whose size is the screen's pixels divided by the scale factor.
    for (auto& s : std::vector(r.scalers))
        if (CanvasScaler* p = s.Get(); p && p->IsActive()) RunGuarded([&] { p->Handle(); });
    for (Canvas* c : canvases())
        if (c->isRootCanvas()) RunGuarded([&] { c->UpdateRootRect(); });

    // Outermost layouts first: a parent's layout sizes its children before they lay out theirs.
    std::vector<Ref<RectTransform>> layouts;
    // The queue is swapped out and the ids cleared before any rebuild, so a layout marked during
    // the loop is accepted again and lands in the next pass's queue instead of growing the list
    // being iterated.
    layouts.swap(r.layouts);
    r.layoutIds.clear();
    std::stable_sort(layouts.begin(), layouts.end(), [](const Ref<RectTransform>& a, const Ref<RectTransform>& b) {
        // A destroyed layout sorts as depth 0 and is skipped in the loop below.
        int da = a ? a->depth() : 0, db = b ? b->depth() : 0;
        return da < db;
    });
    r.inLayout = true;
    for (auto& l : layouts)
        if (RectTransform* t = l.Get()) RunGuarded([&] { LayoutRebuilder::Rebuild(t); });
    r.inLayout = false;

    std::vector<Ref<Graphic>> graphics;
    graphics.swap(r.graphics);
    r.inGraphics = true;
    for (auto& g : graphics) {
        Graphic* p = g.Get();
        if (!p) continue;
        // Cleared before Rebuild, so a graphic that marks itself dirty while rebuilding is queued
        // for the next pass. One still waiting in this list keeps its flag and needs no second
        // entry. An inactive graphic loses its place without being rebuilt.
        p->_queued = false;
        if (p->IsActive()) RunGuarded([&] { p->Rebuild(); });
    }
    r.inGraphics = false;

    // Comes last, because layout moves rectangles and so changes clipping and culling. The result
    // is not used here: the call refreshes the caches and the renderers' state.
    for (Canvas* c : canvases())
        if (c->sortingRoot() == c) DrawOrder(c);
    r.performing = false;
}

}  // namespace engine::ui
