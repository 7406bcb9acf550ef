// NetWork_ entries: the network session (net_session.h) and its script handlers.
//
// Script handlers run only inside NetWork_Update, on the main thread, on the state given to
// NetWork_RegisterLuaState, each in a protected call with the registered error handler:
//
//   connect(id, ok)                   ok is false when the connection could not be made
//   disconnect(id, reason)            "closed", "error", "oversized" or "local" (NetWork_Disconnect
//                                     or NetWork_Stop)
//   receive(id, cmd, payload, name)   payload: the frame's bytes as a string; name: the name
//                                     given to cmd by RegisterLuaProtocal, or nil
//
// The two stack entries read their arguments from the calling script state, after the bridge
// object at index 1, and leave the stack as they found it:
//
//   RegisterLuaProtocal(cmd, name)                 names a command (a later call replaces)
//   SendLuaProtocal(id, cmd or name, payload[, length])
//                                                  sends payload (a string, or nil for none),
//                                                  or only its first `length` bytes
#include <climits>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>

#include "platform/native/tolvane/export.h"
#include "platform/native/tolvane/handle_table.h"
#include "platform/native/tolvane/log.h"
#include "platform/native/tolvane/net_session.h"
#include "platform/native/tolvane/script_call.h"

namespace {
using tolvane::net::Event;
using tolvane::net::EventKind;

constexpr size_t kMaxProtocolNames = 4096;
constexpr size_t kMaxProtocolNameBytes = 128;

struct NetService {
    tolvane::net::Session session;
    // Main thread only, like the script state.
    tolvane::ScriptTarget target;
    int onConnect = LUA_NOREF, onDisconnect = LUA_NOREF, onReceive = LUA_NOREF;
    std::unordered_map<int32_t, std::string> names;
    std::unordered_map<std::string, int32_t> cmds;
    bool updating = false;
};

using Services = tolvane::HandleTable<NetService>;

NetService* Find(void* handle) { return Services::Get().Find(handle); }

bool IntArg(lua_State* L, int index, int64_t lo, int64_t hi, int64_t& out) {
    if (lua_type(L, index) != LUA_TNUMBER) return false;
    int isInt = 0;
    lua_Integer v = lua_tointegerx(L, index, &isInt);
    if (!isInt || v < lo || v > hi) return false;
    out = v;
    return true;
}

void Deliver(NetService& s, const Event& e) {
    switch (e.kind) {
        case EventKind::Connected:
            tolvane::CallScript(s.target, s.onConnect, "NetWork connect", [&](lua_State* L) {
                lua_pushinteger(L, e.id);
                lua_pushboolean(L, e.ok);
                return 2;
            });
            break;
        case EventKind::Disconnected:
            tolvane::CallScript(s.target, s.onDisconnect, "NetWork disconnect", [&](lua_State* L) {
                lua_pushinteger(L, e.id);
                lua_pushstring(L, e.reason);
                return 2;
            });
            break;
        case EventKind::Received:
            tolvane::CallScript(s.target, s.onReceive, "NetWork receive", [&](lua_State* L) {
                lua_pushinteger(L, e.id);
                lua_pushinteger(L, e.cmd);
                lua_pushlstring(L, e.payload.data(), e.payload.size());
                auto it = s.names.find(e.cmd);
                if (it == s.names.end())
                    lua_pushnil(L);
                else
                    lua_pushlstring(L, it->second.data(), it->second.size());
                return 4;
            });
            break;
    }
}

void LogFailure(const char* entry, const std::exception& e) { tolvane::LogFailure("NetWork", entry, e); }
}  // namespace

TOLVANE_API void* NetWork_Create() {
    try {
        auto s = std::make_unique<NetService>();
        if (!s->session.Valid()) {
            tolvane::Log("NetWork: Create failed: no wake-up descriptor");
            return nullptr;
        }
        return Services::Get().Add(std::move(s));
    } catch (const std::exception& e) {
        LogFailure("Create", e);
        return nullptr;
    }
}

TOLVANE_API void NetWork_Start(void* h) {
    if (NetService* s = Find(h)) s->session.Start();
}

TOLVANE_API void NetWork_UpdateThread(void* h) {
    NetService* s = Find(h);
    if (!s) return;
    try {
        s->session.RunLoop();
    } catch (const std::exception& e) {
        LogFailure("UpdateThread", e);
    }
}

TOLVANE_API void NetWork_StopThread(void* h) {
    if (NetService* s = Find(h)) s->session.StopThread();
}

TOLVANE_API void NetWork_Stop(void* h) {
    if (NetService* s = Find(h)) s->session.Stop();
}

TOLVANE_API int NetWork_Connect(void* h, const char* ip, uint16_t port) {
    NetService* s = Find(h);
    if (!s) return 0;
    try {
        return s->session.Connect(ip, port);
    } catch (const std::exception& e) {
        LogFailure("Connect", e);
        return 0;
    }
}

TOLVANE_API int NetWork_ConnectAsyn(void* h, const char* ip, uint16_t port, uint64_t timeoutMs) {
    NetService* s = Find(h);
    if (!s) return 0;
    try {
        return s->session.ConnectAsync(ip, port, timeoutMs);
    } catch (const std::exception& e) {
        LogFailure("ConnectAsyn", e);
        return 0;
    }
}

// Safe from the heartbeat thread beside the main thread. `data` is bytes: `datalen` says how
// many, whatever they hold (NULs included).
TOLVANE_API int NetWork_Send(void* h, int id, int cmd, const char* data, uint32_t datalen) {
    NetService* s = Find(h);
    if (!s) return 0;
    try {
        return s->session.Send(id, cmd, data, datalen) ? 1 : 0;
    } catch (const std::exception& e) {
        LogFailure("Send", e);
        return 0;
    }
}

TOLVANE_API void NetWork_Disconnect(void* h, int id) {
    NetService* s = Find(h);
    if (!s) return;
    try {
        s->session.Disconnect(id);
    } catch (const std::exception& e) {
        LogFailure("Disconnect", e);
    }
}

TOLVANE_API void NetWork_RegisterLuaState(void* h, lua_State* L, int errRef) {
    if (NetService* s = Find(h)) s->target = {L, errRef};
}

TOLVANE_API void NetWork_RegisterLuaHandler(void* h, int con, int dis, int rcv) {
    NetService* s = Find(h);
    if (!s) return;
    s->onConnect = con;
    s->onDisconnect = dis;
    s->onReceive = rcv;
}

// Delivers every queued event to its handler. A handler's own calls (Send, Disconnect, Connect)
// take effect at once; events they cause come in a later Update. An Update from inside a
// handler does nothing.
TOLVANE_API void NetWork_Update(void* h) {
    NetService* s = Find(h);
    if (!s || s->updating) return;
    tolvane::DeliveryGuard updating(s->updating);
    try {
        for (const Event& e : s->session.TakeEvents()) Deliver(*s, e);
    } catch (const std::exception& e) {
        LogFailure("Update", e);
    }
}

TOLVANE_API int NetWork_RegisterLuaProtocal(void* h, lua_State* L) {
    NetService* s = Find(h);
    if (!s || !L) return 0;
    int64_t cmd;
    size_t len = 0;
    const char* name = lua_type(L, 3) == LUA_TSTRING ? lua_tolstring(L, 3, &len) : nullptr;
    if (!IntArg(L, 2, INT32_MIN, INT32_MAX, cmd) || !name || len == 0 || len > kMaxProtocolNameBytes) {
        tolvane::Log("NetWork: RegisterLuaProtocal expects (cmd integer, name of 1 to " +
                     std::to_string(kMaxProtocolNameBytes) + " bytes)");
        return 0;
    }
    try {
        std::string key(name, len);
        const auto c = static_cast<int32_t>(cmd);
        auto byCmd = s->names.find(c);
        auto byName = s->cmds.find(key);
        const bool isNew = byCmd == s->names.end() && byName == s->cmds.end();
        if (isNew && s->names.size() >= kMaxProtocolNames) {
            tolvane::Log("NetWork: RegisterLuaProtocal refused: " + std::to_string(kMaxProtocolNames) +
                         " commands are named already");
            return 0;
        }
        // One name per command and one command per name: drop whatever either had before.
        if (byCmd != s->names.end()) {
            s->cmds.erase(byCmd->second);
            s->names.erase(byCmd);
        }
        byName = s->cmds.find(key);
        if (byName != s->cmds.end()) {
            s->names.erase(byName->second);
            s->cmds.erase(byName);
        }
        s->names.emplace(c, key);
        s->cmds.emplace(std::move(key), c);
        return 1;
    } catch (const std::exception& e) {
        LogFailure("RegisterLuaProtocal", e);
        return 0;
    }
}

TOLVANE_API int NetWork_SendLuaProtocal(void* h, lua_State* L) {
    NetService* s = Find(h);
    if (!s || !L) return 0;
    int64_t id, cmd;
    if (!IntArg(L, 2, 1, INT_MAX, id)) {
        tolvane::Log("NetWork: SendLuaProtocal expects (id, cmd or name, payload[, length])");
        return 0;
    }
    if (lua_type(L, 3) == LUA_TSTRING) {
        auto it = s->cmds.find(lua_tostring(L, 3));
        if (it == s->cmds.end()) {
            tolvane::Log(std::string("NetWork: SendLuaProtocal: no command is named \"") + lua_tostring(L, 3) + "\"");
            return 0;
        }
        cmd = it->second;
    } else if (!IntArg(L, 3, INT32_MIN, INT32_MAX, cmd)) {
        tolvane::Log("NetWork: SendLuaProtocal expects a command id or a registered name");
        return 0;
    }
    size_t size = 0;
    const char* data = "";
    if (lua_type(L, 4) == LUA_TSTRING) {
        data = lua_tolstring(L, 4, &size);
    } else if (!lua_isnoneornil(L, 4)) {
        tolvane::Log("NetWork: SendLuaProtocal: the payload must be a string or nil");
        return 0;
    }
    if (!lua_isnoneornil(L, 5)) {
        int64_t length;
        if (!IntArg(L, 5, 0, static_cast<int64_t>(size), length)) {
            tolvane::Log("NetWork: SendLuaProtocal: the length must be an integer from 0 to the payload's " +
                         std::to_string(size) + " bytes");
            return 0;
        }
        size = static_cast<size_t>(length);
    }
    if (size > UINT32_MAX) return 0;
    try {
        return s->session.Send(static_cast<int>(id), static_cast<int32_t>(cmd), data, static_cast<uint32_t>(size)) ? 1
                                                                                                                   : 0;
    } catch (const std::exception& e) {
        LogFailure("SendLuaProtocal", e);
        return 0;
    }
}
