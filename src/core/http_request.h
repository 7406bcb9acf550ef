// HTTP GET and form POST for the shell and the scripts, run as per-frame tasks on the engine's
// web request. Each request ends in exactly one call of one callback, on the main thread: the
// success callback with the body when the request succeeded, else the failure callback with
// the request's error text (a transport failure or an error status such as
// "HTTP/1.1 500 Internal Server Error"). Failures never raise. Stopping a request's task
// ends its transfer and calls neither callback.
//
// No request waits forever: the engine's connect and low-speed time-outs end one whose server
// goes silent, as a failure. A caller that knows what its reply may cost (a deadline, a size
// cap) passes its own limits; otherwise the engine's defaults apply. There is no retry here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/task.h"
#include "platform/web/web_request.h"

namespace GameClient {

using HttpSuccessCallback = std::function<void(const std::vector<uint8_t>& data)>;
using HttpFailCallback = std::function<void(const std::string& msg)>;
// A script's callback: the body as UTF-8 text, or the error text.
using HttpLuaCallback = std::function<void(const std::string& data)>;

class HttpRequest {
public:
    // True when the address starts with "http://" or "https://", in any letter case.
    static bool IsWebAddress(const std::string& url);

    // Start the request's task through AppInterface::Start and return at once. Without
    // `limits`, the web request's defaults. Exactly one callback comes, on a later frame,
    // never inside the call (also for a local file, whose answer is there at once).
    static engine::TaskHandle CreateGetRequest(const std::string& url, HttpSuccessCallback successCallback,
                                               HttpFailCallback failCallback,
                                               std::optional<engine::web::Limits> limits = std::nullopt);
    static engine::TaskHandle CreatePostRequest(const std::string& url, const engine::web::WebForm& form,
                                                HttpSuccessCallback successCallback, HttpFailCallback failCallback);

    // The scripts' variants: the body reaches the success callback as text. Scripts may ask
    // for http and https addresses only; anything else (a local path, another scheme) goes to
    // the failure callback without a request, on the next frame.
    static engine::TaskHandle CreateGetRequest(const std::string& url, HttpLuaCallback successCallback,
                                               HttpLuaCallback failCallback);
    static engine::TaskHandle CreatePostRequest(const std::string& url, const engine::web::WebForm& form,
                                                HttpLuaCallback successCallback, HttpFailCallback failCallback);

    // The same tasks, not started: for a caller that awaits one inside its own task.
    static engine::Task CreateGetRequestCoroutine(const std::string& url, HttpSuccessCallback successCallback,
                                                  HttpFailCallback failCallback,
                                                  std::optional<engine::web::Limits> limits = std::nullopt);
    static engine::Task CreatePosRequestCoroutine(const std::string& url, const engine::web::WebForm& form,
                                                  HttpSuccessCallback successCallback, HttpFailCallback failCallback);

private:
    static engine::Task _CreateGetRequest(std::string url, HttpSuccessCallback successCallback,
                                          HttpFailCallback failCallback,
                                          std::optional<engine::web::Limits> limits = std::nullopt);
    static engine::Task _CreatePostRequest(std::string url, engine::web::WebForm form,
                                           HttpSuccessCallback successCallback, HttpFailCallback failCallback);
};

}  // namespace GameClient
