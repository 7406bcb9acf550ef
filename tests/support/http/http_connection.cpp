// One connection of the test server: reads requests one after another (keep-alive, pipelined
// input kept for the next request) and sends each reply, bent by the request's fault.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "http/http_server.h"
#include "http/socket_io.h"

namespace testsupport {

namespace {

// Limits the request line and headers while their closing blank line has not arrived. It is tested
// before each read, so the buffer can pass it by one read.
constexpr size_t kMaxHeadBytes = 64 * 1024;

// The outcome decides how Serve ends the connection: Closed sends nothing, Bad sends 400, TooLarge
// 413 and Unsupported 501.
enum class ReadResult { Ok, Closed, Bad, TooLarge, Unsupported };

// A status missing from the list still gets a complete status line: 201 goes out as "HTTP/1.1 201
// Status".
const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 413: return "Payload Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t start = s.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : s.substr(start);
}

// Turns "/files/%61.txt" into "/files/a.txt"; a '+' stays a '+'. On false, `out` may hold the part
// decoded so far, so the caller must drop it.
bool DecodePercent(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            *out += in[i];
            continue;
        }
        if (i + 2 >= in.size()) return false;
        unsigned value = 0;
        auto [end, ec] = std::from_chars(in.data() + i + 1, in.data() + i + 3, value, 16);
        // Both digits must be consumed: "%6g" stops one character short and fails. "%00" fails as
        // well, so an encoded NUL makes the request a 400.
        if (ec != std::errc() || end != in.data() + i + 3 || value == 0) return false;
        *out += static_cast<char>(value);
        i += 2;
    }
    return true;
}

// Expects the head up to and including the line break of its last field, without the blank line,
// which is what ReadRequest cuts out.
bool ParseHead(const std::string& head, HttpRequestInfo* r) {
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    size_t a = line.find(' '), b = line.rfind(' ');
    // The first and last space delimit the target, so a line with fewer than two spaces is refused
    // here.
    if (a == std::string::npos || a == b) return false;
    r->method = line.substr(0, a);
    r->target = line.substr(a + 1, b - a - 1);
    r->version = line.substr(b + 1);
    if (r->version.rfind("HTTP/1.", 0) != 0 || r->target.empty() || r->target[0] != '/') return false;
    // The target is split at '?' before decoding, so a "%3F" in the path stays part of the path.
    // The query is kept as sent, still encoded.
    size_t q = r->target.find('?');
    if (!DecodePercent(r->target.substr(0, q), &r->path)) return false;
    if (q != std::string::npos) r->query = r->target.substr(q + 1);
    for (size_t at = lineEnd + 2; at < head.size();) {
        size_t end = head.find("\r\n", at);
        if (end == std::string::npos) end = head.size();
        std::string field = head.substr(at, end - at);
        at = end + 2;
        if (field.empty()) break;
        size_t colon = field.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        // Repeated fields are all kept, in order; Header() then finds the first.
        r->headers.emplace_back(field.substr(0, colon), Trim(field.substr(colon + 1)));
    }
    return true;
}

// Reads one whole request from `buffer`, reading more as needed; what follows it stays there.
ReadResult ReadRequest(SocketIo& io, std::string& buffer, size_t maxBytes, HttpRequestInfo* r) {
    size_t headEnd;
    // Pipelined input may already hold a whole head, in which case nothing is read from the socket
    // here.
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHeadBytes) return ReadResult::TooLarge;
        if (!io.ReadSome(buffer)) return ReadResult::Closed;
    }
    if (!ParseHead(buffer.substr(0, headEnd + 2), r)) return ReadResult::Bad;
    // Only bodies measured by Content-Length can be read; with another framing the start of the
    // next request would be unknown.
    if (!r->Header("Transfer-Encoding").empty()) return ReadResult::Unsupported;
    size_t length = 0;
    std::string declared = r->Header("Content-Length");
    if (!declared.empty()) {
        // The whole value must be a number that fits: "5x", "-1" and an overflowing value all end
        // as Bad. Without the field the body is empty.
        auto [end, ec] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
        if (ec != std::errc() || end != declared.data() + declared.size()) return ReadResult::Bad;
        // The limit covers the body alone and is applied before any more of it is read.
        if (length > maxBytes) return ReadResult::TooLarge;
    }
    size_t bodyStart = headEnd + 4;
    while (buffer.size() - bodyStart < length)
        if (!io.ReadSome(buffer)) return ReadResult::Closed;
    r->body = buffer.substr(bodyStart, length);
    // Removes exactly this request, so the next call starts at the first byte of the one behind
    // it.
    buffer.erase(0, bodyStart + length);
    return ReadResult::Ok;
}

// HTTP/1.0 closes unless asked to keep the connection; later 1.x versions keep it unless asked to
// close.
bool WantsKeepAlive(const HttpRequestInfo& r) {
    std::string connection = r.Header("Connection");
    for (char& ch : connection) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (r.version == "HTTP/1.0") return connection == "keep-alive";
    return connection != "close";
}

// The status line and headers; no Content-Length when `announceLength` is false.
std::string Head(const HttpReply& reply, bool announceLength, bool keepAlive) {
    // The length comes from the full body even when the caller sends less of it. Truncate and
    // ResetAfter depend on that to leave the client short, and a HEAD reply announces the size it
    // would have had.
    std::string h = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    if (announceLength) h += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    h += "Content-Type: " + reply.contentType + "\r\n";
    h += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto& [k, v] : reply.headers) h += k + ": " + v + "\r\n";
    return h + "\r\n";
}

HttpReply ErrorReply(int status) {
    return HttpReply{status, std::to_string(status) + " " + Reason(status) + "\n", "text/plain", {}};
}

}  // namespace

// Runs on the connection's own thread until the client leaves, a send or wait fails, or a reply
// ends the connection.
void HttpServer::Serve(int fd) {
    SocketIo io(fd, _stop, _options.idleSeconds);
    std::string buffer;
    for (;;) {
        HttpRequestInfo request;
        switch (ReadRequest(io, buffer, _options.maxRequestBytes, &request)) {
            case ReadResult::Ok: break;
            case ReadResult::Closed: return;
            // After a request that could not be read whole, the start of the next one is unknown,
            // so these three replies announce a close and leave the loop.
            case ReadResult::Bad: io.SendAll(Head(ErrorReply(400), true, false) + ErrorReply(400).body); return;
            case ReadResult::TooLarge: io.SendAll(Head(ErrorReply(413), true, false) + ErrorReply(413).body); return;
            case ReadResult::Unsupported: io.SendAll(Head(ErrorReply(501), true, false) + ErrorReply(501).body); return;
        }
        bool faulted = false;
        // The route has run by now, so a handler's effects and the counters stand even if the
        // fault suppresses the reply.
        auto [reply, fault] = Answer(request, &faulted);
        bool keepAlive = WantsKeepAlive(request);
        bool sendBody = request.method != "HEAD";
        // A reference, not a copy: it follows later changes to reply.body.
        const std::string& body = reply.body;
        auto part = [&](size_t n) { return sendBody ? body.substr(0, std::min(n, body.size())) : std::string(); };
        auto stallFor = [&](double s) { return io.Sleep(std::min(s, _options.maxStallSeconds)); };

        if (faulted) {
            // A case that breaks goes on to the ordinary send below, one that returns ends the
            // connection, and one that continues has sent its own reply and waits for the next
            // request.
            switch (fault.kind) {
                // Replaces the whole reply, extra headers included, but leaves keep-alive as the
                // client asked.
                case Fault::Kind::Status: reply = ErrorReply(fault.status); break;
                case Fault::Kind::CloseBeforeReply: io.Close(); return;
                case Fault::Kind::Reset: io.Reset(); return;
                case Fault::Kind::ResetAfter:
                    io.SendAll(Head(reply, true, keepAlive) + part(fault.bytes));
                    io.Reset();
                    return;
                case Fault::Kind::Truncate:
                    io.SendAll(Head(reply, true, false) + part(fault.bytes));
                    io.Close();
                    return;
                case Fault::Kind::TruncateNoLength:
                    io.SendAll(Head(reply, false, false) + part(fault.bytes));
                    io.Close();
                    return;
                case Fault::Kind::CorruptByte:
                    // The position is clamped to the last byte, so a short body is still altered;
                    // its length stays the same.
                    if (!reply.body.empty()) reply.body[std::min(fault.bytes, reply.body.size() - 1)] ^= '\xff';
                    break;
                case Fault::Kind::Delay:
                    if (!stallFor(fault.seconds)) return;
                    break;
                case Fault::Kind::Throttle:
                    // Here fault.bytes is the pace passed to SendPaced, not an amount; the head
                    // goes out unpaced.
                    if (!io.SendAll(Head(reply, true, keepAlive))) return;
                    if (sendBody && !io.SendPaced(body, fault.bytes)) return;
                    if (!keepAlive) return;
                    continue;
                case Fault::Kind::Stall: {
                    // Clamped because substr past the end throws. With 10 and a 2000-byte body, 10
                    // bytes precede the wait and 1990 follow it.
                    size_t first = std::min(fault.bytes, body.size());
                    if (!io.SendAll(Head(reply, true, keepAlive) + part(first))) return;
                    if (!stallFor(fault.seconds)) return;
                    if (sendBody && !io.SendAll(std::string_view(body).substr(first))) return;
                    if (!keepAlive) return;
                    continue;
                }
            }
        }
        if (!io.SendAll(Head(reply, true, keepAlive) + (sendBody ? reply.body : std::string()))) return;
        if (!keepAlive) return;
    }
}

}  // namespace testsupport
