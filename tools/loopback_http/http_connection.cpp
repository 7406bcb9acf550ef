// One connection of the loopback server: reads requests one after another (keep-alive,
// pipelined input kept for the next request) and sends each reply, or lets the request's
// delivery send it.
#include <cctype>
#include <charconv>

#include "loopback_http/http_server.h"
#include "loopback_http/socket_io.h"

namespace tools {

namespace {

constexpr size_t kMaxHeadBytes = 64 * 1024;

// Every result but Ok ends the connection; Closed does so without a reply, the other three with an
// error status.
enum class ReadResult { Ok, Closed, Bad, TooLarge, Unsupported };

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t start = s.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : s.substr(start);
}

// Turns each %XX into its byte and leaves other characters alone, '+' included. On false, `out`
// may hold the part decoded so far.
bool DecodePercent(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            *out += in[i];
            continue;
        }
        // Two characters must follow the '%': in "%4" the index is 0 and the size 2, so it is
        // refused here, before from_chars could read past the end.
        if (i + 2 >= in.size()) return false;
        unsigned value = 0;
        auto [end, ec] = std::from_chars(in.data() + i + 1, in.data() + i + 3, value, 16);
        // Both digits must be used: "%4G" stops after the 4 and is refused. "%00" is refused too,
        // so decoding never puts a NUL into the path.
        if (ec != std::errc() || end != in.data() + i + 3 || value == 0) return false;
        *out += static_cast<char>(value);
        i += 2;
    }
    return true;
}

// Needs a head whose last line still ends in CRLF, since the position after the request line is
// taken as `lineEnd` + 2 unchecked.
bool ParseHead(const std::string& head, HttpRequestInfo* r) {
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    // The target is all that lies between the first and the last space; with a single space both
    // searches meet and the line is refused.
    size_t a = line.find(' '), b = line.rfind(' ');
    if (a == std::string::npos || a == b) return false;
    r->method = line.substr(0, a);
    r->target = line.substr(a + 1, b - a - 1);
    r->version = line.substr(b + 1);
    if (r->version.rfind("HTTP/1.", 0) != 0 || r->target.empty() || r->target[0] != '/') return false;
    size_t q = r->target.find('?');
    // The query is cut off before decoding, so an encoded "%3F" stays part of the path. The query
    // itself is kept undecoded.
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
        r->headers.emplace_back(field.substr(0, colon), Trim(field.substr(colon + 1)));
    }
    return true;
}

// Reads one whole request from `buffer`, reading more as needed; what follows it stays there.
ReadResult ReadRequest(SocketIo& io, std::string& buffer, size_t maxBytes, HttpRequestInfo* r) {
    size_t headEnd;
    // The buffer is searched before the socket is read, because a pipelined request may already be
    // there whole; reading first could wait for bytes that never come.
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHeadBytes) return ReadResult::TooLarge;
        if (!io.ReadSome(buffer)) return ReadResult::Closed;
    }
    // The 2 keeps the CRLF of the last header line, which ParseHead relies on, and drops the blank
    // line.
    if (!ParseHead(buffer.substr(0, headEnd + 2), r)) return ReadResult::Bad;
    // The body's end is found by Content-Length only, so a chunked body would otherwise be taken
    // for the next request.
    if (!r->Header("Transfer-Encoding").empty()) return ReadResult::Unsupported;
    size_t length = 0;
    std::string declared = r->Header("Content-Length");
    if (!declared.empty()) {
        auto [end, ec] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
        // The whole value must be a number: "12x" leaves the x over, and a number too large for
        // size_t sets `ec`; both count as Bad.
        if (ec != std::errc() || end != declared.data() + declared.size()) return ReadResult::Bad;
        if (length > maxBytes) return ReadResult::TooLarge;
    }
    size_t bodyStart = headEnd + 4;
    // The subtraction cannot wrap: the blank line was found, so the buffer reaches at least to
    // `bodyStart`.
    while (buffer.size() - bodyStart < length)
        if (!io.ReadSome(buffer)) return ReadResult::Closed;
    r->body = buffer.substr(bodyStart, length);
    buffer.erase(0, bodyStart + length);
    return ReadResult::Ok;
}

// HTTP/1.0 closes unless keep-alive is asked for; later versions stay open unless close is asked
// for. The header's value is compared whole, in lower case.
bool WantsKeepAlive(const HttpRequestInfo& r) {
    std::string connection = r.Header("Connection");
    for (char& ch : connection) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (r.version == "HTTP/1.0") return connection == "keep-alive";
    return connection != "close";
}

}  // namespace

// Runs on the connection's own thread until the peer closes, a send fails or a reply ends the
// connection. `buffer` lives outside the loop so that pipelined bytes reach the next round.
void HttpServer::Serve(int fd) {
    SocketIo io(fd, _stop, _options.idleSeconds);
    std::string buffer;
    auto refuse = [&](int status) {
        HttpReply reply = StatusReply(status);
        io.SendAll(ReplyHead(reply, true, false) + reply.body);
    };
    for (;;) {
        HttpRequestInfo request;
        switch (ReadRequest(io, buffer, _options.maxRequestBytes, &request)) {
            case ReadResult::Ok: break;
            case ReadResult::Closed: return;
            case ReadResult::Bad: refuse(400); return;
            case ReadResult::TooLarge: refuse(413); return;
            case ReadResult::Unsupported: refuse(501); return;
        }
        // The delivery is picked first, but Answer runs either way, so a request is counted and
        // its reply made even when the delivery sends something else.
        Delivery delivery = PickDelivery(request);
        HttpReply reply = Answer(request);
        bool keepAlive = WantsKeepAlive(request);
        bool sendBody = request.method != "HEAD";
        if (delivery) {
            Outgoing outgoing{request, reply, io, keepAlive, sendBody};
            switch (delivery(outgoing)) {
                case AfterDelivery::SendReply: break;
                // The delivery has dealt with this reply, so the common send below is skipped; the
                // keep-alive rule still holds.
                case AfterDelivery::NextRequest:
                    if (!keepAlive) return;
                    continue;
                case AfterDelivery::EndConnection: return;
            }
        }
        // For HEAD the head still announces the length of the body that is left out.
        if (!io.SendAll(ReplyHead(reply, true, keepAlive) + (sendBody ? reply.body : std::string()))) return;
        if (!keepAlive) return;
    }
}

}  // namespace tools
