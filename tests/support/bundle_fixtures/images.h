// Encoded pictures for tests: PNG and JPEG bytes of given pixels (pictures/pictures.h), and
// pictures whose header claims another size than the data holds.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures/pictures.h"

namespace testsupport {

using tools::EncodeJpeg;
using tools::EncodePng;

// A 1x1 PNG whose header then claims width x height (its checksum fixed, so only the size is wrong).
std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height);
// A 1x1 JPEG whose frame header then claims width x height.
std::vector<uint8_t> JpegClaimingSize(uint16_t width, uint16_t height);

}  // namespace testsupport
