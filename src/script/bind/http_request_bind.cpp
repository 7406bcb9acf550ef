#include <map>
#include <string>

#include "core/http_request.h"
#include "platform/lua/callback.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

namespace {
using ScriptCallback = scriptbind::Callback<void(std::string)>;

// Each request ends in one call of one callback; a missing one is skipped.
HttpLuaCallback Wrap(ScriptCallback callback) {
    return [callback = std::move(callback)](const std::string& text) {
        if (callback) callback(text);
    };
}
}  // namespace

// Scripts start requests with script functions as callbacks, and give a form as a table of
// name and value pairs. The running task is not handed back: the engine's task type has no
// script form yet, and nothing a script holds could stop it.
void BindHttpRequest(lua_State* L) {
    scriptbind::Class<HttpRequest>(L, "GameClient.HttpRequest")
        .Function("CreateGetRequest",
                  [](const std::string& url, ScriptCallback success, ScriptCallback fail) {
                      HttpRequest::CreateGetRequest(url, Wrap(std::move(success)), Wrap(std::move(fail)));
                  })
        .Function("CreatePostRequest",
                  [](const std::string& url, const std::map<std::string, std::string>& fields, ScriptCallback success,
                     ScriptCallback fail) {
                      engine::web::WebForm form;
                      for (const auto& [name, value] : fields) form.AddField(name, value);
                      HttpRequest::CreatePostRequest(url, form, Wrap(std::move(success)), Wrap(std::move(fail)));
                  })
        .Hidden({"CreateGetRequestCoroutine", "CreatePosRequestCoroutine"});
}

}  // namespace GameClient
