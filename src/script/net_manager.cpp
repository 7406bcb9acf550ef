/*
 * Keeps two threads around one library service. Start hands over the script state and handlers
 * before it starts the input/output thread, and starts the heartbeat last; Stop takes them down in
 * the reverse order. The connection and protocol calls pass through to the library with the
 * service pointer. The heartbeat loop shares its settings with their setters under one mutex,
 * which it gives up only while it waits.
 */
#include "script/net_manager.h"

#include <exception>
#include <string_view>

#include <lauxlib.h>
#include <lua.h>

#include "platform/engine/log.h"
#include "platform/lua/error.h"
#include "platform/lua/stack.h"
#include "script/net_work_dll.h"
#include "script/script_manager.h"

namespace GameClient {

using GamePlugins::NetWorkDll;

namespace {

// A text with a NUL would reach the library cut short at it: refuse it rather than connect
// somewhere else than asked.
bool IsPlainText(const std::string& text, const char* what) {
    if (text.find('\0') == std::string::npos) return true;
    engine::Debug::LogError(std::string("NetManager: ") + what + " refused: the address holds a NUL character");
    return false;
}

// The shared part of the two raw functions: the instance at index 1, then the entry, which
// reads the rest of the calling state's stack.
int CallProtocolEntry(lua_State* L, const native::Entry<int(void*, lua_State*)>& entry) {
    int truth = 0;
    try {
        auto* self = scriptbind::Get<NetManager*>(L, 1);
        // The pointer is compared with the one instance before it is used, so NetPtr is not called
        // through null or a stray pointer.
        if (self != &NetManager::GetInstance())
            throw scriptbind::ArgumentError(1, "GameClient.NetManager expected, got " + scriptbind::TypeNameAt(L, 1));
        truth = entry(self->NetPtr(), L);
    } catch (const std::exception& e) {
        return scriptbind::ErrorResult(L, e);
    }
    // The entry has worked on this same stack, so room for the two results is asked for after it.
    // Lua takes the top two values as results, whatever lies below them.
    luaL_checkstack(L, 2, nullptr);
    lua_pushboolean(L, 1);
    lua_pushboolean(L, truth);
    return 2;
}

}  // namespace

// _clock is never null: it starts as the steady clock and SetClock replaces null with it.
// HeartBeatLoop relies on this and dereferences it unchecked.
NetManager::NetManager() : _clock(&SteadyHeartBeatClock()) {}

void NetManager::Start() {
    if (!_netPtr.load()) {
        void* service = NetWorkDll::NetWork_Create();
        if (!service) {
            engine::Debug::LogError("NetManager: the network service could not be created (NetWork_Create gave none)");
            return;
        }
        // Stored before either thread is started, so the heartbeat does not read a null service.
        _netPtr.store(service);
    }
    void* service = _netPtr.load();
    auto& host = ScriptManager::GetInstance();
    if (_luaState != host.GetLuaState()) {
        NetWorkDll::NetWork_RegisterLuaState(service, host.GetLuaState(), host.GetLuaErrorHandler());
        _luaState = host.GetLuaState();
        // Handlers that scripts registered before the service existed are handed over now.
        NetWorkDll::NetWork_RegisterLuaHandler(service, _connectFunc.RegistryRef(), _disconnectFunc.RegistryRef(),
                                               _recvFunc.RegistryRef());
    }
    // The library's stop is sticky until NetWork_Start, so a Start after Stop starts the
    // service again, and with it a new loop.
    if (!_thread.joinable()) {
        NetWorkDll::NetWork_Start(service);
        // An exception leaving a thread's function would end the process, so it is logged here. A
        // loop that ended by itself leaves the thread joinable, so Start makes a new one only
        // after Stop has joined it.
        _thread = std::thread([service] {
            try {
                NetWorkDll::NetWork_UpdateThread(service);
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("NetManager: the input/output loop ended: ") + e.what());
            }
        });
    }
    if (!_heartBeatThread.joinable()) StartHeartBeat();
}

void NetManager::Update() { NetWorkDll::NetWork_Update(_netPtr.load()); }

void NetManager::Stop() {
    // The heartbeat first: once it is joined nothing sends from another thread.
    StopHeartBeat();
    void* service = _netPtr.load();
    if (!service) return;
    // The loop blocks its thread, so it is told to end before the join, which would otherwise wait
    // on a loop still running. The service is stopped once that thread is gone.
    NetWorkDll::NetWork_StopThread(service);
    if (_thread.joinable()) _thread.join();
    NetWorkDll::NetWork_Stop(service);
}

int NetManager::Connect(const std::string& ip, uint16_t port) {
    if (!IsPlainText(ip, "Connect")) return 0;
    return NetWorkDll::NetWork_Connect(_netPtr.load(), ip.c_str(), port);
}

int NetManager::ConnectAsyn(const std::string& ip, uint16_t port, uint64_t timeout) {
    if (!IsPlainText(ip, "ConnectAsyn")) return 0;
    return NetWorkDll::NetWork_ConnectAsyn(_netPtr.load(), ip.c_str(), port, timeout);
}

void NetManager::Disconnect(int id) { NetWorkDll::NetWork_Disconnect(_netPtr.load(), id); }

void NetManager::RegisterLuaHandler(scriptbind::FunctionRef connectFunc, scriptbind::FunctionRef disconnectFunc,
                                    scriptbind::FunctionRef recvFunc) {
    // The library still holds the earlier references while the members are replaced. As it calls
    // handlers only from Update, on this same thread, none is called in between.
    _connectFunc = std::move(connectFunc);
    _disconnectFunc = std::move(disconnectFunc);
    _recvFunc = std::move(recvFunc);
    NetWorkDll::NetWork_RegisterLuaHandler(_netPtr.load(), _connectFunc.RegistryRef(), _disconnectFunc.RegistryRef(),
                                           _recvFunc.RegistryRef());
}

int NetManager::RegisterLuaProtocal(lua_State* L) {
    return CallProtocolEntry(L, NetWorkDll::NetWork_RegisterLuaProtocal);
}

int NetManager::SendProtocal(lua_State* L) { return CallProtocolEntry(L, NetWorkDll::NetWork_SendLuaProtocal); }

// ---- heartbeat

void NetManager::SetHeartBeatEnable(bool isEnable, int intervalTimeSec, int durationTimeSec) {
    // With an interval of 0 the deadline would equal the current time: the loop would never wait,
    // never release the mutex, and so block the setters and StopHeartBeat.
    if (isEnable && intervalTimeSec <= 0) {
        engine::Debug::LogError("NetManager: SetHeartBeatEnable refused: the interval must be 1 second or more, not " +
                                std::to_string(intervalTimeSec));
        return;
    }
    {
        std::lock_guard lock(_heartBeatMutex);
        _heartBeatEnable = isEnable;
        if (isEnable) {
            _heartBeatDur = durationTimeSec;
            // Widened before multiplying, since in 32 bits an interval above 2147483 seconds would
            // overflow; 5 seconds become 5000.
            _heartBeatThreadInterval = int64_t{intervalTimeSec} * 1000;
            // Switching on again while already on restarts the duration from now.
            _heartBeatStartTime = _clock->Now();
        }
    }
    _heartBeatWake.notify_all();
}

void NetManager::SetHeartBeatInfo(int netId, int cmdId) {
    // Both ids change under one lock, so a heartbeat cannot go out with the new connection and the
    // old command id.
    std::lock_guard lock(_heartBeatMutex);
    _netId = netId;
    _heartBeatCmdId = cmdId;
}

void NetManager::SetClock(const HeartBeatClock* clock) {
    {
        std::lock_guard lock(_heartBeatMutex);
        _clock = clock ? clock : &SteadyHeartBeatClock();
    }
    _heartBeatWake.notify_all();
}

void NetManager::StartHeartBeat() {
    {
        std::lock_guard lock(_heartBeatMutex);
        // An earlier StopHeartBeat leaves the flag true; uncleared, the new loop would return at
        // once.
        _heartBeatStop = false;
    }
    _heartBeatThread = std::thread([this] { HeartBeatLoop(); });
}

void NetManager::StopHeartBeat() {
    if (!_heartBeatThread.joinable()) return;
    {
        std::lock_guard lock(_heartBeatMutex);
        // Set under the mutex, so the loop cannot miss it between checking the flag and starting
        // to wait.
        _heartBeatStop = true;
    }
    _heartBeatWake.notify_all();
    // Joined with the mutex released, because the loop must take it again to wake and return.
    _heartBeatThread.join();
}

void NetManager::HeartBeatLoop() {
    std::unique_lock lock(_heartBeatMutex);
    for (;;) {
        _heartBeatWake.wait(lock, [this] { return _heartBeatStop || _heartBeatEnable; });
        if (_heartBeatStop) return;
        // With an interval of 5 and a duration of 12, sends happen at about 0, 5 and 10 seconds;
        // at 15 the test fails and the loop only sleeps. A duration of 0 sends nothing.
        if (_clock->Now() - _heartBeatStartTime < std::chrono::seconds(_heartBeatDur)) {
            // Under the lock: once SetHeartBeatEnable(false) or Stop returns, nothing more is
            // sent. The entry only queues the frame; it never waits on the network.
            try {
                NetWorkDll::NetWork_Send(_netPtr.load(), _netId, _heartBeatCmdId, _zeroBytes.data(),
                                         static_cast<uint32_t>(_zeroBytes.size()));
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("NetManager: heartbeat not sent: ") + e.what());
            }
        }
        // Measured from after the send. A wait that returns early, for instance on a setter's
        // notify, is resumed; only the deadline or a stop leaves the inner loop.
        const auto deadline = _clock->Now() + std::chrono::milliseconds(_heartBeatThreadInterval);
        while (!_heartBeatStop && _clock->Now() < deadline) _clock->WaitUntil(lock, _heartBeatWake, deadline);
        if (_heartBeatStop) return;
    }
}

NetManager::~NetManager() {
    try {
        // Joins both threads: a std::thread destroyed while still joinable ends the process.
        Stop();
        if (void* service = _netPtr.load()) {
            // The events Stop left for the next update go with no handler to call.
            NetWorkDll::NetWork_RegisterLuaHandler(service, LUA_NOREF, LUA_NOREF, LUA_NOREF);
            // Tested first because calling a missing entry throws, which would skip withdrawing
            // the script state below.
            if (NetWorkDll::NetWork_Update.Available()) NetWorkDll::NetWork_Update(service);
            NetWorkDll::NetWork_RegisterLuaState(service, nullptr, LUA_NOREF);
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("NetManager: the service was not let go: ") + e.what());
    }
}

}  // namespace GameClient
