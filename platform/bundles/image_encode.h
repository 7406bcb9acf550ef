// Encodes RGBA pixels, rows from the bottom up as textures keep them, into JPEG and PNG files
// (the reverse of image_decode.h). The picture must be within the texture caps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A baseline JPEG of the colour channels (alpha is dropped) at `quality` 1 to 100. False with
// `error` set, and `out` empty, when the size, the pixel count or the quality is wrong.
bool EncodeJpeg(int width, int height, std::span<const uint8_t> rgba, int quality, std::vector<uint8_t>& out,
                std::string& error);

// A PNG of the colour channels (8-bit RGB; alpha is dropped, as a screen has none). False with
// `error` set, and `out` empty, when the size or the pixel count is wrong.
bool EncodePng(int width, int height, std::span<const uint8_t> rgba, std::vector<uint8_t>& out, std::string& error);

}  // namespace engine
