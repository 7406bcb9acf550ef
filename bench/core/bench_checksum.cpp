// The download checksum against zlib's CRC-32 over the same 64 MiB buffer. The two compute
// different checksums with the same amount of work per byte, which makes zlib's the natural
// yardstick for the verification pass of a download.

#include <zlib.h>
#include <cstdio>
#include <random>
#include <vector>

#include "core/game_tool.h"
#include "timing.h"

int main() {
    const size_t size = size_t{64} << 20;
    std::vector<uint8_t> data(size);
    std::mt19937_64 rng(42);
    for (size_t i = 0; i < size; i += 8) {
        uint64_t v = rng();
        for (int k = 0; k < 8; ++k) data[i + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    volatile uint64_t sink = 0;
    auto ours = [&] { sink = GameClient::GameTool::GetCRC32(std::span<const uint8_t>(data), 0xFFFFFFFF); };
    auto zlib = [&] { sink = crc32_z(crc32_z(0, nullptr, 0), data.data(), data.size()); };
    ours();
    zlib();
    bench::Pair median = bench::MedianOfTurns(41, ours, zlib);
    const double gib = static_cast<double>(size) / (1 << 30);
    const double oursRate = gib / median.candidate, zlibRate = gib / median.baseline;
    std::printf("download checksum  %.2f GiB/s (median of 41 runs over 64 MiB)\n", oursRate);
    std::printf("zlib crc32         %.2f GiB/s\n", zlibRate);
    bench::PrintFigure("download_checksum", oursRate, "GiB/s", "zlib_crc32", zlibRate, oursRate / zlibRate);
    return 0;
}
