#include "platform/native/tolvane/net_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/native/tolvane/frame.h"
#include "platform/native/tolvane/log.h"

namespace tolvane::net {

namespace {
using Clock = std::chrono::steady_clock;

// What a received frame costs while it waits to be taken, beyond its payload, so that a flood
// of empty frames is bounded too.
constexpr size_t kEventOverhead = 64;

// The storage fits either address family; length is the size of the one actually filled in, which
// connect needs.
struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// Accepts numeric addresses only, trying IPv4 and then IPv6. inet_pton does no name lookup, so
// this cannot block on DNS; "localhost" gives false.
bool ParseAddress(const char* ip, uint16_t port, Address& out) {
    if (!ip) return false;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    if (inet_pton(AF_INET, ip, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        out.length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (inet_pton(AF_INET6, ip, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        out.length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

std::string PeerName(const char* ip, uint16_t port) { return std::string(ip) + ":" + std::to_string(port); }

// The socket is non-blocking, so connect answers EINPROGRESS instead of waiting. The caller owns
// the descriptor; on -1, errno still tells why.
int OpenSocket(const Address& a) {
    int fd = ::socket(a.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Game messages are small and answered; Nagle's delay would only add latency.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Poll only tells that a connect has ended; SO_ERROR tells how, with 0 for success. Reading it
// also clears it, so ask once and keep the answer.
int SocketError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return errno;
    return err;
}

Event Connected(int id, bool ok) {
    Event e;
    e.kind = EventKind::Connected;
    e.id = id;
    e.ok = ok;
    return e;
}

// The event keeps the pointer, not a copy, so reason must outlive it; the callers pass string
// literals.
Event Disconnected(int id, const char* reason) {
    Event e;
    e.kind = EventKind::Disconnected;
    e.id = id;
    e.reason = reason;
    return e;
}
}  // namespace

// Shared by the map, the loop's lists and a Send in progress, so the object can outlive its map
// entry. The descriptor is closed by Retire, not by destruction.
struct Connection {
    int id = 0;
    int fd = -1;
    std::string peer;

    // Guarded by Session::_mutex.
    bool connecting = false;
    // Read only while connecting is true.
    Clock::time_point deadline;
    bool closeRequested = false;
    size_t queuedIn = 0;  // bytes of received frames not yet taken

    // Frames waiting to be written. Guarded by outMutex, which Send takes from any thread.
    std::mutex outMutex;
    std::vector<uint8_t> pending;
    // Mirrors writing.size() - writeOffset under outMutex, because Send needs the figure but may
    // not touch those two fields.
    size_t writingLeft = 0;  // bytes of `writing` not yet written
    // Set by Retire, so that a Send which found the connection just before it left the map is
    // still refused.
    bool closed = false;

    // Owned by whoever drives the socket: the loop while it runs, else the main thread.
    std::vector<uint8_t> writing;
    size_t writeOffset = 0;
    // Received bytes that do not yet make a whole frame; Read removes what it has cut.
    std::vector<uint8_t> in;

    // Both parts count: after a partial write pending may be empty while writingLeft is not.
    // RunLoop calls this with _mutex held.
    bool WantsWrite() {
        std::lock_guard lock(outMutex);
        return writingLeft > 0 || !pending.empty();
    }
};

Session::Session() : _readChunk(std::make_unique<uint8_t[]>(kReadChunk)) {
    _wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// Neither stops nor waits for a loop, so RunLoop must have returned before the session is
// destroyed.
Session::~Session() {
    for (auto& [id, c] : _conns) Retire(*c);
    if (_wakeFd >= 0) ::close(_wakeFd);
}

void Session::Wake() {
    uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can go wrong with an eventfd.
    [[maybe_unused]] ssize_t n = ::write(_wakeFd, &one, sizeof one);
}

// One read sets the counter back to zero however many wake-ups were added. Without it the
// descriptor would stay readable and every poll would return at once.
void Session::DrainWake() {
    uint64_t value;
    [[maybe_unused]] ssize_t n = ::read(_wakeFd, &value, sizeof value);
}

void Session::Start() {
    std::lock_guard lock(_mutex);
    _stopped = false;
}

void Session::StopThread() {
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
        // Example: a loop that began at 4 sees 5 after a stop and leaves, even if Start has
        // cleared _stopped in between.
        ++_stopSeq;
    }
    Wake();
}

void Session::Stop() {
    StopThread();
    std::unique_lock lock(_mutex);
    // The loop only ever blocks in poll, which the wake-up ends, so this wait is short.
    _loopLeft.wait(lock, [this] { return !_loopRunning; });
    // Scripts hold these ids: each connection ends as any other does, after what it queued.
    for (auto& [id, c] : _conns) {
        Retire(*c);
        _events.push_back(c->connecting ? Connected(id, false) : Disconnected(id, "local"));
    }
    _conns.clear();
}

// Whether one more connection may be made; `why` says why not. Logging waits for the caller
// to let go of the lock: the shell's log callback is no place to hold it.
bool Session::CanAddLocked(const char* what, std::string& why) {
    // The caller holds _mutex and passes an empty `why`, since an empty `why` is what means yes.
    if (_stopped)
        why = std::string("NetWork: ") + what + " refused: the session is stopped (Start it first)";
    else if (_conns.size() >= kMaxConnections)
        why = std::string("NetWork: ") + what + " refused: " + std::to_string(kMaxConnections) +
              " connections are open already";
    else if (_nextId > INT_MAX)
        why = std::string("NetWork: ") + what + " refused: connection ids are used up";
    return why.empty();
}

// An early check that saves opening a socket or waiting for nothing. Its answer can be outdated
// once the lock is released, so the check is made again when the id is given out.
bool Session::CanAdd(const char* what, std::string& why) {
    std::lock_guard lock(_mutex);
    return CanAddLocked(what, why);
}

// Registers a socket under a new id. `now`, when given, takes the event to queue at once.
int Session::AddConnection(int fd, bool connecting, uint64_t timeoutMs, const std::string& peer,
                           std::vector<Event>* now) {
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->peer = peer;
    c->connecting = connecting;
    c->deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string why;
    {
        std::lock_guard lock(_mutex);
        if (CanAddLocked("connect", why)) {
            // Ids only grow and are not reused, so an old id held by a script cannot reach a newer
            // connection.
            c->id = static_cast<int>(_nextId++);
            _conns.emplace(c->id, c);
            // Queued under the same lock that adds the connection to the map, so the loop cannot
            // queue anything for this id ahead of its Connected event.
            if (now)
                for (auto& e : *now) {
                    e.id = c->id;
                    _events.push_back(std::move(e));
                }
        }
    }
    // This method owns fd from the call on, so a refusal has to close it.
    if (!why.empty()) {
        ::close(fd);
        Log(why);
        return 0;
    }
    // A loop already in poll is waiting on a set without this socket; the wake-up makes it build a
    // new one.
    Wake();
    return c->id;
}

int Session::Connect(const char* ip, uint16_t port) {
    Address a;
    if (!ParseAddress(ip, port, a)) {
        Log(std::string("NetWork: Connect: \"") + (ip ? ip : "(null)") + "\" is not a numeric IPv4 or IPv6 address");
        return 0;
    }
    if (std::string why; !CanAdd("Connect", why)) {
        Log(why);
        return 0;
    }
    const std::string peer = PeerName(ip, port);
    int fd = OpenSocket(a);
    if (fd < 0) {
        Log("NetWork: Connect to " + peer + " failed: " + std::strerror(errno));
        return 0;
    }
    int err = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a.storage), a.length) < 0) {
        err = errno;
        if (err == EINPROGRESS) {
            auto deadline = Clock::now() + std::chrono::milliseconds(kDefaultConnectTimeoutMs);
            // Assumed until poll reports the socket ready, so running out of time needs no case of
            // its own.
            err = ETIMEDOUT;
            for (;;) {
                // Worked out again on each turn, so a signal does not restart the wait:
                // interrupted after 2000 of 5000 ms, it goes on for 3000.
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) break;
                pollfd p{fd, POLLOUT, 0};
                int rc = ::poll(&p, 1, static_cast<int>(left));
                if (rc < 0 && errno == EINTR) continue;
                if (rc > 0) err = SocketError(fd);
                break;
            }
        }
    }
    if (err != 0) {
        Log("NetWork: Connect to " + peer + " failed: " + std::strerror(err));
        ::close(fd);
        return 0;
    }
    // Id 0 is a placeholder that AddConnection replaces. The time-out of 0 below has no effect, as
    // the connection is no longer connecting.
    std::vector<Event> now{Connected(0, true)};
    return AddConnection(fd, false, 0, peer, &now);
}

int Session::ConnectAsync(const char* ip, uint16_t port, uint64_t timeoutMs) {
    Address a;
    if (!ParseAddress(ip, port, a)) {
        Log(std::string("NetWork: ConnectAsyn: \"") + (ip ? ip : "(null)") +
            "\" is not a numeric IPv4 or IPv6 address");
        return 0;
    }
    // Given 0 this becomes 5000 ms; given an hour it becomes 600000 ms. The cap also keeps the
    // remaining time within the int that poll takes.
    if (timeoutMs == 0) timeoutMs = kDefaultConnectTimeoutMs;
    if (timeoutMs > kMaxConnectTimeoutMs) timeoutMs = kMaxConnectTimeoutMs;
    if (std::string why; !CanAdd("ConnectAsyn", why)) {
        Log(why);
        return 0;
    }
    const std::string peer = PeerName(ip, port);
    int fd = OpenSocket(a);
    if (fd < 0) {
        Log("NetWork: ConnectAsyn to " + peer + " failed: " + std::strerror(errno));
        return 0;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a.storage), a.length) == 0) {
        std::vector<Event> now{Connected(0, true)};
        return AddConnection(fd, false, 0, peer, &now);
    }
    if (errno == EINPROGRESS) return AddConnection(fd, true, timeoutMs, peer, nullptr);
    // Failed at once (no route, say): the outcome still comes as an event, as promised.
    Log("NetWork: ConnectAsyn to " + peer + " failed: " + std::strerror(errno));
    ::close(fd);
    std::string why;
    {
        std::lock_guard lock(_mutex);
        if (CanAddLocked("ConnectAsyn", why)) {
            // The id is used up without a map entry, so Send refuses it and Disconnect ignores it;
            // its one event is Connected(false).
            int id = static_cast<int>(_nextId++);
            _events.push_back(Connected(id, false));
            return id;
        }
    }
    Log(why);
    return 0;
}

// A connection still connecting accepts frames too; they wait in pending until the loop has seen
// the connect succeed.
bool Session::Send(int id, int32_t cmd, const void* data, uint32_t length) {
    if (length > kMaxPayloadBytes || (!data && length > 0)) return false;
    ConnPtr c;
    {
        std::lock_guard lock(_mutex);
        if (_stopped) return false;
        auto it = _conns.find(id);
        if (it == _conns.end() || it->second->closeRequested) return false;
        // Holding a reference lets _mutex go before the payload is copied, so a large frame does
        // not hold up the loop or other callers.
        c = it->second;
    }
    const size_t frame = kFrameHeaderBytes + length;
    bool wasIdle;
    {
        std::lock_guard lock(c->outMutex);
        if (c->closed) return false;
        // Counts header bytes as well as payload, in both buffers. The whole frame is refused,
        // since queuing part of one would break the stream's framing.
        if (c->pending.size() + c->writingLeft + frame > kMaxQueuedOutBytes) return false;
        wasIdle = c->pending.empty() && c->writingLeft == 0;
        uint8_t header[kFrameHeaderBytes];
        WriteFrameHeader(header, length, cmd);
        // Appended as copies, not resized and then overwritten: one pass over the payload.
        c->pending.insert(c->pending.end(), header, header + kFrameHeaderBytes);
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (length) c->pending.insert(c->pending.end(), bytes, bytes + length);
    }
    // A loop already writing this connection picks the frame up by itself.
    if (wasIdle) Wake();
    return true;
}

void Session::Disconnect(int id) {
    std::unique_lock lock(_mutex);
    auto it = _conns.find(id);
    if (it == _conns.end()) return;
    ConnPtr c = it->second;
    if (_loopRunning) {
        // The loop may be using the socket now, so it is only marked; the loop's next pass closes
        // it and queues the event. Send refuses the id from here on.
        c->closeRequested = true;
        lock.unlock();
        Wake();
        return;
    }
    // No loop runs, and none can start while we hold the lock: the socket is ours to close.
    Retire(*c);
    _conns.erase(it);
    // Retire leaves the connecting flag alone and c keeps the object alive, so the flag still
    // picks the right event.
    _events.push_back(c->connecting ? Connected(id, false) : Disconnected(id, "local"));
}

std::vector<Event> Session::TakeEvents() {
    std::vector<Event> out;
    bool resume = false;
    {
        std::lock_guard lock(_mutex);
        out.swap(_events);
        for (const Event& e : out) {
            if (e.kind != EventKind::Received) continue;
            auto it = _conns.find(e.id);
            if (it == _conns.end()) continue;
            Connection& c = *it->second;
            bool wasFull = c.queuedIn >= kMaxQueuedInBytes;
            // Gives back what PushBatch charged: a 100-byte payload returns 164. The min keeps the
            // unsigned count from wrapping below zero.
            c.queuedIn -= std::min(c.queuedIn, e.payload.size() + kEventOverhead);
            if (wasFull && c.queuedIn < kMaxQueuedInBytes) resume = true;
        }
    }
    // A connection the loop had stopped reading has room again.
    if (resume) Wake();
    return out;
}

// Closes the socket and refuses further sends. The caller removes the connection from the map.
void Session::Retire(Connection& c) {
    {
        // These three change under one lock, so a concurrent Send either queued its frame before,
        // to be dropped here, or sees closed and fails.
        std::lock_guard lock(c.outMutex);
        c.closed = true;
        c.pending = {};
        c.writingLeft = 0;
    }
    c.writing = {};
    c.in = {};
    if (c.fd >= 0) ::close(c.fd);
    // Marks the socket as gone: RunLoop tests this after Read, and a second Retire will not close
    // a descriptor number that has since been reused.
    c.fd = -1;
}

void Session::CloseFromLoop(const ConnPtr& c, Event event, std::vector<Event>& batch) {
    Retire(*c);
    // The frames read before the fault go first, while the connection is still open: PushBatch
    // keeps frames of open connections only.
    PushBatch(batch);
    std::lock_guard lock(_mutex);
    _conns.erase(c->id);
    _events.push_back(std::move(event));
}

// Writes what the socket takes now. The error number on a socket error, else 0.
int Session::Flush(Connection& c) {
    for (;;) {
        // Example: of 1000 bytes the socket takes 600, so writeOffset is 600 and writingLeft 400.
        // If the next send would block, the rest goes out from offset 600 on a later pass.
        if (c.writeOffset == c.writing.size()) {
            std::lock_guard lock(c.outMutex);
            c.writing.clear();
            c.writeOffset = 0;
            if (c.pending.empty()) {
                c.writingLeft = 0;
                return 0;
            }
            // Writing from our own buffer keeps senders off the lock during the system calls.
            c.writing.swap(c.pending);
            // Set under the same lock as the swap, so the total that Send checks does not change
            // when bytes move between buffers.
            c.writingLeft = c.writing.size();
        }
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE; otherwise SIGPIPE would end the
        // process by default.
        ssize_t n = ::send(c.fd, c.writing.data() + c.writeOffset, c.writing.size() - c.writeOffset,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.writeOffset += static_cast<size_t>(n);
            std::lock_guard lock(c.outMutex);
            c.writingLeft -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full socket buffer is no failure: writingLeft stays above zero, so the loop asks for
        // POLLOUT and comes back.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return n < 0 ? errno : EPIPE;
    }
}

// Makes one recv of at most 64 KiB per pass, so a busy connection cannot starve the others; poll
// reports any remaining data again.
void Session::Read(const ConnPtr& c, std::vector<Event>& batch) {
    ssize_t n = ::recv(c->fd, _readChunk.get(), kReadChunk, MSG_DONTWAIT);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n < 0) Log("NetWork: connection " + std::to_string(c->id) + " to " + c->peer + ": " + std::strerror(errno));
        CloseFromLoop(c, Disconnected(c->id, n == 0 ? "closed" : "error"), batch);
        return;
    }
    c->in.insert(c->in.end(), _readChunk.get(), _readChunk.get() + n);
    size_t pos = 0;
    while (c->in.size() - pos >= kFrameHeaderBytes) {
        FrameHeader h = ReadFrameHeader(c->in.data() + pos);
        // Checked before waiting for the body, so a huge announced length cannot make the buffer
        // grow towards it.
        if (h.length > kMaxPayloadBytes) {
            Log("NetWork: connection " + std::to_string(c->id) + " to " + c->peer + " sent a frame of " +
                std::to_string(h.length) + " bytes, over the cap of " + std::to_string(kMaxPayloadBytes) +
                "; disconnecting");
            CloseFromLoop(c, Disconnected(c->id, "oversized"), batch);
            return;
        }
        // The loop condition guarantees a full header here, so the subtraction cannot wrap. With
        // 40 of 100 payload bytes present, the frame waits for later reads.
        if (c->in.size() - pos - kFrameHeaderBytes < h.length) break;
        Event e;
        e.kind = EventKind::Received;
        e.id = c->id;
        e.cmd = h.cmd;
        e.payload.assign(reinterpret_cast<const char*>(c->in.data() + pos + kFrameHeaderBytes), h.length);
        batch.push_back(std::move(e));
        pos += kFrameHeaderBytes + h.length;
    }
    // Done once after all frames are cut, which moves a trailing partial frame to the front a
    // single time.
    c->in.erase(c->in.begin(), c->in.begin() + static_cast<std::ptrdiff_t>(pos));
}

void Session::FinishConnect(const ConnPtr& c, std::vector<Event>& batch) {
    int err = SocketError(c->fd);
    if (err != 0) {
        Log("NetWork: ConnectAsyn to " + c->peer + " failed: " + std::strerror(err));
        CloseFromLoop(c, Connected(c->id, false), batch);
        return;
    }
    {
        std::lock_guard lock(_mutex);
        // Changed under _mutex because Disconnect reads it on other threads. The next pass then
        // polls this socket for reading and writing.
        c->connecting = false;
    }
    batch.push_back(Connected(c->id, true));
}

void Session::PushBatch(std::vector<Event>& batch) {
    if (batch.empty()) return;
    std::lock_guard lock(_mutex);
    for (Event& e : batch) {
        // Only frames depend on the map; the other events must pass, since CloseFromLoop has
        // already removed their connection.
        if (e.kind == EventKind::Received) {
            auto it = _conns.find(e.id);
            // Frames read after the script asked to disconnect are not its business any more.
            if (it == _conns.end() || it->second->closeRequested) continue;
            // Charges payload plus 64, which TakeEvents gives back; change both together. The cap
            // is tested before reading, so the count can exceed it by what one read completes.
            it->second->queuedIn += e.payload.size() + kEventOverhead;
        }
        _events.push_back(std::move(e));
    }
    batch.clear();
}

// The loop's working sets, rebuilt on every pass into the same vectors, so that a pass reuses
// the memory of the passes before it.
struct Session::LoopState {
    struct Polled {
        ConnPtr c;
        bool connecting;  // as the set was built; only this loop ends a connect
    };
    uint64_t seq = 0;         // _stopSeq when the loop began
    int timeoutMs = -1;       // until the nearest connect deadline; -1 waits for an event
    std::vector<pollfd> fds;  // the wake-up descriptor first, then one for each of `polled`
    std::vector<Polled> polled;
    std::vector<ConnPtr> closing, expired;
    std::vector<Event> batch;
};

bool Session::EnterLoop(LoopState& s) {
    bool running;
    {
        std::lock_guard lock(_mutex);
        if (_stopped) return false;
        running = _loopRunning;
        _loopRunning = true;
        s.seq = _stopSeq;
    }
    if (running) {
        Log("NetWork: UpdateThread: the loop runs on another thread already");
        return false;
    }
    return true;
}

void Session::LeaveLoop() {
    {
        std::lock_guard lock(_mutex);
        _loopRunning = false;
    }
    _loopLeft.notify_all();
}

bool Session::CollectPollSet(LoopState& s) {
    s.timeoutMs = -1;
    s.fds.clear();
    s.polled.clear();
    s.closing.clear();
    s.expired.clear();
    std::lock_guard lock(_mutex);
    if (_stopped || _stopSeq != s.seq) return false;
    s.fds.push_back({_wakeFd, POLLIN, 0});
    const auto now = Clock::now();
    for (auto& [id, c] : _conns) {
        if (c->closeRequested) {
            s.closing.push_back(c);
            continue;
        }
        short events = 0;
        if (c->connecting) {
            if (now >= c->deadline) {
                s.expired.push_back(c);
                continue;
            }
            auto left = std::chrono::ceil<std::chrono::milliseconds>(c->deadline - now).count();
            if (s.timeoutMs < 0 || left < s.timeoutMs) s.timeoutMs = static_cast<int>(left);
            events = POLLOUT;
        } else {
            if (c->queuedIn < kMaxQueuedInBytes) events |= POLLIN;
            if (c->WantsWrite()) events |= POLLOUT;
        }
        // A connection with nothing to write whose reading waits for the main thread is
        // left out: polling it would only report a hang-up we must not act on yet, at
        // once and again and again.
        if (!events) continue;
        s.fds.push_back({c->fd, events, 0});
        s.polled.push_back({c, c->connecting});
    }
    return true;
}

void Session::CloseAskedAndExpired(LoopState& s) {
    for (auto& c : s.closing) {
        bool connecting;
        {
            std::lock_guard lock(_mutex);
            connecting = c->connecting;
        }
        CloseFromLoop(c, connecting ? Connected(c->id, false) : Disconnected(c->id, "local"), s.batch);
    }
    for (auto& c : s.expired) {
        Log("NetWork: ConnectAsyn to " + c->peer + " timed out");
        CloseFromLoop(c, Connected(c->id, false), s.batch);
    }
    PushBatch(s.batch);
}

void Session::ServeReady(LoopState& s) {
    if (s.fds[0].revents) DrainWake();
    for (size_t i = 1; i < s.fds.size(); ++i) {
        const short re = s.fds[i].revents;
        if (!re) continue;
        const ConnPtr& c = s.polled[i - 1].c;
        if (s.polled[i - 1].connecting) {
            FinishConnect(c, s.batch);
            continue;  // frames queued meanwhile go out on the next pass
        }
        if ((s.fds[i].events & POLLIN) && (re & (POLLIN | POLLHUP | POLLERR))) Read(c, s.batch);
        if (c->fd >= 0 && (re & (POLLOUT | POLLERR | POLLHUP))) {
            if (int err = Flush(*c)) {
                Log("NetWork: connection " + std::to_string(c->id) + " to " + c->peer +
                    ": write failed: " + std::strerror(err));
                CloseFromLoop(c, Disconnected(c->id, "error"), s.batch);
            }
        }
    }
    PushBatch(s.batch);
}

void Session::RunLoop() {
    LoopState s;
    if (!EnterLoop(s)) return;
    while (CollectPollSet(s)) {
        if (!s.closing.empty() || !s.expired.empty()) {
            CloseAskedAndExpired(s);
            continue;
        }
        if (::poll(s.fds.data(), s.fds.size(), s.timeoutMs) < 0) {
            if (errno == EINTR) continue;
            Log(std::string("NetWork: poll failed: ") + std::strerror(errno));
            break;
        }
        ServeReady(s);
    }
    LeaveLoop();
}

}  // namespace tolvane::net
