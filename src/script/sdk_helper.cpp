#include "script/sdk_helper.h"

#include <charconv>
#include <stdexcept>

#include <lauxlib.h>
#include <lua.h>

#include "core/game_config.h"
#include "core/game_tool.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/lua/value.h"
#include "script/script_manager.h"

namespace GameClient {

namespace {
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The text after the first '#', or the whole message when it has none.
std::string Rest(const std::string& msg) {
    // Only the first '#' counts: "AuthSuccess#a#b" gives "a#b".
    auto hash = msg.find('#');
    return hash == std::string::npos ? msg : msg.substr(hash + 1);
}

TextMap One(const char* key, std::string value) {
    TextMap m;
    m.Set(key, std::move(value));
    return m;
}

// The text of a key or value of an event's table.
std::string TextAt(lua_State* L, int index, const char* what) {
    switch (lua_type(L, index)) {
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            return std::string(s, len);
        }
        case LUA_TNUMBER: {
            if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(lua_tonumber(L, index)));
            return std::string(buf, r.ptr);
        }
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "True" : "False";
        default:
            throw std::invalid_argument(std::string("DoSdkEvent: a ") + what + " of the parameter table is a " +
                                        lua_typename(L, lua_type(L, index)) + ", not text");
    }
}
}  // namespace

void SdkHelper::Start() {
    // An activity that cannot say its tag has none: the channel id then comes from the
    // configuration, and the launch goes on.
    try {
        _sdkTag = GameTool::CallAndroidFunc<std::string>("GetSdkTag");
    } catch (const std::exception& e) {
        _sdkTag.clear();
        engine::Debug::LogError(std::string("SdkHelper.Start: GetSdkTag failed: ") + e.what());
    }
    if (_sdkTag != "morvek") _ditchID = GameConfig::GetClientConfig("DitchID", "");
    GameTool::ScreenshotTaken = [](const std::string& path) {
        GetInstance().OnSdkEvent("ScreenShot", One("path", path));
    };
}

void SdkHelper::Update() {
    ScriptManager& scripts = ScriptManager::GetInstance();
    if (_sdkEventList.empty() || !scripts.IsLoadFinish()) return;
    SdkEvent e = std::move(_sdkEventList.front());
    _sdkEventList.pop_front();
    auto table = scriptbind::TableRef::Create(scripts.GetLuaState());
    if (e._params)
        for (const auto& [key, value] : *e._params) table.Set(key, value);
    scripts.CallFunction("OnSdkEvent", scriptbind::Value(e._event), scriptbind::Value(std::move(table)));
}

void SdkHelper::DoSdkEvent(const std::string& ev, const scriptbind::TableRef& paramTable) {
    lua_State* L = paramTable.State();
    if (!L) throw std::invalid_argument("DoSdkEvent: the parameters must be a table");
    TextMap params;
    scriptbind::detail::StackRestore restore(L);
    luaL_checkstack(L, 3, nullptr);
    paramTable.Push(L);
    int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // Converted from copies: lua_next needs the key as it was.
        lua_pushvalue(L, -2);
        std::string key = TextAt(L, -1, "key");
        params.Add(key, TextAt(L, -2, "value"));
        lua_pop(L, 2);
    }
    OnSdkEvent(ev, std::move(params));
}

void SdkHelper::OnSdkEvent(const std::string& ev, std::optional<TextMap> param) {
    _sdkEventList.push_back({ev, std::move(param)});
}

void SdkHelper::OnNativeMessage(const std::string& msg) {
    if (msg == "PermissionGranted")
        SetPermissionGranted(true);
    else if (StartsWith(msg, "LoginSuccess"))
        OnSdkEvent("LoginSuccess", One("account", Rest(msg)));
    else if (msg == "LoginFail")
        OnSdkEvent("LoginFail", std::nullopt);
    else if (StartsWith(msg, "AuthSuccess"))
        OnSdkEvent("AuthSuccess", One("code", Rest(msg)));
    else if (StartsWith(msg, "SwitchAccountSuccess"))
        OnSdkEvent("SwitchAccountSuccess", std::nullopt);
    else if (msg == "AuthFail")
        OnSdkEvent("AuthFail", std::nullopt);
    else if (StartsWith(msg, "SyncDitchID"))
        SetDitchID(Rest(msg));
    else if (msg == "SwitchAccount")
        OnSdkEvent("SwitchAccount", std::nullopt);
    else if (msg == "LogoutSuccess")
        OnSdkEvent("LogoutSuccess", std::nullopt);
    else if (msg == "LogoutFail")
        OnSdkEvent("LogoutFail", std::nullopt);
    else if (msg == "QuitGame")
        engine::Application::Quit();
    else if (StartsWith(msg, "PhotoGraph"))
        OnSdkEvent("PhotoGraph", One("path", Rest(msg)));
    else {
        // Any other event: its name, then its arguments numbered from 1.
        TextMap params;
        size_t start = 0, index = 0;
        std::string name;
        for (;;) {
            size_t hash = msg.find('#', start);
            std::string part = msg.substr(start, hash == std::string::npos ? std::string::npos : hash - start);
            if (index == 0)
                name = part;
            else
                params.Set(std::to_string(index), part);
            ++index;
            if (hash == std::string::npos) break;
            start = hash + 1;
        }
        OnSdkEvent(name, std::move(params));
    }
}

// Makes no check that the main module has loaded, unlike Update; the caller then holds the only
// copy of the event.
std::optional<SdkHelper::SdkEvent> SdkHelper::PopEvent() {
    if (_sdkEventList.empty()) return std::nullopt;
    SdkEvent e = std::move(_sdkEventList.front());
    _sdkEventList.pop_front();
    return e;
}

}  // namespace GameClient
