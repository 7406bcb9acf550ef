// Placeholder transport until libcurl is wired in: every network request fails at once.
#include "web/web_request.h"

namespace engine::web {

void WebClient::Start(const std::shared_ptr<WebRequest>& request) {
    request->Complete(Result::ConnectionError, 0, "Network transport not available");
}
void WebClient::Abort(WebRequest&) {}
void WebClient::Pump() {}
size_t WebClient::RunningCount() { return 0; }
void WebClient::InstallFrameHook() {}

}  // namespace engine::web
