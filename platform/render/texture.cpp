#include "render/texture.h"

#include <stdexcept>

namespace engine {

Texture2D::Texture2D(std::string name, int width, int height) : Texture(std::move(name)) {
    _width = width;
    _height = height;
}

void Texture2D::SetPixels32(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        throw std::invalid_argument("Texture2D.SetPixels32: the pixel count does not match the size");
    _width = width;
    _height = height;
    _rgba = std::move(rgba);
}

}  // namespace engine
