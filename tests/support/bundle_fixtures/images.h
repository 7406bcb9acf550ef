// Encoded pictures for tests: PNG and JPEG bytes of given pixels, and pictures whose header
// claims another size than the data holds.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// rgba: width * height * 4 bytes, rows from the top down as picture files keep them.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);
// rgb: width * height * 3 bytes, top down.
std::vector<uint8_t> EncodeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality = 95);

// A 1x1 PNG whose header then claims width x height (its checksum fixed, so only the size is wrong).
std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height);
// A 1x1 JPEG whose frame header then claims width x height.
std::vector<uint8_t> JpegClaimingSize(uint16_t width, uint16_t height);

}  // namespace testsupport
