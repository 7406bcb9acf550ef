// The load state of a bundle record and of a streaming-file record.
#pragma once

namespace GameClient {

enum class AssetState : int { Unload = 0, Loading = 1, Loaded = 2 };

// "Unload", "Loading" or "Loaded".
const char* AssetStateName(AssetState state);

}  // namespace GameClient
