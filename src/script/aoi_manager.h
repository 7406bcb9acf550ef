// The shell's bridge to the game core's area-of-interest service (aoi_dll.h): objects and
// watchers on a map cut into zones, and the scripts' enter and leave handlers, which the
// service calls from Update. Scripts reach it through the class registry; main thread only.
//
// Construction creates the service and hands it the script host's state, so the host has made
// its state before scripts first reach the AoiManager.
#pragma once

#include <optional>
#include <string>

#include "core/singleton.h"
#include "platform/lua/reference.h"

struct lua_State;

namespace GameClient {

class AoiManager : public Singleton<AoiManager> {
public:
    using Singleton::GetInstance;
    // The library keeps its service for the process: it is emptied and left holding none of
    // the handlers or the script state.
    ~AoiManager();

    void InitAoiInfo(int width, int height, int zoneWidth, int zoneHeight);
    void Clear();
    // Delivers the enter and leave events of the changes since the previous Update.
    void Update();
    int AddObj(int x, int y, int type, int userData);
    void UpdateObj(int id, int x, int y);
    void DelObj(int id);
    int AddWatcher(int x, int y, int w, int h, int mask);
    void UpdateWatcher(int id, int x, int y);
    void DelWatcher(int id);
    // Calls func(watcherId, objects) with what the watcher sees now, before it returns; the
    // function is held for the call only.
    void GetAoiZoneObjs(int id, const scriptbind::FunctionRef& func);
    // Keeps both functions (so their registry references stay valid; a later call replaces
    // them) and hands the service their references, enter first.
    void RegisterLuaHandler(scriptbind::FunctionRef enterFunc, scriptbind::FunctionRef leaveFunc);
    // Always none.
    std::optional<std::string> GetWatcherListInfo() const { return std::nullopt; }

private:
    friend class Singleton<AoiManager>;
    AoiManager();

    void* _aoiPtr;
    scriptbind::FunctionRef _enterFunc;
    scriptbind::FunctionRef _leaveFunc;
};

// The script view, "GameClient.AoiManager": GetInstance (static) and the operations above.
void BindAoiManager(lua_State* L);

}  // namespace GameClient
