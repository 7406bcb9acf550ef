/*
 * Converts a sprite's pixel rectangle into texture coordinates, for the corners once at
 * construction and for the border on every call.
 */
#include "platform/render/sprite.h"

namespace engine {

Sprite::Sprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : Object(std::move(name)), _texture(texture), _rect(rect), _pivot(pivot), _pixelsPerUnit(pixelsPerUnit) {
    // Without a usable texture the divisor is 1, so the coordinates stay finite.
    float w = texture && texture->width() > 0 ? static_cast<float>(texture->width()) : 1.0f;
    float h = texture && texture->height() > 0 ? static_cast<float>(texture->height()) : 1.0f;
    float u0 = rect.x / w, v0 = rect.y / h, u1 = (rect.x + rect.width) / w, v1 = (rect.y + rect.height) / h;
    _uv = {Vector2{u0, v0}, Vector2{u0, v1}, Vector2{u1, v1}, Vector2{u1, v0}};
}

Vector4 Sprite::outerUV() const { return {_uv[0].x, _uv[0].y, _uv[2].x, _uv[2].y}; }

Vector4 Sprite::innerUV() const {
    Texture2D* t = _texture.Get();
    float w = t && t->width() > 0 ? static_cast<float>(t->width()) : 1.0f;
    float h = t && t->height() > 0 ? static_cast<float>(t->height()) : 1.0f;
    // With a texture 100 wide, x 10, width 50 and side borders of 5, left is 0.15 and right 0.55.
    return {(_rect.x + _border.x) / w, (_rect.y + _border.y) / h, (_rect.x + _rect.width - _border.z) / w,
            (_rect.y + _rect.height - _border.w) / h};
}

}  // namespace engine
