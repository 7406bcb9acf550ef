/*
 * Runs a scriptable frame server on one thread, built around a poll loop that owns the client
 * sockets and their buffers. Other threads reach it by queuing commands under the mutex and
 * writing to an eventfd that wakes the poll; reply scripts and the record of received frames share
 * that mutex. A frame is a big-endian u32 payload length, a big-endian command and the payload. In
 * each pass the loop applies commands, polls, accepts, reads whole frames, answers from the script
 * or by echo, and writes what the sockets take.
 */
#include "game/game_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

#include "loopback_http/listen.h"

namespace testsupport {

namespace {
using Clock = std::chrono::steady_clock;
constexpr size_t kHeader = 8;
constexpr size_t kReadChunk = 256 * 1024;
constexpr size_t kMaxOut = 64u << 20;  // a client not reading its replies is not read either

// The highest byte goes first: 258 becomes 00 00 01 02.
void PutBE32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

uint32_t GetBE32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3];
}

}  // namespace

std::string EncodeHeader(uint32_t length, int32_t cmd) {
    std::string out;
    PutBE32(out, length);
    PutBE32(out, static_cast<uint32_t>(cmd));
    return out;
}

std::string EncodeFrame(int32_t cmd, std::string_view payload) {
    std::string out = EncodeHeader(static_cast<uint32_t>(payload.size()), cmd);
    out.append(payload);
    return out;
}

// One connection. `index` is its number in order of acceptance and is what callers address, unlike
// its position in `_clients`, which shifts when others leave. The first `outOffset` bytes of `out`
// are already sent.
struct GameServer::Client {
    int fd = -1;
    int index = 0;
    std::string in, out;
    size_t outOffset = 0;
    bool closeWhenFlushed = false;
};

GameServer::GameServer() : GameServer(Options{}) {}

GameServer::GameServer(Options options) : _options(options), _chunk(kReadChunk) {
    // Both descriptors must exist before the thread starts, because Run polls them straight away.
    _listenFd = tools::ListenOnLoopback(_port, 64, "GameServer");
    _wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    _thread = std::thread([this] { Run(); });
}

GameServer::~GameServer() { Stop(); }

void GameServer::Stop() {
    // The flag is set before the wake-up, so the woken loop sees it. The descriptors are closed
    // only after the join, as the loop still polls them until then. A second call finds no thread
    // to join and both descriptors at -1.
    _stop = true;
    if (_wakeFd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(_wakeFd, &one, sizeof one);
    }
    if (_thread.joinable()) _thread.join();
    if (_listenFd >= 0) ::close(_listenFd);
    if (_wakeFd >= 0) ::close(_wakeFd);
    _listenFd = _wakeFd = -1;
}

void GameServer::Post(Command command) {
    {
        std::lock_guard lock(_mutex);
        _commands.push_back(std::move(command));
    }
    // The wake-up comes after the push: the other way round, the loop could use it up, find the
    // queue empty and sleep for up to a second.
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(_wakeFd, &one, sizeof one);
}

void GameServer::Reply(int32_t cmd, std::vector<GameFrame> replies) {
    std::lock_guard lock(_mutex);
    // This replaces an earlier script for the command. An empty list means no answer, even when
    // echo is on.
    _replies[cmd] = std::move(replies);
}

void GameServer::CloseAfter(int32_t cmd) {
    std::lock_guard lock(_mutex);
    _closeAfter.insert(cmd);
}

void GameServer::Send(int client, int32_t cmd, std::string payload) {
    Post({Command::Send, client, EncodeFrame(cmd, payload)});
}

void GameServer::SendRaw(int client, std::string bytes) { Post({Command::Send, client, std::move(bytes)}); }

void GameServer::CloseClient(int client) { Post({Command::Close, client, {}}); }

void GameServer::PauseReading(bool paused) {
    _paused = paused;
    // -2 is neither a client's index nor the -1 that addresses all of them, so the command reaches
    // nobody.
    Post({Command::Send, -2, {}});  // wakes the loop so the new setting is polled
}

std::vector<GameFrame> GameServer::Received() const {
    std::lock_guard lock(_mutex);
    return _received;
}

bool GameServer::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool GameServer::WaitForFrames(uint64_t count, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return Frames() >= count; }, timeout);
}

void GameServer::Accept() {
    for (;;) {
        // The loop ends only when accept4 fails, so the listening socket has to be non-blocking.
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (static_cast<int>(_clients.size()) >= _options.maxClients) {
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Client>();
        c->fd = fd;
        c->index = _accepted.load();
        _clients.push_back(std::move(c));
        ++_accepted;
        ++_open;
    }
}

void GameServer::HandleFrame(Client& c, int32_t cmd, std::string_view payload) {
    bool close = false;
    std::vector<GameFrame> replies;
    bool scripted = false;
    {
        // The script is copied out under the lock, and encoding the replies happens without it.
        std::lock_guard lock(_mutex);
        if (_options.record && _received.size() < _options.maxRecorded)
            _received.push_back({cmd, std::string(payload), c.index});
        auto it = _replies.find(cmd);
        if (it != _replies.end()) {
            replies = it->second;
            scripted = true;
        }
        close = _closeAfter.count(cmd) != 0;
    }
    if (scripted) {
        for (const GameFrame& r : replies) c.out += EncodeFrame(r.cmd, r.payload);
    } else if (_options.echo) {
        c.out += EncodeFrame(cmd, payload);
    }
    if (close) c.closeWhenFlushed = true;
    // Counted last, so when WaitForFrames sees the number, the frame has been recorded and its
    // reply queued, though perhaps not yet sent.
    ++_frames;
}

// False when the client is to be dropped.
bool GameServer::ReadFrom(Client& c) {
    ssize_t n = ::recv(c.fd, _chunk.data(), _chunk.size(), 0);
    // 0 means the peer has closed. EAGAIN and EINTR only mean there is nothing to read now, and
    // the client stays.
    if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR);
    c.in.append(_chunk.data(), static_cast<size_t>(n));
    _bytes += static_cast<uint64_t>(n);
    size_t pos = 0;
    // With 30 bytes buffered and a length of 10, the first frame takes 18 and leaves 12: a header
    // and 4 payload bytes, which wait for more input if that frame is longer.
    while (c.in.size() - pos >= kHeader && !c.closeWhenFlushed) {
        const uint32_t length = GetBE32(c.in.data() + pos);
        const auto cmd = static_cast<int32_t>(GetBE32(c.in.data() + pos + 4));
        // Tested before waiting for the payload, so an oversized claim drops the client instead of
        // filling the buffer.
        if (length > _options.maxPayload) return false;
        if (c.in.size() - pos - kHeader < length) break;
        HandleFrame(c, cmd, std::string_view(c.in).substr(pos + kHeader, length));
        pos += kHeader + length;
    }
    // Erased once after the loop, because the payload views handed to HandleFrame point into this
    // buffer.
    c.in.erase(0, pos);
    return true;
}

bool GameServer::WriteTo(Client& c) {
    while (c.outOffset < c.out.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and could end the whole test process.
        ssize_t n = ::send(c.fd, c.out.data() + c.outOffset, c.out.size() - c.outOffset, MSG_NOSIGNAL);
        if (n > 0) {
            c.outOffset += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        return false;
    }
    c.out.clear();
    c.outOffset = 0;
    // False here means that everything is flushed and the requested close is due; Run then closes
    // the socket.
    return !c.closeWhenFlushed;
}

void GameServer::Run() {
    const auto deadline = Clock::now() + _options.lifetime;
    std::vector<pollfd> fds;
    while (!_stop && Clock::now() < deadline) {
        std::vector<Command> commands;
        {
            std::lock_guard lock(_mutex);
            // Taking the whole queue at once keeps the lock short and suits the eventfd, where
            // several posts may merge into one wake-up.
            commands.swap(_commands);
        }
        for (Command& cmd : commands) {
            for (auto& c : _clients) {
                if (cmd.client != -1 && cmd.client != c->index) continue;
                if (cmd.kind == Command::Send)
                    c->out += cmd.bytes;
                else
                    c->closeWhenFlushed = true;
            }
        }
        // Entries 0 and 1 are the wake-up and the listener. Clients follow in the order of
        // `_clients`, which the `i + 2` below relies on.
        fds.clear();
        fds.push_back({_wakeFd, POLLIN, 0});
        fds.push_back({_listenFd, POLLIN, 0});
        for (auto& c : _clients) {
            short events = 0;
            const bool backedUp = c->out.size() - c->outOffset > kMaxOut;
            if (!_paused && !backedUp && !c->closeWhenFlushed) events |= POLLIN;
            // A closing client with nothing left to send still asks for POLLOUT, so that poll
            // returns promptly and WriteTo can report it finished.
            if (c->outOffset < c->out.size() || c->closeWhenFlushed) events |= POLLOUT;
            fds.push_back({c->fd, events, 0});
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The lower bound of 1 matters because a negative time-out would make poll wait forever.
        int rc = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(left, 1000))));
        if (rc < 0 && errno != EINTR) break;
        if (rc <= 0) continue;
        if (fds[0].revents) {
            uint64_t v;
            [[maybe_unused]] ssize_t n = ::read(_wakeFd, &v, sizeof v);
        }
        if (fds[1].revents) Accept();
        std::vector<std::unique_ptr<Client>> keep;
        for (size_t i = 0; i < _clients.size(); ++i) {
            Client& c = *_clients[i];
            bool alive = true;
            // Clients accepted during this pass have no poll entry yet.
            const short re = i + 2 < fds.size() ? fds[i + 2].revents : 0;
            // When reading was not asked for, a hang-up alone does not drop the client, so queued
            // output still gets its chance; only an error does.
            if (re & (POLLIN | POLLHUP | POLLERR)) alive = (fds[i + 2].events & POLLIN) ? ReadFrom(c) : !(re & POLLERR);
            // Tried without waiting for POLLOUT, so a reply made in this pass normally leaves in
            // the same pass.
            if (alive && (c.outOffset < c.out.size() || c.closeWhenFlushed)) alive = WriteTo(c);
            if (alive) {
                keep.push_back(std::move(_clients[i]));
            } else {
                ::close(c.fd);
                --_open;
            }
        }
        _clients.swap(keep);
    }
    for (auto& c : _clients) {
        ::close(c->fd);
        --_open;
    }
    _clients.clear();
}

StalledListener::StalledListener() {
    _fd = tools::ListenOnLoopback(_port, 0, "StalledListener");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(_port);
    // Fill the accept queue until a connection no longer completes.
    for (int i = 0; i < 8 && !_stalled; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        // The sockets stay open until the destructor, since closing them could free the places
        // they hold in the queue.
        _fillers.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
        pollfd p{fd, POLLOUT, 0};
        // A handshake on loopback normally completes at once, so 300 ms without an event is taken
        // to mean that the queue is full. If none of the 8 attempts stalls, `_stalled` stays
        // false.
        if (::poll(&p, 1, 300) == 0) _stalled = true;
    }
}

StalledListener::~StalledListener() {
    for (int fd : _fillers) ::close(fd);
    if (_fd >= 0) ::close(_fd);
}

}  // namespace testsupport
