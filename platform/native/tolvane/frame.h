// The session's wire format. A frame is an 8-byte header, then the payload:
//
//   bytes 0..3  payload length, unsigned 32-bit, big-endian
//   bytes 4..7  command id, signed 32-bit, big-endian
//   bytes 8..   payload, `length` bytes of anything (binary; no terminator)
//
// A frame whose header announces more than kMaxPayloadBytes is refused by both ends before
// any of its payload is read: a peer cannot make us buffer more than the cap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane::net {

inline constexpr size_t kFrameHeaderBytes = 8;
inline constexpr uint32_t kMaxPayloadBytes = 1u << 20;

struct FrameHeader {
    uint32_t length;
    int32_t cmd;
};

inline void WriteFrameHeader(uint8_t* out, uint32_t length, int32_t cmd) {
    const uint32_t c = static_cast<uint32_t>(cmd);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
        out[4 + i] = static_cast<uint8_t>(c >> (24 - 8 * i));
    }
}

inline FrameHeader ReadFrameHeader(const uint8_t* in) {
    uint32_t length = 0, cmd = 0;
    for (int i = 0; i < 4; ++i) {
        length = (length << 8) | in[i];
        cmd = (cmd << 8) | in[4 + i];
    }
    return {length, static_cast<int32_t>(cmd)};
}

}  // namespace tolvane::net
