/*
 * Forwards the engine's component callbacks to the AppDelegate singleton and native messages to
 * SdkHelper. Start first lends this component's coroutine and component functions to AppInterface,
 * and OnDestroy unbinds them at the end.
 */
#include "app/game_client.h"

#include "app/app_delegate.h"
#include "core/app_interface.h"
#include "platform/engine/game_object.h"
#include "platform/lua/class.h"
#include "script/sdk_helper.h"

namespace GameClient {

void GameClient::Awake() { gameObject()->SetDontDestroyOnLoad(true); }

void GameClient::Start() {
    // These hooks capture this, so they must not be called once the component is gone. They are
    // set before the delegate starts, since its start-up already adds components through
    // AppInterface.
    AppInterface::StartCoroutine = [this](engine::Task task) { return StartCoroutine(std::move(task)); };
    AppInterface::StopCoroutine = [this](const engine::TaskHandle& h) { StopCoroutine(h); };
    AppInterface::AddComponent = [this](const engine::ComponentType& type) { return gameObject()->AddComponent(type); };
    AppDelegate::Instance().Start();
}

void GameClient::Update() { AppDelegate::Instance().Update(); }
void GameClient::OnApplicationPause(bool paused) { AppDelegate::Instance().OnPause(paused); }
void GameClient::OnApplicationFocus(bool focus) { AppDelegate::Instance().OnFocus(focus); }
void GameClient::OnApplicationQuit() { AppDelegate::Instance().OnQuit(); }

void GameClient::OnDestroy() {
    // The delegate stops its services while the hooks are still bound; unbinding comes last.
    AppDelegate::Instance().Destroy();
    AppInterface::Unbind();
}

bool GameClient::ReceiveMessage(std::string_view method, std::string_view argument) {
    // Only this exact name is accepted; false tells the caller that nothing handled the message.
    if (method != "OnNativeMessage") return false;
    OnNativeMessage(std::string(argument));
    return true;
}

void GameClient::OnNativeMessage(const std::string& msg) { SdkHelper::GetInstance().OnNativeMessage(msg); }

void BindGameClient(lua_State* L) {
    scriptbind::Class<GameClient>(L, "GameClient.GameClient").Method("OnNativeMessage", &GameClient::OnNativeMessage);
}

}  // namespace GameClient
