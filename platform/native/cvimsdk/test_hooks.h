// The test hooks of the voice stand-in: scripted faults and a journal of what arrived. Only the
// test build of the library (test_hooks/libCvImSdk.so) exports them; the shipped library has
// none.
#pragma once

#include "platform/native/cvimsdk/cvimsdk.h"

// The next SendCmd of `cmdid` returns `result` and does nothing else.
CVIM_API void cloudvoice_test_fail_send(uint32_t cmdid, int32_t result);
// The next request of `cmdid` is answered with this failure result and message in the answer
// that carries its result.
CVIM_API void cloudvoice_test_fail_answer(uint32_t cmdid, int32_t result, const char* msg);
// Queues the packet (which is consumed) as an answer of that channel and id, as if the service
// had sent it. Returns a SendCmd result.
CVIM_API int32_t cloudvoice_test_notify(int32_t type, uint32_t cmdid, uint32_t parser);
// Waits until every queued answer has been delivered and the callback has returned. Returns 1
// when idle, 0 when `timeout_ms` passed first.
CVIM_API int32_t cloudvoice_test_wait_idle(int32_t timeout_ms);
// The requests that reached SendCmd with a known packet, oldest first (the last 64 are kept).
CVIM_API int32_t cloudvoice_test_request_count(void);
// Fills type and cmdid of request `index` and writes its fields as text into out (at most
// `capacity` bytes including the NUL): "1:s=abc;3:i=-2;4:u=1;5:b#12;6:o{1:s=x}" in the order
// they were set. Returns the length of the whole text, or -1 for a bad index.
CVIM_API int32_t cloudvoice_test_request(int32_t index, int32_t* type, uint32_t* cmdid, char* out, int32_t capacity);
// A fresh service in place of the process's one, whose thread is stopped first: no journal, no
// cache, no scripted fault, nothing of the voice state left.
CVIM_API void cloudvoice_test_reset(void);
