// The NetWork_ entries against the loopback game server, with a real input/output thread.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "game/game_server.h"
#include "loopback_http/listen.h"
#include "script_fixture.h"
#include "tolvane_entries.h"

using namespace tolvanetest;
using namespace std::chrono_literals;
using testsupport::EncodeFrame;
using testsupport::EncodeHeader;
using testsupport::GameFrame;
using testsupport::GameServer;

namespace {
// 1048576 bytes of payload, the frame's 8 bytes of overhead not counted. A payload of exactly this
// size must go through; one byte more is refused by NetSend, and a received header that announces
// it ends the connection.
constexpr uint32_t kMaxPayload = 1u << 20;  // the library's frame cap
constexpr size_t kOutCap = 4u << 20;        // its outgoing bytes per connection

// A session wired as the shell's bridge wires it: script state, handlers, started, its loop on
// a thread of its own.
class Session : public ::testing::Test {
protected:
    // The order matters: a loop entered while the session is stopped returns at once, so NetStart
    // comes before StartLoop.
    void SetUp() override {
        h = NetCreate();
        ASSERT_NE(h, nullptr);
        NetRegisterLuaState(h, lua.L(), lua.ErrRef());
        NetRegisterLuaHandler(h, lua.Recorder(connects), lua.Recorder(disconnects), lua.Recorder(receives));
        NetStart(h);
        StartLoop();
    }
    // gtest calls this even when SetUp fails. With h still null the entries do nothing, and io is
    // not joinable, so StopAll is harmless then.
    void TearDown() override { StopAll(); }

    // Call this only after StopAll or a join: assigning to a std::thread that is still joinable
    // ends the process.
    void StartLoop() {
        io = std::thread([this] { NetUpdateThread(h); });
    }
    // The loop is told to end before the join, or the join would wait for ever, and NetStop comes
    // last, when no loop of the fixture runs any more. The joinable check lets a test call this
    // itself and TearDown call it again.
    void StopAll() {
        NetStopThread(h);
        if (io.joinable()) io.join();
        NetStop(h);
    }

    // Pumps the session as the Playing state does, once a millisecond, until `done` holds.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        // NetUpdate runs before the check, so `done` sees what that very pass delivered. Both run
        // on the calling thread, so `done` may read the recorded calls without a lock.
        return GameServer::WaitUntil(
            [&] {
                NetUpdate(h);
                return done();
            },
            timeout);
    }
    // The blocking connect: it returns a positive id, or 0 when refused, and needs no loop. Its
    // outcome is still reported to the connect handler at a later NetUpdate.
    int Connect() { return NetConnect(h, "127.0.0.1", server.Port()); }
    // True means the session took the frame into its queue, not that it was written: with no loop
    // running it still succeeds until the queue is full. The length is passed along, so zero bytes
    // in the data count like others.
    bool Send(int id, int cmd, const std::string& data) {
        return NetSend(h, id, cmd, data.data(), static_cast<uint32_t>(data.size())) != 0;
    }

    GameServer server;
    ScriptState lua;
    LogCapture log;
    // Filled by the recorder handlers during NetUpdate on the test's thread, hence no lock. The
    // lists are separate, so the sequence of events across two of them is read from each call's
    // `order`.
    std::vector<HandlerCall> connects, disconnects, receives;
    void* h = nullptr;
    // Must be joined before the fixture is destroyed, since destroying a joinable std::thread ends
    // the process; TearDown sees to it.
    std::thread io;
};

// A bare TCP peer on 127.0.0.1 with none of the game server's manners: it takes one connection
// and writes exactly the bytes it is given in one system call, so that what one read of the
// session finds is the test's choice.
class RawPeer {
public:
    RawPeer() : _listen(tools::ListenOnLoopback(_port, 4, "RawPeer")) {}
    // A _peer of -1 means that nothing was accepted or that Reset closed it already. Closing the
    // old number again could hit a descriptor that has since been given to another socket.
    ~RawPeer() {
        if (_peer >= 0) ::close(_peer);
        ::close(_listen);
    }
    uint16_t Port() const { return _port; }
    // Polls for up to 5 seconds first, so that a connection that never comes fails the test
    // instead of hanging it in accept.
    bool Accept() {
        pollfd p{_listen, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return false;
        _peer = ::accept(_listen, nullptr, nullptr);
        return _peer >= 0;
    }
    // A short write counts as a failure and is not continued, because a second call would break
    // the promise of one write. MSG_NOSIGNAL turns a write to a closed peer into an error instead
    // of a SIGPIPE that ends the test program.
    bool Write(const std::string& bytes) {
        return ::send(_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Closes with a reset instead of an orderly end: the session's next write fails.
    void Reset() {
        // Linger switched on with a time of 0 makes close drop the connection with a reset.
        linger hard{1, 0};
        ::setsockopt(_peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(_peer);
        // Keeps the destructor from closing the same descriptor a second time.
        _peer = -1;
    }

private:
    // Must stay declared before _listen. Members are initialised in this order, and
    // ListenOnLoopback fills the port in while _listen is being initialised; declared after it,
    // the 0 here would overwrite the port.
    uint16_t _port = 0;
    int _listen;
    int _peer = -1;
};

// A repeatable pattern that makes shifted or cut data show. As 131 is odd, each run of 256 bytes
// holds every value once, zero included. With seed 1 the first bytes are 1, 132 and 7 (263 &
// 0xFF).
std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) & 0xFF);
    return s;
}
}  // namespace

// Sends payloads from empty up to exactly the cap, zero bytes among them, and compares them both
// where the server got them and where the handler got the echo.
TEST_F(Session, FramesRoundTripAsBytesAndHandlersRunOnlyFromUpdateOnTheMainThread) {
    const int id = Connect();
    ASSERT_GT(id, 0);
    const std::vector<std::string> payloads = {
        "", std::string(4, '\0'), "hello", Bytes(256, 1), Bytes(70000, 2), Bytes(kMaxPayload, 3)};
    // The commands 100 to 105 number the frames, so that a swapped pair shows in the command as
    // well as in the payload.
    for (size_t i = 0; i < payloads.size(); ++i) ASSERT_TRUE(Send(id, static_cast<int>(100 + i), payloads[i]));
    ASSERT_TRUE(server.WaitForFrames(payloads.size()));
    std::this_thread::sleep_for(50ms);  // the echoes arrive and wait in the queue
    // NetUpdate has not been called yet, so the connect event and the echoes can only be waiting;
    // a handler call recorded by now came from the loop's thread or from inside Connect or Send.
    EXPECT_TRUE(connects.empty() && receives.empty()) << "a handler ran outside Update";

    ASSERT_TRUE(PumpUntil([&] { return receives.size() == payloads.size(); }));
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].args, (std::vector<std::string>{std::to_string(id), "true"}));
    for (size_t i = 0; i < payloads.size(); ++i) {
        const auto& call = receives[i];
        ASSERT_EQ(call.args.size(), 4u);
        EXPECT_EQ(call.args[0], std::to_string(id));
        EXPECT_EQ(call.args[1], std::to_string(100 + i));
        EXPECT_EQ(call.args[2], payloads[i]) << "payload " << i << " changed on the way";
        // The fourth argument is the name registered for the command; none is registered here, so
        // the script gets nil.
        EXPECT_EQ(call.args[3], "nil");
    }
    const auto main = std::this_thread::get_id();
    for (const auto* list : {&connects, &receives})
        for (const auto& call : *list) EXPECT_EQ(call.thread, main);
    // The server's own record tells a payload damaged on the way out from one damaged on the way
    // back.
    const auto got = server.Received();
    for (size_t i = 0; i < payloads.size(); ++i) EXPECT_EQ(got[i].payload, payloads[i]);
}

// Each round opens one connection of either kind, ends the first by a disconnect and the second by
// the stop, then restarts. The six ids must rise strictly, which also rules out a repeat and a
// counter that starts over.
TEST_F(Session, IdsArePositiveAndNeverReusedAcrossDisconnectsAndRestarts) {
    std::vector<int> ids;
    for (int round = 0; round < 3; ++round) {
        int a = Connect(), b = NetConnectAsyn(h, "127.0.0.1", server.Port(), 2000);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        ids.push_back(a);
        ids.push_back(b);
        NetDisconnect(h, a);
        StopAll();
        NetStart(h);
        StartLoop();
    }
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
}

TEST_F(Session, AStopBeforeTheLoopStartsIsKeptAndStartClearsIt) {
    // Also joins the fixture's loop, so the loops started below through std::async are the only
    // ones and are not turned away as a second loop.
    StopAll();
    // Stopped: a loop that starts now returns at once instead of running for ever.
    auto early = std::async(std::launch::async, [&] { NetUpdateThread(h); });
    ASSERT_EQ(early.wait_for(2s), std::future_status::ready) << "the stop was lost";

    NetStart(h);
    auto loop = std::async(std::launch::async, [&] { NetUpdateThread(h); });
    // A timeout is the good result here: the loop is still running after 100 ms.
    EXPECT_EQ(loop.wait_for(100ms), std::future_status::timeout) << "Start did not clear the stop";
    // Works after the restart.
    int id = Connect();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Send(id, 7, "again"));
    ASSERT_TRUE(PumpUntil([&] { return receives.size() == 1; }));
    EXPECT_EQ(receives[0].args[2], "again");
    // This loop is not the fixture's io thread, so StopAll would not wait for it; it is ended and
    // awaited here.
    NetStopThread(h);
    ASSERT_EQ(loop.wait_for(2s), std::future_status::ready);
    // A StopThread straight followed by Start still ends the loop that was running.
    auto next = std::async(std::launch::async, [&] { NetUpdateThread(h); });
    // Gives the loop time to be running before the stop. One that entered only after the NetStart
    // below would find the stop cleared and run on.
    std::this_thread::sleep_for(20ms);
    NetStopThread(h);
    // Start clears the stop that a new loop would see, yet the loop already running must still
    // obey it. A loop that only looked at one shared flag could miss the short moment in which it
    // was set.
    NetStart(h);
    EXPECT_EQ(next.wait_for(2s), std::future_status::ready);
}

TEST_F(Session, ASecondLoopReturnsAtOnceAndLeavesTheRunningOneServing) {
    const int id = Connect();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Send(id, 1, "first"));
    // The echo proves that the fixture's loop is in place before a second one is tried; otherwise
    // the second might become the owner.
    ASSERT_TRUE(PumpUntil([&] { return receives.size() == 1; })) << "the fixture's loop is not running";

    auto second = std::async(std::launch::async, [&] { NetUpdateThread(h); });
    ASSERT_EQ(second.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(log.Contains("the loop runs on another thread already"));

    // The first loop still owns the sockets: it writes, reads, and ends a connection asked to.
    ASSERT_TRUE(Send(id, 2, "second"));
    ASSERT_TRUE(PumpUntil([&] { return receives.size() == 2; }));
    EXPECT_EQ(receives[1].args[2], "second");
    NetDisconnect(h, id);
    ASSERT_TRUE(PumpUntil([&] { return disconnects.size() == 1; }));
    NetStopThread(h);
    // Joining here shows that the first loop still obeys a stop after the second was turned away.
    // It leaves io not joinable, so TearDown skips the join.
    io.join();
}

TEST_F(Session, AStoppedSessionRefusesAndARestartedOneDropsTheOldConnections) {
    int old = Connect();
    ASSERT_GT(old, 0);
    ASSERT_TRUE(PumpUntil([&] { return connects.size() == 1; }));
    StopAll();
    EXPECT_FALSE(Send(old, 1, "x")) << "sends after Stop";
    EXPECT_EQ(Connect(), 0) << "connects while stopped";
    EXPECT_TRUE(log.Contains("stopped"));
    NetStart(h);
    StartLoop();
    // The restart does not revive old ids: one from before the stop is still refused while new
    // connects work.
    EXPECT_FALSE(Send(old, 1, "x")) << "Stop closes every connection";
    int id = Connect();
    ASSERT_GT(id, old);
    ASSERT_TRUE(Send(id, 2, "fresh"));
    ASSERT_TRUE(PumpUntil([&] { return receives.size() == 1; }));
    EXPECT_EQ(receives[0].args[0], std::to_string(id));
    // No NetUpdate ran between the stop and the pump above, so this event was queued by the stop
    // and outlived the restart.
    ASSERT_EQ(disconnects.size(), 1u) << "Stop ended the old connection without a disconnect";
    EXPECT_EQ(disconnects[0].args, (std::vector<std::string>{std::to_string(old), "local"}));
}

TEST_F(Session, HeartbeatThreadAndMainThreadSendOnOneConnectionAtOnce) {
    // Without echoes nothing but the connect event waits for the main thread, so the test is about
    // the two senders alone.
    GameServer quiet({.echo = false});
    const int id = NetConnect(h, "127.0.0.1", quiet.Port());
    ASSERT_GT(id, 0);
    constexpr int kMain = 3000, kBeats = 3000;
    // Holds the heartbeat back until the main thread is about to send, so that the two overlap.
    std::atomic<bool> go{false};
    std::thread heartbeat([&] {
        const std::string zeros(4, '\0');
        while (!go) std::this_thread::yield();
        // The count moves only when a frame was taken. A refusal means the queue is full for now,
        // and the same frame is tried again, so exactly kBeats frames go out.
        for (int i = 0; i < kBeats;) {
            if (NetSend(h, id, 99, zeros.data(), 4))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    go = true;
    for (int i = 0; i < kMain;) {
        const std::string seq = std::to_string(i);
        if (Send(id, 1, seq))
            ++i;
        else
            std::this_thread::yield();
        if (i % 256 == 0) NetUpdate(h);
    }
    heartbeat.join();
    ASSERT_TRUE(quiet.WaitForFrames(kMain + kBeats, 10s)) << quiet.Frames();
    // The command tells the senders apart. Heartbeats may fall anywhere and are only counted,
    // while main-thread frames carry "0" to "2999" and must come in that order, so a lost, doubled
    // or swapped one breaks the comparison.
    int next = 0, beats = 0;
    for (const GameFrame& f : quiet.Received()) {
        if (f.cmd == 99) {
            EXPECT_EQ(f.payload, std::string(4, '\0'));
            ++beats;
        } else {
            ASSERT_EQ(f.cmd, 1);
            EXPECT_EQ(f.payload, std::to_string(next)) << "main-thread frames out of order or torn";
            ++next;
        }
    }
    EXPECT_EQ(next, kMain);
    EXPECT_EQ(beats, kBeats);
}

TEST_F(Session, AsyncConnectsReportTheirOutcomeThroughTheConnectHandler) {
    testsupport::StalledListener stalled;
    ASSERT_TRUE(stalled.Stalled());
    uint16_t closedPort;
    {
        // Takes a port from a real server and lets the server go at the end of the scope, so that
        // a connect to that port is refused rather than left waiting.
        GameServer gone;
        closedPort = gone.Port();
    }
    struct Case {
        uint16_t port;
        uint64_t timeoutMs;
        const char* outcome;
    };
    // One success, one refusal well within its 2 seconds, and one connect that nobody answers and
    // that its own 150 ms must end.
    const std::vector<Case> cases = {
        {server.Port(), 2000, "true"}, {closedPort, 2000, "false"}, {stalled.Port(), 150, "false"}};
    std::vector<int> ids;
    for (const Case& c : cases) {
        ids.push_back(NetConnectAsyn(h, "127.0.0.1", c.port, c.timeoutMs));
        ASSERT_GT(ids.back(), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return connects.size() == cases.size(); }));
    for (size_t i = 0; i < cases.size(); ++i) {
        bool found = false;
        // The outcomes arrive in whatever order the connects finish, so each is looked up by its
        // id and not by its place in the list.
        for (const auto& call : connects)
            if (call.args[0] == std::to_string(ids[i])) {
                EXPECT_EQ(call.args[1], cases[i].outcome) << "case " << i;
                found = true;
            }
        EXPECT_TRUE(found) << "case " << i;
    }
    EXPECT_TRUE(log.Contains("timed out"));
    // Input that cannot even start a connection is refused at once.
    EXPECT_EQ(NetConnectAsyn(h, "not-an-address", 80, 100), 0);
    EXPECT_EQ(NetConnectAsyn(h, nullptr, 80, 100), 0);
    EXPECT_EQ(NetConnect(h, "999.1.1.1", 80), 0);
}

TEST_F(Session, AStopWhileConnectingEndsPromptlyAndReportsTheConnectFailed) {
    testsupport::StalledListener stalled;
    ASSERT_TRUE(stalled.Stalled());
    // The connect's own timeout of 60 seconds is far beyond the one second allowed below, so only
    // the stop can end it in time.
    int id = NetConnectAsyn(h, "127.0.0.1", stalled.Port(), 60000);
    ASSERT_GT(id, 0);
    std::this_thread::sleep_for(30ms);
    const auto t0 = std::chrono::steady_clock::now();
    StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    // The stop only queues the failed connect; this Update hands it to the handler.
    NetUpdate(h);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].args, (std::vector<std::string>{std::to_string(id), "false"}));
    // Emptied so that the wait below counts the new connection's event alone.
    connects.clear();
    // The session serves again after a restart.
    NetStart(h);
    StartLoop();
    int next = Connect();
    ASSERT_GT(next, id);
    ASSERT_TRUE(PumpUntil([&] { return connects.size() == 1; }));
}

TEST_F(Session, SendRefusesWhatItCannotTakeAndNeverBlocks) {
    StopAll();  // no loop drains the queue, as when the main loop is paused
    NetStart(h);
    const int id = Connect();  // the blocking connect needs no loop
    ASSERT_GT(id, 0);
    const std::string big = Bytes(kMaxPayload, 9);
    int taken = 0;
    while (Send(id, 5, big)) ++taken;
    // Each frame takes 1048576 + 8 = 1048584 bytes. Three make 3145752; a fourth would make
    // 4194336, 32 bytes over the 4194304 allowed, so three are taken.
    EXPECT_EQ(taken, static_cast<int>(kOutCap / (kMaxPayload + 8)));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(Send(id, 5, big));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 100ms);

    const std::string over(kMaxPayload + 1, 'x');
    EXPECT_EQ(NetSend(h, id, 5, over.data(), kMaxPayload + 1), 0) << "over the frame cap";
    // 1048552 bytes of the queue are still free, so this small frame and the two after it are
    // refused for their arguments and not for lack of room.
    EXPECT_EQ(NetSend(h, id, 5, nullptr, 4), 0) << "a length without data";
    EXPECT_EQ(NetSend(h, id + 100, 5, "x", 1), 0) << "unknown id";
    EXPECT_EQ(NetSend(nullptr, id, 5, "x", 1), 0) << "no handle";

    StartLoop();  // the queue drains, and there is room again
    ASSERT_TRUE(server.WaitForFrames(static_cast<uint64_t>(taken), 10s));
    // Tries until the loop has made room. WaitUntil ends at the first success, so exactly one such
    // frame is queued and the total is taken + 1.
    EXPECT_TRUE(GameServer::WaitUntil([&] { return Send(id, 6, "after"); }));
    ASSERT_TRUE(server.WaitForFrames(static_cast<uint64_t>(taken) + 1));
    EXPECT_EQ(server.Received().back().payload, "after");
}

TEST_F(Session, AStopNeverHangsOnAPeerThatStoppedReading) {
    GameServer slow({.echo = false, .record = false});
    const int id = NetConnect(h, "127.0.0.1", slow.Port());
    ASSERT_GT(id, 0);
    slow.PauseReading(true);
    const std::string chunk = Bytes(64 * 1024, 4);
    // Fills the kernel's buffers, then ours, until Send says no.
    ASSERT_TRUE(GameServer::WaitUntil([&] { return !Send(id, 1, chunk); }, 10s));
    const auto t0 = std::chrono::steady_clock::now();
    // The session still holds bytes that cannot be written. A stop that waited for them to go out
    // would never return, as the peer does not read.
    StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
}

TEST_F(Session, AFrameOverTheCapDisconnectsThatConnectionWithALogLine) {
    const int a = Connect(), b = Connect();
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // The server numbers its clients as it accepts them, so both must be in before client 0 is
    // addressed; a connected first and is that client.
    ASSERT_TRUE(GameServer::WaitUntil([&] { return server.Accepted() == 2; }));
    server.SendRaw(0, EncodeHeader(kMaxPayload + 1, 3));  // no payload needed: the header is enough
    ASSERT_TRUE(PumpUntil([&] { return disconnects.size() == 1; }));
    EXPECT_EQ(disconnects[0].args, (std::vector<std::string>{std::to_string(a), "oversized"}));
    EXPECT_TRUE(log.Contains("over the cap"));
    // The other connection carries on.
    ASSERT_TRUE(Send(b, 8, "still here"));
    ASSERT_TRUE(PumpUntil([&] { return receives.size() == 1; }));
    EXPECT_EQ(receives[0].args[0], std::to_string(b));
}

TEST_F(Session, EveryConnectionEndsWithOneDisconnectEvent) {
    const int peerClosed = Connect(), local = Connect();
    ASSERT_TRUE(GameServer::WaitUntil([&] { return server.Accepted() == 2; }));
    server.CloseClient(0);
    NetDisconnect(h, local);
    EXPECT_FALSE(Send(local, 1, "x")) << "sends after Disconnect";
    ASSERT_TRUE(PumpUntil([&] { return disconnects.size() == 2; }));
    // Time and one more Update for a second event of the same connection to show up, which the
    // count below would catch.
    std::this_thread::sleep_for(30ms);
    NetUpdate(h);
    ASSERT_EQ(disconnects.size(), 2u);
    for (const auto& call : disconnects) {
        // The reason depends on who ended the connection: "closed" when the peer hung up, "local"
        // when this side did. The two events may come in either order.
        if (call.args[0] == std::to_string(peerClosed))
            EXPECT_EQ(call.args[1], "closed");
        else
            EXPECT_EQ(call.args, (std::vector<std::string>{std::to_string(local), "local"}));
    }
    // Disconnecting with no loop running closes at once.
    StopAll();
    // Started without a loop, so NetDisconnect has no thread to leave the closing to and must do
    // it itself.
    NetStart(h);
    const int idle = Connect();
    NetDisconnect(h, idle);
    NetDisconnect(h, idle);  // twice is harmless
    NetUpdate(h);
    // Two from before and one for `idle`: the stop in between had no open connection left to
    // report, and the second NetDisconnect added nothing.
    ASSERT_EQ(disconnects.size(), 3u);
    EXPECT_EQ(disconnects[2].args, (std::vector<std::string>{std::to_string(idle), "local"}));
}

// What one read brings is delivered up to the fault in it, and only then the disconnect: a bad
// header behind good frames, or a write that fails in the pass that read a frame.
TEST_F(Session, FramesReadBeforeAFaultComeBeforeItsDisconnect) {
    RawPeer peer;
    const int id = NetConnect(h, "127.0.0.1", peer.Port());
    ASSERT_GT(id, 0);
    ASSERT_TRUE(peer.Accept());
    // Sent in one call so that one read can find all three parts. The second payload is built with
    // an explicit length, since without it the string would end at its leading zero byte.
    ASSERT_TRUE(peer.Write(EncodeFrame(5, "first") + EncodeFrame(6, std::string("\0two", 4)) +
                           EncodeHeader(kMaxPayload + 1, 7)));
    ASSERT_TRUE(PumpUntil([&] { return disconnects.size() == 1; }));
    const std::string sid = std::to_string(id);
    EXPECT_EQ(disconnects[0].args, (std::vector<std::string>{sid, "oversized"}));
    // An EXPECT and not an ASSERT, so that the write path below is still tested when this fails;
    // the size check then guards the indexing.
    EXPECT_EQ(receives.size(), 2u) << "frames of the read that held the bad header were dropped";
    if (receives.size() == 2) {
        EXPECT_EQ(receives[0].args, (std::vector<std::string>{sid, "5", "first", "nil"}));
        EXPECT_EQ(receives[1].args, (std::vector<std::string>{sid, "6", std::string("\0two", 4), "nil"}));
        EXPECT_LT(receives[1].order, disconnects[0].order);
    }

    // The write path: with no loop running, a frame waits to go out while the peer sends one
    // and resets; the loop's first pass then reads that frame and fails its write.
    StopAll();
    NetStart(h);
    RawPeer resetting;
    const int second = NetConnect(h, "127.0.0.1", resetting.Port());
    ASSERT_GT(second, 0);
    ASSERT_TRUE(resetting.Accept());
    ASSERT_TRUE(Send(second, 1, "waiting"));
    ASSERT_TRUE(resetting.Write(EncodeFrame(8, "last words")));
    resetting.Reset();
    std::this_thread::sleep_for(50ms);  // both reach the session's socket before its loop runs
    // Drops the events of the first half, so that the counts below belong to the resetting
    // connection.
    connects.clear();
    receives.clear();
    disconnects.clear();
    StartLoop();
    ASSERT_TRUE(PumpUntil([&] { return disconnects.size() == 1; }));
    ASSERT_EQ(receives.size(), 1u) << "the frame read in the pass whose write failed was dropped";
    EXPECT_EQ(receives[0].args, (std::vector<std::string>{std::to_string(second), "8", "last words", "nil"}));
    EXPECT_EQ(disconnects[0].args[0], std::to_string(second));
    EXPECT_LT(receives[0].order, disconnects[0].order);
}

// Stop ends every connection as a script sees connections end: each open one gets its one
// disconnect, after whatever it had queued, and one still connecting its failed connect, all at
// the next Update and never during Stop.
TEST_F(Session, StopEndsEveryConnectionWithItsEventAtTheNextUpdate) {
    testsupport::StalledListener stalled;
    ASSERT_TRUE(stalled.Stalled());
    // The two open connections differ in what they have waiting at the stop: `pending` has an echo
    // the script has not taken yet, `delivered` has nothing. The connect started further down is
    // the third kind, not open yet.
    const int delivered = Connect(), pending = Connect();
    ASSERT_GT(pending, 0);
    ASSERT_TRUE(PumpUntil([&] { return connects.size() == 2; }));
    ASSERT_TRUE(Send(pending, 4, "queued"));
    ASSERT_TRUE(server.WaitForFrames(1));
    std::this_thread::sleep_for(50ms);  // the echo waits untaken
    const int connecting = NetConnectAsyn(h, "127.0.0.1", stalled.Port(), 60000);
    ASSERT_GT(connecting, 0);
    StopAll();
    EXPECT_TRUE(disconnects.empty() && receives.empty()) << "a handler ran inside Stop";

    NetUpdate(h);
    // A single Update must bring everything: one frame, two disconnects and the failed connect.
    ASSERT_EQ(receives.size(), 1u) << "the frame queued before Stop was lost";
    EXPECT_EQ(receives[0].args[2], "queued");
    ASSERT_EQ(disconnects.size(), 2u);
    ASSERT_EQ(connects.size(), 3u);
    EXPECT_EQ(connects[2].args, (std::vector<std::string>{std::to_string(connecting), "false"}));
    for (const auto& call : disconnects) EXPECT_EQ(call.args[1], "local");
    // Two events with different ids, so neither connection was reported twice in place of the
    // other.
    EXPECT_NE(disconnects[0].args[0], disconnects[1].args[0]);
    for (int id : {delivered, pending}) {
        const auto it = std::find_if(disconnects.begin(), disconnects.end(),
                                     [&](const HandlerCall& c) { return c.args[0] == std::to_string(id); });
        ASSERT_NE(it, disconnects.end()) << "no disconnect for " << id;
        // Only this connection had a frame waiting, and the frame must come before the
        // connection's end. The order of the two disconnects is left open.
        if (id == pending) {
            EXPECT_LT(receives[0].order, it->order);
        }
    }
    NetUpdate(h);
    EXPECT_EQ(disconnects.size(), 2u) << "Stop's events came twice";
    StopAll();  // a second Stop has nothing left to end
    NetUpdate(h);
    EXPECT_EQ(disconnects.size(), 2u);
    EXPECT_EQ(connects.size(), 3u);
}

TEST_F(Session, ScriptedRepliesComeInOrderAndTheirHangUpAfterThem) {
    // Command 10 is answered with two frames, 20 with one and then a hang-up. Scripted commands
    // are not echoed, so exactly three frames come back.
    server.Reply(10, {{11, "welcome"}, {12, std::string("\0\1", 2)}});
    server.Reply(20, {{21, "bye"}});
    server.CloseAfter(20);
    const int id = Connect();
    ASSERT_TRUE(Send(id, 10, "login"));
    ASSERT_TRUE(Send(id, 20, "logout"));
    ASSERT_TRUE(PumpUntil([&] { return disconnects.size() == 1; }));
    const std::string sid = std::to_string(id);
    ASSERT_EQ(receives.size(), 3u);
    EXPECT_EQ(receives[0].args, (std::vector<std::string>{sid, "11", "welcome", "nil"}));
    EXPECT_EQ(receives[1].args, (std::vector<std::string>{sid, "12", std::string("\0\1", 2), "nil"}));
    EXPECT_EQ(receives[2].args, (std::vector<std::string>{sid, "21", "bye", "nil"}));
    EXPECT_EQ(disconnects[0].args, (std::vector<std::string>{sid, "closed"}));
    EXPECT_LT(connects[0].order, receives[0].order);
    EXPECT_LT(receives[2].order, disconnects[0].order) << "the hang-up overtook the frames before it";
}

TEST_F(Session, AFloodTheMainThreadDoesNotTakeIsHeldBackAndThenDeliveredWhole) {
    const int id = Connect();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(GameServer::WaitUntil([&] { return server.Accepted() == 1; }));
    // More than the receive cap, while nobody calls Update.
    constexpr int kFrames = 200;
    // 200 frames of 40960 bytes are 8192000 bytes of payload, enough to fill the session's receive
    // side while nothing takes frames out.
    const std::string body = Bytes(40 * 1024, 5);
    std::string burst;
    for (int i = 0; i < kFrames; ++i) burst += testsupport::EncodeFrame(i, body);
    server.SendRaw(0, burst);
    // No Update runs meanwhile, so the loop reaches its cap and has to stop taking frames from
    // this connection.
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(PumpUntil([&] { return receives.size() == kFrames; }, 10s)) << receives.size();
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(receives[i].args[1], std::to_string(i));
        EXPECT_EQ(receives[i].args[2].size(), body.size());
    }
    // Being held back must only delay the peer: a connection that went over the receive cap is not
    // ended for it.
    EXPECT_TRUE(disconnects.empty());
}

TEST_F(Session, HandlerErrorsGoToTheErrorHandlerAndHandlersMayCallTheSession) {
    // A script-side send, as the shell's bridge would offer it.
    lua_pushlightuserdata(lua.L(), h);
    lua_pushcclosure(
        lua.L(),
        [](lua_State* L) {
            // The handle travels as the closure's upvalue, so a script passes only id, command and
            // payload. The payload is read with its length and may hold zero bytes.
            size_t len = 0;
            const char* data = luaL_checklstring(L, 3, &len);
            lua_pushboolean(L,
                            NetSend(lua_touserdata(L, lua_upvalueindex(1)), static_cast<int>(luaL_checkinteger(L, 1)),
                                    static_cast<int>(luaL_checkinteger(L, 2)), data, static_cast<uint32_t>(len)));
            return 1;
        },
        1);
    lua_setglobal(lua.L(), "send");
    // The counter goes up before the error is raised, so the failed call counts too. The second
    // call sends from inside a handler, that is from within NetUpdate, and the echo of that frame
    // makes the third call.
    lua.Run(R"(
        calls = 0
        function onReceive(id, cmd, payload, name)
            calls = calls + 1
            if calls == 1 then error("handler failed on purpose") end
            if calls == 2 then assert(send(id, 3, "from the handler")) end
        end)");
    std::vector<HandlerCall> none;
    NetRegisterLuaHandler(h, lua.Recorder(connects), lua.Recorder(none), lua.RefGlobal("onReceive"));
    const int id = Connect();
    ASSERT_TRUE(Send(id, 1, "a"));
    ASSERT_TRUE(Send(id, 2, "b"));
    ASSERT_TRUE(PumpUntil([&] {
        lua_getglobal(lua.L(), "calls");
        lua_Integer n = lua_tointeger(lua.L(), -1);
        // Takes the value off again on every pass; otherwise the check for an empty stack at the
        // end would fail through the test's own doing.
        lua_pop(lua.L(), 1);
        return n == 3;  // the echo of the handler's own send came back too
    }));
    // Exactly one error, although three calls were made: a failing handler neither stops later
    // frames nor is lost without a report.
    EXPECT_EQ(lua.Errors(), 1);
    EXPECT_NE(lua.LastError().find("on purpose"), std::string::npos);
    ASSERT_EQ(server.Received().size(), 3u);
    EXPECT_EQ(server.Received()[2].payload, "from the handler");
    EXPECT_EQ(lua_gettop(lua.L()), 0) << "the stack was left unbalanced";
}

namespace {
// Calls a stack entry the way the bridge's raw function does: the bridge object at index 1,
// then the script's arguments. Checks the entry left the stack as it was.
template <class Push>
int CallStackEntry(native::Entry<int(void*, lua_State*)>& entry, void* h, lua_State* L, Push push) {
    lua_settop(L, 0);
    lua_newtable(L);  // the bridge object
    push(L);
    // Taken after the arguments are pushed. The entry gives its answer as an int and must leave
    // nothing on the Lua stack and remove nothing, whether it accepts or refuses.
    const int top = lua_gettop(L);
    int result = entry(h, L);
    EXPECT_EQ(lua_gettop(L), top);
    lua_settop(L, 0);
    return result;
}
}  // namespace

TEST_F(Session, ScriptsNameCommandsAndSendFromTheirOwnStack) {
    lua_State* L = lua.L();
    // Registers a name for a command and gives 1 when it is taken, 0 when it is refused.
    auto reg = [&](lua_Integer cmd, const char* name) {
        return CallStackEntry(NetRegisterLuaProtocal, h, L, [&](lua_State* S) {
            lua_pushinteger(S, cmd);
            lua_pushstring(S, name);
        });
    };
    EXPECT_EQ(reg(10, "Login"), 1);
    EXPECT_EQ(reg(11, "Chat"), 1);
    EXPECT_EQ(reg(12, "Chat"), 1);  // the name moves to 12: 11 has no name now
    EXPECT_EQ(reg(10, ""), 0);
    EXPECT_EQ(CallStackEntry(NetRegisterLuaProtocal, h, L, [](lua_State* S) { lua_pushstring(S, "Login"); }), 0);
    EXPECT_EQ(CallStackEntry(NetRegisterLuaProtocal, h, L,
                             [](lua_State* S) {
                                 // A number that is not whole is refused rather than cut down to
                                 // command 1.
                                 lua_pushnumber(S, 1.5);
                                 lua_pushstring(S, "Half");
                             }),
              0);

    const int id = Connect();
    ASSERT_GT(id, 0);
    // The command goes in by name or by number, as `pushCmd` decides. A negative `length` leaves
    // the optional fourth argument out, which sends the whole payload.
    auto send = [&](auto pushCmd, const std::string& payload, int length) {
        return CallStackEntry(NetSendLuaProtocal, h, L, [&](lua_State* S) {
            lua_pushinteger(S, id);
            pushCmd(S);
            lua_pushlstring(S, payload.data(), payload.size());
            if (length >= 0) lua_pushinteger(S, length);
        });
    };
    auto byName = [](const char* n) { return [n](lua_State* S) { lua_pushstring(S, n); }; };
    auto byId = [](lua_Integer c) { return [c](lua_State* S) { lua_pushinteger(S, c); }; };
    const std::string bin("a\0b\0c", 5);
    EXPECT_EQ(send(byName("Login"), bin, -1), 1);
    // Sends only the first 5 of 11 bytes, so "hello" comes back.
    EXPECT_EQ(send(byId(12), "hello world", 5), 1);
    // Command 11 lost its name to 12 but can still be sent by number; its echo then arrives with
    // nil for the name.
    EXPECT_EQ(send(byId(11), "", -1), 1);
    EXPECT_EQ(send(byName("Nope"), "x", -1), 0) << "unknown name";
    EXPECT_EQ(send(byId(12), "abc", 4), 0) << "a length beyond the payload";
    EXPECT_EQ(send(byId(12), "abc", -1), 1);  // no length: the whole payload
    EXPECT_EQ(CallStackEntry(NetSendLuaProtocal, h, L, [](lua_State* S) { lua_pushstring(S, "1"); }), 0);
    EXPECT_EQ(CallStackEntry(NetSendLuaProtocal, h, L,
                             [&](lua_State* S) {
                                 lua_pushinteger(S, id);
                                 lua_pushinteger(S, 12);
                                 lua_newtable(S);
                             }),
              0)
        << "a payload that is not a string";
    EXPECT_EQ(CallStackEntry(NetSendLuaProtocal, nullptr, L,
                             [&](lua_State* S) {
                                 lua_pushinteger(S, id);
                                 lua_pushinteger(S, 12);
                             }),
              0);

    // Four of the sends were accepted, so four echoes come. A refused send that had gone out all
    // the same would shift or add a frame here.
    ASSERT_TRUE(PumpUntil([&] { return receives.size() == 4; }));
    const std::vector<std::vector<std::string>> expected = {
        {std::to_string(id), "10", bin, "Login"},
        {std::to_string(id), "12", "hello", "Chat"},
        {std::to_string(id), "11", "", "nil"},
        {std::to_string(id), "12", "abc", "Chat"},
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(receives[i].args, expected[i]) << "frame " << i;
}

TEST(SessionHandles, UnknownHandlesDoNothing) {
    int dummy = 0;
    // Besides null, the address of an int that NetCreate never returned. The entries have to
    // recognise a handle as their own before they use what it points to.
    for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(&dummy)}) {
        NetStart(bad);
        NetUpdate(bad);
        NetUpdateThread(bad);  // returns at once
        NetStopThread(bad);
        NetStop(bad);
        NetDisconnect(bad, 1);
        NetRegisterLuaState(bad, nullptr, 0);
        NetRegisterLuaHandler(bad, 1, 2, 3);
        EXPECT_EQ(NetConnect(bad, "127.0.0.1", 1), 0);
        EXPECT_EQ(NetConnectAsyn(bad, "127.0.0.1", 1, 10), 0);
        EXPECT_EQ(NetSend(bad, 1, 1, "x", 1), 0);
        // The Lua state is null as well, so the handle has to be checked before the stack is
        // touched.
        EXPECT_EQ(NetRegisterLuaProtocal(bad, nullptr), 0);
        EXPECT_EQ(NetSendLuaProtocal(bad, nullptr), 0);
    }
}
