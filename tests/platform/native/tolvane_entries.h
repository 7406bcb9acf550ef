// The entries of the real libtolvane.so beside the test program, as the shell declares them.
#pragma once

#include <cstdint>

#include "lua.hpp"
#include "platform/native/resolver.h"

namespace tolvanetest {

// The signature is stated only here. Lookup goes by the name string, so neither compiler nor
// linker notices when the arguments differ from those of the exported function.
template <class Sig>
using E = native::Entry<Sig>;
using H = void*;

// Being inline, this is one object shared by all sources that include the header. It takes a plain
// function pointer, so a callback has to be a free or static function, as LogCapture::Sink is.
inline E<void(void (*)(const char*))> SetLoggerFunc{"tolvane", "GameTool_SetLoggerFunc"};

// The returned handle is the first argument of the other Net entries. It is an untyped pointer, so
// passing one made by AoiCreate or ProfCreate would compile too.
inline E<H()> NetCreate{"tolvane", "NetWork_Create"};
inline E<void(H)> NetStart{"tolvane", "NetWork_Start"};
inline E<void(H)> NetUpdate{"tolvane", "NetWork_Update"};
inline E<void(H)> NetUpdateThread{"tolvane", "NetWork_UpdateThread"};
inline E<void(H)> NetStopThread{"tolvane", "NetWork_StopThread"};
inline E<void(H)> NetStop{"tolvane", "NetWork_Stop"};
inline E<int(H, const char*, uint16_t)> NetConnect{"tolvane", "NetWork_Connect"};
// The spelling in the string is part of the lookup key. Changing it, here or in the Protocal
// entries, makes the call throw NotSupportedError.
inline E<int(H, const char*, uint16_t, uint64_t)> NetConnectAsyn{"tolvane", "NetWork_ConnectAsyn"};
inline E<int(H, int, int, const char*, uint32_t)> NetSend{"tolvane", "NetWork_Send"};
inline E<void(H, int)> NetDisconnect{"tolvane", "NetWork_Disconnect"};
inline E<void(H, lua_State*, int)> NetRegisterLuaState{"tolvane", "NetWork_RegisterLuaState"};
// No Lua state is passed here, only ints. A registry reference has meaning only in the state that
// made it, and swapped ints would still compile.
inline E<void(H, int, int, int)> NetRegisterLuaHandler{"tolvane", "NetWork_RegisterLuaHandler"};
inline E<int(H, lua_State*)> NetRegisterLuaProtocal{"tolvane", "NetWork_RegisterLuaProtocal"};
inline E<int(H, lua_State*)> NetSendLuaProtocal{"tolvane", "NetWork_SendLuaProtocal"};

inline E<H()> AoiCreate{"tolvane", "AoiManager_Create"};
inline E<int(H)> AoiUpdate{"tolvane", "AoiManager_Update"};
inline E<int(H, int, int, int, int)> AoiInitAoiInfo{"tolvane", "AoiManager_InitAoiInfo"};
inline E<void(H)> AoiClear{"tolvane", "AoiManager_Clear"};
// Has the same signature as AoiInitAoiInfo, so only the name string tells the two apart.
inline E<int(H, int, int, int, int)> AoiAddObj{"tolvane", "AoiManager_AddObj"};
inline E<void(H, int, int, int)> AoiUpdateObj{"tolvane", "AoiManager_UpdateObj"};
inline E<void(H, int)> AoiDelObj{"tolvane", "AoiManager_DelObj"};
inline E<int(H, int, int, int, int, int)> AoiAddWatcher{"tolvane", "AoiManager_AddWatcher"};
inline E<void(H, int, int, int)> AoiUpdateWatcher{"tolvane", "AoiManager_UpdateWatcher"};
inline E<void(H, int)> AoiDelWatcher{"tolvane", "AoiManager_DelWatcher"};
inline E<int(H, int, int)> AoiGetAoiZoneObjs{"tolvane", "AoiManager_GetAoiZoneObjs"};
inline E<void(H, lua_State*, int)> AoiRegisterLuaState{"tolvane", "AoiManager_RegisterLuaState"};
inline E<void(H, int, int)> AoiRegisterLuaHandler{"tolvane", "AoiManager_RegisterLuaHandler"};

inline E<H()> ProfCreate{"tolvane", "LuaProfile_Create"};
// Takes the Lua state directly, with no int beside it as in the Net and Aoi RegisterLuaState
// entries.
inline E<void(H, lua_State*)> ProfStart{"tolvane", "LuaProfile_Start"};
inline E<void(H)> ProfStop{"tolvane", "LuaProfile_Stop"};
inline E<int(H, const char*)> ProfSave{"tolvane", "LuaProfile_Save"};
inline E<void(H, const char*, const char*)> ProfAddUserData{"tolvane", "LuaProfile_AddUserData"};
inline E<int(H)> ProfGetProfileTime{"tolvane", "LuaProfile_GetProfileTime"};

}  // namespace tolvanetest
