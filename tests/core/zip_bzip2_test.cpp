/*
 * Checks the in-memory bzip2 packing and unpacking of ZipUtility. Data makes the round trip in the
 * process and is also exchanged with the bzip2 command-line tool in both directions, so that tool
 * must be installed. Streams are then cut, altered, capped or extended to see when unpacking gives
 * no value and which cause it logs.
 */
#include <random>

#include "core/zip_utility.h"
#include "zip_test_support.h"

using GameClient::ZipUtility;
using namespace ziptest;

namespace {

// The fixed seed gives the same bytes in every run. Such bytes hardly compress, so they exercise
// output that is about as large as its input.
Bytes RandomBytes(size_t n) {
    std::mt19937 rng(1);
    Bytes v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Builds repetitive text that packs well. For i = 3 the line is
// "ui/x_3.ab|ui/x_3.ab|111|4294967295|0".
Bytes FileListText(size_t lines) {
    std::string s;
    for (size_t i = 0; i < lines; ++i) {
        std::string name = "ui/x_" + std::to_string(i) + ".ab";
        s += name + "|" + name + "|" + std::to_string(i * 37 % 99991) + "|4294967295|0\n";
    }
    return ToBytes(s);
}

}  // namespace

using Bzip2 = ZipTest;

TEST_F(Bzip2, RoundTripsAnyBytesAsOneBlockSizeNineStream) {
    // The megabyte of random bytes is 1,048,576 long, more than the 900,000 a level 9 block can
    // hold, so it needs several blocks. The empty input must still give a stream with a header.
    const Bytes cases[] = {{}, ToBytes("a"), RandomBytes(1 << 20), FileListText(60'000)};
    for (const Bytes& data : cases) {
        Bytes packed = ZipUtility::ZipData(data);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(ToText(Bytes(packed.begin(), packed.begin() + 4)), "BZh9");
        auto unpacked = ZipUtility::UnzipData(packed);
        ASSERT_TRUE(unpacked) << data.size() << " bytes";
        EXPECT_EQ(*unpacked, data);
    }
    EXPECT_TRUE(logs.empty());
}

TEST_F(Bzip2, SpeaksTheSameStreamAsTheBzip2Tool) {
    const Bytes text = FileListText(20'000);
    WriteAll(dir / "ours.bz2", ZipUtility::ZipData(text));
    ASSERT_EQ(RunCommand("bzip2 -dc " + Quote(dir / "ours.bz2") + " > " + Quote(dir / "ours.txt")), 0);
    EXPECT_EQ(ReadAll(dir / "ours.txt"), text);

    WriteAll(dir / "theirs.txt", text);
    ASSERT_EQ(RunCommand("bzip2 -9 -c " + Quote(dir / "theirs.txt") + " > " + Quote(dir / "theirs.bz2")), 0);
    auto unpacked = ZipUtility::UnzipData(ReadAll(dir / "theirs.bz2"));
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(*unpacked, text);
}

TEST_F(Bzip2, BadStreamsGiveNoneAndLogTheCause) {
    Bytes good = ZipUtility::ZipData(FileListText(5'000));
    // The first half keeps the header, so the failure is a missing end and not an unknown format.
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes damaged = good;
    // An XOR with a nonzero value is sure to change the byte, and the middle lies well away from
    // the header.
    damaged[damaged.size() / 2] ^= 0x55;
    struct Case {
        const char* what;
        Bytes data;
        const char* cause;
    } cases[] = {
        {"no input", {}, "no input"},
        {"not bzip2", ToBytes("PK\x03\x04 this is no bzip2 stream"), "not a bzip2 stream"},
        {"truncated", truncated, "unexpected end"},
        {"damaged", damaged, "damaged"},
    };
    for (const auto& c : cases) {
        logs.clear();
        EXPECT_FALSE(ZipUtility::UnzipData(c.data)) << c.what;
        EXPECT_TRUE(Logged(engine::LogType::Error, std::string("[ZipUtility.UnzipData]: ") + c.cause)) << c.what;
    }
}

TEST_F(Bzip2, OutputPastTheCapIsRefused) {
    const Bytes data(100'000, 'x');
    const Bytes packed = ZipUtility::ZipData(data);
    // The cap is inclusive: 100,000 bytes fail with a cap of 99,999 and pass with 100,000.
    EXPECT_FALSE(ZipUtility::UnzipData(packed, data.size() - 1));
    EXPECT_TRUE(Logged(engine::LogType::Error, "[ZipUtility.UnzipData]: the data decompresses to more than 99999"));
    auto exact = ZipUtility::UnzipData(packed, data.size());
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), data.size());
}

TEST_F(Bzip2, BytesAfterTheStreamAreIgnored) {
    Bytes packed = ZipUtility::ZipData(ToBytes("file list"));
    packed.insert(packed.end(), {'j', 'u', 'n', 'k'});
    auto unpacked = ZipUtility::UnzipData(packed);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(ToText(*unpacked), "file list");
}
