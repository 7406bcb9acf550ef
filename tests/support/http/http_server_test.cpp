// The test server seen through plain sockets: what each fault puts on the wire, keep-alive and
// pipelining, concurrent connections, and that it always stops.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "common/temp_dir.h"
#include "http/http_server.h"
#include "http/tls_server.h"

using namespace testsupport;

namespace {

using SteadyClock = std::chrono::steady_clock;

double SecondsSince(SteadyClock::time_point t) { return std::chrono::duration<double>(SteadyClock::now() - t).count(); }

// A blocking client socket with a receive time-out, so a test never waits long.
class RawClient {
public:
    // A failed connect is only noted in `connected`, since one test expects it to fail.
    explicit RawClient(uint16_t port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // After 5 s without data recv fails with EAGAIN, which the readers below treat as the end
        // of the stream.
        timeval tv{5, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() { ::close(_fd); }

    void Send(const std::string& s) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would kill the test process. A failed ASSERT leaves only this method; the calling
        // test goes on.
        ASSERT_EQ(::send(_fd, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size()));
    }
    // Reads until the peer closes (or resets, or 5 s pass); `error` gets the errno of a failure.
    std::string ReadToEnd(int* error = nullptr) {
        // Starts empty and reads the socket only: bytes that ReadUntil or ReadReply left in
        // _pending are not part of the result.
        std::string out;
        char buf[4096];
        for (;;) {
            ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
                continue;
            }
            // 0 stands for an orderly close; a reset gives ECONNRESET, a time-out EAGAIN. The
            // bytes that came before are returned in each case.
            if (error) *error = n == 0 ? 0 : errno;
            return out;
        }
    }
    // Reads until `text` has arrived (what follows it stays for the next read).
    std::string ReadUntil(const std::string& text) {
        char buf[4096];
        size_t at;
        // Searches all that is buffered after each read, so a text split over two reads is still
        // found.
        while ((at = _pending.find(text)) == std::string::npos) {
            ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            // On a close, error or time-out the caller gets what had arrived, without `text`, and
            // the buffer is left empty.
            if (n <= 0) return std::exchange(_pending, {});
            _pending.append(buf, static_cast<size_t>(n));
        }
        std::string out = _pending.substr(0, at + text.size());
        _pending.erase(0, at + text.size());
        return out;
    }
    // One reply with a Content-Length: its head and body.
    std::string ReadReply() {
        std::string head = ReadUntil("\r\n\r\n");
        auto at = head.find("Content-Length: ");
        // Without an announced length the end of the body is unknown, so only the head is
        // returned.
        if (at == std::string::npos) return head;
        // 16 is the length of "Content-Length: "; stoul stops at the carriage return after the
        // digits.
        size_t length = std::stoul(head.substr(at + 16));
        char buf[4096];
        // Part of the body, or even the next pipelined reply, may have come in with the head, so
        // the buffer is used first.
        while (_pending.size() < length) {
            ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            _pending.append(buf, static_cast<size_t>(n));
        }
        std::string body = _pending.substr(0, length);
        // Removes just this body and keeps the start of a following reply. If the stream ended
        // early, body is shorter than length.
        _pending.erase(0, body.size());
        return head + body;
    }

    bool connected = false;
    int fd() const { return _fd; }

private:
    int _fd;
    std::string _pending;
};

// `extra` holds whole header lines, each with its own \r\n, because the blank line that ends the
// head follows directly.
std::string Get(const std::string& target, const std::string& extra = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

std::string BodyOf(const std::string& reply) {
    auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

}  // namespace

TEST(HttpServerTest, KeepAliveAndPipelinedRequestsShareOneConnection) {
    HttpServer server;
    server.SetBody("/a", "first");
    server.SetBody("/b", "second");
    RawClient c(server.port());
    ASSERT_TRUE(c.connected);
    // The second request is already waiting while the first is answered, so the replies must come
    // back in order on this connection.
    c.Send(Get("/a?x=1") + Get("/b?y=2"));  // both in one write
    std::string first = c.ReadReply();
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(first.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(first.find("Connection: keep-alive\r\n"), std::string::npos);
    EXPECT_EQ(BodyOf(first), "first");
    EXPECT_EQ(BodyOf(c.ReadReply()), "second");
    c.Send(Get("/a", "Connection: close\r\n"));
    std::string last = c.ReadToEnd();
    EXPECT_NE(last.find("Connection: close"), std::string::npos);
    EXPECT_EQ(BodyOf(last), "first");
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
    EXPECT_EQ(server.RequestCount("/a"), 2);
    // Both requests to /a are recorded in order; the one without a question mark counts as an
    // empty query.
    EXPECT_EQ(server.Queries("/a"), (std::vector<std::string>{"x=1", ""}));
    EXPECT_EQ(server.Queries("/b"), (std::vector<std::string>{"y=2"}));
}

TEST(HttpServerTest, FaultsAreTakenOnePerRequestThenTheRouteAnswersNormally) {
    HttpServer server;
    server.SetBody("/f", "payload");
    // Two faults for three requests: 503 first, then the damaged body, then the plain reply. All
    // go over one connection, so these faults must also leave keep-alive working.
    server.AddFaults("/f", {Fault::Status(503), Fault::CorruptByte(2)});
    RawClient c(server.port());
    c.Send(Get("/f"));
    EXPECT_EQ(c.ReadReply().rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u);
    c.Send(Get("/f"));
    EXPECT_EQ(BodyOf(c.ReadReply()), "pa\x86load");  // 'y' with every bit inverted
    c.Send(Get("/f", "Connection: close\r\n"));
    EXPECT_EQ(BodyOf(c.ReadToEnd()), "payload");
    EXPECT_EQ(server.PendingFaults("/f"), 0u);
    // Requests answered with a fault are counted too.
    EXPECT_EQ(server.RequestCount("/f"), 3);
}

TEST(HttpServerTest, ConnectionFaultsShowOnTheWire) {
    const std::string body(1000, 'z');
    struct Case {
        const char* name;
        Fault fault;
        size_t bodyBytes;
        bool lengthAnnounced;
        int error;  // errno at the end of the stream; 0 for an orderly close
        bool head;
    };
    // With the 1000-byte body, "truncate" must show Content-Length: 1000 but 300 body bytes, while
    // "truncate, no length" shows the same 300 without the header.
    const Case cases[] = {
        {"close before reply", Fault::CloseBeforeReply(), 0, false, 0, false},
        {"reset", Fault::Reset(), 0, false, ECONNRESET, false},
        {"reset after 100", Fault::ResetAfter(100), 100, true, ECONNRESET, true},
        {"truncate", Fault::Truncate(300), 300, true, 0, true},
        {"truncate, no length", Fault::TruncateNoLength(300), 300, false, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HttpServer server;
        server.SetBody("/f", body);
        server.AddFaults("/f", {k.fault});
        RawClient c(server.port());
        c.Send(Get("/f"));
        // Starts at a value no case expects, so an errno that was never set can't pass for an
        // orderly close.
        int error = -1;
        std::string reply = c.ReadToEnd(&error);
        EXPECT_EQ(error, k.error);
        if (!k.head) {
            EXPECT_EQ(reply, "");
            continue;
        }
        if (k.error == ECONNRESET && reply.empty()) continue;  // the reset may overtake the bytes
        EXPECT_EQ(reply.find("Content-Length: 1000\r\n") != std::string::npos, k.lengthAnnounced);
        // An orderly close delivers everything sent before it, so the count must be exact. A reset
        // may discard bytes still under way, so there the count is only an upper limit.
        if (k.error == 0)
            EXPECT_EQ(BodyOf(reply).size(), k.bodyBytes);
        else
            EXPECT_LE(BodyOf(reply).size(), k.bodyBytes);
    }
}

TEST(HttpServerTest, ThrottleAndStallSlowTheReplyButDeliverItWhole) {
    HttpServer server;
    server.SetBody("/slow", std::string(2000, 's'));
    // The first pass of the loop meets the throttle, 2000 bytes at 4000 per second or about 0.5 s;
    // the second meets the stall of 0.4 s. Both lie above the 0.35 s checked below.
    server.AddFaults("/slow", {Fault::Throttle(4000), Fault::Stall(10, 0.4)});
    for (int i = 0; i < 2; ++i) {
        RawClient c(server.port());
        auto start = SteadyClock::now();
        // Asking for a close lets ReadToEnd return when the reply is complete rather than at its 5
        // s time-out.
        c.Send(Get("/slow", "Connection: close\r\n"));
        std::string reply = c.ReadToEnd();
        EXPECT_GE(SecondsSince(start), 0.35) << "request " << i;
        EXPECT_EQ(BodyOf(reply), std::string(2000, 's'));
    }
}

TEST(HttpServerTest, ConcurrentConnectionsAreServedAtOnceAndCounted) {
    HttpServer server;
    server.SetBody("/d", "late");
    // One delay for each client, as every request uses up a fault.
    server.AddFaults("/d", {Fault::Delay(0.5), Fault::Delay(0.5), Fault::Delay(0.5)});
    auto start = SteadyClock::now();
    std::vector<std::thread> clients;
    // Sized before the threads start: each one writes only its own element, so no lock is needed,
    // and the vector is read after the joins.
    std::vector<std::string> bodies(3);
    for (int i = 0; i < 3; ++i)
        clients.emplace_back([&, i] {
            RawClient c(server.port());
            c.Send(Get("/d", "Connection: close\r\n"));
            bodies[i] = BodyOf(c.ReadToEnd());
        });
    for (auto& t : clients) t.join();
    EXPECT_LT(SecondsSince(start), 1.4);  // one after another would take 1.5 s
    EXPECT_EQ(bodies, (std::vector<std::string>(3, "late")));
    // Shows the overlap directly: all three connections were open at the same moment.
    EXPECT_EQ(server.MaxOpenConnections(), 3);
    EXPECT_EQ(server.RequestCount("/d"), 3);
}

TEST(HttpServerTest, ServesAFolderAndNothingOutsideIt) {
    TempDir dir;
    dir.Write("secret.txt", "outside");
    // The served folder is www, so secret.txt lies one level above it and is reachable only by
    // climbing out.
    dir.Write("www/files/a.txt", "inside");
    HttpServer server;
    server.ServeFolder(dir.path() / "www");
    auto fetch = [&](const std::string& target) {
        RawClient c(server.port());
        c.Send(Get(target, "Connection: close\r\n"));
        return c.ReadToEnd();
    };
    EXPECT_EQ(BodyOf(fetch("/files/a.txt")), "inside");
    // %61 is 'a', so the path must be decoded before the file is looked up.
    EXPECT_EQ(BodyOf(fetch("/files/%61.txt")), "inside");
    // Climbs out directly, from within a subfolder, and with the dots percent-encoded. The raw
    // socket sends these paths as written, where an HTTP client library might tidy them up first.
    for (const char* escape : {"/../secret.txt", "/files/../../secret.txt", "/%2e%2e/secret.txt"}) {
        SCOPED_TRACE(escape);
        std::string reply = fetch(escape);
        EXPECT_EQ(reply.find("outside"), std::string::npos);
        EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u);
    }
    // %00 decodes to a NUL byte, which is refused as a bad request and not looked up as a file.
    EXPECT_EQ(fetch("/files/%00").rfind("HTTP/1.1 400", 0), 0u);
}

TEST(HttpServerTest, HandlersSeeThePostBody) {
    HttpServer server;
    server.SetHandler("/echo", [](const HttpRequestInfo& r) {
        // The header is asked for in lower case though the request spells it Content-Type, so the
        // lookup must ignore case.
        return HttpReply{201, r.method + ":" + r.body + ":" + r.Header("content-type"), "text/plain", {}};
    });
    RawClient c(server.port());
    c.Send("POST /echo HTTP/1.1\r\nContent-Type: text/x\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    std::string reply = c.ReadToEnd();
    EXPECT_EQ(reply.rfind("HTTP/1.1 201", 0), 0u);
    EXPECT_EQ(BodyOf(reply), "POST:hello:text/x");
}

TEST(HttpServerTest, PrefixHandlersTakeWhatExactRoutesLeaveLongestPrefixFirst) {
    HttpServer server;
    auto named = [](std::string name) {
        // The handler holds its own copy of the name, as the parameter is gone by the time a
        // request comes in.
        return [name](const HttpRequestInfo& r) { return HttpReply{200, name + ":" + r.path, "text/plain", {}}; };
    };
    server.SetPrefixHandler("/", named("root"));
    server.SetPrefixHandler("/res/", named("res"));
    server.SetPrefixHandler("/res/android/", named("android"));
    server.SetBody("/res/android/exact", "body");
    auto fetch = [&](const std::string& target) {
        RawClient c(server.port());
        c.Send(Get(target, "Connection: close\r\n"));
        return BodyOf(c.ReadToEnd());
    };
    // All three prefixes match here and the longest wins. The handler sees the path without
    // "?x=1", and the count below goes by that path too.
    EXPECT_EQ(fetch("/res/android/a/b.ab?x=1"), "android:/res/android/a/b.ab");
    // One letter short of "/res/android/", so the next shorter prefix takes it.
    EXPECT_EQ(fetch("/res/androi"), "res:/res/androi");
    EXPECT_EQ(fetch("/ver/android/version"), "root:/ver/android/version");
    // An exact route wins even over the longest matching prefix.
    EXPECT_EQ(fetch("/res/android/exact"), "body");
    EXPECT_EQ(server.RequestCount("/res/android/a/b.ab"), 1);
}

TEST(HttpServerTest, ListensOnAGivenPortAndTakesItAgainAfterAStop) {
    uint16_t port;
    {
        HttpServer first;
        // Borrows a port number that was free a moment ago; the server must be gone before the
        // loop listens on it again.
        port = first.port();
    }
    // The second round is the harder one: it listens on the port just after a connection on it was
    // served and closed.
    for (int round = 0; round < 2; ++round) {
        HttpServer::Options o;
        o.port = port;
        HttpServer server(o);
        EXPECT_EQ(server.port(), port);
        server.SetBody("/p", "fixed");
        RawClient c(port);
        c.Send(Get("/p", "Connection: close\r\n"));
        EXPECT_EQ(BodyOf(c.ReadToEnd()), "fixed");
    }
}

TEST(HttpServerTest, StopsPromptlyDuringALongStallAndAfterItsLife) {
    auto start = SteadyClock::now();
    std::string partial;
    {
        HttpServer server;
        server.SetBody("/s", std::string(100, 'x'));
        // 25 s is below the script's default limit of 30 s, so the stall isn't cut short by it;
        // only stopping the server can end it within the 2 s checked below.
        server.AddFaults("/s", {Fault::Stall(10, 25)});
        RawClient c(server.port());
        c.Send(Get("/s"));
        // Waiting for the ten body bytes sent ahead of the pause makes sure that the stall is
        // reached before the scope ends.
        partial = c.ReadUntil("xxxxxxxxxx");
    }  // the server goes away in the middle of the stall
    EXPECT_LT(SecondsSince(start), 2.0);
    EXPECT_EQ(BodyOf(partial), std::string(10, 'x'));

    HttpServer::Options shortLife;
    shortLife.maxLifeSeconds = 0.2;
    HttpServer server(shortLife);
    // Well past the 0.2 s lifetime, so the server must have stopped listening by itself although
    // the object still exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RawClient late(server.port());
    EXPECT_FALSE(late.connected);
}

TEST(TlsServerTest, AnswersAClientThatDoesNotVerifyIt) {
    // The other half of the web client's verification test: the handshake itself works.
    TlsServer server;
    RawClient c(server.port());
    ASSERT_TRUE(c.connected);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    // The handshake goes on whatever the outcome of the certificate check, so this test needs no
    // trusted certificate.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    SSL* ssl = SSL_new(ctx);
    // The socket still belongs to `c`: SSL_set_fd doesn't hand over its ownership, so SSL_free
    // leaves it open for the RawClient destructor to close.
    SSL_set_fd(ssl, c.fd());
    ASSERT_EQ(SSL_connect(ssl), 1);
    const std::string request = Get("/");
    SSL_write(ssl, request.data(), static_cast<int>(request.size()));
    std::string reply;
    char buf[1024];
    // Ends when SSL_read returns 0 or less, which covers the server's close as well as an error or
    // the socket's time-out; the body check below tells whether the reply was complete.
    for (int n; (n = SSL_read(ssl, buf, sizeof buf)) > 0;) reply.append(buf, static_cast<size_t>(n));
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    EXPECT_EQ(BodyOf(reply), "secure");
    EXPECT_EQ(server.HandshakesCompleted(), 1);
}
