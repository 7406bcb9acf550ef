/*
 * Encodes a real 1x1 picture and patches the size in its header, leaving the pixel data as it was.
 */
#include "bundle_fixtures/images.h"

#include <zlib.h>

#include <stdexcept>

namespace testsupport {

std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = EncodePng(1, 1, {1, 2, 3, 255});
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height, big-endian.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    // The checksum covers bytes 12 to 28, so it must be computed after both sizes are in place. It
    // is stored right behind them, at 29.
    uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));  // type and 13 data bytes
    put(29, crc);
    return png;
}

std::vector<uint8_t> JpegClaimingSize(uint16_t width, uint16_t height) {
    std::vector<uint8_t> jpg = EncodeJpeg(1, 1, {10, 20, 30});
    // The scan starts after the two-byte start marker and takes a baseline (C0) or progressive
    // (C2) frame header, whichever comes first.
    for (size_t i = 2; i + 9 < jpg.size(); ++i) {
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            // FFC0, length (2), precision (1), height (2), width (2)
            jpg[i + 5] = uint8_t(height >> 8);
            jpg[i + 6] = uint8_t(height);
            jpg[i + 7] = uint8_t(width >> 8);
            jpg[i + 8] = uint8_t(width);
            return jpg;
        }
    }
    throw std::runtime_error("JpegClaimingSize: no frame header");
}

}  // namespace testsupport
