// What the shell's engine-function overrides give for a number of arguments they do not take.
#pragma once

#include <lua.h>

#include "platform/lua/error.h"

namespace GameClient {

// False and "No matched override function to call"; the number of results.
inline int NoMatchedOverride(lua_State* L) {
    return scriptbind::ErrorResult(L, "No matched override function to call");
}

}  // namespace GameClient
