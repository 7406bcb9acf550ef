/*
 * Registers the update summary and the update manager as script classes and supplies one
 * hand-written Lua function. Scripts start a step through a bound method and then poll its flags
 * through properties, which are given a getter only. The list of bundle names is built directly on
 * the Lua stack instead of through a typed method.
 */
#include <lauxlib.h>

#include "platform/lua/callback.h"
#include "platform/lua/class.h"
#include "startup/res_download_mgr.h"
#include "startup/res_download_mgr_bind.h"

namespace GameClient {

namespace {
// GetDownloadList as scripts call it: the manager as its first argument; true and a table of
// the bundle names still to download at the keys 1, 2, 3 ...
int GetDownloadListRaw(lua_State* L) {
    // Room for the boolean, the table and one name at a time. Lua raises its error here if the
    // stack cannot grow, before the name vector exists.
    luaL_checkstack(L, 3, nullptr);
    // A call without arguments skips the lookup and ends in the same argument error as a null
    // manager.
    ResDownloadMgr* manager = lua_gettop(L) >= 1 ? scriptbind::Get<ResDownloadMgr*>(L, 1) : nullptr;
    if (!manager) throw scriptbind::ArgumentError(1, "GameClient.ResDownloadMgr expected");
    std::vector<std::string> names = manager->GetDownloadList();
    lua_pushboolean(L, 1);
    // The size is only a preallocation hint; with nothing to download the script gets an empty
    // table, not nil.
    lua_createtable(L, static_cast<int>(names.size()), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        lua_pushlstring(L, names[i].data(), names[i].size());
        // The name is on top, so the table is at -2. Storing pops the name, which keeps the stack
        // level each round; index 0 goes to key 1.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 2;
}
}  // namespace

// ResUpdateInfo returns this type by value, so a script that changes its fields leaves the
// manager's summary alone.
void BindResUpdate(lua_State* L) {
    scriptbind::Class<ResUpdate>(L, "GameClient.ResUpdate")
        .Constructor<>()
        .Field("Version", &ResUpdate::Version)
        .Field("TotalNum", &ResUpdate::TotalNum)
        .Field("CurNum", &ResUpdate::CurNum)
        .Field("TotalSize", &ResUpdate::TotalSize)
        .Field("CurSize", &ResUpdate::CurSize);
}

void BindResDownloadMgr(lua_State* L) {
    using M = ResDownloadMgr;
    scriptbind::Class<M>(L, "GameClient.ResDownloadMgr")
        .Singleton()
        .Function("GetInstance", [] { return &M::GetInstance(); })
        .Field("MaxRetryCount", &M::MaxRetryCount)
        .Field("_getFileListRetryCount", &M::_getFileListRetryCount)
        .Property("NewVersion", &M::NewVersion)
        .Property("IsGetVersionFinish", &M::IsGetVersionFinish)
        .Property("IsGetVersionSuccess", &M::IsGetVersionSuccess)
        .Property("IsGetFileListFinish", &M::IsGetFileListFinish)
        .Property("IsGetFileListSuccess", &M::IsGetFileListSuccess)
        .Property("IsCompareFileListFinish", &M::IsCompareFileListFinish)
        .Property("IsCompareFileListSuccess", &M::IsCompareFileListSuccess)
        .Property("HasNewFileNeedDownload", &M::HasNewFileNeedDownload)
        .Property("ResUpdateInfo", &M::ResUpdateInfo)
        .Property("DownloadCurLength", &M::DownloadCurLength)
        .Property("DownloadTotalLength", &M::DownloadTotalLength)
        .Property("DownloadCurNum", &M::DownloadCurNum)
        .Property("DownloadTotalNum", &M::DownloadTotalNum)
        .Method("SetCurVersion", &M::SetCurVersion)
        .Method("StartGetVersion", &M::StartGetVersion)
        .Method("StartGetFileList", &M::StartGetFileList)
        .Method("StartCompareFileList", &M::StartCompareFileList)
        .Method("StartDownload", &M::StartDownload)
        .Method("SetCoroutineNum", &M::SetCoroutineNum)
        .Method("AddPriority", &M::AddPriority)
        .Method("AddPriorityByPath", &M::AddPriorityByPath)
        .Method("NeedDownload", &M::NeedDownload)
        .Method("GetTotalDownloadLength", &M::GetTotalDownloadLength)
        .Method("GetDownloadLengthByPriority", &M::GetDownloadLengthByPriority)
        .Method("GetDownloadCountByPriority", &M::GetDownloadCountByPriority)
        .Method("SetFileFinishCallback",
                [](M* m, scriptbind::Callback<void(const std::string&, bool)> callback) {
                    // Captured by value because the manager keeps the function after this call has
                    // returned; a later call replaces it.
                    m->SetFileFinishCallback([callback](const std::string& bundle, bool ok) { callback(bundle, ok); });
                })
        .RawMethod("GetDownloadList", &GetDownloadListRaw)
        .Hidden({"DataCurLength"});
}

}  // namespace GameClient
