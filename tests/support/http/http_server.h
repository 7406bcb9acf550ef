// The tests' HTTP server: the tools' loopback server (loopback_http/http_server.h: routes,
// folder, counters) with a fault queue on each path (fault_script.h).
#pragma once

#include <string>
#include <vector>

#include "http/fault.h"
#include "http/fault_script.h"
#include "loopback_http/http_server.h"

namespace testsupport {

using tools::HttpReply;
using tools::HttpRequestInfo;

class HttpServer : public tools::HttpServer {
public:
    using tools::HttpServer::HttpServer;

    // Appends to the path's fault queue.
    void AddFaults(const std::string& path, const std::vector<Fault>& faults) { _faults.AddFaults(path, faults); }
    size_t PendingFaults(const std::string& path) const { return _faults.PendingFaults(path); }

private:
    FaultScript _faults{*this};
};

// An address on 127.0.0.1 where nothing listens: connecting is refused at once.
std::string RefusingUrl(const std::string& pathAndQuery = "/");

}  // namespace testsupport
