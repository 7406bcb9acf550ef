// The shell's class registry: the registration function of every shell class that scripts
// see, in registry order, as one registration list of order 3, so it runs after the engine's,
// the engine UI's and the tweening library's lists and before the main module is required.
#pragma once

#include <vector>

#include "platform/lua/script_server.h"

namespace GameClient {

class BindCustom {
public:
    static constexpr int kOrder = 3;
    // The registration functions, made at the first call and reused.
    static const std::vector<scriptbind::RegisterFunction>& GetBindList();
    // Adds the list to the binding layer once per process, with the scene-object operations
    // for the engine's list, and names the shell's overrides of engine functions; later calls
    // add nothing.
    static void Install();
};

}  // namespace GameClient
