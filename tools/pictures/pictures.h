// PNG and JPEG files of given pixels, for the fuzz seeds and the tests' bundles.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// rgba: width * height * 4 bytes, rows from the top down as picture files keep them.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);
// rgb: width * height * 3 bytes, top down.
std::vector<uint8_t> EncodeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality = 95);

}  // namespace tools
