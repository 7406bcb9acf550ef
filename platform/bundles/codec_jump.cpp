/*
 * Sets up libjpeg's error manager so that a fatal error lands in the caller's setjmp and nothing
 * is printed.
 */
#include "platform/bundles/codec_jump.h"

namespace engine {

namespace {

void JpegErrorExit(j_common_ptr cinfo) {
    // The cast holds because mgr is the first member of JpegErrors.
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->jump->message);
    std::longjmp(e->jump->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* UseJpegErrors(JpegErrors& errors, CodecJump& jump) {
    jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegErrorExit;
    errors.mgr.output_message = JpegOutputMessage;
    errors.jump = &jump;
    return &errors.mgr;
}

}  // namespace engine
