// The canvas pass: the work that brings UI drawing up to date, run once a frame in the player's
// Layout phase while any canvas is enabled, and at once by Canvas::ForceUpdateCanvases. In order:
//   1. canvas scalers set their canvases' scale factors;
//   2. root canvases fit their rectangles to the screen or their camera;
//   3. the layouts marked for rebuilding are rebuilt, outermost first;
//   4. the graphics marked dirty rebuild their meshes and materials;
//   5. the drawing order of each canvas is brought up to date: depth, clipping by rectangular
//      masks, culling, and the alpha of canvas groups.
// What is marked dirty while steps 3 and 4 run waits for the next pass; nothing is lost.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::ui {

class Canvas;
class CanvasScaler;
class Graphic;
class RectTransform;

class CanvasUpdateRegistry {
public:
    static void PerformUpdate();
    static bool IsPerformingUpdate();
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    static void QueueGraphic(Graphic* g);
    static void QueueLayout(RectTransform* layoutRoot);
    static bool IsLayoutQueued(const RectTransform* layoutRoot);

    // Anything that changes which graphics a canvas draws, or how (enabling, masks, groups,
    // sorting), says so here; the drawing order is then worked out again when next asked for.
    static void DrawingChanged();
    // The graphics that a sorting root draws, in drawing order, each with the nearest canvas
    // above it; brought up to date first.
    struct DrawEntry {
        Graphic* graphic;
        Canvas* canvas;
    };
    static const std::vector<DrawEntry>& DrawOrder(Canvas* sortingRoot);

    // Enabled canvases and scalers; canvases hold the pass's player hook. A canvas is added
    // once when enabled and removed once when disabled.
    static void AddCanvas(Canvas* c);
    static void RemoveCanvas(Canvas* c);
    static std::vector<Canvas*> canvases();
    static void AddScaler(CanvasScaler* s);
    static void RemoveScaler(CanvasScaler* s);
};

}  // namespace engine::ui
