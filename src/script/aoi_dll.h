// The game core's area-of-interest entries (libtolvane), each looked up by name at its first
// call; a missing entry raises native::NotSupportedError naming it. Main thread only. Handlers
// run inside AoiManager_Update (enter and leave) and inside AoiManager_GetAoiZoneObjs (the
// function it is given), on the state of AoiManager_RegisterLuaState.
#pragma once

#include "platform/native/resolver.h"

struct lua_State;

namespace GamePlugins {

class AoiDll {
public:
    using Handle = void*;

    static inline native::Entry<Handle()> AoiManager_Create{"tolvane", "AoiManager_Create"};
    static inline native::Entry<int(Handle)> AoiManager_Update{"tolvane", "AoiManager_Update"};
    static inline native::Entry<int(Handle, int, int, int, int)> AoiManager_InitAoiInfo{"tolvane",
                                                                                        "AoiManager_InitAoiInfo"};
    static inline native::Entry<void(Handle)> AoiManager_Clear{"tolvane", "AoiManager_Clear"};
    static inline native::Entry<int(Handle, int, int, int, int)> AoiManager_AddObj{"tolvane", "AoiManager_AddObj"};
    static inline native::Entry<void(Handle, int, int, int)> AoiManager_UpdateObj{"tolvane", "AoiManager_UpdateObj"};
    static inline native::Entry<void(Handle, int)> AoiManager_DelObj{"tolvane", "AoiManager_DelObj"};
    static inline native::Entry<int(Handle, int, int, int, int, int)> AoiManager_AddWatcher{"tolvane",
                                                                                            "AoiManager_AddWatcher"};
    static inline native::Entry<void(Handle, int, int, int)> AoiManager_UpdateWatcher{"tolvane",
                                                                                      "AoiManager_UpdateWatcher"};
    static inline native::Entry<void(Handle, int)> AoiManager_DelWatcher{"tolvane", "AoiManager_DelWatcher"};
    static inline native::Entry<int(Handle, int, int)> AoiManager_GetAoiZoneObjs{"tolvane",
                                                                                 "AoiManager_GetAoiZoneObjs"};
    static inline native::Entry<void(Handle, lua_State*, int)> AoiManager_RegisterLuaState{
        "tolvane", "AoiManager_RegisterLuaState"};
    static inline native::Entry<void(Handle, int, int)> AoiManager_RegisterLuaHandler{"tolvane",
                                                                                      "AoiManager_RegisterLuaHandler"};
};

}  // namespace GamePlugins
