// The network bridge against the real libtolvane and the loopback game server: real input/output
// and heartbeat threads, script handlers in the host's state, and a manual heartbeat clock.
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "game/game_server.h"
#include "manual_heartbeat_clock.h"
#include "script/net_manager.h"
#include "script_fixture.h"

using namespace GameClient;
using namespace std::chrono_literals;
using testsupport::GameFrame;
using testsupport::GameServer;

namespace {

// Built from a count and a character because a string literal would end at its first NUL. The
// tests expect exactly these four bytes as the payload of a heartbeat frame.
const std::string kZeros(4, '\0');

// One call of the scripts' `note`: its arguments as text (strings byte for byte) and the thread.
struct Note {
    // The first entry is the kind of event ('connect', 'disconnect', 'recv' or 'second'), which
    // Count compares. A call of `note` without arguments would leave it missing.
    std::vector<std::string> args;
    std::thread::id thread;
};

class NetTest : public ScriptTest {
protected:
    // The order matters: loading creates the Lua state, so the state is fetched only afterwards,
    // and the class is bound before the chunk that looks up GameClient.NetManager. `N` and `port`
    // stay as globals for the chunks of each test.
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_TRUE(Load("return {}"));
        L = host().GetLuaState();
        BindNetManager(L);
        lua_pushlightuserdata(L, this);
        // Lua calls a plain function with no object, so the fixture's address travels as the
        // closure's only upvalue and NoteFn reads it back from there.
        lua_pushcclosure(L, &NetTest::NoteFn, 1);
        lua_setglobal(L, "note");
        Run("N = GameClient.NetManager.GetInstance() port = " + std::to_string(server.Port()));
        net.SetClock(&beat);
    }

    static int NoteFn(lua_State* L) {
        auto* self = static_cast<NetTest*>(lua_touserdata(L, lua_upvalueindex(1)));
        Note n{{}, std::this_thread::get_id()};
        for (int i = 1; i <= lua_gettop(L); ++i) {
            size_t len = 0;
            // luaL_tolstring pushes the text it returns. The copy must be made before the pop,
            // while the string is still held on the stack, and it takes the length so that
            // embedded NULs survive. Without the pop the stack would grow with each pass and the
            // loop, which reads lua_gettop afresh, would not reach its end.
            const char* s = luaL_tolstring(L, i, &len);
            n.args.emplace_back(s, len);
            lua_pop(L, 1);
        }
        self->notes.push_back(std::move(n));
        return 0;
    }

    // Runs a chunk; its first result as text. A failing chunk fails the test.
    std::string Run(const std::string& code) {
        std::string out = Eval(code);
        // rfind from position 0 matches only a prefix, the one Eval puts before an error message.
        // A chunk whose own result starts with "error:" would therefore count as failed too.
        EXPECT_EQ(out.rfind("error:", 0), std::string::npos) << code << " -> " << out;
        return out;
    }
    void RegisterNoteHandlers() {
        // The functions are held in no script variable, so after this chunk scripts have no
        // reference to them. Each puts its kind first for Count.
        Run(R"(N:RegisterLuaHandler(function(id, ok) note('connect', id, ok) end,
                                    function(id, why) note('disconnect', id, why) end,
                                    function(id, cmd, data, name) note('recv', id, cmd, data, name) end))");
    }
    // Leaves the new connection in the Lua global `id`, replacing the last one, so SendMarker and
    // later chunks use the newest connection. stoi throws when the result does not start with a
    // number.
    int Connect() { return std::stoi(Run("id = N:Connect('127.0.0.1', port) return id")); }
    // A frame from the main thread on the scripts' connection `id`.
    void SendMarker(int cmd) {
        // The call gives two results, and select(2, ...) keeps the second, which tells whether the
        // frame was sent.
        EXPECT_EQ(Run("return select(2, N:SendProtocal(id, " + std::to_string(cmd) + ", 'mark'))"), "true");
    }
    // Pumps the service as the Playing state does, until `done` holds.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        // Each check of the condition runs one Update first, so handlers run on the calling thread
        // and the notes they add are seen in the same check.
        return GameServer::WaitUntil(
            [&] {
                net.Update();
                return done();
            },
            timeout);
    }
    // Hides the fixture's Count of log messages, so in these tests the name means notes only. Each
    // comparison adds 0 or 1.
    size_t Count(const char* kind) const {
        size_t n = 0;
        for (const Note& note : notes) n += note.args[0] == kind;
        return n;
    }
    static GameFrame Beat(int cmd) { return {cmd, kZeros}; }
    static GameFrame Marker(int cmd) { return {cmd, "mark"}; }
    // Deadlines count from the manual clock's starting time, not from zero: the clock starts at
    // one hour, so At(5s) is 3605 s.
    HeartBeatClock::Duration At(std::chrono::seconds s) const { return t0 + s; }

    GameServer server;
    NetManager& net = NetManager::GetInstance();
    ManualHeartBeatClock beat;
    // Members are initialised in the order they are declared, so this has to stay below `beat`.
    HeartBeatClock::Duration t0 = beat.Now();
    lua_State* L = nullptr;
    std::vector<Note> notes;
};

}  // namespace

TEST_F(NetTest, StartStopLoopsReuseOneServiceAndEachRoundTalks) {
    RegisterNoteHandlers();
    void* service = nullptr;
    for (int round = 0; round < 4; ++round) {
        net.Start();
        net.Start();  // a second Start changes nothing
        if (round == 0) service = net.NetPtr();
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(net.NetPtr(), service) << "one service for the process";
        const int id = Connect();
        ASSERT_GT(id, 0) << "round " << round;
        SendMarker(10 + round);
        // The server echoes each frame, so one marker per round brings one 'recv' note: after
        // round 2, which sends command 12, there are three.
        ASSERT_TRUE(PumpUntil([&] { return Count("recv") == static_cast<size_t>(round + 1); })) << "round " << round;
        net.Stop();
        ASSERT_TRUE(GameServer::WaitUntil([&] { return server.Open() == 0; })) << "Stop left a connection open";
        // Scripts learn at the next update that the connection is gone.
        EXPECT_EQ(Count("disconnect"), static_cast<size_t>(round));
        net.Update();
        ASSERT_EQ(Count("disconnect"), static_cast<size_t>(round + 1)) << "round " << round;
        // The reason is "local" when this side closes the connection; when the server closes it,
        // scripts get "closed" instead.
        EXPECT_EQ(notes.back().args, (std::vector<std::string>{"disconnect", std::to_string(id), "local"}));
    }
    EXPECT_EQ(server.Accepted(), 4);
    net.Stop();  // stopped already: nothing to do
    net.Stop();
}

TEST_F(NetTest, HandlersRunOnlyOnTheMainThreadFromUpdate) {
    net.Start();
    RegisterNoteHandlers();
    const int id = Connect();
    ASSERT_GT(id, 0);
    // The server counts the connection on its own side, perhaps later than Connect returns, and
    // the next line addresses it by index 0.
    ASSERT_TRUE(GameServer::WaitUntil([&] { return server.Accepted() == 1; }));
    server.Send(0, 5, std::string("push\0ed", 7));
    std::this_thread::sleep_for(100ms);  // the frame arrives and waits for Update
    // This covers the connect event as well: the connection is already made, yet its note is also
    // held back until the first Update.
    EXPECT_TRUE(notes.empty()) << "a handler ran outside Update";

    ASSERT_TRUE(PumpUntil([&] { return Count("recv") == 1; }));
    server.CloseClient(0);
    ASSERT_TRUE(PumpUntil([&] { return Count("disconnect") == 1; }));
    const std::string sid = std::to_string(id);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].args, (std::vector<std::string>{"connect", sid, "true"}));
    EXPECT_EQ(notes[1].args, (std::vector<std::string>{"recv", sid, "5", std::string("push\0ed", 7), "nil"}));
    EXPECT_EQ(notes[2].args, (std::vector<std::string>{"disconnect", sid, "closed"}));
    for (const Note& n : notes) EXPECT_EQ(n.thread, std::this_thread::get_id());
}

TEST_F(NetTest, HandlersStayRegisteredAfterScriptsDropThem) {
    net.Start();
    RegisterNoteHandlers();
    // Any function that only scripts had referred to would be gone after this.
    Run("collectgarbage() collectgarbage()");  // the bridge's references keep the functions
    ASSERT_GT(Connect(), 0);
    SendMarker(3);
    ASSERT_TRUE(PumpUntil([&] { return Count("recv") == 1; }));
    // A later registration replaces them.
    Run("N:RegisterLuaHandler(nil, nil, function(id, cmd) note('second', cmd) end)");
    SendMarker(4);
    ASSERT_TRUE(PumpUntil([&] { return Count("second") == 1; }));
    // The count is still 1 although a second frame was echoed, so the old receive handler was
    // replaced and not merely joined by the new one.
    EXPECT_EQ(Count("recv"), 1u);
}

TEST_F(NetTest, ProtocolFunctionsRefuseAnythingButTheInstanceWithoutCallingTheLibrary) {
    net.Start();
    RegisterNoteHandlers();
    ASSERT_GT(Connect(), 0);
    // The service lives for the process and keeps its names: each run names afresh.
    static int run = 0;
    const std::string name = "seven" + std::to_string(++run);
    Run("name = '" + name + "'");
    // The calls use a dot instead of a colon, so the first argument stands where the instance
    // belongs.
    const std::pair<const char*, const char*> wrong[] = {
        {"N.RegisterLuaProtocal(nil, 7, name)", "GameClient.NetManager expected, got nil"},
        {"N.RegisterLuaProtocal(7, name)", "GameClient.NetManager expected, got number"},
        {"N.SendProtocal('N', id, 7, 'x')", "GameClient.NetManager expected, got string"},
        {"N.SendProtocal(GameClient, id, 7, 'x')", "GameClient.NetManager expected, got table"},
        {"N.SendProtocal()", "GameClient.NetManager expected, got no value"},
    };
    // A refusal comes back as two results, false and a message, and does not raise. Run can
    // therefore still be used, since it fails the test on a raised error.
    for (auto& [call, message] : wrong) {
        const std::string out = Run("local ok, text = " + std::string(call) + " return tostring(ok) .. ': ' .. text");
        EXPECT_EQ(out.rfind("false: ", 0), 0u) << call << " -> " << out;
        EXPECT_NE(out.find(message), std::string::npos) << call << " -> " << out;
    }
    // The refused registration never reached the library: the name is unknown.
    EXPECT_EQ(Run("local ok, sent = N:SendProtocal(id, name, 'x') return tostring(ok) .. tostring(sent)"), "truefalse");

    EXPECT_EQ(Run("local ok, r = N:RegisterLuaProtocal(7, name) return tostring(ok) .. tostring(r)"), "truetrue");
    EXPECT_EQ(Run("local ok, s = N:SendProtocal(id, name, '\\0\\1\\2') return tostring(ok) .. tostring(s)"),
              "truetrue");
    // From a coroutine the library reads the coroutine's own stack.
    EXPECT_EQ(Run(R"(return coroutine.wrap(function(n)
                       local ok, s = N:SendProtocal(id, 8, 'coroutine', n)
                       return tostring(ok) .. tostring(s)
                     end)(2))"),
              "truetrue");
    ASSERT_TRUE(server.WaitForFrames(2));
    const std::vector<GameFrame> expected = {{7, std::string("\0\1\2", 3)}, {8, "co"}};
    EXPECT_EQ(server.Received(), expected) << "only the instance's calls sent";
    ASSERT_TRUE(PumpUntil([&] { return Count("recv") == 2; }));
    EXPECT_EQ(notes.back().args.back(), "nil");
    // The connect event is notes[0], so notes[1] is the echo of command 7, which has a name. The
    // last note is the echo of command 8, which was never named and so carries nil.
    EXPECT_EQ(notes[1].args.back(), name) << "the echo of a named command carries its name";
}

TEST_F(NetTest, ScriptsSeeTheInstanceWithAReadOnlyHandle) {
    EXPECT_EQ(Run("return rawequal(N, GameClient.NetManager.GetInstance())"), "true");
    Run("N:Start()");
    EXPECT_EQ(Run("return type(N.NetPtr)"), "userdata");
    lua_getglobal(L, "N");
    lua_getfield(L, -1, "NetPtr");
    EXPECT_EQ(lua_touserdata(L, -1), net.NetPtr());
    lua_pop(L, 2);
    // Uses Eval because the error is wanted here; Run would fail the test on it.
    EXPECT_NE(Eval("N.NetPtr = nil").find("error:"), std::string::npos) << "NetPtr is read-only";
    Run("N:Stop()");
}

// ---- heartbeat

TEST_F(NetTest, HeartbeatSendsAtOnceAndEachIntervalWhileLessThanTheDurationHasPassed) {
    net.Start();
    const int id = Connect();
    ASSERT_GT(id, 0);
    net.SetHeartBeatInfo(id, 77);
    net.SetHeartBeatEnable(true, 5, 10);  // the thread waits at its gate: it sends at once
    ASSERT_TRUE(server.WaitForFrames(1));
    // The thread sets its next deadline from the time it reads, so the test lets it fall asleep
    // before it moves the clock. A step taken too early would shift the deadline to 10 s and this
    // wait would time out.
    ASSERT_TRUE(beat.WaitForSleeper(At(5s)));
    beat.Advance(5s);
    ASSERT_TRUE(server.WaitForFrames(2));
    ASSERT_TRUE(beat.WaitForSleeper(At(10s)));
    beat.Advance(5s);  // 10 s passed: not less than the duration
    ASSERT_TRUE(beat.WaitForSleeper(At(15s))) << "it keeps waking at the interval";
    // The marker proves that no heartbeat was sent at 10 s: an extra one would have been the third
    // frame, ahead of the marker.
    SendMarker(99);
    ASSERT_TRUE(server.WaitForFrames(3));
    EXPECT_EQ(server.Received(), (std::vector<GameFrame>{Beat(77), Beat(77), Marker(99)}));

    // Off: the thread finishes its sleep and blocks at the gate. On again: a new start time.
    net.SetHeartBeatEnable(false, 0, 0);
    beat.Advance(5s);
    net.SetHeartBeatInfo(id, 78);
    net.SetHeartBeatEnable(true, 2, 3);
    ASSERT_TRUE(server.WaitForFrames(4));
    // The switch came at 15 s, so with interval 2 the thread sleeps until 17 s. There 2 s have
    // passed, less than the duration of 3, and it sends; at 19 s 4 s have passed and it only
    // sleeps on to 21 s.
    ASSERT_TRUE(beat.WaitForSleeper(At(17s)));
    beat.Advance(2s);
    ASSERT_TRUE(server.WaitForFrames(5));
    ASSERT_TRUE(beat.WaitForSleeper(At(19s)));
    beat.Advance(2s);
    ASSERT_TRUE(beat.WaitForSleeper(At(21s)));
    SendMarker(98);
    ASSERT_TRUE(server.WaitForFrames(6));
    const auto got = server.Received();
    EXPECT_EQ(std::vector<GameFrame>(got.begin() + 3, got.end()),
              (std::vector<GameFrame>{Beat(78), Beat(78), Marker(98)}));
}

TEST_F(NetTest, HeartbeatSwitchedOnBeforeStartCountsFromTheSwitch) {
    net.SetHeartBeatEnable(true, 5, 60);
    beat.Advance(50s);
    net.Start();  // the gate opens with the thread; its first pass has no connection yet
    // The deadline is the interval after the current time, 50 + 5, even though the duration counts
    // from the switch at 0 s.
    ASSERT_TRUE(beat.WaitForSleeper(At(55s)));
    const int id = Connect();
    ASSERT_GT(id, 0);
    net.SetHeartBeatInfo(id, 70);
    beat.Advance(5s);
    ASSERT_TRUE(server.WaitForFrames(1));
    ASSERT_TRUE(beat.WaitForSleeper(At(60s)));
    beat.Advance(5s);  // 60 s after the switch, though only 10 s after Start
    ASSERT_TRUE(beat.WaitForSleeper(At(65s)));
    SendMarker(99);
    ASSERT_TRUE(server.WaitForFrames(2));
    // Had the duration counted from Start, only 10 of the 60 s would have passed at the last step
    // and a second heartbeat would stand before the marker.
    EXPECT_EQ(server.Received(), (std::vector<GameFrame>{Beat(70), Marker(99)}));
}

TEST_F(NetTest, HeartbeatRefusesIntervalsUnderASecondAndTakesLongOnesWhole) {
    net.Start();
    const int id = Connect();
    ASSERT_GT(id, 0);
    net.SetHeartBeatInfo(id, 77);
    for (int interval : {0, -1, INT_MIN}) {
        // Cleared for each interval, so that an earlier refusal cannot satisfy the check for this
        // one.
        logs.clear();
        net.SetHeartBeatEnable(true, interval, 10);
        EXPECT_TRUE(Logged(engine::LogType::Error, "SetHeartBeatEnable refused")) << interval;
    }
    SendMarker(99);
    ASSERT_TRUE(server.WaitForFrames(1));
    // Gives a wrongly started heartbeat time to arrive, since its absence cannot be waited for.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(server.Received(), (std::vector<GameFrame>{Marker(99)})) << "a refused switch sent a heartbeat";

    // 3,000,000 s and INT_MAX s are more milliseconds than 32 bits hold.
    for (int interval : {3000000, INT_MAX}) {
        // Taken before the switch because the server's count runs on over the rounds. The first
        // heartbeat goes out at once, and the sleep must then last the whole interval: 3,000,000 s
        // is 3,000,000,000 ms, above the signed 32-bit limit of 2,147,483,647.
        const auto before = server.Frames();
        const auto now = beat.Now();
        net.SetHeartBeatEnable(true, interval, 10);
        ASSERT_TRUE(server.WaitForFrames(before + 1));
        EXPECT_TRUE(beat.WaitForSleeper(now + std::chrono::seconds(interval))) << interval;
        net.SetHeartBeatEnable(false, 0, 0);
        net.Stop();  // ends the long sleep at once
        net.Start();
        ASSERT_GT(Connect(), 0);
        // The restart made a new connection with a new id, so the heartbeat has to be pointed at
        // it before the next round.
        net.SetHeartBeatInfo(std::stoi(Run("return id")), 77);
    }
}

TEST_F(NetTest, StopEndsTheHeartbeatPromptlyAsleepOrAtItsGateAndStartRestartsEverything) {
    net.SetClock(nullptr);  // the steady clock: a real hour-long sleep
    for (bool enabled : {true, false}) {
        // Switched off before Start, so the new thread finds its gate closed and blocks there
        // instead of sleeping on the clock.
        if (!enabled) net.SetHeartBeatEnable(false, 0, 0);
        net.Start();
        const int id = Connect();
        ASSERT_GT(id, 0);
        net.SetHeartBeatInfo(id, 60);
        if (enabled) {
            const auto before = server.Frames();
            net.SetHeartBeatEnable(true, 3600, 7200);
            // The first heartbeat's arrival shows that the thread has passed its gate and is on
            // its way into the hour-long sleep.
            ASSERT_TRUE(server.WaitForFrames(before + 1));
        } else {
            std::this_thread::sleep_for(20ms);  // the new thread reaches its gate
        }
        const auto start = std::chrono::steady_clock::now();
        net.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << (enabled ? "asleep" : "at the gate");
    }
    // A restart runs the service, its loop and the heartbeat again.
    net.Start();
    const int id = Connect();
    ASSERT_GT(id, 0) << "the service did not start again";
    RegisterNoteHandlers();
    net.SetHeartBeatInfo(id, 61);
    net.SetHeartBeatEnable(true, 3600, 7200);
    // Echoes the stopped rounds had queued come first, then their disconnects.
    const std::vector<std::string> echo{"recv", std::to_string(id), "61", kZeros, "nil"};
    // The first updates may deliver nothing, and back() on an empty vector is undefined, hence the
    // check for empty. Only the last note is compared because older events come before this echo.
    ASSERT_TRUE(PumpUntil([&] { return !notes.empty() && notes.back().args == echo; }))
        << "no heartbeat echo after the restart";
}

TEST_F(NetTest, StopWhileConnectingEndsPromptlyAndTheRestartedServiceConnects) {
    testsupport::StalledListener stalled;
    ASSERT_TRUE(stalled.Stalled());
    net.Start();
    RegisterNoteHandlers();
    // The long timeout makes sure that a prompt end comes from Stop and not from the attempt
    // running out by itself.
    const int pending = net.ConnectAsyn("127.0.0.1", stalled.Port(), 60000);
    ASSERT_GT(pending, 0);
    std::this_thread::sleep_for(20ms);
    const auto start = std::chrono::steady_clock::now();
    net.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    net.Start();
    const int id = Connect();
    // Ids go on rising across a restart, so a late event of the abandoned attempt cannot be
    // mistaken for one of the new connection.
    ASSERT_GT(id, pending);
    ASSERT_TRUE(PumpUntil([&] { return Count("connect") == 2; }));
    // The attempt that Stop cut short is still reported to scripts, as a failed connect, and ahead
    // of the new connection's success.
    EXPECT_EQ(notes[0].args, (std::vector<std::string>{"connect", std::to_string(pending), "false"}));
    EXPECT_EQ(notes[1].args, (std::vector<std::string>{"connect", std::to_string(id), "true"}));
}

TEST_F(NetTest, ConnectRefusesAnAddressWithANul) {
    net.Start();
    // Read as a C string, the address would end at the NUL and reach the loopback server, so
    // Accepted staying 0 shows that no shortened address was used. The second call has the NUL as
    // its last byte, at length 10.
    EXPECT_EQ(net.Connect(std::string("127.0.0.1\0.9", 12), server.Port()), 0);
    EXPECT_EQ(net.ConnectAsyn(std::string("127.0.0.1\0", 10), server.Port(), 100), 0);
    EXPECT_TRUE(Logged(engine::LogType::Error, "holds a NUL"));
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(NetTest, HeartbeatAndMainThreadSendOnOneConnection) {
    net.Start();
    const int id = Connect();
    ASSERT_GT(id, 0);
    net.SetHeartBeatInfo(id, 77);
    // The duration is far longer than the 30 s the clock moves in this test, so the heartbeat
    // stays active throughout.
    net.SetHeartBeatEnable(true, 1, 1000000);
    constexpr int kMain = 300;
    for (int i = 0; i < kMain; ++i) {
        // Binary payloads of every length up to a few hundred bytes, NULs included.
        const std::string sent =
            Run("return select(2, N:SendProtocal(id, " + std::to_string(1000 + i) + ", string.rep(string.char(" +
                std::to_string(i % 256) + "), " + std::to_string(i) + ")))");
        ASSERT_EQ(sent, "true") << i;
        // Moves the clock without waiting for the thread to sleep, so that heartbeats fall among
        // the main thread's sends. How many go out therefore varies, and the end of the test asks
        // for at least one.
        if (i % 10 == 0) beat.Advance(1s);
    }
    // Counts only frames that are not heartbeats; the main thread's commands run from 1000 to 1299
    // and never equal 77.
    ASSERT_TRUE(GameServer::WaitUntil([&] {
        int main = 0;
        for (const GameFrame& f : server.Received()) main += f.cmd != 77;
        return main == kMain;
    }));
    net.Stop();  // no heartbeat after this
    int next = 0, beats = 0;
    for (const GameFrame& f : server.Received()) {
        if (f.cmd == 77) {
            EXPECT_EQ(f.payload, kZeros);
            ++beats;
            continue;
        }
        // Heartbeats may stand anywhere between them, but the main thread's frames must keep their
        // own order. Frame 256, for example, must hold 256 NULs, and frame 0 is empty.
        ASSERT_EQ(f.cmd, 1000 + next) << "main-thread frames out of order";
        EXPECT_EQ(f.payload, std::string(static_cast<size_t>(next), static_cast<char>(next % 256)));
        ++next;
    }
    EXPECT_EQ(next, kMain);
    EXPECT_GE(beats, 1);
}
