/*
 * Moves bytes over one non-blocking socket by polling in 10 ms slices and looking at the shared
 * stop flag between them. Reading and sending both go through Wait, paced sending is built from
 * SendAll and Sleep, and each reports a transfer cut short as false. The object owns the
 * descriptor: Reset and Close release it and set it to -1, which the other calls take as a closed
 * connection.
 */
#include "loopback_http/socket_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace tools {

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr int kSliceMs = 10;

double SecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}
}  // namespace

SocketIo::SocketIo(int fd, const std::atomic<bool>& stop, double idleSeconds)
    : _fd(fd), _stop(stop), _idleSeconds(idleSeconds) {}

SocketIo::~SocketIo() { Close(); }

SocketIo::Ready SocketIo::Wait(short events) {
    auto start = SteadyClock::now();
    while (!_stop.load()) {
        pollfd p{_fd, events, 0};
        int n = ::poll(&p, 1, kSliceMs);
        if (n < 0 && errno != EINTR) return Ready::Error;
        // A hang-up or socket error counts as ready, so that the recv or send that follows meets
        // it and reports it.
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) ? Ready::Yes : Ready::Error;
        // The clock starts anew with each Wait, so this limits the time without progress, not the
        // length of a whole transfer.
        if (SecondsSince(start) > _idleSeconds) return Ready::Idle;
    }
    return Ready::Stop;
}

bool SocketIo::ReadSome(std::string& buffer) {
    if (_fd < 0) return false;
    for (;;) {
        if (Wait(POLLIN) != Ready::Yes) return false;
        char chunk[16384];
        ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n == 0) return false;
        // The data can be gone again after poll, or a signal can interrupt; both lead back to
        // waiting.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    }
}

bool SocketIo::SendAll(std::string_view data) {
    while (!data.empty()) {
        if (_fd < 0 || Wait(POLLOUT) != Ready::Yes) return false;
        ssize_t n = ::send(_fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool SocketIo::SendPaced(std::string_view data, size_t bytesPerSecond) {
    bytesPerSecond = std::max<size_t>(bytesPerSecond, 1);
    auto start = SteadyClock::now();
    size_t sent = 0;
    while (sent < data.size()) {
        // What the rate allows by now, and at least the first byte at once.
        auto allowed = static_cast<size_t>(SecondsSince(start) * static_cast<double>(bytesPerSecond)) + 1;
        // At 1000 bytes per second, 0.5 s after the start, allowed is 501; with 480 sent, 21 more
        // go out now.
        if (allowed > sent) {
            size_t n = std::min(allowed, data.size()) - sent;
            if (!SendAll(data.substr(sent, n))) return false;
            sent += n;
        } else if (!Sleep(kSliceMs / 1000.0)) {
            return false;
        }
    }
    return true;
}

bool SocketIo::Sleep(double seconds) {
    auto start = SteadyClock::now();
    while (SecondsSince(start) < seconds) {
        if (_stop.load()) return false;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min(kSliceMs, 1 + static_cast<int>(seconds * 1000))));
    }
    return !_stop.load();
}

void SocketIo::Reset() {
    if (_fd < 0) return;
    linger l{1, 0};  // a close with a zero linger time sends RST
    ::setsockopt(_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(_fd);
    _fd = -1;
}

void SocketIo::Close() {
    if (_fd < 0) return;
    ::shutdown(_fd, SHUT_WR);
    auto start = SteadyClock::now();
    char sink[4096];
    // Three things end the drain: the peer's end of stream or an error, the stop flag, or 0.2 s,
    // so a peer that keeps sending cannot hold the thread.
    while (!_stop.load() && SecondsSince(start) < 0.2) {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        if (::recv(_fd, sink, sizeof sink, 0) <= 0) break;
    }
    ::close(_fd);
    _fd = -1;
}

}  // namespace tools
