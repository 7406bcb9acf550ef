/*
 * Binds ZipUtility's functions for scripts under "GameClient.ZipUtility", called without an
 * instance. ZipDir and ZipFileList also take an optional script function, which Filter turns into
 * the ZipFilter that the C++ side expects.
 */
#include <optional>
#include <string>
#include <vector>

#include "core/zip_utility.h"
#include "platform/lua/callback.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

namespace {
using ScriptFilter = scriptbind::Callback<bool(std::string, bool)>;

// A script filter: a function of (name, isDir) giving true to leave the item out; none keeps
// everything.
ZipFilter Filter(std::optional<ScriptFilter> filter) {
    // An omitted argument and a callback that tests false both end as an empty ZipFilter. The
    // optional is tested first, because dereferencing an empty one is undefined.
    if (!filter || !*filter) return {};
    // The callback is moved into the returned function, which then owns it and does not depend on
    // the argument still existing when an item is tested.
    return [f = std::move(*filter)](const std::string& name, bool isDir) { return f(name, isDir); };
}
}  // namespace

void BindZipUtility(lua_State* L) {
    scriptbind::Class<ZipUtility>(L, "GameClient.ZipUtility")
        .Function("ZipData", &ZipUtility::ZipData)
        .Function("UnzipData", [](const std::vector<uint8_t>& data) { return ZipUtility::UnzipData(data); })
        .Function("ZipFile", &ZipUtility::ZipFile)
        .Function("ZipDir",
                  [](const std::string& dirPath, const std::string& savePath, const std::string& pwd,
                     std::optional<ScriptFilter> filter) {
                      return ZipUtility::ZipDir(dirPath, savePath, pwd, Filter(std::move(filter)));
                  })
        .Function("ZipFileList",
                  [](const std::vector<std::string>& fileList, const std::string& savePath, const std::string& psw,
                     std::optional<ScriptFilter> filter) {
                      return ZipUtility::ZipFileList(fileList, savePath, psw, Filter(std::move(filter)));
                  })
        .Function("UnzipFile", [](const std::string& filePath, const std::string& savePath,
                                  const std::string& psw) { return ZipUtility::UnzipFile(filePath, savePath, psw); })
        .Hidden({"CreateZipFile", "GetUnzipData"});
}

}  // namespace GameClient
