/*
 * Checks a bottom-up RGBA picture and compresses it to a JPEG or PNG byte vector, top row first
 * and without alpha. For JPEG, EncodeJpegInto holds the setjmp, and the destination callbacks
 * reach EncodeState through cinfo->dest and collect the output in a malloc'd buffer, which
 * EncodeJpeg copies to `out` after success. EncodePng sets its jump target in its own body and has
 * libpng append straight to `out`. Both clear `out` at the start and again when the library fails.
 */
#include "platform/bundles/image_encode.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <png.h>

#include "platform/bundles/codec_jump.h"
#include "platform/bundles/image_decode.h"

namespace engine {

namespace {

// What the JPEG encoder changes after setjmp (codec_jump.h).
struct EncodeState : CodecJump {
    int width = 0, height = 0;
    const uint8_t* rgba = nullptr;
    // The JPEG output grows in a malloc'd buffer: no C++ allocation may throw through libjpeg.
    unsigned char* jpegBuffer = nullptr;
    size_t jpegCapacity = 0, jpegSize = 0;
};

bool CheckInput(int width, int height, std::span<const uint8_t> rgba, std::string& error) {
    // Has to come before the length check: only a positive, capped size gives the casts and the
    // product below a meaning. A 2x3 picture must then bring exactly 24 bytes.
    if (!TextureSizeAllowed(width, height)) {
        error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be encoded";
        return false;
    }
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "the pixel count does not match the size";
        return false;
    }
    return true;
}

// Textures keep the bottom row first; the file wants the top row first.
const uint8_t* TopDownRow(const uint8_t* rgba, int width, int height, int y) {
    // In a 2x3 picture, file row 0 starts at byte 16 and file row 2 at byte 0; y must stay within
    // 0 to height - 1.
    return rgba + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
}

// --- JPEG ---

struct JpegDestination {
    // First member, because the callbacks cast libjpeg's pointer to `mgr` back to the whole
    // JpegDestination.
    jpeg_destination_mgr mgr;
    EncodeState* state;
};

constexpr size_t kJpegFirstBuffer = 64 * 1024;

void JpegInitDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
    EncodeState* s = d->state;
    s->jpegBuffer = static_cast<unsigned char*>(std::malloc(kJpegFirstBuffer));
    if (!s->jpegBuffer) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    s->jpegCapacity = kJpegFirstBuffer;
    d->mgr.next_output_byte = s->jpegBuffer;
    d->mgr.free_in_buffer = s->jpegCapacity;
}

// Called when the buffer is full: it doubles, and the state always holds the live pointer.
boolean JpegEmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
    EncodeState* s = d->state;
    // libjpeg wants the whole buffer taken as used here, whatever free_in_buffer says. The first
    // call grows it from 65536 to 131072 bytes, and writing resumes at offset 65536. If realloc
    // fails, the old block stays in jpegBuffer and EncodeJpeg still frees it.
    size_t used = s->jpegCapacity;
    auto* grown = static_cast<unsigned char*>(std::realloc(s->jpegBuffer, s->jpegCapacity * 2));
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    s->jpegBuffer = grown;
    s->jpegCapacity *= 2;
    d->mgr.next_output_byte = grown + used;
    d->mgr.free_in_buffer = s->jpegCapacity - used;
    return TRUE;
}

void JpegTermDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
    // jpeg_finish_compress calls this at the end: with a capacity of 131072 bytes and 31072 free,
    // the file is 100000 bytes long.
    d->state->jpegSize = d->state->jpegCapacity - d->mgr.free_in_buffer;
}

bool EncodeJpegInto(EncodeState* s, jpeg_compress_struct* cinfo, JpegDestination* dest, int quality) {
    if (setjmp(s->jump)) return false;
    jpeg_create_compress(cinfo);
    // jpeg_create_compress keeps `err` but clears fields such as `dest`, so this has to come after
    // it.
    cinfo->dest = &dest->mgr;
    cinfo->image_width = static_cast<JDIMENSION>(s->width);
    cinfo->image_height = static_cast<JDIMENSION>(s->height);
    cinfo->input_components = 4;
    cinfo->in_color_space = JCS_EXT_RGBA;
    // Picks its defaults from in_color_space, so that is set before; jpeg_set_quality comes after,
    // or the defaults would overwrite its tables.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        auto row =
            const_cast<JSAMPROW>(TopDownRow(s->rgba, s->width, s->height, static_cast<int>(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// --- PNG ---

struct PngOut {
    std::vector<uint8_t>* bytes;
};

void PngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    out->bytes->insert(out->bytes->end(), data, data + length);
}
// Has to exist although it does nothing: given a null flush, libpng uses its default, which treats
// the PngOut pointer as a FILE.
void PngFlush(png_structp) {}

}  // namespace

bool EncodeJpeg(int width, int height, std::span<const uint8_t> rgba, int quality, std::vector<uint8_t>& out,
                std::string& error) {
    out.clear();
    if (!CheckInput(width, height, rgba, error)) return false;
    // libjpeg would clamp such a value without a word, encoding 0 as 1, so it is refused here.
    if (quality < 1 || quality > 100) {
        error = "JPEG quality " + std::to_string(quality) + " is outside 1 to 100";
        return false;
    }
    EncodeState s;
    s.width = width;
    s.height = height;
    s.rgba = rgba.data();
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    cinfo.err = UseJpegErrors(errors, s);
    JpegDestination dest;
    dest.mgr.init_destination = JpegInitDestination;
    dest.mgr.empty_output_buffer = JpegEmptyOutputBuffer;
    dest.mgr.term_destination = JpegTermDestination;
    dest.state = &s;
    struct FreeBuffer {
        EncodeState& s;
        // Also runs if the copy into `out` throws. When no buffer was ever made the pointer is
        // null, which free accepts.
        ~FreeBuffer() { std::free(s.jpegBuffer); }
    } freeBuffer{s};
    bool ok = EncodeJpegInto(&s, &cinfo, &dest, quality);
    jpeg_destroy_compress(&cinfo);
    if (ok) out.assign(s.jpegBuffer, s.jpegBuffer + s.jpegSize);
    if (!ok) {
        error = std::string("JPEG: ") + (s.message[0] ? s.message : "cannot encode");
        out.clear();
    }
    return ok;
}

bool EncodePng(int width, int height, std::span<const uint8_t> rgba, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (!CheckInput(width, height, rgba, error)) return false;
    // The colour channels, rows top-down as the file keeps them.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = TopDownRow(rgba.data(), width, height, y);
        uint8_t* dst = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = rgb.data() + static_cast<size_t>(y) * width * 3;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Accepts a null struct, so the same call cleans up whether neither or only the first was
        // made.
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    PngOut sink{&out};
    // libpng reports errors by longjmp; nothing above owns memory that a jump would skip.
    if (setjmp(png_jmpbuf(png))) {
        // `png` and `info` were set before setjmp and not changed since, so their values still
        // hold after a jump.
        png_destroy_write_struct(&png, &info);
        out.clear();
        error = "the PNG encoder failed";
        return false;
    }
    png_set_write_fn(png, &sink, &PngWriteBytes, &PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace engine
