// Textures: a size and, when the picture was decoded or rendered, RGBA pixels (8 bits a channel,
// rows from the bottom up as the engine keeps them).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

// A rectangle of whole pixels, lower-left corner first.
struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const RectInt&) const = default;
    // The part inside both rectangles; empty (zero size) when they do not overlap.
    RectInt Intersect(RectInt o) const;
};

class Texture : public Object {
public:
    using Object::Object;
    const char* TypeName() const override { return "Texture"; }
    int width() const { return _width; }
    int height() const { return _height; }

protected:
    int _width = 0;
    int _height = 0;
};

class Texture2D : public Texture {
public:
    Texture2D(std::string name = {}, int width = 0, int height = 0);
    const char* TypeName() const override { return "Texture2D"; }

    // Replaces size and pixels (width * height * 4 bytes).
    void SetPixels32(int width, int height, std::vector<uint8_t> rgba);
    const std::vector<uint8_t>& pixels() const { return _rgba; }
    // A texture whose pixels are kept can be read back (hit tests by alpha, screenshots).
    bool isReadable() const { return !_rgba.empty(); }
    // The pixel at (x, y), clamped into the texture; transparent black when it has no pixels.
    Color32 GetPixel32(int x, int y) const;

    // Copies the rectangle `source` of the current render target (the active render texture,
    // else the screen's frame buffer) into this texture with its lower-left corner at
    // (destX, destY). A texture without pixels gets its own size's worth first. Parts outside
    // the target or the texture are left out and logged as an error.
    void ReadPixels(Rect source, int destX, int destY);

    // The engine's plain textures (4 x 4 pixels), made again after a reset; they cannot be
    // destroyed by scripts.
    static Texture2D* whiteTexture();
    static Texture2D* blackTexture();

private:
    std::vector<uint8_t> _rgba;
};

// A texture that a camera renders into. Its pixels exist from construction (transparent black).
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height);
    const char* TypeName() const override { return "RenderTexture"; }

    std::vector<uint8_t>& pixels() { return _rgba; }
    const std::vector<uint8_t>& pixels() const { return _rgba; }
    // Paints a rectangle (clipped to the texture) with a colour, blended by its alpha when
    // `blend`, else replacing the pixels.
    void Fill(RectInt area, Color color, bool blend = false);

    // The target that ReadPixels reads; null is the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* target);

    // Pooled render textures for image effects: a released one of the same size is handed out
    // again. Released textures stay in the pool until the pool is drained.
    static RenderTexture* GetTemporary(int width, int height);
    static void ReleaseTemporary(RenderTexture* texture);

private:
    std::vector<uint8_t> _rgba;
};

}  // namespace engine
