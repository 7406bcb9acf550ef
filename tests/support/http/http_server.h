// A real HTTP/1.1 server on 127.0.0.1, on an ephemeral port unless told one, for tests and
// the demo's publisher. It starts in its constructor and stops in its destructor; it also
// stops by itself after maxLifeSeconds.
// Every connection has its own thread, connections are kept alive between requests, and
// every wait inside it is bounded, so a test that forgets it never hangs.
//
// A request is answered, in this order, by the handler or the body registered for its path
// (the path without the query, percent-decoded), then by the prefix handler with the longest
// prefix of that path, then by the file of that path in the served folder, else with 404.
// Each path can carry a queue of faults (fault.h), one taken per request. The counters
// (requests per path, the queries seen, the most connections at once) count every request
// that was read, faulted or not.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "http/fault.h"

namespace testsupport {

struct HttpRequestInfo {
    std::string method, target, path, query, version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (any letter case), or empty.
    std::string Header(const std::string& name) const;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers, e.g. Location
};

class HttpServer {
public:
    struct Options {
        uint16_t port = 0;             // 0: an ephemeral port
        double maxLifeSeconds = 120;
        double idleSeconds = 10;       // a keep-alive connection with no request for this long is closed
        double maxStallSeconds = 30;   // the bound of Delay and Stall faults
        size_t maxOpenConnections = 64;
        size_t maxRequestBytes = 16u << 20;
    };
    // Handlers run on connection threads, concurrently: they must be safe for that.
    using Handler = std::function<HttpReply(const HttpRequestInfo&)>;

    HttpServer();
    explicit HttpServer(Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t port() const { return _port; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery (which starts with '/').
    std::string Url(const std::string& pathAndQuery) const;

    void ServeFolder(std::filesystem::path root);
    void SetBody(const std::string& path, std::string body, std::string contentType = "application/octet-stream");
    void SetHandler(const std::string& path, Handler handler);
    // Answers every path that starts with `prefix` and has no handler or body of its own.
    void SetPrefixHandler(const std::string& prefix, Handler handler);
    // Appends to the path's fault queue.
    void AddFaults(const std::string& path, const std::vector<Fault>& faults);
    size_t PendingFaults(const std::string& path) const;

    int RequestCount(const std::string& path) const;
    int TotalRequests() const;
    std::vector<std::string> Queries(const std::string& path) const;
    int ConnectionsAccepted() const;
    int MaxOpenConnections() const;

private:
    struct Connection;

    void AcceptLoop();
    void Serve(int fd);
    // The route's reply and the fault for this request; counts the request.
    std::pair<HttpReply, Fault> Answer(const HttpRequestInfo& request, bool* faulted);
    bool Stopping() const { return _stop.load(); }

    Options _options;
    int _listenFd = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _acceptThread;
    std::vector<std::unique_ptr<Connection>> _connections;  // accept thread only

    mutable std::mutex _mutex;  // guards everything below
    std::filesystem::path _folder;
    std::map<std::string, HttpReply> _bodies;
    std::map<std::string, Handler> _handlers;
    std::map<std::string, Handler> _prefixHandlers;
    std::map<std::string, std::vector<Fault>> _faults;
    std::map<std::string, int> _requestCounts;
    std::map<std::string, std::vector<std::string>> _queries;
    int _totalRequests = 0;
    int _accepted = 0;
    int _open = 0;
    int _maxOpen = 0;
};

// An address on 127.0.0.1 where nothing listens: connecting is refused at once.
std::string RefusingUrl(const std::string& pathAndQuery = "/");

}  // namespace testsupport
