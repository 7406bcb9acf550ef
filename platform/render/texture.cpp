/*
 * Keeps pixels as flat RGBA byte arrays and copies them from a render target into a readable
 * texture. SetActive picks the target and ReadPixels reads whichever is set at that moment,
 * falling back to the frame buffer, so the target has to be set first. The active target, the pool
 * of temporaries and the plain textures sit in function-level statics shared by all callers. These
 * hold Ref handles that can turn null, so the code tests them before use.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/log.h"
#include "platform/render/frame_buffer.h"

namespace engine {

RectInt RectInt::Intersect(RectInt o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    // Rectangles that merely touch count as empty: spans 0 to 4 and 4 to 8 give x0 = x1 = 4.
    // Returning early also keeps negative sizes from reaching callers.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

Texture2D::Texture2D(std::string name, int width, int height) : Texture(std::move(name)) {
    _width = width;
    _height = height;
}

void Texture2D::SetPixels32(int width, int height, std::vector<uint8_t> rgba) {
    // The signs are tested first because a negative size would wrap when cast to size_t. Nothing
    // is assigned before the check, so a throw leaves the old picture intact.
    if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        throw std::invalid_argument("Texture2D.SetPixels32: the pixel count does not match the size");
    _width = width;
    _height = height;
    _rgba = std::move(rgba);
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (_rgba.empty() || _width <= 0 || _height <= 0) return {};
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    // Four bytes a pixel, row after row: in a texture 8 wide, pixel (2, 1) starts at byte (8 + 2)
    // * 4 = 40.
    const uint8_t* p = &_rgba[(static_cast<size_t>(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::ReadPixels(Rect source, int destX, int destY) {
    if (_width <= 0 || _height <= 0) {
        Debug::LogError("Texture2D.ReadPixels: the texture has no size: " + ToString());
        return;
    }
    if (_rgba.empty()) _rgba.assign(static_cast<size_t>(_width) * _height * 4, 0);
    RenderTexture* rt = RenderTexture::active();
    int tw = rt ? rt->width() : FrameBuffer::width();
    int th = rt ? rt->height() : FrameBuffer::height();
    // The casts drop the fraction towards zero, so a source x of 10.9 starts at column 10.
    int sx0 = static_cast<int>(source.x), sy0 = static_cast<int>(source.y);
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    bool partial = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = sx0 + x, sy = sy0 + y, dx = destX + x, dy = destY + y;
            // Pixels are tested one by one, so the part that fits is still copied and the error is
            // logged once, after the loop.
            if (sx < 0 || sy < 0 || sx >= tw || sy >= th || dx < 0 || dy < 0 || dx >= _width || dy >= _height) {
                partial = true;
                continue;
            }
            uint8_t* d = &_rgba[(static_cast<size_t>(dy) * _width + dx) * 4];
            if (rt) {
                const uint8_t* s = &rt->pixels()[(static_cast<size_t>(sy) * tw + sx) * 4];
                std::copy(s, s + 4, d);
            } else {
                Color32 c = FrameBuffer::GetPixel(sx, sy);
                // Pixels from the screen become opaque, while those from a render texture keep
                // their own alpha.
                d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = 255;
            }
        }
    if (partial)
        Debug::LogError("Texture2D.ReadPixels: the rectangle reaches outside the render target or the texture");
}

namespace {
Texture2D* PlainTexture(Ref<Texture2D>& slot, const char* name, uint8_t value) {
    // A slot whose texture is gone reads as null and is filled again below.
    if (Texture2D* t = slot.Get()) return t;
    auto* t = Object::New<Texture2D>(name);
    // The value goes into all four channels, so the black texture has alpha 0 as well.
    t->SetPixels32(4, 4, std::vector<uint8_t>(4 * 4 * 4, value));
    t->MarkOwnedByBundle();  // an engine asset: scripts may not destroy it
    slot = t;
    return t;
}
}  // namespace

Texture2D* Texture2D::whiteTexture() {
    static Ref<Texture2D> slot;
    return PlainTexture(slot, "WhiteTexture", 255);
}

Texture2D* Texture2D::blackTexture() {
    static Ref<Texture2D> slot;
    return PlainTexture(slot, "BlackTexture", 0);
}

RenderTexture::RenderTexture(int width, int height) : Texture("RenderTexture") {
    if (width <= 0 || height <= 0) throw std::invalid_argument("RenderTexture: width and height must be positive");
    _width = width;
    _height = height;
    _rgba.assign(static_cast<size_t>(width) * height * 4, 0);
}

void RenderTexture::Fill(RectInt area, Color color, bool blend) {
    // Clipping first keeps every index in the loops inside the pixel array.
    RectInt r = area.Intersect({0, 0, _width, _height});
    Color32 c = Color32::FromColor(color);
    float a = std::clamp(color.a, 0.0f, 1.0f);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            uint8_t* p = &_rgba[(static_cast<size_t>(y) * _width + x) * 4];
            if (blend) {
                // Moves the old value towards the new one by the alpha and drops the fraction: 100
                // towards 200 at 0.5 gives 150.
                p[0] = static_cast<uint8_t>(p[0] + (c.r - p[0]) * a);
                p[1] = static_cast<uint8_t>(p[1] + (c.g - p[1]) * a);
                p[2] = static_cast<uint8_t>(p[2] + (c.b - p[2]) * a);
                // Alpha is not mixed; the larger of the two stays, so blending cannot make a pixel
                // more transparent.
                p[3] = static_cast<uint8_t>(std::max<int>(p[3], c.a));
            } else {
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
}

namespace {
Ref<RenderTexture>& Active() {
    static Ref<RenderTexture> active;
    return active;
}
struct PoolEntry {
    Ref<RenderTexture> texture;
    bool inUse;
};
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}
}  // namespace

RenderTexture* RenderTexture::active() { return Active().Get(); }
void RenderTexture::SetActive(RenderTexture* target) { Active() = target; }

RenderTexture* RenderTexture::GetTemporary(int width, int height) {
    auto& pool = Pool();
    // Dead entries have to go first, since the search below dereferences each free entry's
    // texture.
    std::erase_if(pool, [](const PoolEntry& e) { return !e.texture; });
    for (auto& e : pool)
        if (!e.inUse && e.texture->width() == width && e.texture->height() == height) {
            // A reused texture still holds the pixels of its last use; a new one starts
            // transparent black.
            e.inUse = true;
            return e.texture.Get();
        }
    auto* t = Object::New<RenderTexture>(width, height);
    t->SetName("TempBuffer");
    pool.push_back({t, true});
    return t;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    // This just marks the entry free and leaves the pixels alone. A texture that is not in the
    // pool matches no entry and nothing changes.
    for (auto& e : Pool())
        if (e.texture == texture) e.inUse = false;
}

}  // namespace engine
