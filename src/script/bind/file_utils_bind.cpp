#include <optional>
#include <vector>

#include "core/file_utils.h"
#include "platform/lua/callback.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

void BindFileUtils(lua_State* L) {
    using Body = std::optional<std::vector<uint8_t>>;
    scriptbind::Class<FileUtils>(L, "GameClient.FileUtils")
        .Function("CombinePath", &FileUtils::CombinePath)
        .Function("GetFileData", &FileUtils::GetFileData)
        .Function("GetFileDataAsync",
                  [](const std::string& path, scriptbind::Callback<void(Body)> callback) {
                      FileUtils::GetFileDataAsync(path, [callback](Body body) {
                          if (callback) callback(std::move(body));
                      });
                  })
        .Function("GetFileRawData", &FileUtils::GetFileRawData)
        .Hidden({"GetStringFromFile", "WriteStringToFile"});
}

}  // namespace GameClient
