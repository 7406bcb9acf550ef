// A game server on 127.0.0.1 for tests and benchmarks, speaking the session's frame protocol:
// an 8-byte header (payload length, then command id, both 32-bit big-endian) and the payload.
// It is written apart from the library's own codec, so that the two check each other.
//
// It listens on an ephemeral port and serves its clients on one thread: it counts and records
// what they send, echoes each frame back or answers it with scripted replies, and sends,
// disconnects or misbehaves when told. Everything is bounded: clients, recorded frames, frame
// size (a client announcing a bigger frame is dropped) and its lifetime: it stops by itself.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

struct GameFrame {
    int32_t cmd = 0;
    std::string payload;
    int client = 0;  // index of the sender in accept order (received frames only)
    bool operator==(const GameFrame& o) const { return cmd == o.cmd && payload == o.payload; }
};

// The bytes of one frame.
std::string EncodeFrame(int32_t cmd, std::string_view payload);
// A header alone, announcing any length: for frames over a cap, or split across writes.
std::string EncodeHeader(uint32_t length, int32_t cmd);

class GameServer {
public:
    struct Options {
        bool echo = true;    // frames without a scripted reply come back as they are
        bool record = true;  // keep received frames for Received()
        size_t maxRecorded = 100000;
        uint32_t maxPayload = 1u << 20;
        int maxClients = 32;
        std::chrono::milliseconds lifetime{60000};
    };

    GameServer();
    explicit GameServer(Options options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    uint16_t Port() const { return _port; }

    // A frame of `cmd` is answered with `replies` instead of its echo.
    void Reply(int32_t cmd, std::vector<GameFrame> replies);
    // A client that sends `cmd` is disconnected after its replies have gone out.
    void CloseAfter(int32_t cmd);
    // To client `client` (accept order, from 0), or to every client for -1.
    void Send(int client, int32_t cmd, std::string payload);
    void SendRaw(int client, std::string bytes);
    void CloseClient(int client);
    // While paused no client is read, so their sends back up into their own buffers.
    void PauseReading(bool paused);

    uint64_t Frames() const { return _frames.load(); }
    uint64_t Bytes() const { return _bytes.load(); }
    int Accepted() const { return _accepted.load(); }
    int Open() const { return _open.load(); }
    std::vector<GameFrame> Received() const;

    // Polls `done` every millisecond until it holds or the time is up.
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool WaitForFrames(uint64_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Closes everything and joins the thread; the destructor does it too.
    void Stop();

private:
    struct Client;
    struct Command {
        enum Kind { Send, Close } kind;
        int client;
        std::string bytes;
    };

    void Run();
    void Post(Command command);
    void Accept();
    bool ReadFrom(Client& c);
    bool WriteTo(Client& c);
    void HandleFrame(Client& c, int32_t cmd, std::string_view payload);

    Options _options;
    int _listenFd = -1;
    int _wakeFd = -1;
    uint16_t _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _paused{false};
    std::atomic<uint64_t> _frames{0}, _bytes{0};
    std::atomic<int> _accepted{0}, _open{0};

    mutable std::mutex _mutex;  // guards what follows
    std::vector<Command> _commands;
    std::map<int32_t, std::vector<GameFrame>> _replies;
    std::set<int32_t> _closeAfter;
    std::vector<GameFrame> _received;

    std::vector<std::unique_ptr<Client>> _clients;  // server thread only
    std::vector<char> _chunk;                       // server thread only
};

// A listening socket that never accepts, its queue filled by connections of its own, so that a
// further connection to it stays pending until the client gives up.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;
    uint16_t Port() const { return _port; }
    // False when the queue could not be seen full (then connects may not stall).
    bool Stalled() const { return _stalled; }

private:
    int _fd = -1;
    uint16_t _port = 0;
    bool _stalled = false;
    std::vector<int> _fillers;
};

}  // namespace testsupport
