// Throughput of a network session on loopback: frames sent through NetWork_Send (queued, then
// written by the session's input/output thread) beside a plain blocking-socket client writing
// the same frames, one write per frame, to the same counting server in the same run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "game/game_server.h"
#include "tolvane_entries.h"

using namespace tolvanetest;
using Clock = std::chrono::steady_clock;

namespace {
// The rates of one timed run. Megabytes here are decimal (1e6 bytes) and include 8 bytes per frame
// on top of the payload.
struct Figure {
    double msgsPerSec, mbPerSec;
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Times from the first send until the server has counted the last frame, not until the last frame
// is queued, so the session gets no credit for frames still waiting to be written.
Figure ThroughSession(void* h, int id, testsupport::GameServer& server, const std::string& payload, int count) {
    // The server's counter runs on across rounds and both clients, so each run waits for its own
    // start value plus count. This holds only if one client sends at a time.
    const uint64_t base = server.Frames();
    const auto t0 = Clock::now();
    // The header has no increment: i moves on only when NetSend accepts the frame, so a refused
    // frame is tried again and exactly count frames are queued.
    for (int i = 0; i < count;) {
        if (NetSend(h, id, 1, payload.data(), static_cast<uint32_t>(payload.size())))
            ++i;
        else
            std::this_thread::yield();  // the outgoing cap: wait for the loop to write
    }
    server.WaitForFrames(base + count, std::chrono::seconds(60));
    const double s = Seconds(t0, Clock::now());
    // For example, 400000 frames of 16 bytes count as 400000 * 24 / 1e6 = 9.6 MB; over 0.5 s that
    // gives 800000 msg/s and 19.2 MB/s.
    return {count / s, count * (payload.size() + 8.0) / 1e6 / s};
}

Figure ThroughBlockingSocket(int fd, testsupport::GameServer& server, const std::string& payload, int count) {
    // Encoded once and before the clock starts, so the baseline pays for the writes alone.
    const std::string frame = testsupport::EncodeFrame(1, payload);
    const uint64_t base = server.Frames();
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        size_t done = 0;
        // A stream socket may take only part of a frame; the rest is sent from where it stopped,
        // or the server would lose the frame boundaries.
        while (done < frame.size()) {
            ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            // MSG_NOSIGNAL turns a closed connection into an error here instead of a SIGPIPE that
            // ends the program. A zero figure can never win the strict comparison for the best
            // round.
            if (n <= 0) return {0, 0};
            done += static_cast<size_t>(n);
        }
    }
    server.WaitForFrames(base + count, std::chrono::seconds(60));
    const double s = Seconds(t0, Clock::now());
    return {count / s, count * (payload.size() + 8.0) / 1e6 / s};
}

int BlockingConnect(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    return fd;
}
}  // namespace

int main() {
    testsupport::GameServer server({.echo = false, .record = false, .lifetime = std::chrono::minutes(10)});
    void* h = NetCreate();
    NetStart(h);
    std::thread io([h] { NetUpdateThread(h); });
    const int id = NetConnect(h, "127.0.0.1", server.Port());
    const int fd = BlockingConnect(server.Port());
    if (id <= 0 || fd < 0) {
        std::fprintf(stderr, "bench_net_session: cannot connect to the loopback server\n");
        return 1;
    }

    struct Case {
        const char* label;
        size_t size;
        int count;
    };
    const std::vector<Case> cases = {{"16B", 16, 400000}, {"1KiB", 1024, 200000}, {"16KiB", 16384, 20000}};
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        const std::string payload(c.size, 'p');
        Figure best{0, 0}, bestBase{0, 0};
        // Alternating rounds, best of each: both sides see the same machine load.
        for (int round = 0; round < 3; ++round) {
            Figure s = ThroughSession(h, id, server, payload, c.count);
            Figure b = ThroughBlockingSocket(fd, server, payload, c.count);
            // Within a case the frame size is fixed, so the round with the best message rate also
            // has the best MB/s.
            if (s.msgsPerSec > best.msgsPerSec) best = s;
            if (b.msgsPerSec > bestBase.msgsPerSec) bestBase = b;
        }
        std::printf("%-6s session %12.0f msg/s %9.1f MB/s   blocking socket %12.0f msg/s %9.1f MB/s\n", c.label,
                    best.msgsPerSec, best.mbPerSec, bestBase.msgsPerSec, bestBase.mbPerSec);
        char line[256];
        std::snprintf(line, sizeof line, "BENCH net_session_msgs_%s %.0f msg/s vs blocking_socket %.0f ratio %.2f",
                      c.label, best.msgsPerSec, bestBase.msgsPerSec, best.msgsPerSec / bestBase.msgsPerSec);
        lines.push_back(line);
        std::snprintf(line, sizeof line, "BENCH net_session_MBps_%s %.1f MB/s vs blocking_socket %.1f ratio %.2f",
                      c.label, best.mbPerSec, bestBase.mbPerSec, best.mbPerSec / bestBase.mbPerSec);
        lines.push_back(line);
    }
    ::close(fd);
    // The order matters: the thread is told to stop, then joined, and only then is the session
    // stopped, when nothing runs in NetUpdateThread any more.
    NetStopThread(h);
    io.join();
    NetStop(h);
    for (const std::string& l : lines) std::puts(l.c_str());
    return 0;
}
