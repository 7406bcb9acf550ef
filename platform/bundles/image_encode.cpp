#include "bundles/image_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "bundles/image_decode.h"

namespace engine {

namespace {

// As in the decoder: libjpeg reports errors by longjmp, so whatever the encoder changes after
// setjmp lives here, reached through a pointer.
struct EncodeState {
    int width = 0, height = 0;
    const uint8_t* rgba = nullptr;
    // The JPEG output grows in a malloc'd buffer: no C++ allocation may throw through libjpeg.
    unsigned char* jpegBuffer = nullptr;
    size_t jpegCapacity = 0, jpegSize = 0;
    char message[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200] = {0};
    std::jmp_buf jump;
};

bool CheckInput(int width, int height, std::span<const uint8_t> rgba, std::string& error) {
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
const uint8_t* TopDownRow(const EncodeState* s, int y) {
    return s->rgba + static_cast<size_t>(s->height - 1 - y) * static_cast<size_t>(s->width) * 4;
}

struct JpegError {
    jpeg_error_mgr mgr;
    EncodeState* state;
};

void JpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->state->message);
    std::longjmp(e->state->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

struct JpegDestination {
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
    d->state->jpegSize = d->state->jpegCapacity - d->mgr.free_in_buffer;
}

bool EncodeJpegInto(EncodeState* s, jpeg_compress_struct* cinfo, JpegDestination* dest, int quality) {
    if (setjmp(s->jump)) return false;
    jpeg_create_compress(cinfo);
    cinfo->dest = &dest->mgr;
    cinfo->image_width = static_cast<JDIMENSION>(s->width);
    cinfo->image_height = static_cast<JDIMENSION>(s->height);
    cinfo->input_components = 4;
    cinfo->in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        auto row = const_cast<JSAMPROW>(TopDownRow(s, static_cast<int>(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

bool EncodeJpeg(int width, int height, std::span<const uint8_t> rgba, int quality, std::vector<uint8_t>& out,
                std::string& error) {
    out.clear();
    if (!CheckInput(width, height, rgba, error)) return false;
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
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.output_message = JpegOutputMessage;
    err.state = &s;
    JpegDestination dest;
    dest.mgr.init_destination = JpegInitDestination;
    dest.mgr.empty_output_buffer = JpegEmptyOutputBuffer;
    dest.mgr.term_destination = JpegTermDestination;
    dest.state = &s;
    struct FreeBuffer {
        EncodeState& s;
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

}  // namespace engine
