// The publisher's servers for the demo and the tests, in one process on 127.0.0.1:
//
//   /pz/api_active.php?channel=C&time=T&ticket=K   the server list. K must be the lowercase
//        hexadecimal MD5 of the text "channel=C&time=T" followed directly by the signing key,
//        and T (seconds since 1970) within the time window of our clock. Then the reply is
//        {"info":"1","res_url":"<base>/res/","version_url":"<base>/ver/"} and the extra pairs;
//        otherwise {"info":"0","msg":"<cause>"}.
//   /ver/android/version?n=...                      the current resource version, in decimal;
//        the query only defeats caches and is ignored.
//   /res/android/<path>                             the file at <path> in the resource folder
//        (file lists "filelist_<version>.db" and the bundles they list).
//
// The current version is switched while running by SetVersion or through the version file,
// which is read again at each version request. Every request is logged as one line, with the
// ticket's value redacted; the signing key is never logged.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

class HttpServer;
struct HttpReply;
struct HttpRequestInfo;

class Publisher {
public:
    struct Options {
        uint16_t port = 0;           // 0: an ephemeral port
        std::string signingKey;      // 32 lowercase hexadecimal digits
        std::string resourceFolder;  // served under /res/android/
        int32_t version = 0;         // the current version until switched
        std::string versionFile;     // when set, a number in it becomes the current version
        std::vector<std::pair<std::string, std::string>> extraPairs;  // added to each good server list
        int64_t timeWindowSeconds = 300;  // how far a request's time may lie from our clock, either way
        double maxLifeSeconds = 900;      // stops answering after this, in case nobody stops it
        std::function<int64_t()> clock;   // seconds since 1970; the system clock when empty
        std::function<void(const std::string& line)> log;  // request lines; stderr when empty
    };

    // Starts listening. Raises std::invalid_argument on a bad signing key, a missing resource
    // folder or a reserved extra key, std::runtime_error when the port cannot be had.
    explicit Publisher(Options options);
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    uint16_t port() const;
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;

    // The version served now; with a version file, as last read from it.
    int32_t Version() const { return _version.load(); }
    void SetVersion(int32_t version) { _version.store(version); }

    // The server underneath (loopback_http/http_server.h): tests add their own handlers, bodies
    // or faults (a delivery hook) and count requests.
    HttpServer& server() { return *_server; }

private:
    HttpReply ServerList(const HttpRequestInfo& request) const;
    HttpReply VersionFile(const HttpRequestInfo& request);
    HttpReply ResourceFile(const HttpRequestInfo& request) const;
    void Log(const HttpRequestInfo& request, const HttpReply& reply, const std::string& note) const;
    int64_t Now() const;

    Options _options;
    std::atomic<int32_t> _version;
    mutable std::mutex _logMutex;
    // Last, so that it stops, and its handlers with it, before anything they use goes away.
    std::unique_ptr<HttpServer> _server;
};

// True for 32 lowercase hexadecimal digits.
bool IsSigningKey(std::string_view key);
// The signing key in the file (blanks and line ends around it allowed). Raises
// std::invalid_argument naming the file, never its content.
std::string ReadSigningKey(const std::string& path);
// The pairs of a flat JSON object whose values are all texts, in the object's order. Refuses
// "info", "res_url" and "version_url", which the reply sets itself: a key twice makes the
// shell refuse the whole reply. Raises std::invalid_argument.
std::vector<std::pair<std::string, std::string>> ParseExtraPairs(const std::string& jsonText);
// The request target with the value of every "ticket" query key replaced by "<redacted>".
std::string RedactTicket(std::string_view target);

}  // namespace tools
