// The download checksum. Checking a downloaded resource costs one pass over every byte, so the
// update runs a table-driven fast path that is exact to the byte-by-byte definition:
//
// - Slicing by 16: sixteen tables, where table k gives the effect of a byte followed by k zero
//   bytes, fold sixteen bytes per step. Only the first four bytes meet the register (a register
//   value acts as data XORed into the next four bytes); the look-ups of the other twelve do not
//   wait for it.
// - Four interleaved streams: one register chain is bound by its own latency, so four blocks
//   are folded side by side, the later three from zero, and joined at the end of each round.
//   Joining is possible because the step is linear over GF(2): the value over A then B is the
//   value over A carried across |B| zero bytes, XOR the value over B from zero. Carrying a
//   value across one block of zero bytes is itself linear: four table look-ups, one per byte.

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/game_tool.h"

namespace GameClient {

namespace {

using Table = std::array<uint32_t, 256>;

constexpr Table BuildCrcTable() {
    Table t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        t[i] = c;
    }
    return t;
}

constexpr Table kCrcTable = BuildCrcTable();

constexpr uint32_t Step(uint32_t crc, uint8_t b) { return (crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]; }

struct SliceTables {
    Table t[16];
};

constexpr SliceTables BuildSlices() {
    SliceTables s{};
    s.t[0] = kCrcTable;
    for (int k = 1; k < 16; ++k)
        for (int i = 0; i < 256; ++i) s.t[k][i] = Step(s.t[k - 1][i], 0);
    return s;
}

constexpr SliceTables kSlices = BuildSlices();

// Streams sit this far apart. Not a multiple of 4096, so the four loads of a round do not
// compete for the same cache sets.
constexpr size_t kBlock = 2064;
constexpr size_t kStreams = 4;  // Update32 folds exactly this many
static_assert(kBlock % 16 == 0);

// Carries a register across kBlock zero bytes.
struct ZeroCarry {
    Table byte[4];
};

constexpr ZeroCarry BuildZeroCarry() {
    uint32_t basis[32]{};
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t v = 1u << bit;
        for (size_t i = 0; i < kBlock; ++i) v = Step(v, 0);
        basis[bit] = v;
    }
    ZeroCarry z{};
    for (int j = 0; j < 4; ++j)
        for (uint32_t x = 0; x < 256; ++x) {
            uint32_t v = 0;
            for (int b = 0; b < 8; ++b)
                if (x & (1u << b)) v ^= basis[8 * j + b];
            z.byte[j][x] = v;
        }
    return z;
}

constexpr ZeroCarry kZeroCarry = BuildZeroCarry();

inline uint32_t CarryAcrossBlock(uint32_t v) {
    const auto& z = kZeroCarry.byte;
    return z[0][v & 0xFF] ^ z[1][(v >> 8) & 0xFF] ^ z[2][(v >> 16) & 0xFF] ^ z[3][v >> 24];
}

// Little-endian loads: byte 0 of the word is the first byte of the data.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline uint32_t Slice16(uint32_t crc, const uint8_t* p) {
    const auto& t = kSlices.t;
    // The twelve bytes that do not meet the register come first, so their look-ups run while
    // the previous step is still finishing; the four that do are joined last. Half of the twelve
    // are loaded one by one and half shifted out of a word, which spreads the work between the
    // load ports and the arithmetic units.
    uint64_t w = Load64(p + 8);
    uint32_t rest = (t[11][p[4]] ^ t[10][p[5]]) ^ (t[9][p[6]] ^ t[8][p[7]]) ^
                    ((t[7][w & 0xFF] ^ t[6][(w >> 8) & 0xFF]) ^ (t[5][(w >> 16) & 0xFF] ^ t[4][(w >> 24) & 0xFF])) ^
                    ((t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF]) ^ (t[1][(w >> 48) & 0xFF] ^ t[0][w >> 56]));
    uint32_t a = crc ^ Load32(p);
    return rest ^ ((t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF]) ^ (t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24]));
}

uint32_t Update32(uint32_t crc, const uint8_t* p, size_t n) {
    while (n >= kStreams * kBlock) {
        uint32_t s0 = crc, s1 = 0, s2 = 0, s3 = 0;
        for (const uint8_t* q = p; q < p + kBlock; q += 16) {
            s0 = Slice16(s0, q);
            s1 = Slice16(s1, q + kBlock);
            s2 = Slice16(s2, q + 2 * kBlock);
            s3 = Slice16(s3, q + 3 * kBlock);
        }
        crc = CarryAcrossBlock(CarryAcrossBlock(CarryAcrossBlock(s0) ^ s1) ^ s2) ^ s3;
        p += kStreams * kBlock;
        n -= kStreams * kBlock;
    }
    for (; n >= 16; p += 16, n -= 16) crc = Slice16(crc, p);
    for (; n > 0; ++p, --n) crc = Step(crc, *p);
    return crc;
}

}  // namespace

const std::array<uint32_t, 256> GameTool::CrcTable = kCrcTable;

uint64_t GameTool::GetCRC32(std::span<const uint8_t> bytes, uint64_t crc) {
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    // Bits above the low word only shift down, eight per byte; after at most four bytes the
    // register fits the 32-bit path, which is the definition restricted to 32 bits.
    for (; n > 0 && crc > 0xFFFFFFFFu; ++p, --n) crc = (crc >> 8) ^ kCrcTable[(crc ^ *p) & 0xFF];
    if (n == 0) return crc;
    return Update32(static_cast<uint32_t>(crc), p, n);
}

uint64_t GameTool::GetCRC32(const std::vector<uint8_t>& bytes, int len, uint64_t crc) {
    if (len < 0 || static_cast<size_t>(len) > bytes.size())
        throw std::out_of_range("GameTool.GetCRC32: length " + std::to_string(len) + " is outside the array of " +
                                std::to_string(bytes.size()) + " bytes");
    return GetCRC32(std::span<const uint8_t>(bytes.data(), static_cast<size_t>(len)), crc);
}

}  // namespace GameClient
