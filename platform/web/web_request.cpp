/*
 * Carries a request from creation to one final result. Send reads a local path on the spot and
 * pushes its bytes through the download handler, while other URLs are handed to WebClient. However
 * a request ends, the outcome is stored by Complete, and the first one stands. The body lives in
 * the handler rather than in the request, so bytes() and text() show what that handler exposes.
 */
#include "platform/web/web_request.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine::web {

bool DownloadHandler::ReceiveData(const uint8_t* data, size_t length) {
    if (!data) return false;
    _data.insert(_data.end(), data, data + length);
    return true;
}

// With a 4-byte receive buffer, 10 bytes reach ReceiveData as pieces of 4, 4 and 2. A refusal
// leaves the remaining pieces undelivered.
bool DownloadHandler::Deliver(const uint8_t* data, size_t length) {
    if (_receiveBuffer.empty()) return ReceiveData(data, length);
    while (length > 0) {
        size_t n = std::min(length, _receiveBuffer.size());
        std::memcpy(_receiveBuffer.data(), data, n);
        if (!ReceiveData(_receiveBuffer.data(), n)) return false;
        data += n;
        length -= n;
    }
    return true;
}

std::string UrlEncode(std::string_view s, bool keepSlashes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would be invalid for isalnum and would index
    // outside kHex. A space (0x20) becomes "%20".
    for (unsigned char c : s) {
        bool unreserved = std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved || (keepSlashes && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {
std::string LocalPath(const std::string& url) {
    if (url.rfind("file://", 0) == 0) return url.substr(7);
    return url;
}
}  // namespace

namespace {
Limits g_defaultLimits;
}

void WebRequest::SetDefaultLimits(const Limits& limits) { g_defaultLimits = limits; }
const Limits& WebRequest::DefaultLimits() { return g_defaultLimits; }

void WebForm::AddField(const std::string& name, const std::string& value) { _fields.emplace_back(name, value); }

// Fields keep their insertion order and repeated names stay: a=1 then a=2 gives "a=1&a=2".
std::string WebForm::EncodedBody() const {
    std::string out;
    for (const auto& [k, v] : _fields) {
        if (!out.empty()) out += '&';
        out += UrlEncode(k) + "=" + UrlEncode(v);
    }
    return out;
}

// The default limits are copied here, so a later SetDefaultLimits changes only requests made after
// it.
WebRequest::WebRequest(std::string method, std::string url)
    : _method(std::move(method)),
      _url(std::move(url)),
      _handler(std::make_shared<DownloadHandler>()),
      _limits(g_defaultLimits) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>("GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    auto r = std::make_shared<WebRequest>("POST", std::move(url));
    r->_body = form.EncodedBody();
    r->_contentType = form.contentType();
    return r;
}

bool WebRequest::isLocalFile() const { return _url.find("://") == std::string::npos || _url.rfind("file://", 0) == 0; }

void WebRequest::Send() {
    if (_sent || isDone()) return;  // sent already, or aborted before it was sent
    _sent = true;
    if (!isLocalFile()) {
        WebClient::Start(shared_from_this());
        return;
    }
    // A local file is read whole, at once, in chunks handed to the download handler.
    std::string path = LocalPath(_url);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Complete(Result::ConnectionError, 0, "Cannot read " + path + ": " + std::strerror(errno));
        return;
    }
    struct stat st {};
    // On POSIX systems opening a folder for reading can succeed, so it is ruled out before the
    // size is taken.
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        Complete(Result::ConnectionError, 0, "Cannot read " + path + ": it is a folder");
        return;
    }
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // ftell reports failure as -1, which the cast would turn into a huge length. The handler hears
    // the length before the cap is tested, so it is told even of a file that is then refused.
    if (size >= 0) _handler->ReceiveContentLength(static_cast<uint64_t>(size));
    if (size >= 0 && static_cast<uint64_t>(size) > _limits.maxBodyBytes) {
        std::fclose(f);
        Complete(Result::ConnectionError, 0, "File larger than the size cap: " + path);
        return;
    }
    uint8_t buf[65536];
    bool ok = true;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (!_handler->Deliver(buf, n)) {
            ok = false;
            break;
        }
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before fclose.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        Complete(Result::ConnectionError, 0, "Cannot read " + path);
    } else if (!ok) {
        Complete(Result::DataProcessingError, 0, "The download handler refused the data");
    } else {
        // The handler finishes its content while the request still counts as in progress, so
        // whoever polls isDone() sees success only afterwards.
        _handler->CompleteContent();
        Complete(Result::Success, 200, {});
    }
}

void WebRequest::Abort() {
    if (isDone()) return;
    if (!isLocalFile()) WebClient::Abort(*this);
    if (!isDone()) Complete(Result::ConnectionError, 0, "Request aborted");
}

// Later outcomes are ignored. If a handler aborts its own request during a local read, the loop
// may run on, but the closing Success no longer replaces "Request aborted".
void WebRequest::Complete(Result result, long responseCode, std::string error) {
    if (isDone()) return;
    _responseCode = responseCode;
    _error = std::move(error);
    _result = result;
}

const std::vector<uint8_t>& WebRequest::bytes() const { return _handler->data(); }

std::string WebRequest::text() const {
    const auto& b = bytes();
    return std::string(b.begin(), b.end());
}

}  // namespace engine::web
