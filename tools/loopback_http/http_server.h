// A real HTTP/1.1 server on 127.0.0.1, on an ephemeral port unless told one: the publisher
// serves through it, and the tests' fault server is built on it. It starts in its constructor
// and stops in its destructor; it also stops by itself after maxLifeSeconds.
// Every connection has its own thread, connections are kept alive between requests, and
// every wait inside it is bounded, so a caller that forgets it never hangs.
//
// A request is answered, in this order, by the handler or the body registered for its path
// (the path without the query, percent-decoded), then by the prefix handler with the longest
// prefix of that path, then by the file of that path in the served folder, else with 404.
// The counters (requests per path, the queries seen, the most connections at once) count
// every request that was read. A delivery hook may take over how each reply goes out.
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
#include <vector>

#include "loopback_http/http_message.h"

namespace tools {

class SocketIo;

class HttpServer {
public:
    struct Options {
        uint16_t port = 0;  // 0: an ephemeral port
        double maxLifeSeconds = 120;
        double idleSeconds = 10;  // a keep-alive connection with no request for this long is closed
        size_t maxOpenConnections = 64;
        size_t maxRequestBytes = 16u << 20;
    };
    // Handlers run on connection threads, concurrently: they must be safe for that.
    using Handler = std::function<HttpReply(const HttpRequestInfo&)>;

    // One reply on its way out, as a delivery sees it.
    struct Outgoing {
        const HttpRequestInfo& request;
        HttpReply& reply;  // the route's reply; a delivery may change it before the server sends it
        SocketIo& io;      // the connection
        bool keepAlive;    // what the request asked for
        bool sendBody;     // false for HEAD
    };
    // What is left once a delivery ran.
    enum class AfterDelivery {
        SendReply,      // the server sends the reply as usual
        NextRequest,    // the delivery sent it; the connection waits for the next request
        EndConnection,  // the connection is over
    };
    using Delivery = std::function<AfterDelivery(Outgoing&)>;
    // Picks how the reply to a request goes out: called for every request read, on its
    // connection's thread, before the route answers. An empty Delivery leaves it to the server.
    using DeliveryHook = std::function<Delivery(const HttpRequestInfo&)>;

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
    void SetDeliveryHook(DeliveryHook hook);

    int RequestCount(const std::string& path) const;
    int TotalRequests() const;
    std::vector<std::string> Queries(const std::string& path) const;
    int ConnectionsAccepted() const;
    int MaxOpenConnections() const;

private:
    struct Connection;

    void AcceptLoop();
    void Serve(int fd);
    Delivery PickDelivery(const HttpRequestInfo& request) const;
    // The route's reply; counts the request.
    HttpReply Answer(const HttpRequestInfo& request);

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
    DeliveryHook _deliveryHook;
    std::map<std::string, int> _requestCounts;
    std::map<std::string, std::vector<std::string>> _queries;
    int _totalRequests = 0;
    int _accepted = 0;
    int _open = 0;
    int _maxOpen = 0;
};

}  // namespace tools
