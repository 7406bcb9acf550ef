// Textures: a size and, when the picture was decoded, RGBA pixels (8 bits a channel, rows
// from the bottom up as the engine keeps them).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object.h"

namespace engine {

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

private:
    std::vector<uint8_t> _rgba;
};

// A texture that a camera renders into.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height) : Texture("RenderTexture") { _width = width; _height = height; }
    const char* TypeName() const override { return "RenderTexture"; }
};

}  // namespace engine
