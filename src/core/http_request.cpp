#include "core/http_request.h"

#include <cctype>
#include <memory>

#include "core/app_interface.h"

namespace GameClient {

namespace {

using engine::web::WebRequest;

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Waits frame by frame for the request, then calls exactly one callback, on a later frame than
// the call that started it even when the answer is there at once (a local file). The request
// goes with the task's frame, also when a callback raises (the error then reaches the runner).
engine::Task Run(std::shared_ptr<WebRequest> request, HttpSuccessCallback success, HttpFailCallback fail) {
    request->Send();
    do co_await engine::WaitForNextFrame();
    while (!request->isDone());
    // Decided on the result, not on the text: a failure must never pass for a success.
    if (request->result() != engine::web::Result::Success) {
        std::string text = request->error().empty() ? "Request failed: " + request->url() : request->error();
        request.reset();
        if (fail) fail(text);
    } else {
        std::vector<uint8_t> body = request->bytes();
        request.reset();
        if (success) success(body);
    }
}

engine::Task Refuse(std::string url, HttpFailCallback fail) {
    co_await engine::WaitForNextFrame();  // as a request's answer: never inside the call
    if (fail) fail("Only http and https addresses can be requested: " + url);
}

// An empty callback has to stay empty: wrapped in a lambda it would pass the check in Run and then
// raise std::bad_function_call when invoked.
HttpSuccessCallback AsText(HttpLuaCallback callback) {
    if (!callback) return {};
    // Scripts take UTF-8 text as bytes: the body is handed over unchanged.
    return [callback = std::move(callback)](const std::vector<uint8_t>& data) {
        callback(std::string(data.begin(), data.end()));
    };
}

}  // namespace

bool HttpRequest::IsWebAddress(const std::string& url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

engine::Task HttpRequest::_CreateGetRequest(std::string url, HttpSuccessCallback successCallback,
                                            HttpFailCallback failCallback, std::optional<engine::web::Limits> limits) {
    auto request = WebRequest::Get(std::move(url));
    if (limits) request->SetLimits(*limits);
    return Run(std::move(request), std::move(successCallback), std::move(failCallback));
}

engine::Task HttpRequest::_CreatePostRequest(std::string url, engine::web::WebForm form,
                                             HttpSuccessCallback successCallback, HttpFailCallback failCallback) {
    return Run(WebRequest::Post(std::move(url), form), std::move(successCallback), std::move(failCallback));
}

engine::TaskHandle HttpRequest::CreateGetRequest(const std::string& url, HttpSuccessCallback successCallback,
                                                 HttpFailCallback failCallback,
                                                 std::optional<engine::web::Limits> limits) {
    return AppInterface::Start(
        _CreateGetRequest(url, std::move(successCallback), std::move(failCallback), std::move(limits)));
}

engine::TaskHandle HttpRequest::CreatePostRequest(const std::string& url, const engine::web::WebForm& form,
                                                  HttpSuccessCallback successCallback, HttpFailCallback failCallback) {
    return AppInterface::Start(_CreatePostRequest(url, form, std::move(successCallback), std::move(failCallback)));
}

engine::TaskHandle HttpRequest::CreateGetRequest(const std::string& url, HttpLuaCallback successCallback,
                                                 HttpLuaCallback failCallback) {
    if (!IsWebAddress(url)) return AppInterface::Start(Refuse(url, std::move(failCallback)));
    // AsText returns an HttpSuccessCallback, and that type selects the byte-callback overload, so
    // this does not call itself.
    return CreateGetRequest(url, AsText(std::move(successCallback)), HttpFailCallback(std::move(failCallback)));
}

engine::TaskHandle HttpRequest::CreatePostRequest(const std::string& url, const engine::web::WebForm& form,
                                                  HttpLuaCallback successCallback, HttpFailCallback failCallback) {
    if (!IsWebAddress(url)) return AppInterface::Start(Refuse(url, std::move(failCallback)));
    return CreatePostRequest(url, form, AsText(std::move(successCallback)), std::move(failCallback));
}

engine::Task HttpRequest::CreateGetRequestCoroutine(const std::string& url, HttpSuccessCallback successCallback,
                                                    HttpFailCallback failCallback,
                                                    std::optional<engine::web::Limits> limits) {
    return _CreateGetRequest(url, std::move(successCallback), std::move(failCallback), std::move(limits));
}

engine::Task HttpRequest::CreatePosRequestCoroutine(const std::string& url, const engine::web::WebForm& form,
                                                    HttpSuccessCallback successCallback,
                                                    HttpFailCallback failCallback) {
    return _CreatePostRequest(url, form, std::move(successCallback), std::move(failCallback));
}

}  // namespace GameClient
