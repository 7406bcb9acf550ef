// Bounded input and output on one non-blocking connection socket of the loopback server: every
// wait is sliced so that the server's stop flag ends it within a few milliseconds, and a peer
// that makes no progress for the idle time ends it too.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace tools {

class SocketIo {
public:
    SocketIo(int fd, const std::atomic<bool>& stop, double idleSeconds);
    ~SocketIo();  // closes the socket gracefully unless it was reset or closed
    SocketIo(const SocketIo&) = delete;
    SocketIo& operator=(const SocketIo&) = delete;

    // Appends what arrives to `buffer`; false on end of stream, error, idle time-out or stop.
    bool ReadSome(std::string& buffer);
    // False when the peer went away, stopped reading for the idle time, or the server stops.
    bool SendAll(std::string_view data);
    // The same, at most `bytesPerSecond` (at least 1).
    bool SendPaced(std::string_view data, size_t bytesPerSecond);
    // Sleeps in slices; false when the server stops meanwhile.
    bool Sleep(double seconds);
    // Ends the connection with a TCP reset (RST): no orderly close reaches the peer.
    void Reset();
    // Orderly close: end of stream to the peer, then a short drain of what it still sends,
    // so that unread input does not turn the close into a reset (skipped once the server stops).
    void Close();

private:
    enum class Ready { Yes, Stop, Idle, Error };
    Ready Wait(short events);
    int _fd;
    const std::atomic<bool>& _stop;
    double _idleSeconds;
};

}  // namespace tools
