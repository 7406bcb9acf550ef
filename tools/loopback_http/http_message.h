// The requests and replies of the loopback HTTP server, and the head a reply goes out with.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

struct HttpRequestInfo {
    std::string method, target, path, query, version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (any letter case), or empty.
    std::string Header(const std::string& name) const;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers, e.g. Location
};

// The status line and headers of `reply`, up to the blank line; no Content-Length when
// `announceLength` is false (the body then ends with the connection).
std::string ReplyHead(const HttpReply& reply, bool announceLength, bool keepAlive);
// A short text reply of that status: "<status> <reason>\n".
HttpReply StatusReply(int status);

}  // namespace tools
