/*
 * Answers HTTP requests on a loopback server with a server list for correctly signed queries, a
 * version number, and files from a folder. The constructor checks the options, starts the server
 * and registers a handler for each route; each handler builds its reply, passes it to Log and
 * returns it. Handlers run concurrently on connection threads, so they only read the options,
 * reach the version through load and store, and write log lines under a mutex.
 */
#include "publisher/publisher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "core/resource_path.h"
#include "loopback_http/http_server.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr const char* kServerListPath = "/pz/api_active.php";
constexpr const char* kVersionPath = "/ver/android/version";
// The closing slash matters: ResourceFile cuts this prefix off and must be left with a relative
// path.
constexpr const char* kResourcePrefix = "/res/android/";

// The result is a view into the argument's storage, so that text must outlive it. Text of blanks
// only gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
    size_t start = s.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    return s.substr(start, s.find_last_not_of(" \t\r\n") - start + 1);
}

// from_chars stops at the first character it cannot use, so "12x" leaves ptr before the x and
// fails, as do a leading blank, a plus sign and a number too large for T. After a failure value
// may still have changed (to 12 here), so callers use it only on true.
template <class T>
bool ParseWhole(std::string_view text, T& value) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Each byte gives two lowercase digits, high half first, so 0xa5 becomes "a5" and the 16-byte
// digest 32 characters.
std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 failed");
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

HttpReply Json(const nlohmann::ordered_json& object) { return HttpReply{200, object.dump(), "application/json", {}}; }

// A refusal still goes out with HTTP status 200; only info "0" and the message tell the client.
HttpReply Refusal(const std::string& cause) { return Json(nlohmann::ordered_json{{"info", "0"}, {"msg", cause}}); }

HttpReply NotFound(const std::string& path) { return HttpReply{404, "not found: " + path + "\n", "text/plain", {}}; }

// out is assigned only after a complete read, so a failure leaves it as it was. An empty file
// counts as read: copying nothing sets a fail bit on s, not the bad bit on in.
bool ReadWholeFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    out = s.str();
    return true;
}

}  // namespace

// Uppercase digits are refused; the key is hashed as text, so its case would change every ticket.
bool IsSigningKey(std::string_view key) {
    if (key.size() != 32) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string ReadSigningKey(const std::string& path) {
    std::string text;
    if (!ReadWholeFile(path, text)) throw std::invalid_argument("cannot read the signing key file " + path);
    std::string key(TrimBlanks(text));
    // The key has to be copied out before this, since TrimBlanks returned a view into text. The
    // wipe comes before the check below, so it also happens when that check throws.
    OPENSSL_cleanse(text.data(), text.size());
    if (!IsSigningKey(key))
        throw std::invalid_argument("the signing key file " + path + " does not hold 32 lowercase hexadecimal digits");
    return key;
}

std::vector<std::pair<std::string, std::string>> ParseExtraPairs(const std::string& jsonText) {
    nlohmann::ordered_json object;
    try {
        object = nlohmann::ordered_json::parse(jsonText);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("the extra pairs are not JSON: ") + e.what());
    }
    if (!object.is_object()) throw std::invalid_argument("the extra pairs must be one JSON object");
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [key, value] : object.items()) {
        // ServerList assigns the extra pairs after its own, so one of these names would overwrite
        // the publisher's value.
        if (key == "info" || key == "res_url" || key == "version_url")
            throw std::invalid_argument("the extra pair \"" + key + "\" is set by the publisher itself");
        if (!value.is_string()) throw std::invalid_argument("the extra pair \"" + key + "\" must be a text");
        pairs.emplace_back(key, value.get<std::string>());
    }
    return pairs;
}

// Copies the target but replaces the ticket's value, with the key matched in any case:
// "/a?channel=x&Ticket=abc" becomes "/a?channel=x&Ticket=<redacted>". The other pairs, empty ones
// included, stay as they came, so the log shows the request as sent.
std::string RedactTicket(std::string_view target) {
    size_t q = target.find('?');
    if (q == std::string_view::npos) return std::string(target);
    std::string out(target.substr(0, q + 1));
    std::string_view query = target.substr(q + 1);
    for (size_t at = 0; at <= query.size();) {
        size_t end = query.find('&', at);
        if (end == std::string_view::npos) end = query.size();
        std::string_view pair = query.substr(at, end - at);
        size_t eq = pair.find('=');
        if (eq != std::string_view::npos && EqualsNoCase(pair.substr(0, eq), "ticket"))
            out += std::string(pair.substr(0, eq + 1)) + "<redacted>";
        else
            out += pair;
        if (end < query.size()) out += '&';
        at = end + 1;
    }
    return out;
}

Publisher::Publisher(Options options) : _options(std::move(options)), _version(_options.version) {
    // All checks come before the server is created, so a bad option raises without a port having
    // been opened.
    if (!IsSigningKey(_options.signingKey))
        throw std::invalid_argument("the signing key must be 32 lowercase hexadecimal digits");
    // With an error code, is_directory returns false instead of throwing, so an unreadable path
    // ends in the same invalid_argument.
    std::error_code ec;
    if (!fs::is_directory(_options.resourceFolder, ec))
        throw std::invalid_argument("no such resource folder: " + _options.resourceFolder);
    for (const auto& [key, value] : _options.extraPairs)
        if (key == "info" || key == "res_url" || key == "version_url")
            throw std::invalid_argument("the extra pair \"" + key + "\" is set by the publisher itself");
    if (_options.timeWindowSeconds < 0) throw std::invalid_argument("the time window must not be negative");

    HttpServer::Options serverOptions;
    serverOptions.port = _options.port;
    serverOptions.maxLifeSeconds = _options.maxLifeSeconds;
    _server = std::make_unique<HttpServer>(serverOptions);
    // _server must be set before a handler is registered, because requests may arrive at once and
    // ServerList reaches the server through BaseUrl.
    _server->SetHandler(kServerListPath, [this](const HttpRequestInfo& r) { return ServerList(r); });
    _server->SetHandler(kVersionPath, [this](const HttpRequestInfo& r) { return VersionFile(r); });
    // The server prefers the longest matching prefix, so paths under this one do not fall to the
    // "/" handler below.
    _server->SetPrefixHandler(kResourcePrefix, [this](const HttpRequestInfo& r) { return ResourceFile(r); });
    // Everything else, so that every request is logged.
    _server->SetPrefixHandler("/", [this](const HttpRequestInfo& r) {
        HttpReply reply = NotFound(r.path);
        Log(r, reply, "");
        return reply;
    });
}

Publisher::~Publisher() = default;

uint16_t Publisher::port() const { return _server->port(); }

// There is no trailing slash, so callers append paths that start with one.
std::string Publisher::BaseUrl() const { return _server->Url(""); }

// Gives seconds since the epoch, the unit in which ServerList compares the request's time; a clock
// set in the options must return the same unit.
int64_t Publisher::Now() const {
    if (_options.clock) return _options.clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

HttpReply Publisher::ServerList(const HttpRequestInfo& request) const {
    // The shell sends the values as it signed them, not URL-encoded: they are checked raw.
    std::map<std::string, std::string, std::less<>> query;
    // Empty means no fault so far. The first failed check fills it and the later ones are skipped,
    // so the reply names one cause.
    std::string cause;
    for (size_t at = 0; at <= request.query.size() && cause.empty();) {
        size_t end = request.query.find('&', at);
        if (end == std::string::npos) end = request.query.size();
        std::string pair = request.query.substr(at, end - at);
        size_t eq = pair.find('=');
        // The pair is split at its first '=', so "a=b=c" stores "b=c" under a; a pair without '='
        // gets an empty value, and empty pairs are skipped. emplace refuses a key already present,
        // which is how a repeat is noticed.
        if (!pair.empty() &&
            !query.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1)).second)
            cause = "a query key given twice";
        at = end + 1;
    }
    int64_t time = 0;
    // Presence is tested before the lookups below, because operator[] on a map would quietly add a
    // missing key with an empty value.
    if (cause.empty() && (!query.count("channel") || !query.count("time") || !query.count("ticket")))
        cause = "channel, time and ticket are all needed";
    else if (cause.empty() && query["channel"].empty())
        cause = "empty channel";
    else if (cause.empty() && !ParseWhole(query["time"], time))
        cause = "time is not a decimal number";
    // The ticket is checked before the time, so "stale time" is only told to a request with a
    // matching ticket. Both ends of the window are included: with a window of 300 and now at 1000,
    // times from 700 to 1300 pass.
    if (cause.empty()) {
        // The signed text has a fixed order, channel then time, whatever order the query used, and
        // the key follows without a separator.
        std::string expected = Md5Hex("channel=" + query["channel"] + "&time=" + query["time"] + _options.signingKey);
        const std::string& ticket = query["ticket"];
        // CRYPTO_memcmp takes the same time wherever the texts differ, but it reads the full
        // length of both, so the sizes must be compared first.
        if (ticket.size() != expected.size() || CRYPTO_memcmp(ticket.data(), expected.data(), expected.size()) != 0)
            cause = "bad ticket";
        else if (int64_t now = Now();
                 time < now - _options.timeWindowSeconds || time > now + _options.timeWindowSeconds)
            cause = "stale time";
    }
    HttpReply reply;
    if (!cause.empty()) {
        reply = Refusal(cause);
        Log(request, reply, "info 0: " + cause);
        return reply;
    }
    nlohmann::ordered_json object{
        {"info", "1"}, {"res_url", BaseUrl() + "/res/"}, {"version_url", BaseUrl() + "/ver/"}};
    for (const auto& [key, value] : _options.extraPairs) object[key] = value;
    reply = Json(object);
    Log(request, reply, "info 1, channel " + query["channel"]);
    return reply;
}

// Reads the version file anew at each request, so a version can be switched without a restart. A
// file holding "42" and a newline switches to 42; a missing file or one holding "v42" keeps the
// last good number and adds a note to the log line.
HttpReply Publisher::VersionFile(const HttpRequestInfo& request) {
    std::string note;
    if (!_options.versionFile.empty()) {
        std::string text;
        int32_t version = 0;
        if (!ReadWholeFile(_options.versionFile, text))
            note = "no version file " + _options.versionFile + ", kept";
        else if (!ParseWhole(TrimBlanks(text), version))
            note = "the version file " + _options.versionFile + " holds no number, kept";
        else
            _version.store(version);
    }
    int32_t version = _version.load();
    HttpReply reply{200, std::to_string(version), "text/plain", {}};
    Log(request, reply, "version " + std::to_string(version) + (note.empty() ? "" : " (" + note + ")"));
    return reply;
}

HttpReply Publisher::ResourceFile(const HttpRequestInfo& request) const {
    // The server calls this handler only for paths that start with the prefix, so substr stays in
    // range. The path is already percent-decoded, so Validate judges the decoded form.
    std::string_view relative = std::string_view(request.path).substr(std::string_view(kResourcePrefix).size());
    std::optional<std::string> path = GameClient::ResourcePath::Validate(relative);
    HttpReply reply;
    std::error_code ec;
    // The file system is asked only about the path Validate returned. A refused path, a folder and
    // an unreadable file all end in the same 404.
    if (path && fs::is_regular_file(fs::path(_options.resourceFolder) / *path, ec) &&
        ReadWholeFile(fs::path(_options.resourceFolder) / *path, reply.body)) {
        reply.status = 200;
    } else {
        reply = NotFound(request.path);
    }
    Log(request, reply, "");
    return reply;
}

void Publisher::Log(const HttpRequestInfo& request, const HttpReply& reply, const std::string& note) const {
    std::string line = request.method + " " + RedactTicket(request.target) + " -> " + std::to_string(reply.status) +
                       " (" + std::to_string(reply.body.size()) + " bytes)" + (note.empty() ? "" : ", " + note);
    // Connection threads log concurrently, so the lock keeps lines whole and calls to the log
    // callback one at a time. The callback runs with the lock held and must not lead back into
    // Log.
    std::lock_guard lock(_logMutex);
    if (_options.log) {
        _options.log(line);
    } else {
        std::fprintf(stderr, "publisher: %s\n", line.c_str());
        std::fflush(stderr);
    }
}

}  // namespace tools
