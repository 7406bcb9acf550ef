/*
 * Accepts loopback connections on one thread and serves each on a thread of its own, answering
 * from registered handlers, fixed bodies or a folder. The accept thread alone touches the list of
 * connections and joins their threads. Handlers, bodies, counters and the recorded queries are
 * shared with the callers' threads and guarded by one mutex. Stopping goes through a flag: the
 * destructor sets it and waits for the accept thread, which in turn waits for the connections.
 */
#include "loopback_http/http_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "loopback_http/listen.h"

namespace tools {

// `done` is the thread's last word to the accept loop, which may then join it without a long wait.
struct HttpServer::Connection {
    std::thread thread;
    std::atomic<bool> done{false};
};

namespace {
// A path of the served folder, or empty when the request path could leave it.
std::filesystem::path FolderFile(const std::filesystem::path& root, const std::string& path) {
    if (root.empty() || path.empty() || path[0] != '/') return {};
    std::filesystem::path relative = path.substr(1);
    // Parts are compared whole: "/a/../b" is refused, while a name such as "a..b" passes.
    for (const auto& part : relative)
        if (part == ".." || part == ".") return {};
    return root / relative;
}

// False for a directory or a missing file, which the caller turns into a 404; the error_code
// overload keeps a failed lookup from throwing.
bool ReadWhole(const std::filesystem::path& file, std::string* out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in && !in.eof()) return false;
    *out = s.str();
    return true;
}

}  // namespace

HttpServer::HttpServer() : HttpServer(Options{}) {}

HttpServer::HttpServer(Options options) : _options(options) {
    _port = _options.port;
    _listenFd = ListenOnLoopback(_port, 128, "HttpServer");
    // Started last, since the loop uses the listening socket at once.
    _acceptThread = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer() {
    _stop.store(true);
    _acceptThread.join();
}

std::string HttpServer::Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(_port) + pathAndQuery;
}

// Each round joins finished connections, then waits briefly for a new one. The short waits let the
// loop notice the stop flag, the end of its life and finished threads even when nobody connects.
void HttpServer::AcceptLoop() {
    auto start = std::chrono::steady_clock::now();
    auto alive = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               _options.maxLifeSeconds;
    };
    while (!_stop.load() && alive()) {
        std::erase_if(_connections, [](const std::unique_ptr<Connection>& c) {
            if (!c->done.load()) return false;
            c->thread.join();
            return true;
        });
        // At the cap, connections wait in the listen backlog until one ends.
        if (_connections.size() >= _options.maxOpenConnections) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) continue;
        {
            std::lock_guard lock(_mutex);
            ++_accepted;
            // `_open` goes up before the thread starts, so the thread's own decrement can never
            // come first.
            _maxOpen = std::max(_maxOpen, ++_open);
        }
        auto c = std::make_unique<Connection>();
        Connection* raw = c.get();
        // `raw` stays valid when the vector grows or erases others, because the Connection itself
        // is on the heap and is freed only after its join.
        c->thread = std::thread([this, fd, raw] {
            Serve(fd);
            {
                std::lock_guard lock(_mutex);
                --_open;
            }
            raw->done.store(true);
        });
        _connections.push_back(std::move(c));
    }
    // The flag must be set before the joins below: when the loop ends by age, the connection
    // threads have not yet been told to stop.
    _stop.store(true);   // past its life the server ends every connection too
    ::close(_listenFd);  // and refuses new ones
    for (auto& c : _connections) c->thread.join();
    _connections.clear();
}

// The hook is copied under the lock and called outside it, so it may call the server's own
// methods, which take the same mutex.
HttpServer::Delivery HttpServer::PickDelivery(const HttpRequestInfo& request) const {
    DeliveryHook hook;
    {
        std::lock_guard lock(_mutex);
        hook = _deliveryHook;
    }
    return hook ? hook(request) : Delivery();
}

// The order is exact handler, fixed body, longest matching prefix, folder, then 404. The request
// is counted before any of them runs, so a handler that asks for the count sees its own request
// included.
HttpReply HttpServer::Answer(const HttpRequestInfo& request) {
    Handler handler;
    HttpReply reply;
    std::filesystem::path folder;
    {
        std::lock_guard lock(_mutex);
        ++_totalRequests;
        ++_requestCounts[request.path];
        _queries[request.path].push_back(request.query);
        if (auto h = _handlers.find(request.path); h != _handlers.end()) {
            handler = h->second;
        } else if (auto b = _bodies.find(request.path); b != _bodies.end()) {
            return b->second;
        } else {
            // Longest prefix first: the map's order puts a prefix before its extensions.
            for (auto p = _prefixHandlers.rbegin(); p != _prefixHandlers.rend(); ++p) {
                // With "/a" and "/a/b" registered, the reverse walk meets "/a/b" first, so
                // "/a/b/c" goes to it and "/a/x" falls through to "/a".
                if (request.path.starts_with(p->first)) {
                    handler = p->second;
                    break;
                }
            }
        }
        folder = _folder;
    }
    // Runs without the lock: a slow handler does not hold up other connections. An exception
    // becomes a 500 instead of ending the thread, and with it the process.
    if (handler) {
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return HttpReply{500, std::string("handler failed: ") + e.what(), "text/plain", {}};
        }
    }
    auto file = FolderFile(folder, request.path);
    // The reply still has its defaults here, so a file goes out as 200 with the type
    // application/octet-stream, whatever its extension.
    if (!file.empty() && ReadWhole(file, &reply.body)) return reply;
    return HttpReply{404, "not found: " + request.path, "text/plain", {}};
}

void HttpServer::ServeFolder(std::filesystem::path root) {
    std::lock_guard lock(_mutex);
    _folder = std::move(root);
}

// Replaces an earlier body of that path, but an exact handler for the same path still wins.
void HttpServer::SetBody(const std::string& path, std::string body, std::string contentType) {
    std::lock_guard lock(_mutex);
    _bodies[path] = HttpReply{200, std::move(body), std::move(contentType), {}};
}

void HttpServer::SetHandler(const std::string& path, Handler handler) {
    std::lock_guard lock(_mutex);
    _handlers[path] = std::move(handler);
}

void HttpServer::SetPrefixHandler(const std::string& prefix, Handler handler) {
    std::lock_guard lock(_mutex);
    _prefixHandlers[prefix] = std::move(handler);
}

void HttpServer::SetDeliveryHook(DeliveryHook hook) {
    std::lock_guard lock(_mutex);
    _deliveryHook = std::move(hook);
}

// The key is the decoded path without its query, so "/a?x=1" and "/a?x=2" both count for "/a".
int HttpServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(_mutex);
    auto c = _requestCounts.find(path);
    return c == _requestCounts.end() ? 0 : c->second;
}

int HttpServer::TotalRequests() const {
    std::lock_guard lock(_mutex);
    return _totalRequests;
}

// Gives a copy in the order the requests were counted, with an empty string for each request that
// had no query.
std::vector<std::string> HttpServer::Queries(const std::string& path) const {
    std::lock_guard lock(_mutex);
    auto q = _queries.find(path);
    return q == _queries.end() ? std::vector<std::string>{} : q->second;
}

int HttpServer::ConnectionsAccepted() const {
    std::lock_guard lock(_mutex);
    return _accepted;
}

// The highest number open at once so far; it does not fall when connections end.
int HttpServer::MaxOpenConnections() const {
    std::lock_guard lock(_mutex);
    return _maxOpen;
}

}  // namespace tools
