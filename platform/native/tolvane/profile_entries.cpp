// LuaProfile_ entries: the hook profiler (lua_profiler.h). Main thread, like the state.
//
// The report that LuaProfile_Save writes is text: a header (the milliseconds profiled and a
// "user data: key = value" line for each AddUserData), then one line per function that ran,
// by total time: name, calls, total ms, self ms and where it was defined.
#include <climits>
#include <exception>
#include <string>

#include "platform/native/tolvane/export.h"
#include "platform/native/tolvane/handle_table.h"
#include "platform/native/tolvane/log.h"
#include "platform/native/tolvane/lua_profiler.h"

namespace {
using tolvane::profile::Profiler;
using Services = tolvane::HandleTable<Profiler>;

Profiler* Find(void* handle) { return Services::Get().Find(handle); }

void LogFailure(const char* entry, const std::exception& e) { tolvane::LogFailure("LuaProfile", entry, e); }
}  // namespace

TOLVANE_API void* LuaProfile_Create() {
    try {
        return Services::Get().Add(std::make_unique<Profiler>());
    } catch (const std::exception& e) {
        LogFailure("Create", e);
        return nullptr;
    }
}

TOLVANE_API void LuaProfile_Start(void* h, lua_State* L) {
    Profiler* p = Find(h);
    if (!p) return;
    try {
        if (!p->Start(L)) tolvane::Log("LuaProfile: Start needs a script state");
    } catch (const std::exception& e) {
        LogFailure("Start", e);
    }
}

TOLVANE_API void LuaProfile_Stop(void* h) {
    if (Profiler* p = Find(h)) p->Stop();
}

// 1 when the report was written.
TOLVANE_API int LuaProfile_Save(void* h, const char* path) {
    Profiler* p = Find(h);
    if (!p) return 0;
    try {
        return p->Save(path) ? 1 : 0;
    } catch (const std::exception& e) {
        LogFailure("Save", e);
        return 0;
    }
}

TOLVANE_API void LuaProfile_AddUserData(void* h, const char* key, const char* value) {
    Profiler* p = Find(h);
    if (!p) return;
    try {
        p->AddUserData(key, value);
    } catch (const std::exception& e) {
        LogFailure("AddUserData", e);
    }
}

TOLVANE_API int LuaProfile_GetProfileTime(void* h) {
    Profiler* p = Find(h);
    if (!p) return 0;
    const int64_t ms = p->ProfileMs();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}
