#include <map>
#include <string>

#include "core/game_config.h"
#include "platform/lua/class.h"
#include "platform/render/assets.h"
#include "platform/render/sprite.h"
#include "script/bind/core_bind.h"

namespace GameClient {

namespace {
// Scripts read the maps as tables made fresh at each read; they change them through the
// operations, which keep the maps' own rules (SetClientConfig stays the shell's).
std::map<std::string, std::string> Copy(const TextMap& map) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : map) out.emplace(k, v);
    return out;
}

// A script property of the current configuration, read and written through its accessor.
template <class V>
auto Reads(V& (*at)()) {
    return [at]() -> const V& { return at(); };
}
template <class V>
auto Writes(V& (*at)()) {
    return [at](const V& v) { at() = v; };
}
}  // namespace

void BindGameConfig(lua_State* L) {
    scriptbind::Class<GameConfig>(L, "GameClient.GameConfig")
        .Function("Init", &GameConfig::Init)
        .Function("GetClientConfig", &GameConfig::GetClientConfig)
        .Function("GetClientConfigInt", &GameConfig::GetClientConfigInt)
        .Function("GetClientConfigBool", &GameConfig::GetClientConfigBool)
        .Function("SetServerConfig", &GameConfig::SetServerConfig)
        .Function("AddServerConfig", &GameConfig::AddServerConfig)
        .Function("GetServerConfig", &GameConfig::GetServerConfig)
        .Function("ClearServerConfig", &GameConfig::ClearServerConfig)
        .Function("GetRootUrl", &GameConfig::GetRootUrl)
        .StaticProperty("ClientConfigMap", [] { return Copy(GameConfig::ClientConfigMap()); })
        .StaticProperty("ServerConfigMap", [] { return Copy(GameConfig::ServerConfigMap()); })
        .StaticProperty("DefaultFont", Reads(&GameConfig::DefaultFont), Writes(&GameConfig::DefaultFont))
        .StaticProperty("DefaultSprite", Reads(&GameConfig::DefaultSprite), Writes(&GameConfig::DefaultSprite))
        .StaticProperty("DefaultAnimatorController", Reads(&GameConfig::DefaultAnimatorController),
                        Writes(&GameConfig::DefaultAnimatorController))
        .Hidden({"SetClientConfig"});
}

}  // namespace GameClient
