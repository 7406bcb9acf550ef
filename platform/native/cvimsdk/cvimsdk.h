// The C interface of the voice and instant-messaging stand-in, libCvImSdk.so. Every entry is
// exported by name with C linkage, and they are all the library exports; callers resolve them
// by name at run time or link the library.
//
// A request is a packet of numbered fields: take a fresh packet (cloudvoice_packet_get_parser),
// set its fields, send it as a command on a channel (CloudVoice_IM_SendCmd). Sending checks the
// packet, applies the command to the service's state at once and queues its answers; one worker
// thread of the library delivers them, in the order they were queued, through the callback
// given to CloudVoice_IM_Init. An answer's packet is valid only while the callback runs.
//
// Packets are addressed by 32-bit handles that are never reused while the library runs; 0 is no
// packet. A handle that is unknown (never given out, already sent, or dropped) is rejected by
// every entry: setters ignore it, getters read nothing. Fields are numbered 0..255 and may
// repeat; a read names a field and the 0-based index among that field's elements. Nothing a
// caller passes is trusted: lengths are checked against caps, and a read past the data, or of
// another kind than the element holds, reads as nothing (0, a null text, "empty").
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define CVIM_API extern "C" __attribute__((visibility("default")))
#else
#define CVIM_API __attribute__((visibility("default")))
#endif

// The answer callback: channel, answer id, packet handle, and the context given at Init.
typedef void (*CloudVoiceCallBack)(int32_t type, uint32_t cmdid, uint32_t parser, uint32_t context);

// Results of Init and SendCmd. 0 is success; the others name the likely cause.
enum {
    CVIM_OK = 0,
    CVIM_ERR_BAD_ARGUMENT = 1001,     // null callback, application id 0, bad field value
    CVIM_ERR_NOT_INITIALISED = 1002,  // SendCmd before Init or after Release
    CVIM_ERR_ALREADY_INITIALISED = 1003,
    CVIM_ERR_BAD_PACKET = 1004,     // unknown packet handle
    CVIM_ERR_BAD_COMMAND = 1005,    // unknown command, or sent on another channel than its own
    CVIM_ERR_MISSING_FIELD = 1006,  // a required field is absent or of another kind
    CVIM_ERR_BUSY = 1007,           // the answer queue is full; try again later
    CVIM_ERR_STATE = 1008,          // e.g. a recording started while one is running
    CVIM_ERR_NOT_CACHED = 1009      // the file of IM_TOOL_HAS_CACHE_FILE is not in the cache
};

// Limits. A string longer than the cap (no NUL within it) or a buffer over its cap is rejected.
enum {
    CVIM_MAX_STRING_BYTES = 64 * 1024,
    CVIM_MAX_BUFFER_BYTES = 64 * 1024,
    CVIM_MAX_PACKET_ELEMENTS = 256,
    CVIM_MAX_PACKET_BYTES = 256 * 1024,
    CVIM_MAX_OBJECT_DEPTH = 4,
    CVIM_MAX_OPEN_PACKETS = 1024,  // unsent packets; past it the oldest is dropped
    CVIM_MAX_QUEUED_ANSWERS = 64   // sends whose answers wait for the worker thread
};

// Starts the service and its delivery thread. `path` is the folder recordings go to.
CVIM_API int32_t CloudVoice_IM_Init(CloudVoiceCallBack callback, uint32_t context, uint32_t appid, const char* path,
                                    int32_t test);
// Stops the delivery thread (answers not yet delivered are dropped) and forgets every packet.
// Called from inside the callback it takes effect once the callback returns.
CVIM_API void CloudVoice_IM_Release(void);
CVIM_API int32_t CloudVoice_IM_SendCmd(int32_t type, uint32_t cmdid, uint32_t parser);

CVIM_API uint32_t cloudvoice_packet_get_parser(void);
// A fresh packet that belongs to `parser` and goes away with it: fill it and store it as an
// object field, or pass it to parser_get_object to receive one.
CVIM_API uint32_t cloudvoice_packet_get_parser_object(uint32_t parser);

// Setters append one element to the field. An 8-bit field keeps the value's low 8 bits; an
// object field stores a copy of the packet `value` as it is now.
CVIM_API void parser_set_object(uint32_t parser, uint8_t field, uint32_t value);
CVIM_API void parser_set_uint8(uint32_t parser, uint8_t field, int32_t value);
CVIM_API void parser_set_integer(uint32_t parser, uint8_t field, int32_t value);
CVIM_API void parser_set_string(uint32_t parser, uint8_t field, const char* value);
CVIM_API void parser_set_buffer(uint32_t parser, uint8_t field, const void* data, int32_t length);

// Replaces the content of packet `obj` with the object element; nothing when there is none.
CVIM_API void parser_get_object(uint32_t parser, uint8_t field, uint32_t obj, int32_t index);
CVIM_API uint8_t parser_get_uint8(uint32_t parser, uint8_t field, int32_t index);
// Reads an integer or an 8-bit element.
CVIM_API int32_t parser_get_integer(uint32_t parser, uint8_t field, int32_t index);
// The text stays valid as long as the packet; null when there is no string element there.
CVIM_API const char* parser_get_string(uint32_t parser, uint8_t field, int32_t index);
// Non-zero when the field has no element at that index.
CVIM_API int32_t parser_is_empty(uint32_t parser, uint8_t field, int32_t index);
