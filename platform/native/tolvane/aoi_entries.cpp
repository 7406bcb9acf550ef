// AoiManager_ entries: the area of interest (aoi_space.h) and its script handlers. Main thread.
//
// AoiManager_Update delivers the events of the changes since the previous Update, in the order
// of aoi_space.h (every leave, then every enter, by watcher id then object id), to the handlers
// of AoiManager_RegisterLuaHandler, each in a protected call with the registered error handler:
//
//   enter(watcherId, objectId, type, userData)
//   leave(watcherId, objectId, type, userData)
//
// Changes a handler makes (adds, moves, removes, Clear) apply at the next Update; the current
// one delivers the events it computed. An Update from inside a handler does nothing.
//
// AoiManager_GetAoiZoneObjs(watcherId, fnRef) calls fn(watcherId, objects) before it returns,
// where objects is an array of {id=, type=, userData=, x=, y=} by id: what the watcher sees at
// the current positions, changes not yet updated included.
#include <climits>
#include <exception>
#include <string>
#include <vector>

#include "platform/native/tolvane/aoi_space.h"
#include "platform/native/tolvane/export.h"
#include "platform/native/tolvane/handle_table.h"
#include "platform/native/tolvane/log.h"
#include "platform/native/tolvane/script_call.h"

namespace {
using tolvane::aoi::AoiEvent;
using tolvane::aoi::InitResult;
using tolvane::aoi::ObjectInfo;

struct AoiService {
    tolvane::aoi::Space space;
    tolvane::ScriptTarget target;
    int onEnter = LUA_NOREF, onLeave = LUA_NOREF;
    std::vector<AoiEvent> events;
    bool updating = false;
};

using Services = tolvane::HandleTable<AoiService>;

AoiService* Find(void* handle) { return Services::Get().Find(handle); }

void LogFailure(const char* entry, const std::exception& e) { tolvane::LogFailure("AoiManager", entry, e); }

void Deliver(AoiService& s, const AoiEvent& e) {
    tolvane::CallScript(s.target, e.enter ? s.onEnter : s.onLeave, e.enter ? "AoiManager enter" : "AoiManager leave",
                        [&](lua_State* L) {
                            lua_pushinteger(L, e.watcher);
                            lua_pushinteger(L, e.object);
                            lua_pushinteger(L, e.type);
                            lua_pushinteger(L, e.userData);
                            return 4;
                        });
}

void SetField(lua_State* L, const char* key, int value) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key);
}
}  // namespace

TOLVANE_API void* AoiManager_Create() {
    try {
        return Services::Get().Add(std::make_unique<AoiService>());
    } catch (const std::exception& e) {
        LogFailure("Create", e);
        return nullptr;
    }
}

TOLVANE_API void AoiManager_RegisterLuaState(void* h, lua_State* L, int errRef) {
    if (AoiService* s = Find(h)) s->target = {L, errRef};
}

TOLVANE_API void AoiManager_RegisterLuaHandler(void* h, int enter, int leave) {
    AoiService* s = Find(h);
    if (!s) return;
    s->onEnter = enter;
    s->onLeave = leave;
}

// 1 when the geometry was taken, 0 when refused (with a log line naming the cause).
TOLVANE_API int AoiManager_InitAoiInfo(void* h, int mapW, int mapH, int zoneW, int zoneH) {
    AoiService* s = Find(h);
    if (!s) return 0;
    const std::string given = std::to_string(mapW) + " x " + std::to_string(mapH) + ", zones " + std::to_string(zoneW) +
                              " x " + std::to_string(zoneH);
    try {
        switch (s->space.Init(mapW, mapH, zoneW, zoneH)) {
            case InitResult::Ok: return 1;
            case InitResult::BadZone:
                tolvane::Log("AoiManager: InitAoiInfo refused (map " + given + "): zone sizes must be 1 or more");
                return 0;
            case InitResult::BadMap:
                tolvane::Log("AoiManager: InitAoiInfo refused (map " + given + "): map sides must be 1 to " +
                             std::to_string(tolvane::aoi::kMaxMapSide));
                return 0;
        }
    } catch (const std::exception& e) {
        LogFailure("InitAoiInfo", e);
    }
    return 0;
}

TOLVANE_API void AoiManager_Clear(void* h) {
    if (AoiService* s = Find(h)) s->space.Clear();
}

TOLVANE_API int AoiManager_AddObj(void* h, int x, int y, int type, int userData) {
    AoiService* s = Find(h);
    if (!s) return 0;
    if (!s->space.Ready()) {
        tolvane::Log("AoiManager: AddObj before InitAoiInfo");
        return 0;
    }
    try {
        int id = s->space.AddObject(x, y, type, userData);
        if (!id)
            tolvane::Log("AoiManager: AddObj refused: the type must be 0 to 31 (" + std::to_string(type) +
                         "), or the object table is full");
        return id;
    } catch (const std::exception& e) {
        LogFailure("AddObj", e);
        return 0;
    }
}

TOLVANE_API void AoiManager_UpdateObj(void* h, int id, int x, int y) {
    AoiService* s = Find(h);
    if (!s) return;
    try {
        s->space.MoveObject(id, x, y);
    } catch (const std::exception& e) {
        LogFailure("UpdateObj", e);
    }
}

TOLVANE_API void AoiManager_DelObj(void* h, int id) {
    AoiService* s = Find(h);
    if (!s) return;
    try {
        s->space.RemoveObject(id);
    } catch (const std::exception& e) {
        LogFailure("DelObj", e);
    }
}

TOLVANE_API int AoiManager_AddWatcher(void* h, int x, int y, int w, int hgt, int mask) {
    AoiService* s = Find(h);
    if (!s) return 0;
    if (!s->space.Ready()) {
        tolvane::Log("AoiManager: AddWatcher before InitAoiInfo");
        return 0;
    }
    try {
        int id = s->space.AddWatcher(x, y, w, hgt, static_cast<uint32_t>(mask));
        if (!id)
            tolvane::Log("AoiManager: AddWatcher refused: the size must not be negative (" + std::to_string(w) + " x " +
                         std::to_string(hgt) + "), or the watcher table is full");
        return id;
    } catch (const std::exception& e) {
        LogFailure("AddWatcher", e);
        return 0;
    }
}

TOLVANE_API void AoiManager_UpdateWatcher(void* h, int id, int x, int y) {
    AoiService* s = Find(h);
    if (!s) return;
    try {
        s->space.MoveWatcher(id, x, y);
    } catch (const std::exception& e) {
        LogFailure("UpdateWatcher", e);
    }
}

TOLVANE_API void AoiManager_DelWatcher(void* h, int id) {
    AoiService* s = Find(h);
    if (!s) return;
    try {
        s->space.RemoveWatcher(id);
    } catch (const std::exception& e) {
        LogFailure("DelWatcher", e);
    }
}

// The number of enter and leave events of this update; each went to its handler when one is
// registered.
TOLVANE_API int AoiManager_Update(void* h) {
    AoiService* s = Find(h);
    if (!s || s->updating) return 0;
    tolvane::DeliveryGuard updating(s->updating);
    try {
        // A handler may change the space; it cannot touch this batch, taken out first.
        std::vector<AoiEvent> batch;
        batch.swap(s->events);
        batch.clear();
        s->space.Collect(batch);
        for (const AoiEvent& e : batch) Deliver(*s, e);
        const int count = batch.size() > INT_MAX ? INT_MAX : static_cast<int>(batch.size());
        batch.clear();
        s->events.swap(batch);  // keep the storage for the next update
        return count;
    } catch (const std::exception& e) {
        LogFailure("Update", e);
        return 0;
    }
}

// The number of objects handed to the handler, or -1 when the watcher is unknown (the handler
// is then not called).
TOLVANE_API int AoiManager_GetAoiZoneObjs(void* h, int id, int fnRef) {
    AoiService* s = Find(h);
    if (!s) return -1;
    try {
        std::vector<ObjectInfo> objects;
        if (!s->space.VisibleNow(id, objects)) return -1;
        if (!s->target.state) return -1;
        // lua_createtable takes an int size hint; the table grows past it anyway.
        const int hint = objects.size() > INT_MAX ? INT_MAX : static_cast<int>(objects.size());
        tolvane::CallScript(s->target, fnRef, "AoiManager GetAoiZoneObjs", [&](lua_State* L) {
            lua_pushinteger(L, id);
            lua_createtable(L, hint, 0);
            lua_Integer i = 0;
            for (const ObjectInfo& o : objects) {
                lua_createtable(L, 0, 5);
                SetField(L, "id", o.id);
                SetField(L, "type", o.type);
                SetField(L, "userData", o.userData);
                SetField(L, "x", o.x);
                SetField(L, "y", o.y);
                lua_rawseti(L, -2, ++i);
            }
            return 2;
        });
        return hint;
    } catch (const std::exception& e) {
        LogFailure("GetAoiZoneObjs", e);
        return -1;
    }
}
