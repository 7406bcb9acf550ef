// The stand-in for the screen the player renders into: an RGB buffer of the screen's size. Cameras
// clear their part of it and image effects copy into it; a screenshot reads it back with
// Texture2D::ReadPixels. Rows go from the bottom up, as the engine keeps pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/texture.h"

namespace engine {

class FrameBuffer {
public:
    // Follows the screen's size; a change of size clears the buffer to black.
    static void MatchScreen();
    static int width();
    static int height();
    // 3 bytes a pixel.
    static const std::vector<uint8_t>& pixels();
    static Color32 GetPixel(int x, int y);  // black outside the buffer
    static void Fill(RectInt area, Color color, bool blend = false);
    // Writes RGBA pixels of size w x h over the whole buffer, scaled to fit (nearest pixel).
    static void WriteScaled(const std::vector<uint8_t>& rgba, int w, int h);
    // Back to black at the screen's size.
    static void Clear();
};

// Where a camera draws: a render texture, or the screen when `texture` is null, and the part of
// it that the camera covers.
struct RenderTarget {
    RenderTexture* texture = nullptr;
    RectInt viewport;
    // Paints `area` (target pixels) cut to the viewport.
    void Fill(RectInt area, Color color, bool blend = false) const;
};

// Copies between textures and the screen.
class Graphics {
public:
    // Copies the source's pixels into `destination`, scaled to its size (nearest pixel); a null
    // destination is the screen. A source without pixels (an undecoded texture) copies nothing.
    static void Blit(const Texture* source, RenderTexture* destination);
};

}  // namespace engine
