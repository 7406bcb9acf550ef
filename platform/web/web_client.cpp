// The network transport: one libcurl multi handle on a network thread of its own.
//
// The network thread owns the multi handle and every started easy handle; the main thread
// makes and configures an easy handle, hands it over, and never touches it again. The two
// threads meet only under Client::mutex, in each transfer's Channel: the network thread files
// there what arrives (the announced length, body bytes, the end), and the main thread takes it
// once a frame in Pump, where the download handlers run and requests complete. The main
// thread files there only that it is done with the transfer (cancelled).
//
// Once the transfers together hold kMaxUnhandedBytes that Pump has not taken, each that
// receives more is paused (libcurl then stops reading its socket) until Pump has taken them;
// time spent paused counts for nothing in the low-speed guard, so a long frame on the main
// thread never times a download out.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/player.h"
#include "platform/web/web_request.h"

namespace engine::web {

namespace {

using Clock = std::chrono::steady_clock;

// Body bytes are filed in blocks of this size, so a frame's worth is a handful of allocations.
constexpr size_t kBlockBytes = 64 * 1024;

// What one transfer has for the other side. Guarded by Client::mutex.
struct Channel {
    // Filed by the network thread.
    std::optional<uint64_t> length;  // announced, not yet taken
    long status = 0;                 // of the latest response, once its body began or it ended
    std::deque<std::vector<uint8_t>> blocks;
    size_t queuedBytes = 0;
    bool paused = false;  // receiving stopped until the blocks are taken
    bool done = false;
    CURLcode code = CURLE_OK;
    bool overCap = false;
    std::string statusLine, errorText;
    // Filed by the main thread: the request no longer wants the transfer.
    bool cancelled = false;
};

// The network thread's side of one transfer.
struct NetTransfer {
    explicit NetTransfer(const WebRequest& r)
        : easy(curl_easy_init()),
          method(r.method()),
          url(r.url()),
          body(r.body()),
          contentType(r.contentType()),
          limits(r.limits()) {}
    ~NetTransfer() {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    CURL* easy;
    curl_slist* headers = nullptr;
    std::string method, url, body, contentType;  // copies: the request may go before its transfer does
    Limits limits;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string statusLine;  // of the latest response: redirects replace it
    uint64_t received = 0;
    bool lengthAnnounced = false;
    bool overCap = false;
    bool paused = false;  // the network thread's own copy of the channel's flag
    // The low-speed guard (OnProgress): bytes moved either way, and the current window.
    curl_off_t moved = 0, windowBytes = 0;
    Clock::time_point windowStart = Clock::now();
    std::optional<Clock::time_point> slowSince;
    bool tooSlow = false;
    // The average-rate floor (OnProgress): when the transfer began, moved on by every pause so
    // that time held back by the main thread does not count against the server.
    Clock::time_point averageStart = Clock::now(), lastProgress = averageStart;
    bool belowAverageFloor = false;
    std::shared_ptr<Channel> channel = std::make_shared<Channel>();

    // A paused transfer is neither slow nor fast: the window starts again when it moves.
    void RestartWindow() {
        windowStart = Clock::now();
        windowBytes = moved;
        slowSince.reset();
    }
};

struct Link;

struct Client {
    CURLM* multi = nullptr;

    std::mutex mutex;                  // guards the channels and the four below
    std::vector<NetTransfer*> starts;  // handed over, not yet added to the multi handle
    size_t queuedBytes = 0;            // of every channel together
    bool threadStarted = false;
    bool stopping = false;
    std::thread thread;

    // Main thread only.
    std::vector<Link*> live;  // requests with a transfer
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

// The main thread's side of one transfer, kept by its request. Destroying it tells the
// network thread to drop the transfer.
struct Link final : WebRequest::TransportState {
    Link(WebRequest& r, std::shared_ptr<Channel> ch) : request(r), channel(std::move(ch)) {
        TheClient().live.push_back(this);
    }
    ~Link() override {
        Client& c = TheClient();
        std::erase(c.live, this);
        {
            std::lock_guard lock(c.mutex);
            channel->cancelled = true;
            channel->blocks.clear();
            c.queuedBytes -= std::exchange(channel->queuedBytes, 0);
        }
        curl_multi_wakeup(c.multi);
    }

    WebRequest& request;  // owns this link
    std::shared_ptr<Channel> channel;
    bool lengthHanded = false;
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
std::string StatusText(const std::string& statusLine, long code) {
    std::string line = statusLine;
    if (line.empty()) line = "HTTP " + std::to_string(code);
    std::string status = std::to_string(code);
    bool hasReason = line.size() > line.find(status) + status.size();
    const char* reason = ReasonPhrase(code);
    if (!hasReason && *reason) line += std::string(" ") + reason;
    return line;
}

long AtLeastOne(long v) { return v < 1 ? 1 : v; }

// --- the network thread ---

// Files the announced length once, with the status it came with (network thread, locked).
void FileLength(NetTransfer& t, Channel& ch) {
    if (t.lengthAnnounced) return;
    t.lengthAnnounced = true;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &ch.status);
    curl_off_t length = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        ch.length = static_cast<uint64_t>(length);
}

// Returning anything but `size` or CURL_WRITEFUNC_PAUSE ends the transfer with
// CURLE_WRITE_ERROR.
size_t OnBody(char* data, size_t one, size_t size, void* user) {
    (void)one;
    auto& t = *static_cast<NetTransfer*>(user);
    Client& c = TheClient();
    std::lock_guard lock(c.mutex);
    Channel& ch = *t.channel;
    if (ch.cancelled) return 0;
    FileLength(t, ch);
    if (t.received + size > t.limits.maxBodyBytes) {
        t.overCap = true;
        return 0;
    }
    if (c.queuedBytes >= WebClient::kMaxUnhandedBytes) {
        ch.paused = t.paused = true;  // libcurl hands the same bytes again once resumed
        return CURL_WRITEFUNC_PAUSE;
    }
    t.received += size;
    ch.queuedBytes += size;
    c.queuedBytes += size;
    for (size_t at = 0; at < size;) {
        if (ch.blocks.empty() || ch.blocks.back().size() == kBlockBytes) {
            ch.blocks.emplace_back();
            ch.blocks.back().reserve(kBlockBytes);
        }
        auto& block = ch.blocks.back();
        size_t n = std::min(size - at, kBlockBytes - block.size());
        block.insert(block.end(), data + at, data + at + n);
        at += n;
    }
    return size;
}

size_t OnHeader(char* data, size_t one, size_t size, void* user) {
    (void)one;
    auto& t = *static_cast<NetTransfer*>(user);
    std::string line(data, size);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        t.statusLine = std::move(line);
    }
    return size;
}

// The floor under the average rate: once its grace has passed, a transfer whose bytes received
// average fewer than the floor a second since it began is too slow, however steadily it
// trickles.
bool BelowAverageFloor(const NetTransfer& t, curl_off_t received, Clock::time_point now) {
    const Limits& l = t.limits;
    if (l.minAverageBytesPerSecond == 0) return false;
    double seconds = std::chrono::duration<double>(now - t.averageStart).count();
    if (seconds < static_cast<double>(AtLeastOne(l.averageRateGraceSeconds))) return false;
    return static_cast<double>(received) < static_cast<double>(l.minAverageBytesPerSecond) * seconds;
}

// The low-speed guard, second by second. It is ours rather than libcurl's because libcurl
// goes on counting a slow spell that began before a pause once the transfer resumes, so a
// transfer held back by the main thread could time out the moment it moves again. Returning
// non-zero ends the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& t = *static_cast<NetTransfer*>(user);
    t.moved = downloaded + uploaded;
    Clock::time_point now = Clock::now();
    Clock::duration sinceLast = now - t.lastProgress;
    t.lastProgress = now;
    if (t.paused) {
        t.RestartWindow();
        t.averageStart += sinceLast;
        return 0;
    }
    if (BelowAverageFloor(t, downloaded, now)) {
        t.belowAverageFloor = true;
        return 1;
    }
    double seconds = std::chrono::duration<double>(now - t.windowStart).count();
    if (seconds < 1) return 0;
    double rate = static_cast<double>(t.moved - t.windowBytes) / seconds;
    if (rate >= static_cast<double>(AtLeastOne(t.limits.lowSpeedBytes)))
        t.slowSince.reset();
    else if (!t.slowSince)
        t.slowSince = t.windowStart;
    t.windowStart = now;
    t.windowBytes = t.moved;
    if (t.slowSince && now - *t.slowSince >= std::chrono::seconds(AtLeastOne(t.limits.lowSpeedSeconds))) {
        t.tooSlow = true;
        return 1;
    }
    return 0;
}

bool Configure(NetTransfer& t) {
    const Limits& l = t.limits;
    CURL* e = t.easy;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
    set(CURLOPT_URL, t.url.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.errorText);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");  // a proxy from the environment never sees loopback
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, l.maxRedirects < 0 ? 0L : l.maxRedirects);
    set(CURLOPT_CONNECTTIMEOUT, AtLeastOne(l.connectTimeoutSeconds));
    if (l.totalTimeoutSeconds > 0) set(CURLOPT_TIMEOUT, l.totalTimeoutSeconds);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, OnProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&t));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<uint64_t>(l.maxBodyBytes, INT64_MAX)));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_BUFFERSIZE, 64L * 1024);
    set(CURLOPT_WRITEFUNCTION, OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HEADERFUNCTION, OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    if (t.method == "POST") {
        // The body lives in the transfer, which outlives its use by libcurl.
        set(CURLOPT_POSTFIELDS, t.body.c_str());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + t.contentType).c_str());
        // No "Expect: 100-continue" pause before larger bodies.
        t.headers = curl_slist_append(t.headers, "Expect:");
        set(CURLOPT_HTTPHEADER, t.headers);
    }
    return ok;
}

// Files the end of a transfer for the main thread (locked).
void FileEnd(NetTransfer& t, CURLcode code) {
    Channel& ch = *t.channel;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &ch.status);
    if (code == CURLE_OK && ch.status < 400) FileLength(t, ch);  // a body of nothing announces too
    ch.done = true;
    ch.code = code;
    ch.overCap = t.overCap;
    ch.statusLine = t.statusLine;
    ch.errorText = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    if (t.tooSlow) {
        ch.code = CURLE_OPERATION_TIMEDOUT;
        ch.errorText = "Operation too slow. Less than " + std::to_string(AtLeastOne(t.limits.lowSpeedBytes)) +
                       " bytes/sec transferred the last " + std::to_string(AtLeastOne(t.limits.lowSpeedSeconds)) +
                       " seconds";
    } else if (t.belowAverageFloor) {
        ch.code = CURLE_OPERATION_TIMEDOUT;
        ch.errorText = "fewer than " + std::to_string(t.limits.minAverageBytesPerSecond) + " bytes a second on average";
    }
}

void NetworkLoop(Client& c) {
    std::vector<NetTransfer*> running;
    auto drop = [&](NetTransfer* t) {
        curl_multi_remove_handle(c.multi, t->easy);
        std::erase(running, t);
        delete t;
    };
    for (;;) {
        std::vector<NetTransfer*> starts, cancelled, resumed;
        {
            std::lock_guard lock(c.mutex);
            if (c.stopping) return;
            starts.swap(c.starts);
            for (NetTransfer* t : running) {
                Channel& ch = *t->channel;
                if (ch.cancelled) {
                    cancelled.push_back(t);
                } else if (ch.paused && c.queuedBytes < WebClient::kMaxUnhandedBytes) {
                    ch.paused = t->paused = false;
                    t->RestartWindow();
                    resumed.push_back(t);
                }
            }
        }
        for (NetTransfer* t : cancelled) drop(t);
        for (NetTransfer* t : starts) {
            if (curl_multi_add_handle(c.multi, t->easy) == CURLM_OK) {
                running.push_back(t);
                continue;
            }
            std::lock_guard lock(c.mutex);
            std::snprintf(t->errorText, sizeof t->errorText, "Cannot start the transfer of %s", t->url.c_str());
            FileEnd(*t, CURLE_FAILED_INIT);
            delete t;
        }
        // Resuming may hand over the held bytes at once, through OnBody: not under the lock.
        for (NetTransfer* t : resumed) curl_easy_pause(t->easy, CURLPAUSE_CONT);

        int stillRunning = 0;
        curl_multi_perform(c.multi, &stillRunning);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(c.multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            void* priv = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
            auto* t = static_cast<NetTransfer*>(priv);
            {
                std::lock_guard lock(c.mutex);
                FileEnd(*t, m->data.result);
            }
            drop(t);
        }
        // Sleeps until a socket is ready, libcurl's next timer, or a wake-up from the main thread.
        curl_multi_poll(c.multi, nullptr, 0, 1000, nullptr);
    }
}

// At exit the thread is stopped before the libraries under libcurl clean up.
void StopNetworkThread() {
    Client& c = TheClient();
    {
        std::lock_guard lock(c.mutex);
        c.stopping = true;
    }
    curl_multi_wakeup(c.multi);
    if (c.thread.joinable()) c.thread.join();
}

void StartNetworkThread(Client& c) {
    std::lock_guard lock(c.mutex);
    if (c.threadStarted) return;
    c.threadStarted = true;
    c.thread = std::thread(NetworkLoop, std::ref(c));
    std::atexit(StopNetworkThread);
}

// --- the main thread ---

// What Pump took from one channel.
struct Handover {
    std::shared_ptr<WebRequest> request;
    std::optional<uint64_t> length;
    long status = 0;
    std::deque<std::vector<uint8_t>> blocks;
    bool done = false;
    CURLcode code = CURLE_OK;
    bool overCap = false;
    std::string statusLine, errorText;
};

void Refuse(WebRequest& r, long status, const std::string& why) {
    r.Complete(Result::DataProcessingError, status,
               "The download handler refused the data" + (why.empty() ? "" : ": " + why));
    r.transportState().reset();
}

void Finish(WebRequest& r, const Handover& h) {
    if (h.overCap || h.code == CURLE_FILESIZE_EXCEEDED) {
        r.Complete(Result::ConnectionError, h.status,
                   "Body larger than the size cap of " + std::to_string(r.limits().maxBodyBytes) + " bytes");
    } else if (h.code != CURLE_OK) {
        std::string text = h.errorText;
        if (h.code == CURLE_OPERATION_TIMEDOUT) text = "Timed out: " + text;
        r.Complete(Result::ConnectionError, h.status, text);
    } else if (h.status >= 400) {
        r.Complete(Result::ProtocolError, h.status, StatusText(h.statusLine, h.status));
    } else {
        try {
            r.downloadHandler()->CompleteContent();
            r.Complete(Result::Success, h.status, {});
        } catch (const std::exception& e) {
            r.Complete(Result::DataProcessingError, h.status, std::string("The download handler failed: ") + e.what());
        }
    }
    r.transportState().reset();
}

// Runs the handler over what arrived, in order, then completes the request when it ended. A
// handler may abort its request (or drop it, which Pump's reference defers): nothing more is
// handed over then.
void HandOver(Handover& h) {
    WebRequest& r = *h.request;
    if (r.isDone()) return;  // aborted by the handler of another request in this pump
    auto* link = static_cast<Link*>(r.transportState().get());
    DownloadHandler* handler = r.downloadHandler();
    if (h.length && !link->lengthHanded) {
        link->lengthHanded = true;
        try {
            handler->ReceiveContentLength(*h.length);
        } catch (const std::exception& e) {
            return Refuse(r, h.status, e.what());
        }
        if (r.isDone()) return;
    }
    for (const auto& block : h.blocks) {
        bool accepted;
        std::string why;
        try {
            accepted = handler->Deliver(block.data(), block.size());
        } catch (const std::exception& e) {
            why = e.what();
            accepted = false;
        }
        if (r.isDone()) return;
        if (!accepted) return Refuse(r, h.status, why);
    }
    if (h.done) Finish(r, h);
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
    auto transfer = std::make_unique<NetTransfer>(*request);
    if (!c.multi || !transfer->easy || !Configure(*transfer)) {
        request->Complete(Result::ConnectionError, 0, "Cannot set up the transfer of " + request->url());
        return;
    }
    request->transportState() = std::make_unique<Link>(*request, transfer->channel);
    StartNetworkThread(c);
    {
        std::lock_guard lock(c.mutex);
        c.starts.push_back(transfer.release());
    }
    curl_multi_wakeup(c.multi);
    InstallFrameHook();
}

void WebClient::Abort(WebRequest& request) {
    if (dynamic_cast<Link*>(request.transportState().get())) request.transportState().reset();
}

void WebClient::Pump() {
    Client& c = TheClient();
    if (c.pumping || c.live.empty()) return;  // called again from a download handler: the running pump goes on
    c.pumping = true;
    struct Done {
        Client& c;
        ~Done() { c.pumping = false; }
    } done{c};

    // A handler may drop the last reference to a request; the batch keeps each alive until
    // the pump is over.
    std::vector<Handover> batch;
    bool resume = false;
    {
        std::lock_guard lock(c.mutex);
        for (Link* l : c.live) {
            Channel& ch = *l->channel;
            resume |= ch.paused;  // held back by the bytes of any transfer, its own or not
            if (!ch.length && ch.blocks.empty() && !ch.done) continue;
            Handover& h = batch.emplace_back();
            h.request = l->request.shared_from_this();
            h.length = std::exchange(ch.length, std::nullopt);
            h.status = ch.status;
            h.blocks = std::exchange(ch.blocks, {});
            c.queuedBytes -= std::exchange(ch.queuedBytes, 0);
            h.done = ch.done;
            h.code = ch.code;
            h.overCap = ch.overCap;
            h.statusLine = ch.statusLine;
            h.errorText = ch.errorText;
        }
    }
    if (resume) curl_multi_wakeup(c.multi);
    for (Handover& h : batch) HandOver(h);
}

size_t WebClient::RunningCount() { return TheClient().live.size(); }

void WebClient::InstallFrameHook() {
    Client& c = TheClient();
    Player& player = Player::Instance();
    if (c.hook && player.HasHook(c.hook)) return;
    c.hook = player.AddHook(FramePhase::Messages, [] { WebClient::Pump(); });
}

}  // namespace engine::web
