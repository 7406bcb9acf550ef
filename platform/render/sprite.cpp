#include "render/sprite.h"

namespace engine {

Sprite::Sprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : Object(std::move(name)), _texture(texture), _rect(rect), _pivot(pivot), _pixelsPerUnit(pixelsPerUnit) {
    float w = texture && texture->width() > 0 ? static_cast<float>(texture->width()) : 1.0f;
    float h = texture && texture->height() > 0 ? static_cast<float>(texture->height()) : 1.0f;
    float u0 = rect.x / w, v0 = rect.y / h, u1 = (rect.x + rect.width) / w, v1 = (rect.y + rect.height) / h;
    _uv = {Vector2{u0, v0}, Vector2{u0, v1}, Vector2{u1, v1}, Vector2{u1, v0}};
}

}  // namespace engine
