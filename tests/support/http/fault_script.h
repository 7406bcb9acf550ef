// Faults for a loopback HTTP server: each path carries a queue of faults (fault.h), and each
// request to the path takes the next one, which bends how its reply goes out. The script
// takes over the server's delivery hook while it lives, and must not outlive the server.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/fault.h"
#include "loopback_http/http_server.h"

namespace testsupport {

class FaultScript {
public:
    // maxStallSeconds bounds the Delay and Stall faults.
    explicit FaultScript(tools::HttpServer& server, double maxStallSeconds = 30);
    ~FaultScript();
    FaultScript(const FaultScript&) = delete;
    FaultScript& operator=(const FaultScript&) = delete;

    // Appends to the path's fault queue.
    void AddFaults(const std::string& path, const std::vector<Fault>& faults);
    size_t PendingFaults(const std::string& path) const;

private:
    // Shared with the deliveries under way, which may still run when the script goes.
    struct Queues {
        std::mutex mutex;
        std::map<std::string, std::vector<Fault>> byPath;
    };
    tools::HttpServer& _server;
    std::shared_ptr<Queues> _queues;
};

}  // namespace testsupport
