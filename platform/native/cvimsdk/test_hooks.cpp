// The test hooks' entries, built only into the test build of the library.
#include "platform/native/cvimsdk/test_hooks.h"
#include "platform/native/cvimsdk/service.h"

using cvim::Service;

// Get makes the service on first use, so a fault can be scripted before anything else has touched
// the library.
CVIM_API void cloudvoice_test_fail_send(uint32_t cmdid, int32_t result) { Service::Get().FailSend(cmdid, result); }

CVIM_API void cloudvoice_test_fail_answer(uint32_t cmdid, int32_t result, const char* msg) {
    Service::Get().FailAnswer(cmdid, result, msg);
}

CVIM_API int32_t cloudvoice_test_notify(int32_t type, uint32_t cmdid, uint32_t parser) {
    return Service::Get().Notify(type, cmdid, parser);
}

CVIM_API int32_t cloudvoice_test_wait_idle(int32_t timeout_ms) { return Service::Get().WaitIdle(timeout_ms) ? 1 : 0; }

CVIM_API int32_t cloudvoice_test_request_count(void) { return Service::Get().RequestCount(); }

// The result counts the whole text without its NUL, so a result of 20 needs a capacity of 21; any
// smaller capacity means out was cut short.
CVIM_API int32_t cloudvoice_test_request(int32_t index, int32_t* type, uint32_t* cmdid, char* out, int32_t capacity) {
    return Service::Get().Request(index, type, cmdid, out, capacity);
}

// Destroys the old service, so no other thread may be inside an entry meanwhile.
CVIM_API void cloudvoice_test_reset(void) { Service::Replace(); }
