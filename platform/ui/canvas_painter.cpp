/*
 * Rasterizes UI meshes on the CPU through two steps hooked into the cameras: one run per camera,
 * one for the screen overlay. Both take the sorting roots in order, pick those whose outermost
 * canvas belongs to that step, and hand each to PaintRoot. PaintRoot reads the depth, alpha and
 * clipping that CanvasUpdateRegistry::DrawOrder leaves on each renderer, so it must ask for that
 * order before it looks at them. It then maps vertices to target pixels and fills the triangles in
 * horizontal runs.
 */
#include "platform/ui/canvas_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/graphic.h"

namespace engine::ui {

namespace {
struct Pt {
    float x, y;
};

// Fills a triangle, pixel centres inside it, cut to `clip` (target pixels).
void FillTriangle(const RenderTarget& target, Pt a, Pt b, Pt c, RectInt clip, Color color) {
    // Twice the signed area: near zero means a degenerate triangle with nothing to fill. A
    // negative one has two corners swapped, because the edge test below takes positive values as
    // inside; equal winding also makes two neighbours run along their shared edge in opposite
    // directions, which the tie rule relies on.
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-6f) return;
    if (area < 0) std::swap(b, c);
    int x0 = std::max(clip.x, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(clip.x + clip.width, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(clip.y, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(clip.y + clip.height, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    // A pixel centre on an edge belongs to one triangle only: the one that has that edge on its
    // top or left (so that two triangles of a quad do not both paint their shared diagonal).
    auto edge = [](Pt p, Pt q, float x, float y) {
        float w = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        bool topLeft = q.y < p.y || (q.y == p.y && q.x < p.x);
        return w > 0 || (w == 0 && topLeft);
    };
    for (int y = y0; y < y1; ++y) {
        float py = y + 0.5f;
        int start = -1;
        // Goes one column past the box, where `inside` is forced false, so that a run reaching the
        // right border is still flushed. With x1 = 6 and columns 3 to 5 inside, x = 6 fills 3
        // pixels from 3.
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f;
            bool inside = x < x1 && edge(a, b, px, py) && edge(b, c, px, py) && edge(c, a, px, py);
            if (inside && start < 0) start = x;
            if (!inside && start >= 0) {
                target.Fill({start, y, x - start, 1}, color, true);
                start = -1;
            }
        }
    }
}

void PaintRoot(Canvas* root, const Camera* cam, const RenderTarget& target) {
    RectInt camRect = cam ? cam->pixelRect() : RectInt{};
    // Without a camera, world units already are target pixels. With one, the camera's own origin
    // is replaced by the viewport's: screen x 130, for a camera rectangle starting at 100 and a
    // viewport at 0, lands on 30.
    auto toTarget = [&](Vector3 world) {
        if (!cam) return Pt{world.x, world.y};
        Vector3 s = const_cast<Camera*>(cam)->WorldToScreenPoint(world);
        return Pt{s.x - camRect.x + target.viewport.x, s.y - camRect.y + target.viewport.y};
    };
    Transform* rootT = root->transform();
    std::vector<Pt> pts;  // one graphic's vertices in target pixels; kept for the next one's
    for (const auto& entry : CanvasUpdateRegistry::DrawOrder(root)) {
        Graphic* g = entry.graphic;
        const CanvasRenderer& cr = g->canvasRenderer();
        // A negative depth marks a graphic culled by the drawing order; it stays in the list but
        // is not painted.
        if (cr.absoluteDepth() < 0 || cr.vertices().empty()) continue;
        RectInt clip = target.viewport;
        if (cr.hasRectClipping()) {
            Rect r = cr.clipRect();
            // The clipping rectangle is in the space of the sorting root, not of the graphic,
            // hence rootT here. The min and fabs below keep the size positive if the mapping flips
            // an axis.
            Pt p0 = toTarget(rootT->TransformPoint({r.x, r.y, 0}));
            Pt p1 = toTarget(rootT->TransformPoint({r.x + r.width, r.y + r.height, 0}));
            RectInt c{static_cast<int>(std::floor(std::min(p0.x, p1.x))),
                      static_cast<int>(std::floor(std::min(p0.y, p1.y))),
                      static_cast<int>(std::ceil(std::fabs(p1.x - p0.x))),
                      static_cast<int>(std::ceil(std::fabs(p1.y - p0.y)))};
            clip = clip.Intersect(c);
        }
        const auto& v = cr.vertices();
        const auto& idx = cr.indices();
        Transform* t = g->transform();
        pts.clear();
        for (const auto& vert : v) pts.push_back(toTarget(t->TransformPoint(vert.position)));
        // Indices left over after the last full triple are ignored.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Color c = v[idx[i]].color.ToColor();
            c.a *= cr.inheritedAlpha();
            if (c.a <= 0) continue;
            FillTriangle(target, pts[idx[i]], pts[idx[i + 1]], pts[idx[i + 2]], clip, c);
        }
    }
}

std::vector<Canvas*> SortedRoots() {
    std::vector<Canvas*> roots;
    for (Canvas* c : CanvasUpdateRegistry::canvases())
        if (c->sortingRoot() == c) roots.push_back(c);
    // Stable, so canvases with equal layer and order keep the order in which the registry lists
    // them.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingLayerID() != b->sortingLayerID()) return a->sortingLayerID() < b->sortingLayerID();
        return a->sortingOrder() < b->sortingOrder();
    });
    return roots;
}
}  // namespace

void CanvasPainter::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Camera::AddDrawStep([](Camera& cam, const RenderTarget& target) {
        for (Canvas* c : SortedRoots()) {
            // A nested canvas that overrides sorting is listed by itself, but its mode, camera and
            // culling layer come from the outermost canvas. What is painted is still `c`, since
            // its drawing order holds only its own graphics.
            Canvas* root = c->rootCanvas();
            if (!LayerMask::Contains(cam.cullingMask(), root->gameObject()->layer())) continue;
            bool mine = (root->renderMode() == RenderMode::ScreenSpaceCamera && root->worldCamera() == &cam) ||
                        root->renderMode() == RenderMode::WorldSpace;
            if (mine) PaintRoot(c, &cam, target);
        }
    });
    Camera::AddOverlayStep([](const RenderTarget& screen) {
        for (Canvas* c : SortedRoots()) {
            Canvas* root = c->rootCanvas();
            bool overlay = root->renderMode() == RenderMode::ScreenSpaceOverlay ||
                           (root->renderMode() == RenderMode::ScreenSpaceCamera && !root->worldCamera());
            if (overlay) PaintRoot(c, nullptr, screen);
        }
    });
}

}  // namespace engine::ui
