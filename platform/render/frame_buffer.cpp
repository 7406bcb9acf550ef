#include "platform/render/frame_buffer.h"

#include <algorithm>

#include "platform/engine/application.h"
#include "platform/engine/instance_set.h"

namespace engine {

namespace {
struct Buffer {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
Buffer& B() { return InstanceSet::Get<Buffer>(); }
}  // namespace

void FrameBuffer::MatchScreen() {
    auto& b = B();
    int w = std::max(Screen::width(), 0), h = std::max(Screen::height(), 0);
    if (w == b.width && h == b.height) return;
    b.width = w;
    b.height = h;
    // Every byte is reset, because rows kept from another width would start at the wrong offsets.
    b.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
}

int FrameBuffer::width() {
    MatchScreen();
    return B().width;
}
int FrameBuffer::height() {
    MatchScreen();
    return B().height;
}
const std::vector<uint8_t>& FrameBuffer::pixels() {
    MatchScreen();
    return B().rgb;
}

Color32 FrameBuffer::GetPixel(int x, int y) {
    MatchScreen();
    auto& b = B();
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return {0, 0, 0, 255};
    // With a width of 100, pixel (5, 2) starts at byte (2 * 100 + 5) * 3 = 615.
    const uint8_t* p = &b.rgb[(static_cast<size_t>(y) * b.width + x) * 3];
    return {p[0], p[1], p[2], 255};
}

void FrameBuffer::Fill(RectInt area, Color color, bool blend) {
    MatchScreen();
    auto& b = B();
    // Cutting to the buffer first keeps each index below in range, so the loops need no check per
    // pixel.
    RectInt r = area.Intersect({0, 0, b.width, b.height});
    Color32 c = Color32::FromColor(color);
    float a = std::clamp(color.a, 0.0f, 1.0f);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            uint8_t* p = &b.rgb[(static_cast<size_t>(y) * b.width + x) * 3];
            if (blend) {
                // Moves from the old value towards the new by alpha, dropping the fraction: 100
                // towards 200 at 0.5 gives 150.
                p[0] = static_cast<uint8_t>(p[0] + (c.r - p[0]) * a);
                p[1] = static_cast<uint8_t>(p[1] + (c.g - p[1]) * a);
                p[2] = static_cast<uint8_t>(p[2] + (c.b - p[2]) * a);
            } else {
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
            }
        }
}

void FrameBuffer::WriteScaled(const std::vector<uint8_t>& rgba, int w, int h) {
    MatchScreen();
    auto& b = B();
    // A source too short for its stated size leaves the buffer as it was.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            // Scaling 2 columns to 4 reads source columns 0, 0, 1, 1. As x stays below the
            // buffer's width, sx stays below w; the 64-bit product avoids overflow.
            int sx = static_cast<int>(static_cast<int64_t>(x) * w / b.width);
            int sy = static_cast<int>(static_cast<int64_t>(y) * h / b.height);
            const uint8_t* s = &rgba[(static_cast<size_t>(sy) * w + sx) * 4];
            uint8_t* d = &b.rgb[(static_cast<size_t>(y) * b.width + x) * 3];
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
}

void FrameBuffer::Clear() {
    auto& b = B();
    // The zero size makes MatchScreen see a change and refill the buffer; otherwise it would
    // return early and leave the pixels empty.
    b.width = b.height = 0;
    b.rgb.clear();
    MatchScreen();
}

void RenderTarget::Fill(RectInt area, Color color, bool blend) const {
    RectInt r = area.Intersect(viewport);
    if (r.width <= 0 || r.height <= 0) return;
    if (texture)
        texture->Fill(r, color, blend);
    else
        FrameBuffer::Fill(r, color, blend);
}

void Graphics::Blit(const Texture* source, RenderTexture* destination) {
    const std::vector<uint8_t>* src = nullptr;
    if (auto* rt = dynamic_cast<const RenderTexture*>(source))
        src = &rt->pixels();
    else if (auto* t2 = dynamic_cast<const Texture2D*>(source); t2 && t2->isReadable())
        src = &t2->pixels();
    if (!src || !Object::IsAlive(source)) return;
    int sw = source->width(), sh = source->height();
    if (!destination) {
        FrameBuffer::WriteScaled(*src, sw, sh);
        return;
    }
    int dw = destination->width(), dh = destination->height();
    auto& dst = destination->pixels();
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            int sx = static_cast<int>(static_cast<int64_t>(x) * sw / dw);
            int sy = static_cast<int>(static_cast<int64_t>(y) * sh / dh);
            const uint8_t* s = &(*src)[(static_cast<size_t>(sy) * sw + sx) * 4];
            std::copy(s, s + 4, &dst[(static_cast<size_t>(y) * dw + x) * 4]);
        }
}

}  // namespace engine
