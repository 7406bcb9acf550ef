// The game core's network entries (libtolvane), each looked up by name at its first call. A
// missing entry raises native::NotSupportedError naming it.
//
// A handle comes from NetWork_Create (null: none) and is never freed. NetWork_UpdateThread runs
// the blocking input/output loop until NetWork_StopThread; the stop is sticky until the next
// NetWork_Start. Script handlers run only inside NetWork_Update, on the main thread. NetWork_Send
// takes bytes and their count (NULs included) and may be called from any thread. The two
// protocol entries read their arguments from the stack of the state they are given, after the
// bridge object at index 1, and leave that stack as they found it.
#pragma once

#include <cstdint>

#include "platform/native/resolver.h"

struct lua_State;

namespace GamePlugins {

class NetWorkDll {
public:
    using Handle = void*;

    static inline native::Entry<Handle()> NetWork_Create{"tolvane", "NetWork_Create"};
    static inline native::Entry<void(Handle)> NetWork_Start{"tolvane", "NetWork_Start"};
    static inline native::Entry<void(Handle)> NetWork_Update{"tolvane", "NetWork_Update"};
    static inline native::Entry<void(Handle)> NetWork_UpdateThread{"tolvane", "NetWork_UpdateThread"};
    static inline native::Entry<void(Handle)> NetWork_StopThread{"tolvane", "NetWork_StopThread"};
    static inline native::Entry<void(Handle)> NetWork_Stop{"tolvane", "NetWork_Stop"};
    static inline native::Entry<int(Handle, const char*, uint16_t)> NetWork_Connect{"tolvane", "NetWork_Connect"};
    static inline native::Entry<int(Handle, const char*, uint16_t, uint64_t)> NetWork_ConnectAsyn{
        "tolvane", "NetWork_ConnectAsyn"};
    static inline native::Entry<int(Handle, int, int, const char*, uint32_t)> NetWork_Send{"tolvane", "NetWork_Send"};
    static inline native::Entry<void(Handle, int)> NetWork_Disconnect{"tolvane", "NetWork_Disconnect"};
    static inline native::Entry<void(Handle, lua_State*, int)> NetWork_RegisterLuaState{"tolvane",
                                                                                        "NetWork_RegisterLuaState"};
    static inline native::Entry<void(Handle, int, int, int)> NetWork_RegisterLuaHandler{"tolvane",
                                                                                        "NetWork_RegisterLuaHandler"};
    static inline native::Entry<int(Handle, lua_State*)> NetWork_RegisterLuaProtocal{"tolvane",
                                                                                     "NetWork_RegisterLuaProtocal"};
    static inline native::Entry<int(Handle, lua_State*)> NetWork_SendLuaProtocal{"tolvane", "NetWork_SendLuaProtocal"};
};

}  // namespace GamePlugins
