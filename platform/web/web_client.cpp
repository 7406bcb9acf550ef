// The network transport: one libcurl multi handle, driven from the main thread only.
//
// Invariant: no easy handle is added to or removed from the multi handle while
// curl_multi_perform runs (libcurl forbids it inside its callbacks, and the download handler's
// callbacks run there). Starts wait in `pending` until the next Pump; aborts from inside a
// callback only mark the transfer, and Pump detaches it once perform has returned.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/player.h"
#include "web/web_request.h"

namespace engine::web {

namespace {

struct Transfer;

struct Client {
    CURLM* multi = nullptr;
    std::vector<Transfer*> pending;  // started, not yet added to the multi handle
    std::vector<Transfer*> running;  // added to the multi handle
    bool inPerform = false;
    bool pumping = false;
    Player::HookId hook = 0;
};

// Never destroyed: a request held by a static object may end after static destruction began.
Client& TheClient() {
    static Client* client = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        auto* c = new Client;
        c->multi = curl_multi_init();
        return c;
    }();
    return *client;
}

// Why the transfer was ended from our side, when it was.
enum class Stop { None, Refused, OverCap, TooSlow, Aborted };

struct Transfer final : WebRequest::TransportState {
    explicit Transfer(WebRequest& r) : request(r), easy(curl_easy_init()) {}
    ~Transfer() override {
        Client& c = TheClient();
        if (attached) {
            curl_multi_remove_handle(c.multi, easy);
            std::erase(c.running, this);
        } else {
            std::erase(c.pending, this);
        }
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    WebRequest& request;  // owns this transfer
    CURL* easy;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    curl_slist* headers = nullptr;
    bool attached = false;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string statusLine;  // of the latest response: redirects replace it
    uint64_t received = 0;
    bool lengthAnnounced = false;
    Stop stop = Stop::None;
    std::string handlerError;
};

std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string Scheme(const std::string& url) {
    auto at = url.find("://");
    return at == std::string::npos ? std::string() : Lower(url.substr(0, at));
}

const char* ReasonPhrase(long code) {
    switch (code) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

// "HTTP/1.1 500 Internal Server Error" as the server sent it; HTTP/2 has no reason phrase, so
// one is added for the common codes.
std::string StatusText(const Transfer& t, long code) {
    std::string line = t.statusLine;
    if (line.empty()) line = "HTTP " + std::to_string(code);
    std::string status = std::to_string(code);
    bool hasReason = line.size() > line.find(status) + status.size();
    const char* reason = ReasonPhrase(code);
    if (!hasReason && *reason) line += std::string(" ") + reason;
    return line;
}

long AtLeastOne(long v) { return v < 1 ? 1 : v; }

// Hands the announced length to the handler once. A throw counts as a refusal.
bool AnnounceLength(Transfer& t) {
    if (t.lengthAnnounced) return true;
    t.lengthAnnounced = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) return true;
    try {
        t.request.downloadHandler()->ReceiveContentLength(static_cast<uint64_t>(length));
    } catch (const std::exception& e) {
        t.handlerError = e.what();
        t.stop = Stop::Refused;
        return false;
    }
    return true;
}

// Returning anything but `size` makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t OnBody(char* data, size_t one, size_t size, void* user) {
    (void)one;
    auto& t = *static_cast<Transfer*>(user);
    if (t.stop != Stop::None) return 0;
    if (!AnnounceLength(t)) return 0;
    if (t.received + size > t.request.limits().maxBodyBytes) {
        t.stop = Stop::OverCap;
        return 0;
    }
    t.received += size;
    bool accepted;
    try {
        accepted = t.request.downloadHandler()->Deliver(reinterpret_cast<const uint8_t*>(data), size);
    } catch (const std::exception& e) {
        t.handlerError = e.what();
        accepted = false;
    }
    if (!accepted && t.stop == Stop::None) t.stop = Stop::Refused;
    return t.stop == Stop::None ? size : 0;  // the handler may also have aborted the request
}

size_t OnHeader(char* data, size_t one, size_t size, void* user) {
    (void)one;
    auto& t = *static_cast<Transfer*>(user);
    std::string line(data, size);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        t.statusLine = std::move(line);
    }
    return size;
}

// libcurl calls this about once a second, also while nothing arrives. Returning non-zero ends
// the transfer with CURLE_ABORTED_BY_CALLBACK.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    const Limits& l = t.request.limits();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t.started).count();
    if (seconds < static_cast<double>(AtLeastOne(l.averageRateGraceSeconds))) return 0;
    if (static_cast<double>(received) >= static_cast<double>(l.minAverageBytesPerSecond) * seconds) return 0;
    t.stop = Stop::TooSlow;
    return 1;
}

bool Configure(Transfer& t) {
    WebRequest& r = t.request;
    const Limits& l = r.limits();
    CURL* e = t.easy;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
    set(CURLOPT_URL, r.url().c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.errorText);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");  // a proxy from the environment never sees loopback
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, l.maxRedirects < 0 ? 0L : l.maxRedirects);
    set(CURLOPT_CONNECTTIMEOUT, AtLeastOne(l.connectTimeoutSeconds));
    set(CURLOPT_LOW_SPEED_LIMIT, AtLeastOne(l.lowSpeedBytes));
    set(CURLOPT_LOW_SPEED_TIME, AtLeastOne(l.lowSpeedSeconds));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<uint64_t>(l.maxBodyBytes, INT64_MAX)));
    if (l.totalTimeoutSeconds > 0) set(CURLOPT_TIMEOUT, l.totalTimeoutSeconds);
    if (l.minAverageBytesPerSecond > 0) {
        set(CURLOPT_XFERINFOFUNCTION, OnProgress);
        set(CURLOPT_XFERINFODATA, static_cast<void*>(&t));
        set(CURLOPT_NOPROGRESS, 0L);
    }
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_BUFFERSIZE, 64L * 1024);
    set(CURLOPT_WRITEFUNCTION, OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HEADERFUNCTION, OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    if (r.method() == "POST") {
        // The body lives in the request, which outlives its transfer.
        set(CURLOPT_POSTFIELDS, r.body().c_str());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body().size()));
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + r.contentType()).c_str());
        // No "Expect: 100-continue" pause before larger bodies.
        t.headers = curl_slist_append(t.headers, "Expect:");
        set(CURLOPT_HTTPHEADER, t.headers);
    }
    return ok;
}

// Completes the request of a transfer libcurl reports done, then ends the transfer.
void Finish(Transfer& t, CURLcode code) {
    WebRequest& r = t.request;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (t.stop == Stop::Aborted) {
        // WebRequest::Abort has completed the request already.
    } else if (t.stop == Stop::Refused) {
        std::string why = t.handlerError.empty() ? "" : ": " + t.handlerError;
        r.Complete(Result::DataProcessingError, status, "The download handler refused the data" + why);
    } else if (t.stop == Stop::TooSlow) {
        r.Complete(Result::ConnectionError, status,
                   "Timed out: fewer than " + std::to_string(r.limits().minAverageBytesPerSecond) +
                       " bytes a second on average");
    } else if (t.stop == Stop::OverCap || code == CURLE_FILESIZE_EXCEEDED) {
        r.Complete(Result::ConnectionError, status,
                   "Body larger than the size cap of " + std::to_string(r.limits().maxBodyBytes) + " bytes");
    } else if (code != CURLE_OK) {
        std::string text = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
        if (code == CURLE_OPERATION_TIMEDOUT) text = "Timed out: " + text;
        r.Complete(Result::ConnectionError, status, text);
    } else if (status >= 400) {
        r.Complete(Result::ProtocolError, status, StatusText(t, status));
    } else if (!AnnounceLength(t)) {
        r.Complete(Result::DataProcessingError, status, "The download handler refused the data: " + t.handlerError);
    } else {
        try {
            r.downloadHandler()->CompleteContent();
            r.Complete(Result::Success, status, {});
        } catch (const std::exception& e) {
            r.Complete(Result::DataProcessingError, status, std::string("The download handler failed: ") + e.what());
        }
    }
    r.transportState().reset();  // destroys t
}

}  // namespace

void WebClient::Start(const std::shared_ptr<WebRequest>& request) {
    std::string scheme = Scheme(request->url());
    if (scheme != "http" && scheme != "https") {
        request->Complete(Result::ConnectionError, 0,
                          "Unsupported address scheme \"" + scheme + "\": only http and https are allowed");
        return;
    }
    Client& c = TheClient();
    auto transfer = std::make_unique<Transfer>(*request);
    if (!c.multi || !transfer->easy || !Configure(*transfer)) {
        request->Complete(Result::ConnectionError, 0, "Cannot set up the transfer of " + request->url());
        return;
    }
    c.pending.push_back(transfer.get());
    request->transportState() = std::move(transfer);
    InstallFrameHook();
}

void WebClient::Abort(WebRequest& request) {
    auto* t = dynamic_cast<Transfer*>(request.transportState().get());
    if (!t) return;
    if (TheClient().inPerform && t->attached)
        t->stop = Stop::Aborted;  // detached by Pump once perform has returned
    else
        request.transportState().reset();
}

void WebClient::Pump() {
    Client& c = TheClient();
    if (c.pumping) return;  // called again from a download handler: the running pump goes on
    c.pumping = true;
    struct Done {
        Client& c;
        ~Done() { c.pumping = false; }
    } done{c};
    for (Transfer* t : std::exchange(c.pending, {})) {
        if (curl_multi_add_handle(c.multi, t->easy) != CURLM_OK) {
            t->request.Complete(Result::ConnectionError, 0, "Cannot start the transfer of " + t->request.url());
            t->request.transportState().reset();
            continue;
        }
        t->attached = true;
        c.running.push_back(t);
    }
    if (c.running.empty()) return;

    // A handler may drop the last reference to its own request; keep every request alive
    // until the pump is over, so that no transfer is destroyed inside a libcurl callback.
    std::vector<std::shared_ptr<WebRequest>> keep;
    keep.reserve(c.running.size());
    for (Transfer* t : c.running) keep.push_back(t->request.shared_from_this());

    int stillRunning = 0;
    c.inPerform = true;
    CURLMcode mc = curl_multi_perform(c.multi, &stillRunning);
    c.inPerform = false;
    if (mc != CURLM_OK) Debug::LogError(std::string("WebClient: ") + curl_multi_strerror(mc));

    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(c.multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
        Finish(*static_cast<Transfer*>(priv), m->data.result);
    }
    for (Transfer* t : std::vector(c.running))
        if (t->stop == Stop::Aborted) t->request.transportState().reset();
}

size_t WebClient::RunningCount() {
    Client& c = TheClient();
    return c.pending.size() + c.running.size();
}

void WebClient::InstallFrameHook() {
    Client& c = TheClient();
    Player& player = Player::Instance();
    if (c.hook && player.HasHook(c.hook)) return;
    c.hook = player.AddHook(FramePhase::Messages, [] { WebClient::Pump(); });
}

}  // namespace engine::web
