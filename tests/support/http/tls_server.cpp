#include "http/tls_server.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "loopback_http/listen.h"

namespace testsupport {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("TlsServer: ") + what);
}

// A key and a certificate for 127.0.0.1, valid for a day, issued by itself.
SSL_CTX* MakeContext() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key, "key generation failed");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    Check(san && X509_add_ext(cert, san, -1), "certificate extension failed");
    X509_EXTENSION_free(san);
    Check(X509_sign(cert, key, EVP_sha256()) > 0, "signing failed");

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    Check(ctx, "context failed");
    bool ok = SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) SSL_CTX_free(ctx);
    Check(ok, "certificate not accepted");
    return ctx;
}

void Answer(SSL_CTX* ctx, int fd, std::atomic<int>& completed, std::atomic<int>& failed) {
    timeval tv{2, 0};  // a peer that stops talking costs at most this per step
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        ++failed;
    } else {
        ++completed;
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure";
        SSL_write(ssl, kReply, sizeof kReply - 1);
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ERR_clear_error();
    ::close(fd);
}

}  // namespace

TlsServer::TlsServer(double maxLifeSeconds) {
    _ctx = MakeContext();
    try {
        _listenFd = tools::ListenOnLoopback(_port, 16, "TlsServer");
    } catch (const std::runtime_error&) {
        SSL_CTX_free(static_cast<SSL_CTX*>(_ctx));
        throw;
    }
    _thread = std::thread([this, maxLifeSeconds] { Loop(maxLifeSeconds); });
}

TlsServer::~TlsServer() {
    _stop.store(true);
    _thread.join();
    ::close(_listenFd);
    SSL_CTX_free(static_cast<SSL_CTX*>(_ctx));
}

std::string TlsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(_port) + path;
}

void TlsServer::Loop(double maxLifeSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxLifeSeconds);
    while (!_stop.load() && std::chrono::steady_clock::now() < end) {
        pollfd p{_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);  // blocking, with time-outs
        if (fd >= 0) Answer(static_cast<SSL_CTX*>(_ctx), fd, _completed, _failed);
    }
}

}  // namespace testsupport
