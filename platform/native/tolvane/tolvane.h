// The C interface of libtolvane.so, the game-core library: tools, the network session, the
// area of interest and the script profiler. These entries are all the library exports; callers
// resolve them by name at run time or link the library. The library's own sources define the
// entries through this header, so a definition that drifts from its declaration does not build.
//
// Rules shared by every entry:
// - A handle comes from a family's Create entry; null is no handle, and no entry frees a
//   service. An unknown handle is ignored: nothing happens and a result reads as failure.
// - Texts are NUL-terminated UTF-8, copied by the library when it keeps them; a returned text
//   belongs to the library.
// - A service gets the script state and the error-handler reference (registry reference of the
//   function that turns a script error into its message) once; script handlers arrive as
//   registry references and are called in protected calls with that error handler.
// - No entry lets an error escape into the caller: a failure is logged through the logger
//   callback and the entry returns its "nothing" result.
// - Every entry is for the main thread, unless it says otherwise.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define TOLVANE_API extern "C" __attribute__((visibility("default")))
#else
#define TOLVANE_API __attribute__((visibility("default")))
#endif

typedef struct lua_State lua_State;

// Receives each line the library logs, from any thread.
typedef void (*TolvaneLoggerFunc)(const char* line);

// --- GameTool_: log callback, digest and the script cipher. Safe from any thread. ------------

// Replaces the logger; null drops the library's lines.
TOLVANE_API void GameTool_SetLoggerFunc(TolvaneLoggerFunc logger);
// The MD5 of the bytes as 32 lowercase hex digits; a length of 0 or less digests nothing. The
// text stays valid until the same thread asks again.
TOLVANE_API const char* GameTool_GetMD5(const uint8_t* data, int length);
// Encipher and decipher `length` bytes in place; the seed picks the key.
TOLVANE_API void GameTool_EncryptData(uint8_t* data, uint32_t length, uint32_t seed);
TOLVANE_API void GameTool_DecryptData(uint8_t* data, uint32_t length, uint32_t seed);
// Always 0.
TOLVANE_API int GameTool_GetDecryptKey(void);

// --- NetWork_: the network session of numbered connections. -------------------------------
//
// NetWork_UpdateThread runs the session's input/output loop on the caller's thread until
// NetWork_StopThread; NetWork_Send is safe from any thread. The script handlers run only inside
// NetWork_Update:
//   connect(id, ok)   disconnect(id, reason)   receive(id, cmd, payload, name)

TOLVANE_API void* NetWork_Create(void);
TOLVANE_API void NetWork_Start(void* h);
TOLVANE_API void NetWork_UpdateThread(void* h);
TOLVANE_API void NetWork_StopThread(void* h);
TOLVANE_API void NetWork_Stop(void* h);
// The new connection's id, or 0 when none could be made.
TOLVANE_API int NetWork_Connect(void* h, const char* ip, uint16_t port);
TOLVANE_API int NetWork_ConnectAsyn(void* h, const char* ip, uint16_t port, uint64_t timeoutMs);
// Sends one frame of `datalen` bytes (NULs included); non-zero when it was queued.
TOLVANE_API int NetWork_Send(void* h, int id, int cmd, const char* data, uint32_t datalen);
TOLVANE_API void NetWork_Disconnect(void* h, int id);
TOLVANE_API void NetWork_RegisterLuaState(void* h, lua_State* L, int errRef);
TOLVANE_API void NetWork_RegisterLuaHandler(void* h, int con, int dis, int rcv);
// Delivers the queued events to their handlers.
TOLVANE_API void NetWork_Update(void* h);
// Script-stack entries: they read their arguments from L after the bridge object at index 1.
//   RegisterLuaProtocal(cmd, name)   SendLuaProtocal(id, cmd or name, payload[, length])
TOLVANE_API int NetWork_RegisterLuaProtocal(void* h, lua_State* L);
TOLVANE_API int NetWork_SendLuaProtocal(void* h, lua_State* L);

// --- AoiManager_: the area of interest of objects and watchers on a map of zones. -----------
//
// AoiManager_Update delivers the changes since the previous one to the handlers:
//   enter(watcherId, objectId, type, userData)   leave(watcherId, objectId, type, userData)

TOLVANE_API void* AoiManager_Create(void);
TOLVANE_API void AoiManager_RegisterLuaState(void* h, lua_State* L, int errRef);
TOLVANE_API void AoiManager_RegisterLuaHandler(void* h, int enter, int leave);
// 1 when the geometry was taken, 0 when refused.
TOLVANE_API int AoiManager_InitAoiInfo(void* h, int mapW, int mapH, int zoneW, int zoneH);
TOLVANE_API void AoiManager_Clear(void* h);
// The new object's id, or 0 when refused.
TOLVANE_API int AoiManager_AddObj(void* h, int x, int y, int type, int userData);
TOLVANE_API void AoiManager_UpdateObj(void* h, int id, int x, int y);
TOLVANE_API void AoiManager_DelObj(void* h, int id);
// The new watcher's id, or 0 when refused.
TOLVANE_API int AoiManager_AddWatcher(void* h, int x, int y, int w, int hgt, int mask);
TOLVANE_API void AoiManager_UpdateWatcher(void* h, int id, int x, int y);
TOLVANE_API void AoiManager_DelWatcher(void* h, int id);
// The number of enter and leave events of this update.
TOLVANE_API int AoiManager_Update(void* h);
// Calls fn(watcherId, objects) with what the watcher sees now; the number of objects, or -1
// for an unknown watcher.
TOLVANE_API int AoiManager_GetAoiZoneObjs(void* h, int id, int fnRef);

// --- LuaProfile_: the script profiler and its text report. -------------------------------

TOLVANE_API void* LuaProfile_Create(void);
TOLVANE_API void LuaProfile_Start(void* h, lua_State* L);
TOLVANE_API void LuaProfile_Stop(void* h);
// 1 when the report was written to `path`.
TOLVANE_API int LuaProfile_Save(void* h, const char* path);
TOLVANE_API void LuaProfile_AddUserData(void* h, const char* key, const char* value);
// Milliseconds profiled so far.
TOLVANE_API int LuaProfile_GetProfileTime(void* h);
