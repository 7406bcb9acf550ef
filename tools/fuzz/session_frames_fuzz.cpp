// Fuzz target of the network session's frame reader, which reads what the game server (or anyone
// on the way) sends. Each input is the whole byte stream of one connection: a loopback peer
// accepts the session's connection, writes the bytes in a few pieces (so that frames and headers
// may be split between reads) and closes. The session must report exactly the frames a reader
// of the format finds, in order, and then one disconnect: "oversized" at the first header over
// the cap, else "closed".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/native/tolvane/frame.h"
#include "platform/native/tolvane/log.h"
#include "platform/native/tolvane/net_session.h"

// The library's log goes to the shell's callback; here there is no shell, and refusals are
// expected by the million.
namespace tolvane {
void Log(const std::string&) {}
void LogFailure(const char*, const char*, const std::exception&) {}
}  // namespace tolvane

namespace shellfuzz::session_frames {

namespace {

using tolvane::net::Event;
using tolvane::net::EventKind;

struct Peer {
    int listener = -1;
    uint16_t port = 0;
    tolvane::net::Session* session = nullptr;
};

Peer& ThePeer() {
    static Peer* peer = new Peer();  // the loop's thread uses it until the process ends
    return *peer;
}

struct Frame {
    int32_t cmd;
    std::string payload;
    bool operator==(const Frame&) const = default;
};

// What a reader of the format makes of the stream, and why the connection ends.
std::vector<Frame> Expected(std::string_view stream, std::string* reason) {
    std::vector<Frame> frames;
    size_t pos = 0;
    *reason = "closed";
    while (stream.size() - pos >= tolvane::net::kFrameHeaderBytes) {
        auto h = tolvane::net::ReadFrameHeader(reinterpret_cast<const uint8_t*>(stream.data() + pos));
        if (h.length > tolvane::net::kMaxPayloadBytes) {
            *reason = "oversized";
            break;
        }
        if (stream.size() - pos - tolvane::net::kFrameHeaderBytes < h.length) break;
        frames.push_back({h.cmd, std::string(stream.substr(pos + tolvane::net::kFrameHeaderBytes, h.length))});
        pos += tolvane::net::kFrameHeaderBytes + h.length;
    }
    return frames;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;  // the session closed its end (an oversized header): the rest is moot
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

void SetUp() {
    Peer& p = ThePeer();
    p.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (p.listener < 0 || ::bind(p.listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(p.listener, 16) != 0 || ::getsockname(p.listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        Fail("cannot listen on the loopback address");
    p.port = ntohs(a.sin_port);
    p.session = new tolvane::net::Session();
    Check(p.session->Valid(), "the session has no wake-up descriptor");
    p.session->Start();
    std::thread([session = p.session] { session->RunLoop(); }).detach();
}

void Run(const uint8_t* data, size_t size) {
    Peer& p = ThePeer();
    const std::string_view stream = AsText(data, size);
    const int id = p.session->Connect("127.0.0.1", p.port);
    Check(id > 0, "the session cannot connect to the loopback peer");
    const int fd = ::accept4(p.listener, nullptr, nullptr, SOCK_CLOEXEC);
    Check(fd >= 0, "the loopback peer cannot accept");
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    size_t cuts[] = {0, std::min<size_t>(5, size), size / 3, 2 * size / 3, size};
    std::sort(std::begin(cuts), std::end(cuts));
    for (size_t i = 0; i + 1 < std::size(cuts); ++i) WriteAll(fd, stream.substr(cuts[i], cuts[i + 1] - cuts[i]));
    ::shutdown(fd, SHUT_WR);

    std::vector<Frame> frames;
    std::string reason;
    bool connected = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reason.empty()) {
        for (Event& e : p.session->TakeEvents()) {
            Check(e.id == id, "an event of another connection: " + std::to_string(e.id));
            Check(reason.empty(), "an event after the disconnect");
            switch (e.kind) {
                case EventKind::Connected:
                    Check(!connected && e.ok, "a second or failed connect event");
                    connected = true;
                    break;
                case EventKind::Received:
                    Check(connected, "a frame before the connect event");
                    frames.push_back({e.cmd, std::move(e.payload)});
                    break;
                case EventKind::Disconnected: reason = e.reason; break;
            }
        }
        if (reason.empty()) {
            Check(std::chrono::steady_clock::now() < deadline, "no disconnect within 5 s");
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
    ::close(fd);

    std::string wantReason;
    const std::vector<Frame> want = Expected(stream, &wantReason);
    Check(frames.size() == want.size(), "the session reported " + std::to_string(frames.size()) + " frames, not " +
                                            std::to_string(want.size()) + " (then \"" + reason + "\")");
    Check(frames == want, "the session's frames differ from the stream's");
    Check(reason == wantReason, "the session ended with \"" + reason + "\", not \"" + wantReason + "\"");
}

}  // namespace shellfuzz::session_frames
