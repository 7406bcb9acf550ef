// A small HTTPS server on 127.0.0.1 with a certificate made for it when it starts, signed by
// nobody: a client that verifies its peer must refuse it, and one that does not gets the
// answer "secure" to any request. One connection at a time, each wait bounded; it stops in
// its destructor or after maxLifeSeconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace testsupport {

class TlsServer {
public:
    explicit TlsServer(double maxLifeSeconds = 60);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    uint16_t port() const { return _port; }
    std::string Url(const std::string& path) const;  // "https://127.0.0.1:<port>" + path
    int HandshakesCompleted() const { return _completed.load(); }
    int HandshakesFailed() const { return _failed.load(); }

private:
    void Loop(double maxLifeSeconds);
    void* _ctx = nullptr;  // SSL_CTX
    int _listenFd = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _completed{0}, _failed{0};
    std::thread _thread;
};

}  // namespace testsupport
