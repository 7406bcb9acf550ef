/*
 * Turns the bytes of a PNG or JPEG file into RGBA pixels, four bytes each, bottom row first.
 * DecodeImage picks the codec from the leading bytes, and each codec has two functions: the outer
 * one owns the library's structs and the DecodeState, the inner one calls setjmp and does the
 * work. A library error jumps back into the inner function, which returns false; the outer one
 * then frees the structs, sets the error text and empties the image.
 */
#include "platform/bundles/image_decode.h"

#include <cstdio>
#include <cstring>

#include <png.h>

#include "platform/bundles/codec_jump.h"
#include "platform/bundles/limits.h"

namespace engine {

// The sides are checked before they are multiplied, so the product is at most 8192 x 8192 and
// cannot overflow. Both caps count: 8192x2048 is exactly 4096 x 4096 pixels and passes, while
// 8192x4096 has allowed sides but too many pixels.
bool TextureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= BundleLimits::kMaxTextureSide &&
           height <= BundleLimits::kMaxTextureSide &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= BundleLimits::kMaxTexturePixels;
}

ImageFormat DetectImageFormat(std::span<const uint8_t> b) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return ImageFormat::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

namespace {

// What the decoders change after setjmp (codec_jump.h).
struct DecodeState : CodecJump {
    std::span<const uint8_t> input;
    size_t position = 0;
    uint64_t maxPixels = BundleLimits::kMaxTexturePixels;
    DecodedImage* out = nullptr;
    // Kept here and not as a local of DecodePngInto: a longjmp past a vector's destructor is
    // undefined behaviour, while the frame of DecodePng, which owns this, is left normally.
    std::vector<uint8_t*> rows;  // PNG rows, bottom up
};

// Checked from the header, before any pixel memory is taken.
bool SizeAllowed(DecodeState* s, uint64_t w, uint64_t h) {
    if (!TextureSizeAllowed(static_cast<int64_t>(w), static_cast<int64_t>(h))) {
        std::snprintf(s->message, sizeof s->message, "picture of %llux%llu is over the texture size cap",
                      static_cast<unsigned long long>(w), static_cast<unsigned long long>(h));
        return false;
    }
    // Matters for a caller's tighter cap: with maxPixels 4096, a 100x100 picture (10000 pixels)
    // stops here. A looser cap changes nothing, as the texture cap was checked above.
    if (w * h > s->maxPixels) {
        std::snprintf(s->message, sizeof s->message, "picture of %llux%llu is over the cap of %llu pixels",
                      static_cast<unsigned long long>(w), static_cast<unsigned long long>(h),
                      static_cast<unsigned long long>(s->maxPixels));
        return false;
    }
    return true;
}

// --- PNG ---

void PngError(png_structp png, png_const_charp msg) {
    auto* s = static_cast<DecodeState*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", msg);
    // libpng's error handler must not return, so control goes back to the setjmp in DecodePngInto;
    // the message stored above is what DecodePng then reports.
    std::longjmp(s->jump, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<DecodeState*>(png_get_io_ptr(png));
    // `position` never passes the input's size, so the subtraction cannot wrap. With 100 bytes of
    // input and position 96, a read of 8 ends here, as png_error does not return.
    if (length > s->input.size() - s->position) png_error(png, "the picture is cut short");
    std::memcpy(data, s->input.data() + s->position, length);
    s->position += length;
}

bool DecodePngInto(DecodeState* s, png_structp png, png_infop info) {
    // Set before the first libpng call in this function, since those calls may jump. The locals
    // below are not read after a jump.
    if (setjmp(s->jump)) return false;
    png_set_read_fn(png, s, PngRead);
    png_set_user_limits(png, BundleLimits::kMaxTextureSide, BundleLimits::kMaxTextureSide);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!SizeAllowed(s, w, h)) return false;
    int color = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // These transforms bring the PNG layouts to 8-bit RGBA: palettes and grey become RGB, a tRNS
    // chunk becomes alpha, and 16-bit samples lose their low byte.
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte to rows that have none; rows that already carry alpha stay as they
    // are.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Has to come before png_read_update_info, so that png_read_image runs all passes of an
    // interlaced file.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer below is sized for four bytes a pixel; longer rows would be written past its end.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");

    s->out->width = int(w);
    s->out->height = int(h);
    s->out->rgba.assign(size_t(w) * h * 4, 0);
    // Row pointers point bottom up, so the picture lands the way textures keep it.
    s->rows.resize(h);
    // With 3 rows, file row 0 goes to buffer row 2 and file row 2 to buffer row 0.
    for (png_uint_32 y = 0; y < h; ++y) s->rows[y] = s->out->rgba.data() + size_t(h - 1 - y) * w * 4;
    png_read_image(png, s->rows.data());
    // Reads on to the end of the file, so a picture cut off after its last row fails too.
    png_read_end(png, nullptr);
    return true;
}

bool DecodePng(std::span<const uint8_t> bytes, uint64_t maxPixels, DecodedImage& out, std::string& error) {
    DecodeState s;
    s.input = bytes;
    s.maxPixels = maxPixels;
    s.out = &out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    bool ok = info && DecodePngInto(&s, png, info);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        error = std::string("PNG: ") + (s.message[0] ? s.message : "cannot decode");
        out = {};
    }
    return ok;
}

// --- JPEG ---

struct JpegProgress {
    jpeg_progress_mgr mgr;
    DecodeState* state;
};

// A progressive file may announce any number of scans; stop one that asks for too many.
void JpegProgressMonitor(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > BundleLimits::kMaxJpegScans) {
        auto* p = reinterpret_cast<JpegProgress*>(cinfo->progress);
        std::snprintf(p->state->message, sizeof p->state->message, "too many scans");
        std::longjmp(p->state->jump, 1);
    }
}

bool DecodeJpegInto(DecodeState* s, jpeg_decompress_struct* cinfo) {
    if (setjmp(s->jump)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, s->input.data(), static_cast<unsigned long>(s->input.size()));
    jpeg_read_header(cinfo, TRUE);
    if (!SizeAllowed(s, cinfo->image_width, cinfo->image_height)) return false;
    cinfo->out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4) {
        std::snprintf(s->message, sizeof s->message, "unexpected colour layout");
        return false;
    }
    const size_t w = cinfo->output_width, h = cinfo->output_height;
    s->out->width = int(w);
    s->out->height = int(h);
    s->out->rgba.assign(w * h * 4, 0);
    while (cinfo->output_scanline < h) {
        // output_scanline moves on with each row read, so the target is worked out anew: with h 3
        // it goes through buffer rows 2, 1 and 0.
        JSAMPROW row = s->out->rgba.data() + (h - 1 - cinfo->output_scanline) * w * 4;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    // libjpeg only warns about damaged or missing data and fills in grey; we refuse it.
    if (cinfo->err->num_warnings > 0) {
        std::snprintf(s->message, sizeof s->message, "damaged picture data");
        return false;
    }
    return true;
}

bool DecodeJpeg(std::span<const uint8_t> bytes, uint64_t maxPixels, DecodedImage& out, std::string& error) {
    DecodeState s;
    s.input = bytes;
    s.maxPixels = maxPixels;
    s.out = &out;
    jpeg_decompress_struct cinfo;
    // Zeroed so that jpeg_destroy_decompress finds null fields, not garbage, even if
    // jpeg_create_decompress fails early.
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    cinfo.err = UseJpegErrors(errors, s);
    JpegProgress progress;
    progress.mgr.progress_monitor = JpegProgressMonitor;
    progress.state = &s;
    cinfo.progress = &progress.mgr;
    bool ok = DecodeJpegInto(&s, &cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        error = std::string("JPEG: ") + (s.message[0] ? s.message : "cannot decode");
        out = {};
    }
    return ok;
}

}  // namespace

bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error) {
    return DecodeImage(bytes, BundleLimits::kMaxTexturePixels, out, error);
}

bool DecodeImage(std::span<const uint8_t> bytes, uint64_t maxPixels, DecodedImage& out, std::string& error) {
    out = {};
    switch (DetectImageFormat(bytes)) {
        case ImageFormat::Png: return DecodePng(bytes, maxPixels, out, error);
        case ImageFormat::Jpeg: return DecodeJpeg(bytes, maxPixels, out, error);
        case ImageFormat::Unknown: break;
    }
    error = "not a PNG or JPEG picture";
    return false;
}

}  // namespace engine
