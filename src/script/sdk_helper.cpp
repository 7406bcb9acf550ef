#include "script/sdk_helper.h"

#include "core/game_config.h"
#include "core/game_tool.h"
#include "engine/application.h"

namespace GameClient {

namespace {
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The text after the first '#', or the whole message when it has none.
std::string Rest(const std::string& msg) {
    auto hash = msg.find('#');
    return hash == std::string::npos ? msg : msg.substr(hash + 1);
}

TextMap One(const char* key, std::string value) {
    TextMap m;
    m.Set(key, std::move(value));
    return m;
}
}  // namespace

void SdkHelper::Start() {
    _sdkTag = GameTool::CallAndroidFunc<std::string>("GetSdkTag");
    if (_sdkTag != "morvek") _ditchID = GameConfig::GetClientConfig("DitchID", "");
}

void SdkHelper::OnSdkEvent(const std::string& ev, std::optional<TextMap> param) {
    _sdkEventList.push_back({ev, std::move(param)});
}

void SdkHelper::OnNativeMessage(const std::string& msg) {
    if (msg == "PermissionGranted") SetPermissionGranted(true);
    else if (StartsWith(msg, "LoginSuccess")) OnSdkEvent("LoginSuccess", One("account", Rest(msg)));
    else if (msg == "LoginFail") OnSdkEvent("LoginFail", std::nullopt);
    else if (StartsWith(msg, "AuthSuccess")) OnSdkEvent("AuthSuccess", One("code", Rest(msg)));
    else if (StartsWith(msg, "SwitchAccountSuccess")) OnSdkEvent("SwitchAccountSuccess", std::nullopt);
    else if (msg == "AuthFail") OnSdkEvent("AuthFail", std::nullopt);
    else if (StartsWith(msg, "SyncDitchID")) SetDitchID(Rest(msg));
    else if (msg == "SwitchAccount") OnSdkEvent("SwitchAccount", std::nullopt);
    else if (msg == "LogoutSuccess") OnSdkEvent("LogoutSuccess", std::nullopt);
    else if (msg == "LogoutFail") OnSdkEvent("LogoutFail", std::nullopt);
    else if (msg == "QuitGame") engine::Application::Quit();
    else if (StartsWith(msg, "PhotoGraph")) OnSdkEvent("PhotoGraph", One("path", Rest(msg)));
    else {
        // Any other event: its name, then its arguments numbered from 1.
        TextMap params;
        size_t start = 0, index = 0;
        std::string name;
        for (;;) {
            size_t hash = msg.find('#', start);
            std::string part = msg.substr(start, hash == std::string::npos ? std::string::npos : hash - start);
            if (index == 0) name = part;
            else params.Set(std::to_string(index), part);
            ++index;
            if (hash == std::string::npos) break;
            start = hash + 1;
        }
        OnSdkEvent(name, std::move(params));
    }
}

std::optional<SdkHelper::SdkEvent> SdkHelper::PopEvent() {
    if (_sdkEventList.empty()) return std::nullopt;
    SdkEvent e = std::move(_sdkEventList.front());
    _sdkEventList.pop_front();
    return e;
}

void SdkHelper::ResetForTests() {
    _sdkEventList.clear();
    _sdkTag.clear();
    _ditchID.reset();
    _permissionGranted = false;
}

}  // namespace GameClient
