/*
 * Looks up request headers and builds the text that goes before a reply's body. The lookup ignores
 * letter case, while the names stay stored as they came. Both the status line and the short status
 * reply take their wording from one table, so they agree.
 */
#include "loopback_http/http_message.h"

#include <cctype>

namespace tools {

namespace {

// Bytes go through unsigned char because tolower is undefined for negative values other than EOF.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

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
        // Any other status still gets a reason word, so the status line keeps its three parts.
        default: return "Status";
    }
}

}  // namespace

// A missing header and one with an empty value look the same to the caller.
std::string HttpRequestInfo::Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (EqualNoCase(k, name)) return v;
    return {};
}

std::string ReplyHead(const HttpReply& reply, bool announceLength, bool keepAlive) {
    std::string h = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    if (announceLength) h += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    h += "Content-Type: " + reply.contentType + "\r\n";
    h += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    // Extra headers are added as they are: one that repeats Content-Type goes out beside the
    // first, not in its place.
    for (const auto& [k, v] : reply.headers) h += k + ": " + v + "\r\n";
    return h + "\r\n";
}

HttpReply StatusReply(int status) {
    return HttpReply{status, std::to_string(status) + " " + Reason(status) + "\n", "text/plain", {}};
}

}  // namespace tools
