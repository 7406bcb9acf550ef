// JPEG and PNG encoding of texture pixels: what the decoder reads back is the same picture, the
// right way up, and bad input is refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/bundles/image_decode.h"
#include "platform/bundles/image_encode.h"

using namespace engine;

namespace {
// Bottom-up RGBA: the lower half blue, the upper half red; alpha varies, and is dropped.
std::vector<uint8_t> Halves(int w, int h) {
    // Widening w before multiplying makes the whole product size_t arithmetic; a 6 by 4 picture
    // takes 96 bytes.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stored from the bottom, so y = 0 is the lowest one. With w = 40, pixel x =
            // 2 of row 1 starts at byte 168.
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            bool upper = y >= h / 2;
            // Alpha is 0 in column 0 and wraps past 255 (x = 39 gives 273, stored as 17), so an
            // opaque pixel read back there cannot be a copied source alpha.
            p[0] = upper ? 250 : 5, p[1] = 5, p[2] = upper ? 5 : 250, p[3] = uint8_t(x * 7);
        }
    return rgba;
}
// The bound is exclusive: a channel may be off by 23, not by 24. Alpha is not compared, so callers
// check it themselves.
bool Near(const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24;
}
}  // namespace

TEST(ImageEncodeTest, JpegRoundTripKeepsSizeColoursAndOrientation) {
    // 1 and 100 are the ends of the accepted range; BadInputIsRefusedWithAReason covers 0 and 101,
    // just outside it.
    for (int quality : {1, 75, 100}) {
        SCOPED_TRACE(quality);
        const int w = 40, h = 24;
        std::vector<uint8_t> jpeg;
        std::string error;
        ASSERT_TRUE(EncodeJpeg(w, h, Halves(w, h), quality, jpeg, error)) << error;
        EXPECT_EQ(DetectImageFormat(jpeg), ImageFormat::Jpeg);
        DecodedImage back;
        ASSERT_TRUE(DecodeImage(jpeg, back, error)) << error;
        ASSERT_EQ(back.width, w);
        ASSERT_EQ(back.height, h);
        if (quality == 1) continue;                                         // colours are too rough to compare
        EXPECT_TRUE(Near(&back.rgba[0], 5, 5, 250));                        // lower left: blue
        // The last stored row is the top one: its first pixel is at byte 23 * 40 * 4 = 3680. A
        // vertical flip would swap the two colours.
        EXPECT_TRUE(Near(&back.rgba[(size_t(h - 1) * w) * 4], 250, 5, 5));  // upper left: red
        EXPECT_EQ(back.rgba[3], 255);                                       // opaque
    }
}

TEST(ImageEncodeTest, PngRoundTripKeepsColoursExactlyAndOrientation) {
    const int w = 6, h = 4;
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(w, h, Halves(w, h), png, error)) << error;
    EXPECT_EQ(DetectImageFormat(png), ImageFormat::Png);
    DecodedImage back;
    ASSERT_TRUE(DecodeImage(png, back, error)) << error;
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    // PNG is lossless, so these match exactly. Only alpha differs from the source, which has 0 in
    // this column.
    const uint8_t lowerLeft[4] = {5, 5, 250, 255}, upperLeft[4] = {250, 5, 5, 255};
    EXPECT_TRUE(std::equal(lowerLeft, lowerLeft + 4, &back.rgba[0]));
    EXPECT_TRUE(std::equal(upperLeft, upperLeft + 4, &back.rgba[(size_t(h - 1) * w) * 4]));
}

TEST(ImageEncodeTest, LargerPicturesGrowTheOutputBuffer) {
    // Noise compresses badly, so the file outgrows the first output buffer many times.
    const int w = 512, h = 512;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    uint32_t seed = 12345;
    // The fixed seed gives the same noise on each run. Unsigned arithmetic wraps by definition,
    // and the top byte is taken because the low bits of such a generator repeat quickly.
    for (auto& b : rgba) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(EncodeJpeg(w, h, rgba, 100, jpeg, error)) << error;
    // 262144 bytes, a quarter of the 1048576 bytes of raw pixels.
    EXPECT_GT(jpeg.size(), size_t(256) << 10);
    DecodedImage back;
    ASSERT_TRUE(DecodeImage(jpeg, back, error)) << error;
    EXPECT_EQ(back.width, w);
}

TEST(ImageEncodeTest, BadInputIsRefusedWithAReason) {
    struct Case {
        const char* name;
        int w, h;
        size_t bytes;
        int quality;
        const char* errorPart;
    };
    // Each case breaks one rule: the first is a byte short of the 64 that 4 by 4 needs, while the
    // others pass a byte count that matches their size.
    const Case cases[] = {
        {"pixel count", 4, 4, 4 * 4 * 4 - 1, 75, "pixel count"},
        {"no size", 0, 4, 0, 75, "cannot be encoded"},
        {"over the caps", 9000, 1, 9000 * 4, 75, "cannot be encoded"},
        {"quality 0", 4, 4, 64, 0, "quality"},
        {"quality 101", 4, 4, 64, 101, "quality"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The output starts filled, so finding it empty shows that a refused call clears it.
        std::vector<uint8_t> rgba(k.bytes, 128), out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(EncodeJpeg(k.w, k.h, rgba, k.quality, out, error));
        EXPECT_TRUE(out.empty());
        EXPECT_NE(error.find(k.errorPart), std::string::npos) << error;
        if (k.quality < 1 || k.quality > 100) continue;  // PNG has no quality
        // Both are reset so that the PNG checks cannot pass on what the JPEG call left behind.
        out = {1, 2, 3};
        error.clear();
        EXPECT_FALSE(EncodePng(k.w, k.h, rgba, out, error));
        EXPECT_TRUE(out.empty());
        EXPECT_NE(error.find(k.errorPart), std::string::npos) << error;
    }
}

TEST(ImageEncodeTest, ACallersPixelCapRefusesALargerPictureOfEitherFormat) {
    const int w = 40, h = 24;
    std::vector<uint8_t> png, jpeg;
    std::string error;
    ASSERT_TRUE(EncodePng(w, h, Halves(w, h), png, error)) << error;
    ASSERT_TRUE(EncodeJpeg(w, h, Halves(w, h), 75, jpeg, error)) << error;
    for (const auto* bytes : {&png, &jpeg}) {
        DecodedImage back;
        // The cap is inclusive: 40 * 24 = 960 pixels pass a cap of 960, and a cap of 959 refuses
        // them.
        EXPECT_TRUE(DecodeImage(*bytes, uint64_t(w) * h, back, error)) << error;
        EXPECT_FALSE(DecodeImage(*bytes, uint64_t(w) * h - 1, back, error));
        EXPECT_NE(error.find("over the cap of 959 pixels"), std::string::npos) << error;
        // The accepted decode above filled this same object, so the refused one must have emptied
        // it.
        EXPECT_TRUE(back.rgba.empty());
    }
}
