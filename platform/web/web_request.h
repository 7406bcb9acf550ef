// The engine's web request: GET, form POST and streaming downloads over http and https, and
// reads of local files (a plain path or a file:// address), as the engine's request object
// offers them. Network transfers run on the web client's network thread, but their download
// handlers run and they complete on the main thread, when the client is pumped (once per frame
// by the player, in the Messages phase), never inside Send; only a request refused before it
// goes out (a scheme other than http and https) completes at Send, and so do local reads. A
// task waits for one by polling isDone() once per frame.
//
// A request ends in one of four results. A transport failure (no connection, reset, time-out,
// a body over the size cap, a body cut short of its announced length) is a ConnectionError; an
// HTTP status of 400 or more is a ProtocolError, with an error text such as
// "HTTP/1.1 500 Internal Server Error"; a download handler that refuses data gives a
// DataProcessingError. The kinds are never mixed, and `error()` holds a text for each.
//
// Network requests follow redirects up to a cap, speak http and https only (any other scheme,
// also in a redirect, is refused), and verify TLS peers. They have a connect time-out and a
// low-speed time-out, so a server that goes silent ends the request. A total deadline and a
// floor under the average rate are there for callers whose replies must not trickle; by
// default neither is set, so a large download may take as long as it keeps moving.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::web {

enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// Receives the body as it arrives. The default keeps every byte in memory.
//
// A streaming handler is built over a receive buffer that its maker supplies: what arrives is
// copied into that buffer, at most its size at a time, and each piece is handed to
// ReceiveData. Handlers may share one buffer, since every piece is handed over before the next
// is copied in (all on the main thread); so a handler that keeps bytes must copy them, and the
// buffer must outlive every handler built over it.
class DownloadHandler {
public:
    DownloadHandler() = default;
    explicit DownloadHandler(std::span<uint8_t> receiveBuffer) : _receiveBuffer(receiveBuffer) {}
    virtual ~DownloadHandler() = default;
    // Called for each chunk; returning false ends the transfer as a failure.
    virtual bool ReceiveData(const uint8_t* data, size_t length);
    // Called once, when the reply announces its length (before its first chunk).
    virtual void ReceiveContentLength(uint64_t length) { (void)length; }
    virtual void CompleteContent() {}
    virtual const std::vector<uint8_t>& data() const { return _data; }

    // What the transports call with each piece of the body: ReceiveData with the piece itself,
    // or, for a streaming handler, with its receive buffer refilled piece by piece. False as
    // soon as ReceiveData refuses.
    bool Deliver(const uint8_t* data, size_t length);

protected:
    std::vector<uint8_t> _data;

private:
    std::span<uint8_t> _receiveBuffer;
};

// Percent-encodes every byte that is not unreserved (letters, digits, "-_.~"); with
// keepSlashes, '/' stays too, for the segments of a URL path.
std::string UrlEncode(std::string_view text, bool keepSlashes = false);

// Fields of a form POST, sent as application/x-www-form-urlencoded.
class WebForm {
public:
    void AddField(const std::string& name, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& fields() const { return _fields; }
    std::string EncodedBody() const;
    const char* contentType() const { return "application/x-www-form-urlencoded"; }

private:
    std::vector<std::pair<std::string, std::string>> _fields;
};

// Bounds of one network request. The time-out figures count as 1 when set below it, so that
// no request can wait forever.
struct Limits {
    // Resolving the name and connecting, the TLS handshake included.
    long connectTimeoutSeconds = 10;
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds ends in a time-out,
    // from the connection on: a server that never answers ends the same way. The speed is
    // taken second by second; time a transfer waits for the main thread to take its bytes
    // counts for nothing.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 20;
    long maxRedirects = 5;
    uint64_t maxBodyBytes = uint64_t{256} << 20;  // 256 MiB
    // The whole request, connection included, ends in a time-out after this long; 0: never.
    long totalTimeoutSeconds = 0;
    // Once averageRateGraceSeconds have passed, a transfer whose bytes received since its start
    // average fewer than this per second ends in a time-out; 0: no floor. A server that trickles
    // a few bytes a second passes the low-speed guard, never this one.
    uint64_t minAverageBytesPerSecond = 0;
    long averageRateGraceSeconds = 10;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);

    // The limits a new request starts with (main thread).
    static void SetDefaultLimits(const Limits& limits);
    static const Limits& DefaultLimits();

    // Set both before Send.
    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) { _handler = std::move(handler); }
    DownloadHandler* downloadHandler() const { return _handler.get(); }
    void SetLimits(const Limits& limits) { _limits = limits; }
    const Limits& limits() const { return _limits; }

    // Starts the request. A second call does nothing. A network request must be owned by a
    // shared_ptr (as Get and Post make it); dropping the last reference to a running one ends
    // its transfer.
    void Send();
    // Ends a running request as a ConnectionError "Request aborted".
    void Abort();

    bool isDone() const { return _result != Result::InProgress; }
    Result result() const { return _result; }
    const std::string& error() const { return _error; }
    long responseCode() const { return _responseCode; }
    const std::string& url() const { return _url; }
    const std::string& method() const { return _method; }
    bool isLocalFile() const;

    // The body received so far (the download handler's data).
    const std::vector<uint8_t>& bytes() const;
    std::string text() const;

    ~WebRequest();

    // --- for the transports ---
    void Complete(Result result, long responseCode, std::string error);
    const std::string& body() const { return _body; }
    const std::string& contentType() const { return _contentType; }
    // What the transport keeps for a running request; destroying it ends the transfer.
    struct TransportState {
        virtual ~TransportState() = default;
    };
    std::unique_ptr<TransportState>& transportState() { return _transport; }

    WebRequest(std::string method, std::string url);

private:
    std::string _method, _url, _body, _contentType;
    std::shared_ptr<DownloadHandler> _handler;
    Limits _limits;
    bool _sent = false;
    Result _result = Result::InProgress;
    long _responseCode = 0;
    std::string _error;
    std::unique_ptr<TransportState> _transport;  // last: it goes first, before the handler
};

// The network transport behind non-local requests: one libcurl multi handle on a network
// thread. Transfers move there between frames; what they received, and how they ended, is
// handed to the main thread in Pump, which runs the download handlers and completes the
// requests, in the order things arrived for each request.
class WebClient {
public:
    // Bytes the transfers together may have received and not yet handed to their handlers,
    // so a main thread that falls behind costs no more memory than this. Transfers that reach
    // it stop reading until the next Pump; the wait does not count against their low-speed
    // time-out. At 45 frames a second it lets about 1.4 GB/s through, twice what a fast link
    // brings, so a frame loop that sleeps between frames does not hold the transfers back.
    static constexpr size_t kMaxUnhandedBytes = size_t{32} << 20;

    // Starts a network request (called by WebRequest::Send) on the network thread at once;
    // its handler hears of it from the next Pump on. Also installs the frame hook, so a
    // request sent while the player runs always moves on.
    static void Start(const std::shared_ptr<WebRequest>& request);
    // Ends the request's transfer without completing the request (WebRequest::Abort does).
    static void Abort(WebRequest& request);
    // Hands each running request what its transfer received since the last pump, and
    // completes the finished ones; never waits for the network thread beyond a lock. A call
    // made from inside a pump (by a download handler) does nothing.
    static void Pump();
    // Transfers started and not yet finished.
    static size_t RunningCount();
    // Registers Pump with the player's Messages phase (idempotent).
    static void InstallFrameHook();
};

}  // namespace engine::web
