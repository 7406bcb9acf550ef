#include "http/http_server.h"

#include <unistd.h>

#include <cstdint>

#include "loopback_http/listen.h"

namespace testsupport {

std::string RefusingUrl(const std::string& pathAndQuery) {
    // Taken and closed again before anything connects: nothing answers on that port afterwards.
    uint16_t port = 0;
    ::close(tools::ListenOnLoopback(port, 1, "RefusingUrl"));
    return "http://127.0.0.1:" + std::to_string(port) + pathAndQuery;
}

}  // namespace testsupport
