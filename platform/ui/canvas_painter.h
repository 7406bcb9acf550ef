// Paints canvases into the frame buffer (or a camera's target), so that a screenshot shows the
// UI. Each drawn graphic's triangles are filled in the colour of their first vertex times the
// canvas groups' alpha, blended over what is there and cut to the graphic's clipping rectangle;
// textures are not sampled. Overlay canvases paint over everything after the cameras; a camera
// canvas is painted by its camera, a world-space canvas by every camera that sees its layer;
// canvases in the order of their sorting layer and order.
#pragma once

namespace engine::ui {

class CanvasPainter {
public:
    // Adds the painting to the cameras' drawing steps (once per process).
    static void Install();
};

}  // namespace engine::ui
