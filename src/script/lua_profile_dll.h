// The game core's script profiler entries (libtolvane), each looked up by name at its first
// call; a missing entry raises native::NotSupportedError naming it. Main thread only, like the
// state it profiles.
#pragma once

#include "platform/native/resolver.h"

struct lua_State;

namespace GamePlugins {

class LuaProfileDll {
public:
    using Handle = void*;

    static inline native::Entry<Handle()> LuaProfile_Create{"tolvane", "LuaProfile_Create"};
    static inline native::Entry<void(Handle, lua_State*)> LuaProfile_Start{"tolvane", "LuaProfile_Start"};
    static inline native::Entry<void(Handle)> LuaProfile_Stop{"tolvane", "LuaProfile_Stop"};
    static inline native::Entry<int(Handle, const char*)> LuaProfile_Save{"tolvane", "LuaProfile_Save"};
    static inline native::Entry<void(Handle, const char*, const char*)> LuaProfile_AddUserData{
        "tolvane", "LuaProfile_AddUserData"};
    static inline native::Entry<int(Handle)> LuaProfile_GetProfileTime{"tolvane", "LuaProfile_GetProfileTime"};
};

}  // namespace GamePlugins
