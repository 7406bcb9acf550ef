// The error path the picture coders share. libpng and libjpeg report a fatal error through a
// callback that must not return; ours copy the library's message into a CodecJump and longjmp
// to the setjmp of the coder that owns it. A coder's state derives from CodecJump and is reached
// through a pointer, so nothing the jump skips needs a destructor and no local of the jumping
// function is read after it.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace engine {

struct CodecJump {
    char message[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200] = {0};
    std::jmp_buf jump;
};

// libjpeg's standard error manager, quiet, with a fatal error jumping to `jump`. Warnings are
// still counted in num_warnings, for a decoder that refuses damaged data.
struct JpegErrors {
    jpeg_error_mgr mgr;
    CodecJump* jump;
};

// Fills `errors` and returns the manager to set as cinfo.err before jpeg_create_*.
jpeg_error_mgr* UseJpegErrors(JpegErrors& errors, CodecJump& jump);

}  // namespace engine
