/*
 * Gives a load state its fixed text; a value outside the enum reads as "Unload".
 */
#include "assets/asset_state.h"

namespace GameClient {

const char* AssetStateName(AssetState state) {
    switch (state) {
        case AssetState::Unload: return "Unload";
        case AssetState::Loading: return "Loading";
        case AssetState::Loaded: return "Loaded";
    }
    return "Unload";
}

}  // namespace GameClient
