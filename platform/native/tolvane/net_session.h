// A TCP client session: the network service behind the NetWork_ entries.
//
// Connections carry frames (frame.h). One thread runs the input/output loop (RunLoop) and does
// every socket read and write while it runs; the other calls only queue work for it and never
// wait on the network. What the loop observes becomes events, queued until the main thread takes
// them (TakeEvents), in the order the loop saw them. For each connection id:
//
//   Connected(ok) comes first, once; when ok, Received events may follow, and then exactly one
//   Disconnected(reason). A fault ends a connection after every frame read before it.
//
// Memory is bounded per connection: frames waiting to be written (kMaxQueuedOutBytes: Send
// refuses beyond it), and received frames not yet taken (kMaxQueuedInBytes: the loop stops
// reading that connection, so the peer is held back by TCP, until the events are taken).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane::net {

inline constexpr size_t kMaxQueuedOutBytes = 4u << 20;
inline constexpr size_t kMaxQueuedInBytes = 4u << 20;
inline constexpr size_t kMaxConnections = 256;
inline constexpr uint64_t kDefaultConnectTimeoutMs = 5000;  // Connect, and ConnectAsync given 0
inline constexpr uint64_t kMaxConnectTimeoutMs = 10 * 60 * 1000;

enum class EventKind { Connected, Received, Disconnected };

struct Event {
    EventKind kind = EventKind::Connected;
    int id = 0;
    bool ok = false;          // Connected: whether the connection was made
    int32_t cmd = 0;          // Received
    std::string payload;      // Received: the frame's bytes
    const char* reason = "";  // Disconnected: "closed", "error", "oversized" or "local"
};

struct Connection;

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False when the wake-up descriptor could not be made; such a session is never handed out.
    bool Valid() const { return _wakeFd >= 0; }

    // Clears the stop: the next RunLoop runs, and connections may be made again.
    void Start();
    // Ends a running loop promptly. The stop is sticky: a RunLoop that starts later returns at
    // once, until Start.
    void StopThread();
    // The input/output loop, on the caller's thread, until StopThread or Stop. Only one loop runs
    // at a time; a second caller returns at once.
    void RunLoop();
    // StopThread, waits for a running loop to leave (it does so promptly), then closes every
    // connection. Each ends as Disconnect ends it: Disconnected("local"), or Connected(false)
    // while connecting, queued after its other events; none is dropped.
    void Stop();

    // Connects with a time-out of kDefaultConnectTimeoutMs, blocking the caller. The new id, or 0
    // when the address is not numeric, the session is stopped or the connection failed. A made
    // connection also gets its Connected(true) event.
    int Connect(const char* ip, uint16_t port);
    // Starts a connection and returns its id at once (0 as for Connect when it cannot even
    // start); the loop reports the outcome as a Connected event. `timeoutMs` 0 means the
    // default; it is capped at kMaxConnectTimeoutMs.
    int ConnectAsync(const char* ip, uint16_t port, uint64_t timeoutMs);
    // Queues a frame. Never blocks: false when the id is not open or connecting, the payload is
    // over kMaxPayloadBytes, data is null with a length, or the frame would take the
    // connection's outgoing bytes over kMaxQueuedOutBytes. Any thread.
    bool Send(int id, int32_t cmd, const void* data, uint32_t length);
    // Closes the connection, dropping frames not yet written. Events queued before still come,
    // then Disconnected("local") (Connected(false) for one still connecting).
    void Disconnect(int id);

    // Takes every queued event, oldest first. Main thread.
    std::vector<Event> TakeEvents();

private:
    using ConnPtr = std::shared_ptr<Connection>;

    int AddConnection(int fd, bool connecting, uint64_t timeoutMs, const std::string& peer, std::vector<Event>* now);
    bool CanAdd(const char* what, std::string& why);
    bool CanAddLocked(const char* what, std::string& why);
    void Wake();
    void DrainWake();
    void Retire(Connection& c);
    // Ends a connection from the loop: the events `batch` holds go out first, then `event`.
    void CloseFromLoop(const ConnPtr& c, Event event, std::vector<Event>& batch);
    int Flush(Connection& c);
    void Read(const ConnPtr& c, std::vector<Event>& batch);
    void FinishConnect(const ConnPtr& c, std::vector<Event>& batch);
    void PushBatch(std::vector<Event>& batch);

    // The steps of RunLoop.
    struct LoopState;
    // Claims the loop for the calling thread: false when the session is stopped or another
    // loop runs.
    bool EnterLoop(LoopState& s);
    // Builds the next pass's poll set; false when the loop is to end (a stop came).
    bool CollectPollSet(LoopState& s);
    // Ends the connections Disconnect asked to close and the connects past their deadline.
    void CloseAskedAndExpired(LoopState& s);
    // Serves what poll reported: finished connects, reads, then writes.
    void ServeReady(LoopState& s);
    void LeaveLoop();

    static constexpr size_t kReadChunk = 64 * 1024;
    int _wakeFd = -1;
    std::unique_ptr<uint8_t[]> _readChunk;  // the loop's: one loop runs at a time
    std::mutex _mutex;                      // guards everything below
    std::condition_variable _loopLeft;
    bool _stopped = false;
    uint64_t _stopSeq = 0;  // grows with each stop, so a loop ends even if Start follows at once
    bool _loopRunning = false;
    int64_t _nextId = 1;
    std::map<int, ConnPtr> _conns;
    std::vector<Event> _events;
};

}  // namespace tolvane::net
