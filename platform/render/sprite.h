// A sprite: a rectangle of a texture with a pivot, as UI images show it.
#pragma once

#include <array>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/render/texture.h"

namespace engine {

class Sprite final : public Object {
public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    // rect in texture pixels; pivot as a fraction of the rectangle.
    Sprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit = kDefaultPixelsPerUnit);
    const char* TypeName() const override { return "Sprite"; }

    Texture2D* texture() const { return _texture.Get(); }
    Rect rect() const { return _rect; }
    Vector2 pivot() const { return _pivot; }
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    // Texture coordinates of the corners: bottom-left, top-left, top-right, bottom-right.
    const std::array<Vector2, 4>& uv() const { return _uv; }
    // The sprite's rectangle in texture coordinates: (left, bottom, right, top).
    Vector4 outerUV() const;
    // The part inside the border, the same way.
    Vector4 innerUV() const;
    // Widths of the edges that a sliced image keeps unscaled, in pixels: left, bottom, right, top.
    Vector4 border() const { return _border; }
    void SetBorder(Vector4 b) { _border = b; }

private:
    Ref<Texture2D> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit;
    std::array<Vector2, 4> _uv;
    Vector4 _border;
};

}  // namespace engine
