// The shell's static toolbox. So far: the download checksum with which downloaded files are
// verified against the file list.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace GameClient {

class GameTool {
public:
    // The most-significant-bit-first table of the polynomial 0x04C11DB7: entry 1 is
    // 0x04C11DB7, entry 128 0x690CE0EE, entry 255 0xB1F740B4.
    static const std::array<uint32_t, 256> CrcTable;

    // Continues the download checksum over the first `len` bytes from the caller's value:
    // for each byte b, crc = (crc >> 8) ^ CrcTable[(crc ^ b) & 0xFF] on a 64-bit register, with
    // no final inversion. The table is MSB-first while the step shifts right, so this is not the
    // common CRC-32; file lists hold this value. Callers start from 0xFFFFFFFF, which keeps the
    // value within 32 bits; a larger start shifts its high bits down into the low word.
    // Chained calls over pieces give the same value as one call over the whole.
    // A negative `len` or one beyond the array raises std::out_of_range.
    static uint64_t GetCRC32(const std::vector<uint8_t>& bytes, int len, uint64_t crc);
    // The same over a whole buffer of any size.
    static uint64_t GetCRC32(std::span<const uint8_t> bytes, uint64_t crc);
};

}  // namespace GameClient
