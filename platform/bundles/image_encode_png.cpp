/*
 * Compresses a bottom-up RGBA picture into an 8-bit RGB PNG held in a byte vector. EncodePng
 * checks the size and the length before it allocates, copies the colour channels into a top-down
 * buffer, then has libpng read the rows from there and append the file to `out` through
 * WriteBytes. Each return of false comes with `error` set and `out` empty.
 */
#include <png.h>

#include <csetjmp>

#include "bundles/image_decode.h"
#include "bundles/image_encode.h"

namespace engine {

namespace {
struct PngOut {
    std::vector<uint8_t>* bytes;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    out->bytes->insert(out->bytes->end(), data, data + length);
}
void Flush(png_structp) {}
}  // namespace

bool EncodePng(int width, int height, std::span<const uint8_t> rgba, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (!TextureSizeAllowed(width, height)) {
        error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be encoded";
        return false;
    }
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "the pixel count does not match the size";
        return false;
    }
    // Rows go top-down in the file; the texture's first row is the bottom one.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // With height 3, y 0 reads source row 2, which is the top of the picture.
        const uint8_t* src = rgba.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        uint8_t* dst = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    std::vector<png_bytep> rows(height);
    // The pointers lead into `rgb`, so it must keep its storage until png_write_image is done.
    for (int y = 0; y < height; ++y) rows[y] = rgb.data() + static_cast<size_t>(y) * width * 3;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    // libpng keeps a pointer to this, so it has to live until png_write_end has returned.
    PngOut sink{&out};
    // libpng reports errors by longjmp; nothing above owns memory that a jump would skip.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Pieces written before the error are already in `out`, so they are removed.
        out.clear();
        error = "the PNG encoder failed";
        return false;
    }
    png_set_write_fn(png, &sink, &WriteBytes, &Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace engine
