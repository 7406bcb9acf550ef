// The entry component. It sits on an object of the first scene, survives scene changes, binds
// the three AppInterface hooks and hands every engine callback to the application delegate.
#pragma once

#include "platform/engine/component.h"

struct lua_State;

namespace GameClient {

class GameClient final : public engine::MonoBehaviour {
public:
    const char* TypeName() const override { return "GameClient"; }
    // The activity's text messages arrive as "OnNativeMessage".
    bool ReceiveMessage(std::string_view method, std::string_view argument) override;
    void OnNativeMessage(const std::string& msg);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
};

// The script view, "GameClient.GameClient": OnNativeMessage.
void BindGameClient(lua_State* L);

}  // namespace GameClient
