#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "core/android_bridge.h"
#include "core/game_tool.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

namespace {

using engine::android::JavaArgs;

// The activity-call arguments 2..n by script type; other types are skipped.
JavaArgs CollectArguments(lua_State* L) {
    JavaArgs args;
    int n = lua_gettop(L);
    for (int i = 2; i <= n; ++i) {
        switch (lua_type(L, i)) {
            case LUA_TBOOLEAN: args.emplace_back(static_cast<bool>(lua_toboolean(L, i))); break;
            case LUA_TNUMBER: {
                // A 32-bit parameter: fractions go toward zero, values outside the range are
                // refused rather than wrapped into another number.
                double v = lua_isinteger(L, i) ? static_cast<double>(lua_tointeger(L, i)) : lua_tonumber(L, i);
                if (!(std::trunc(v) >= INT32_MIN && std::trunc(v) <= INT32_MAX))
                    luaL_argerror(L, i, "number out of the 32-bit integer range");
                args.emplace_back(static_cast<int32_t>(std::trunc(v)));
                break;
            }
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(L, i, &len);
                args.emplace_back(std::string(s, len));
                break;
            }
            default: break;
        }
    }
    return args;
}

}  // namespace

int ScriptRaw::CallAndroidFunc(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    JavaArgs args = CollectArguments(L);
    GameTool::CallAndroidFunc(name, args);
    luaL_checkstack(L, 1, nullptr);
    lua_pushboolean(L, 1);
    return 1;
}

int ScriptRaw::CallAndroidFuncOnUIThread(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    JavaArgs args = CollectArguments(L);
    // The runnable holds its own copies: it runs on the user-interface thread after this
    // call has returned, and touches nothing but them and the activity.
    AndroidBridge::RunOnUiThread([name = std::move(name), args = std::move(args)](
                                     engine::android::JavaObject& activity) { activity.CallValue(name, args); });
    luaL_checkstack(L, 1, nullptr);
    lua_pushboolean(L, 1);
    return 1;
}

void BindGameTool(lua_State* L) {
    using Bytes = std::vector<uint8_t>;
    scriptbind::Class<GameTool>(L, "GameClient.GameTool")
        // Script strings are bytes: the text form (ASCII, others as '?') answers GetMD5, the
        // byte form is GetMD5FromUtf8 (the UTF-8 bytes as they are).
        .Function("GetMD5", scriptbind::Overload<std::string (*)(const std::string&)>(&GameTool::GetMD5))
        .Function("GetMD5FromUtf8", &GameTool::GetMD5FromUtf8)
        // Script strings cannot change in place: the enciphered bytes come back as the result.
        .Function("EncryptData",
                  [](Bytes data, int64_t dataLen, uint32_t seed) {
                      GameTool::EncryptData(data, dataLen, seed);
                      return data;
                  })
        .Function("DecryptData",
                  [](Bytes data, int64_t dataLen, uint32_t seed) {
                      GameTool::DecryptData(data, dataLen, seed);
                      return data;
                  })
        .Function("GetCRC32", scriptbind::Overload<uint64_t (*)(const Bytes&, int, uint64_t)>(&GameTool::GetCRC32))
        .Function("GetTimeStamp", &GameTool::GetTimeStamp)
        .Function("GetIpAddress", &GameTool::GetIpAddress)
        .Function("GetDeviceID", &GameTool::GetDeviceID)
        .Function("CompareString", &GameTool::CompareString)
        .Function("ToU64String", &GameTool::ToU64String)
        .Function("RunGC", &GameTool::RunGC)
        .Function("GetDevicePerformanceLevel", &GameTool::GetDevicePerformanceLevel)
        .Function("ShowQuitAlert", &GameTool::ShowQuitAlert)
        .Function("SetCrashReportAppInfo", &GameTool::SetCrashReportAppInfo)
        .Function("SetScreenBrightValue", &GameTool::SetScreenBrightValue)
        .Function("GetScreenBrightValue", &GameTool::GetScreenBrightValue)
        .Function("CaptureScreenshot", &GameTool::CaptureScreenshot)
        .RawFunction("CallAndroidFunc", &ScriptRaw::CallAndroidFunc)
        .RawFunction("CallAndroidFuncOnUIThread", &ScriptRaw::CallAndroidFuncOnUIThread)
        // The signing key is a secret of the build: scripts have no use for it.
        .Hidden({"ScanFile", "TakeSnapshot", "HttpSecretKey"});
}

}  // namespace GameClient
