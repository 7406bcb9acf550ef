#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/game_tool.h"

using GameClient::GameTool;

namespace {

// The checksum straight from its definition, one bit at a time and without a table: each
// byte's table entry is derived from the polynomial on the spot.
uint64_t Reference(const uint8_t* p, size_t n, uint64_t crc) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = static_cast<uint32_t>((crc ^ p[i]) & 0xFF) << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        crc = (crc >> 8) ^ c;
    }
    return crc;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

std::vector<uint8_t> Ascii(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

uint64_t Whole(const std::vector<uint8_t>& v, uint64_t crc) {
    return GameTool::GetCRC32(v, static_cast<int>(v.size()), crc);
}

}  // namespace

TEST(DownloadChecksum, TableIsTheMsbFirstTableOfThePolynomial) {
    EXPECT_EQ(GameTool::CrcTable[0], 0u);
    EXPECT_EQ(GameTool::CrcTable[1], 0x04C11DB7u);
    EXPECT_EQ(GameTool::CrcTable[128], 0x690CE0EEu);
    EXPECT_EQ(GameTool::CrcTable[255], 0xB1F740B4u);
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        // From a zero register the step leaves exactly the table entry of the byte.
        EXPECT_EQ(GameTool::CrcTable[i], Reference(&b, 1, 0)) << i;
    }
}

TEST(DownloadChecksum, KnownValues) {
    struct Case {
        std::string text;
        uint64_t start, expected;
    } cases[] = {
        {"", 0xFFFFFFFF, 0xFFFFFFFF},
        {"abc", 0xFFFFFFFF, 640302372},
        {"123456789", 0xFFFFFFFF, 2169676680},
        {"", 0x123456789ABull, 0x123456789ABull},
    };
    for (const auto& c : cases) EXPECT_EQ(Whole(Ascii(c.text), c.start), c.expected) << '"' << c.text << '"';
}

TEST(DownloadChecksum, FastPathMatchesTheReferenceOverAMillionBytesAtAnyAlignment) {
    const auto data = RandomBytes(1'000'003, 7);
    for (size_t offset : {0, 1, 3, 7, 13}) {
        std::span<const uint8_t> piece(data.data() + offset, data.size() - offset);
        EXPECT_EQ(GameTool::GetCRC32(piece, 0xFFFFFFFF), Reference(piece.data(), piece.size(), 0xFFFFFFFF))
            << "offset " << offset;
    }
}

TEST(DownloadChecksum, FastPathMatchesTheReferenceForEveryShortLength) {
    // Every length up to a little past one round of the widest fast step (four streams of
    // 2064 bytes), so each tail and each switch between the paths is crossed.
    const auto data = RandomBytes(9'000, 11);
    uint64_t running = 0xFFFFFFFF;
    for (size_t n = 0; n <= data.size(); ++n) {
        ASSERT_EQ(GameTool::GetCRC32(std::span(data.data(), n), 0xFFFFFFFF), running) << "length " << n;
        if (n < data.size()) running = Reference(&data[n], 1, running);
    }
}

TEST(DownloadChecksum, ChainedPiecesEqualOneCallOverTheWhole) {
    const auto data = RandomBytes(300'000, 3);
    const uint64_t whole = Whole(data, 0xFFFFFFFF);
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        uint64_t crc = 0xFFFFFFFF;
        size_t at = 0;
        while (at < data.size()) {
            size_t n = std::min<size_t>(data.size() - at, rng() % (round < 10 ? 40 : 70'000));
            std::vector<uint8_t> piece(data.begin() + at, data.begin() + at + n);
            crc = GameTool::GetCRC32(piece, static_cast<int>(n), crc);
            at += n;
        }
        EXPECT_EQ(crc, whole) << "round " << round;
    }
    // "a" then "bc" is "abc".
    EXPECT_EQ(Whole(Ascii("bc"), Whole(Ascii("a"), 0xFFFFFFFF)), 640302372u);
    // Only the first len bytes count.
    EXPECT_EQ(GameTool::GetCRC32(Ascii("abcdef"), 3, 0xFFFFFFFF), 640302372u);
}

TEST(DownloadChecksum, StartValuesAboveThirtyTwoBitsFollowTheSixtyFourBitRegister) {
    const auto data = RandomBytes(100'000, 9);
    for (uint64_t start : {0x100000000ull, 0xFFFFFFFFFFFFFFFFull, 0x123456789ABCDEF0ull, 0xFFFFFFFF00000000ull}) {
        for (size_t n : {0, 1, 2, 3, 4, 5, 17, 100'000}) {
            EXPECT_EQ(GameTool::GetCRC32(std::span(data.data(), n), start), Reference(data.data(), n, start))
                << std::hex << start << " over " << std::dec << n;
        }
    }
    // The high word shifts down a byte per byte: one zero byte from 2^32 leaves 2^24.
    EXPECT_EQ(Whole({0}, 0x100000000ull), 0x1000000u);
}

TEST(DownloadChecksum, RejectsALengthOutsideTheArray) {
    const auto data = Ascii("abc");
    for (int len : {-1, 4, 1 << 30}) {
        try {
            GameTool::GetCRC32(data, len, 0xFFFFFFFF);
            ADD_FAILURE() << "length " << len << " was accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("length " + std::to_string(len)), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(GameTool::GetCRC32(std::vector<uint8_t>{}, 0, 42), 42u);
}
