// The listening socket of every loopback server: the HTTP server here, and the tests' TLS and
// game servers.
#pragma once

#include <cstdint>

namespace tools {

// A TCP socket listening on 127.0.0.1:`port`, or on an ephemeral port when `port` is 0; `port`
// then holds the port taken. The socket is non-blocking and closed on exec. A fixed port is
// taken again at once after a restart, while the old connections wait out their closing time.
// Raises std::runtime_error starting with `owner` when it cannot listen.
int ListenOnLoopback(uint16_t& port, int backlog, const char* owner);

}  // namespace tools
