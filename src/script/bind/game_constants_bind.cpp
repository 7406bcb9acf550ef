#include <string>
#include <vector>

#include "core/game_constants.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

void BindGameConstants(lua_State* L) {
    scriptbind::Class<GameConstants>(L, "GameClient.GameConstants")
        .StaticProperty("GameModeKey", [] { return GameConstants::GameModeKey; })
        .StaticProperty("GameModeDev", [] { return GameConstants::GameModeDev; })
        .StaticProperty("DitchIDKey", [] { return GameConstants::DitchIDKey; })
        // Scripts index it from 1: LoadingWords[1] is the text of index 0.
        .StaticProperty("LoadingWords", [] {
            return std::vector<std::string>(GameConstants::LoadingWords.begin(), GameConstants::LoadingWords.end());
        });
}

}  // namespace GameClient
