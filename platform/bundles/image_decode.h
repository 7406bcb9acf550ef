// Decodes PNG and JPEG pictures into RGBA pixels, rows from the bottom up as textures keep
// them. The size is checked against the texture caps (BundleLimits) from the picture's header,
// before any pixel memory is taken.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

enum class ImageFormat { Unknown, Png, Jpeg };

// By the file's first bytes.
ImageFormat DetectImageFormat(std::span<const uint8_t> bytes);

// False with `error` set when the bytes are not a whole picture of a known format, or when
// its size is over the caps.
bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error);
// The same under a caller's tighter cap on the pixel count (width × height), also checked from
// the header.
bool DecodeImage(std::span<const uint8_t> bytes, uint64_t maxPixels, DecodedImage& out, std::string& error);

// True when a picture of that size is within the caps.
bool TextureSizeAllowed(int64_t width, int64_t height);

}  // namespace engine
