// The shell's bridge to the game core's network service (net_work_dll.h). It creates the
// service once, hands it the script host's state, runs the library's blocking input/output
// loop on a thread of its own, passes the scripts' connect, disconnect and send requests
// through, keeps the scripts' connect, disconnect and receive handlers, and runs a heartbeat
// thread that sends a fixed message of four zero bytes at an interval for a limited time after
// scripts switch it on.
//
//   constructed --Start--> service running, heartbeat waiting at its gate
//               --Stop---> heartbeat ended and joined, loop ended and joined, service stopped
//               --Start--> the same service running again, a new heartbeat thread
//
// Every operation runs on the main thread, and so does every script handler: the library calls
// them from Update only. The heartbeat thread shares its fields with the main thread under
// _heartBeatMutex; _heartBeatWake tells it that the gate opened or that it is to end.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/singleton.h"
#include "platform/lua/reference.h"
#include "script/heartbeat_clock.h"

struct lua_State;

namespace GameClient {

class NetManager : public Singleton<NetManager> {
public:
    using Singleton::GetInstance;
    // Stop, then the service, which the library keeps for the process, is left calling none
    // of the handlers and no script state: its state may close after this manager.
    ~NetManager();

    // The service, null until the first Start created it; then held for the process.
    void* NetPtr() const { return _netPtr.load(); }

    // Creates the service at the first call; hands it the host's script state whenever that is
    // a state it was not given yet; starts the service and its input/output thread unless they
    // run; starts the heartbeat thread unless it runs. A second Start changes nothing.
    void Start();
    // The per-frame pump: delivers the library's events to the script handlers.
    void Update();
    // Ends the heartbeat (at once, also while it sleeps or waits at its gate) and waits for it,
    // then ends the input/output loop, waits for it, and stops the service, which drops every
    // connection. The service stays for a later Start. Before any Start it does nothing.
    void Stop();

    // A blocking connect: the new connection id, or 0 (the library's result). Both connects
    // refuse an address holding a NUL (logged, 0): the library would read it cut short.
    int Connect(const std::string& ip, uint16_t port);
    // Starts a connection and returns its id at once; the connect handler hears how it went.
    int ConnectAsyn(const std::string& ip, uint16_t port, uint64_t timeout);
    void Disconnect(int id);

    // Switching on takes the interval and the duration, and the start time now: from then the
    // heartbeat sends every intervalTimeSec seconds while less than durationTimeSec seconds
    // have passed, then keeps waking at the interval without sending. An interval under one
    // second is refused (logged) and changes nothing. Switching off closes the gate and keeps
    // the other settings; the arguments are then not used.
    void SetHeartBeatEnable(bool isEnable, int intervalTimeSec, int durationTimeSec);
    // The connection and the command id the heartbeat is sent with.
    void SetHeartBeatInfo(int netId, int cmdId);

    // Keeps the three functions (so their registry references stay valid; a later call
    // replaces them) and hands the library their references; before the first Start, Start
    // hands them over.
    void RegisterLuaHandler(scriptbind::FunctionRef connectFunc, scriptbind::FunctionRef disconnectFunc,
                            scriptbind::FunctionRef recvFunc);

    // Raw script functions, called on the instance: obj:RegisterLuaProtocal(cmd, name) and
    // obj:SendProtocal(id, cmd or name, payload[, length]). The library reads the arguments
    // after the instance from the calling state's stack, so a call from a coroutine reads its
    // own. Results: true and the library's truth; false and the error's text, without calling
    // the library, when the first argument is not the NetManager.
    static int RegisterLuaProtocal(lua_State* L);
    static int SendProtocal(lua_State* L);

    // The clock of the heartbeat; null restores the steady clock. Set it while the heartbeat is
    // off: a start time taken on one clock means nothing on another. Not owned.
    void SetClock(const HeartBeatClock* clock);

private:
    friend class Singleton<NetManager>;
    NetManager();

    void StartHeartBeat();
    void StopHeartBeat();
    void HeartBeatLoop();

    // Written by Start only, read by the heartbeat too.
    std::atomic<void*> _netPtr{nullptr};
    lua_State* _luaState = nullptr;  // the state the service was given
    scriptbind::FunctionRef _connectFunc;
    scriptbind::FunctionRef _disconnectFunc;
    scriptbind::FunctionRef _recvFunc;
    std::thread _thread;
    std::thread _heartBeatThread;

    // Guarded by _heartBeatMutex.
    std::mutex _heartBeatMutex;
    std::condition_variable _heartBeatWake;
    int _heartBeatDur = 0;                 // seconds
    int64_t _heartBeatThreadInterval = 0;  // milliseconds, up to INT_MAX seconds' worth
    HeartBeatClock::Duration _heartBeatStartTime{0};
    int _netId = 0;
    int _heartBeatCmdId = 0;
    bool _heartBeatEnable = false;  // the gate: open while switched on
    bool _heartBeatStop = false;    // the thread is to end
    const HeartBeatClock* _clock;

    // The heartbeat's message: the four bytes of the 32-bit integer 0, sent as bytes.
    static constexpr std::array<char, 4> _zeroBytes{};
};

// The script view, "GameClient.NetManager": GetInstance (static), NetPtr (read-only), the
// operations above but the clock, and the two raw functions on the instance.
void BindNetManager(lua_State* L);

}  // namespace GameClient
