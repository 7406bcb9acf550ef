// The caps every reader of bundle and asset data enforces. Input that exceeds one is refused
// with an error before anything of its size is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

struct BundleLimits {
    static constexpr uint64_t kMaxFileBytes = uint64_t{512} << 20;  // a whole .ab file
    static constexpr uint32_t kMaxAssets = 262144;
    static constexpr uint32_t kMaxDependencies = 1024;
    static constexpr uint32_t kMaxTypes = 1024;
    static constexpr size_t kMaxAssetNameBytes = 255;
    static constexpr size_t kMaxBundleNameBytes = 1024;
    static constexpr size_t kMaxTypeNameBytes = 128;
    static constexpr size_t kMaxFieldsBytes = size_t{16} << 20;  // the JSON text of one asset
    static constexpr size_t kMaxBlobBytes = size_t{256} << 20;
    static constexpr int kMaxJsonDepth = 128;
    // Textures: no side above 8192 pixels and no more than 4096 x 4096 pixels in all.
    static constexpr int kMaxTextureSide = 8192;
    static constexpr uint64_t kMaxTexturePixels = uint64_t{4096} * 4096;
    // Progressive JPEG files may hold any number of scans; each costs a pass over the picture.
    static constexpr int kMaxJpegScans = 256;
    // Chains of references followed while one asset is built (sprite, texture, ...).
    static constexpr int kMaxReferenceDepth = 16;
};

}  // namespace engine
