// The network transport against the loopback fault server: results, error texts, limits,
// download handlers, aborts, and the pump in the player's frame.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine_fixture.h"
#include "http/http_server.h"
#include "http/tls_server.h"
#include "platform/web/web_request.h"

using namespace engine::web;
using testsupport::Fault;
using testsupport::HttpReply;
using testsupport::HttpRequestInfo;
using testsupport::HttpServer;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Pumps the client until the request is done or `seconds` of real time have passed.
bool PumpUntilDone(const WebRequest& r, double seconds = 10) {
    // The steady clock keeps the deadline independent of changes to the wall clock.
    auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (!r.isDone() && SteadyClock::now() < end) {
        WebClient::Pump();
        // The short sleep lets the network and server threads run instead of spinning here between
        // pumps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks the request again rather than reporting the clock, so one that finished in the last
    // pump before the deadline still counts.
    return r.isDone();
}

// Sends a GET and pumps it to its end. A request that does not finish is a non-fatal failure
// showing the URL, and the caller still gets the request object, so the checks after it run too.
std::shared_ptr<WebRequest> Fetch(const std::string& url, const Limits& limits = {}) {
    auto r = WebRequest::Get(url);
    r->SetLimits(limits);
    r->Send();
    EXPECT_TRUE(PumpUntilDone(*r)) << url;
    return r;
}

// Limits under which a silent server fails after about one second: fewer than 1 byte per second
// over a window of 1 second. Tests adjust single fields of the returned copy.
Limits ShortLimits() {
    Limits l;
    l.connectTimeoutSeconds = 2;
    l.lowSpeedBytes = 1;
    l.lowSpeedSeconds = 1;
    return l;
}

// Records what the transport hands it; refuses data after `acceptChunks` chunks.
struct RecordingHandler : DownloadHandler {
    // One list for all callbacks, so a test can check their order as well as their number.
    std::vector<std::string> events;
    // The default is never reached, so a handler accepts everything unless a test lowers it.
    size_t acceptChunks = SIZE_MAX;
    size_t chunks = 0;
    std::function<void()> onData;
    bool ReceiveData(const uint8_t* data, size_t length) override {
        events.push_back("data");
        // Runs before the chunk is counted or stored. The callback may drop the request, and this
        // method uses its own members afterwards, so a test that does so must hold its own
        // reference to the handler.
        if (onData) onData();
        // The refused chunk is already in the events but does not reach the base class: with
        // acceptChunks at 1, two "data" events are recorded and one chunk is kept.
        if (++chunks > acceptChunks) return false;
        return DownloadHandler::ReceiveData(data, length);
    }
    void ReceiveContentLength(uint64_t length) override { events.push_back("length " + std::to_string(length)); }
    void CompleteContent() override { events.push_back("complete"); }
};

class WebClientTest : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone, so a request still counted here has
    // outlived its owners. The server is a member and is still up at this point.
    void TearDown() override { EXPECT_EQ(WebClient::RunningCount(), 0u); }
    // GoogleTest builds a new fixture for each test, so bodies, queued faults and counters start
    // fresh.
    HttpServer server;
};

}  // namespace

TEST_F(WebClientTest, GetDeliversTheBodyWithTheLengthAnnouncedFirst) {
    std::string body(300 * 1024, 'b');
    // Since 7 is odd, the low byte runs through all 256 values before repeating, zero bytes
    // included; text handling that stopped at a zero would lose data.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    server.SetBody("/big.bin", body);
    auto r = WebRequest::Get(server.Url("/big.bin?v=3"));
    auto handler = std::make_shared<RecordingHandler>();
    r->SetDownloadHandler(handler);
    r->Send();
    // Send alone must not complete a network request; completion comes from a pump.
    EXPECT_FALSE(r->isDone());
    ASSERT_TRUE(PumpUntilDone(*r));
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), body);
    // The least a successful transfer reports: the length, one piece of data and the completion.
    ASSERT_GE(handler->events.size(), 3u);
    EXPECT_EQ(handler->events.front(), "length " + std::to_string(body.size()));
    EXPECT_EQ(handler->events.back(), "complete");
    EXPECT_EQ(std::count(handler->events.begin(), handler->events.end(), "length " + std::to_string(body.size())), 1);
    // The body is registered under the bare path, so the query must not take part in the lookup
    // but must still reach the server unchanged.
    EXPECT_EQ(server.Queries("/big.bin"), std::vector<std::string>{"v=3"});
}

TEST_F(WebClientTest, FormPostSendsEncodedFields) {
    // Echoes method, content type and body in one line, so the single comparison below covers all
    // three.
    server.SetHandler("/post", [](const HttpRequestInfo& q) {
        return HttpReply{200, q.method + " " + q.Header("Content-Type") + " " + q.body, "text/plain", {}};
    });
    WebForm form;
    form.AddField("name", "a b&c");
    form.AddField("n", "1");
    auto r = WebRequest::Post(server.Url("/post"), form);
    r->Send();
    ASSERT_TRUE(PumpUntilDone(*r));
    EXPECT_EQ(r->result(), Result::Success);
    // The space becomes %20, not a plus sign, and the ampersand %26, so it cannot split the value
    // into another field. Fields keep the order in which they were added.
    EXPECT_EQ(r->text(), "POST application/x-www-form-urlencoded name=a%20b%26c&n=1");
}

TEST_F(WebClientTest, ErrorStatusesAreProtocolErrorsWithTheStatusLine) {
    server.SetBody("/s", "fine");
    // Faults are used up one per request, in order: the first fetch gets 500, the second 404, and
    // the third finds none left and gets the body.
    server.AddFaults("/s", {Fault::Status(500), Fault::Status(404)});
    auto r500 = Fetch(server.Url("/s"));
    EXPECT_EQ(r500->result(), Result::ProtocolError);
    EXPECT_EQ(r500->responseCode(), 500);
    EXPECT_EQ(r500->error(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(r500->text(), "500 Internal Server Error\n");  // the error page is kept
    auto r404 = Fetch(server.Url("/s"));
    EXPECT_EQ(r404->result(), Result::ProtocolError);
    EXPECT_EQ(r404->error(), "HTTP/1.1 404 Not Found");
    auto ok = Fetch(server.Url("/s"));
    EXPECT_EQ(ok->result(), Result::Success);
    EXPECT_EQ(ok->text(), "fine");
}

TEST_F(WebClientTest, TransportFailuresAreConnectionErrors) {
    struct Case {
        const char* name;
        Fault fault;
        const char* errorPart;
    };
    // An empty errorPart matches any text, because find returns 0 for it. Those cases leave the
    // wording open, but the error must still not be empty.
    const Case cases[] = {
        {"close before reply", Fault::CloseBeforeReply(), "Empty reply"},
        {"reset before reply", Fault::Reset(), ""},
        {"reset in the body", Fault::ResetAfter(1000), ""},
        {"truncated with a length", Fault::Truncate(1000), "remaining"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HttpServer s;
        s.SetBody("/f", std::string(5000, 'f'));
        // A single fault on a server of its own: if the transport quietly tried again, the second
        // request would get the full body and the case would fail as a success.
        s.AddFaults("/f", {k.fault});
        auto r = Fetch(s.Url("/f"));
        EXPECT_EQ(r->result(), Result::ConnectionError);
        EXPECT_NE(r->error(), "");
        EXPECT_NE(r->error().find(k.errorPart), std::string::npos) << r->error();
    }
    auto refused = Fetch(testsupport::RefusingUrl("/x"));
    EXPECT_EQ(refused->result(), Result::ConnectionError);
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(refused->error().find("onnect"), std::string::npos) << refused->error();
}

TEST_F(WebClientTest, DamageHttpCannotSeeArrivesAsSuccess) {
    // A close-delimited body cut short and a flipped byte look like any reply: only the
    // caller's checksum can tell, so the transport must hand over exactly what came.
    server.SetBody("/f", std::string(5000, 'f'));
    // The first reply announces no length and ends after 1200 of 5000 bytes; the second has the
    // byte at index 7 inverted, 0x66 becoming 0x99.
    server.AddFaults("/f", {Fault::TruncateNoLength(1200), Fault::CorruptByte(7)});
    auto cut = Fetch(server.Url("/f"));
    EXPECT_EQ(cut->result(), Result::Success);
    EXPECT_EQ(cut->bytes().size(), 1200u);
    auto flipped = Fetch(server.Url("/f"));
    EXPECT_EQ(flipped->result(), Result::Success);
    EXPECT_EQ(flipped->bytes()[7], static_cast<uint8_t>(~'f'));
}

TEST_F(WebClientTest, ASilentServerEndsInATimeOutButASlowOneFinishes) {
    server.SetBody("/f", std::string(4500, 'f'));
    // Silent before the head, and silent after it.
    server.AddFaults("/f", {Fault::Delay(20), Fault::Stall(0, 20), Fault::Throttle(1500)});
    Limits zero = ShortLimits();
    zero.lowSpeedSeconds = 0;  // counts as 1: zero must not switch the guard off
    // The order of the cases must follow the order of the faults above, since each fetch takes the
    // next one. The throttled reply is left for the slow transfer at the end.
    const std::pair<const char*, Limits> cases[] = {{"silent before the head", ShortLimits()},
                                                    {"silent after the head, zero limit", zero}};
    for (const auto& [what, limits] : cases) {
        SCOPED_TRACE(what);
        auto start = SteadyClock::now();
        auto r = Fetch(server.Url("/f"), limits);
        EXPECT_EQ(r->result(), Result::ConnectionError);
        // rfind with position 0 can match only at the start, so this is a prefix check.
        EXPECT_EQ(r->error().rfind("Timed out: ", 0), 0u) << r->error();
        // The faults last 20 seconds, so ending within 5 shows that the limit stopped the
        // transfer, not the server.
        EXPECT_LT(std::chrono::duration<double>(SteadyClock::now() - start).count(), 5.0);
    }
    // Three seconds at 1500 bytes per second: longer than the low-speed window, never below it
    // (the window of two seconds lets a busy machine pause the server for a moment).
    Limits l = ShortLimits();
    l.lowSpeedBytes = 200;
    l.lowSpeedSeconds = 2;
    auto slow = Fetch(server.Url("/f"), l);
    EXPECT_EQ(slow->result(), Result::Success) << slow->error();
    EXPECT_EQ(slow->bytes().size(), 4500u);
}

// A server that trickles a few bytes a second never trips the low-speed guard; a total
// deadline ends it, and so does a floor under the average rate once its grace has passed.
// Both are time-outs, as the low-speed one is.
TEST_F(WebClientTest, ADeadlineOrAnAverageRateFloorEndsATrickleThatTheLowSpeedGuardLetsThrough) {
    // At 4 bytes per second these 400 bytes need 100 seconds, so neither case can end by simply
    // finishing. The rate stays above the guard's 1 byte per second.
    server.SetBody("/f", std::string(400, 'f'));
    Limits deadline = ShortLimits();
    deadline.totalTimeoutSeconds = 2;
    Limits floor = ShortLimits();
    // After the grace second the average is about 4 bytes per second against a floor of 100, which
    // ends the transfer.
    floor.minAverageBytesPerSecond = 100;
    floor.averageRateGraceSeconds = 1;
    const std::pair<const char*, Limits> cases[] = {{"total deadline", deadline}, {"average rate floor", floor}};
    for (const auto& [what, limits] : cases) {
        SCOPED_TRACE(what);
        server.AddFaults("/f", {Fault::Throttle(4)});
        auto start = SteadyClock::now();
        auto r = Fetch(server.Url("/f"), limits);
        EXPECT_EQ(r->result(), Result::ConnectionError);
        EXPECT_EQ(r->error().rfind("Timed out: ", 0), 0u) << r->error();
        double took = std::chrono::duration<double>(SteadyClock::now() - start).count();
        // Both limits allow at least one second, so an earlier end would mean the request failed
        // for another reason; 0.9 leaves a little slack for timing.
        EXPECT_GE(took, 0.9);
        EXPECT_LT(took, 5.0);
    }
    // A fast transfer is untouched by either, and the floor spares a slow start within its grace.
    Limits both = deadline;
    both.minAverageBytesPerSecond = 100;
    both.averageRateGraceSeconds = 3;
    // The reply below is silent for a second, which would reach the one-second window of
    // ShortLimits; the wider window leaves the deadline and the floor as the limits under test.
    both.lowSpeedSeconds = 3;
    // During this second the average is zero, but the grace lasts 3 seconds and the deadline is 2,
    // so the body can still arrive in time.
    server.AddFaults("/f", {Fault::Delay(1)});
    auto ok = Fetch(server.Url("/f"), both);
    EXPECT_EQ(ok->result(), Result::Success) << ok->error();
    EXPECT_EQ(ok->bytes().size(), 400u);
}

TEST_F(WebClientTest, BodiesOverTheCapFailWithOrWithoutALength) {
    Limits l;
    l.maxBodyBytes = 4096;
    server.SetBody("/big", std::string(100000, 'x'));
    server.SetBody("/exact", std::string(4096, 'x'));
    // Cutting at the full 100000 bytes loses nothing; the effect is a reply without a length. The
    // first pass of the loop uses it up, so the second gets an announced length.
    server.AddFaults("/big", {Fault::TruncateNoLength(100000)});
    for (int announced = 0; announced < 2; ++announced) {
        SCOPED_TRACE(announced ? "length announced" : "close-delimited");
        auto r = Fetch(server.Url("/big"), l);
        EXPECT_EQ(r->result(), Result::ConnectionError);
        EXPECT_EQ(r->error(), "Body larger than the size cap of 4096 bytes");
        // A failed request may keep what came before the cap was hit, but not more than the cap.
        EXPECT_LE(r->bytes().size(), 4096u);
    }
    // The cap is inclusive: a body of exactly 4096 bytes passes.
    auto exact = Fetch(server.Url("/exact"), l);
    EXPECT_EQ(exact->result(), Result::Success);
}

TEST_F(WebClientTest, AHandlerThatRefusesDataEndsTheTransfer) {
    // The body must arrive in at least two chunks for the refusal to happen at all, hence a full
    // megabyte.
    server.SetBody("/f", std::string(1 << 20, 'f'));
    auto r = WebRequest::Get(server.Url("/f"));
    auto handler = std::make_shared<RecordingHandler>();
    handler->acceptChunks = 1;
    r->SetDownloadHandler(handler);
    r->Send();
    ASSERT_TRUE(PumpUntilDone(*r));
    EXPECT_EQ(r->result(), Result::DataProcessingError);
    // One accepted and one refused chunk: after the refusal the handler gets no more data, and no
    // completion either.
    EXPECT_EQ(std::count(handler->events.begin(), handler->events.end(), "data"), 2);
    EXPECT_EQ(std::count(handler->events.begin(), handler->events.end(), "complete"), 0);
}

TEST_F(WebClientTest, OnlyHttpAndHttpsAreSpokenAlsoInRedirects) {
    for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/x"}) {
        SCOPED_TRACE(url);
        auto r = WebRequest::Get(url);
        r->Send();
        EXPECT_TRUE(r->isDone());  // refused at once, nothing went out
        EXPECT_EQ(r->result(), Result::ConnectionError);
        EXPECT_NE(r->error().find("only http and https"), std::string::npos);
    }
    // The first address is plain http and passes the check made at Send, so here the scheme has to
    // be refused while following the redirect.
    server.SetHandler("/to-ftp", [](const HttpRequestInfo&) {
        return HttpReply{302, "", "text/plain", {{"Location", "ftp://127.0.0.1/secret"}}};
    });
    auto r = Fetch(server.Url("/to-ftp"));
    EXPECT_EQ(r->result(), Result::ConnectionError);
}

TEST_F(WebClientTest, RedirectsAreFollowedUpToTheCap) {
    // /r/N redirects to /r/N-1; /r/0 answers.
    for (int i = 1; i <= 4; ++i)
        server.SetHandler("/r/" + std::to_string(i), [this, i](const HttpRequestInfo&) {
            // The index is captured by value because the handler runs long after the loop has
            // moved on.
            return HttpReply{302, "", "text/plain", {{"Location", server.Url("/r/" + std::to_string(i - 1))}}};
        });
    server.SetBody("/r/0", "landed");
    Limits l;
    l.maxRedirects = 3;
    // Three hops, 3 to 2 to 1 to 0, exactly use up the cap; starting at 4 needs one more.
    auto within = Fetch(server.Url("/r/3"), l);
    EXPECT_EQ(within->result(), Result::Success);
    EXPECT_EQ(within->text(), "landed");
    auto over = Fetch(server.Url("/r/4"), l);
    EXPECT_EQ(over->result(), Result::ConnectionError);
    // The one request is from the fetch within the cap; the other stopped before the last hop.
    EXPECT_EQ(server.RequestCount("/r/0"), 1);
}

TEST_F(WebClientTest, HttpsVerifiesThePeer) {
    // The server's certificate is signed by nobody: with verification off this would succeed.
    testsupport::TlsServer tls;
    auto r = Fetch(tls.Url("/"));
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_NE(r->error().find("certificate"), std::string::npos) << r->error();
    // The client gives up during the handshake, so no request is sent over the connection.
    EXPECT_EQ(tls.HandshakesCompleted(), 0);
    EXPECT_TRUE(r->bytes().empty());
}

TEST_F(WebClientTest, AbortAndDroppingTheLastReferenceEndTheTransfer) {
    server.SetBody("/s", std::string(100, 's'));
    // One long delay for each of the two requests, so neither can finish by itself before it is
    // ended.
    server.AddFaults("/s", {Fault::Delay(20), Fault::Delay(20)});
    auto r = WebRequest::Get(server.Url("/s"));
    r->Send();
    for (int i = 0; i < 20; ++i) WebClient::Pump();
    r->Abort();
    // Abort takes effect at once: result, error and running count are checked without another
    // pump.
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_EQ(WebClient::RunningCount(), 0u);

    auto dropped = WebRequest::Get(server.Url("/s"));
    dropped->Send();
    WebClient::Pump();
    EXPECT_EQ(WebClient::RunningCount(), 1u);
    // The client does not keep a request alive: releasing the caller's reference ends the
    // transfer.
    dropped.reset();
    EXPECT_EQ(WebClient::RunningCount(), 0u);
}

TEST_F(WebClientTest, AHandlerMayAbortOrDropItsOwnRequestMidTransfer) {
    server.SetBody("/f", std::string(1 << 20, 'f'));
    auto r = WebRequest::Get(server.Url("/f"));
    auto handler = std::make_shared<RecordingHandler>();
    WebRequest* raw = r.get();
    // A raw pointer, because a shared one would form a cycle: the request holds the handler and
    // the handler's callback would hold the request.
    handler->onData = [raw] { raw->Abort(); };
    r->SetDownloadHandler(handler);
    r->Send();
    ASSERT_TRUE(PumpUntilDone(*r));
    EXPECT_EQ(r->error(), "Request aborted");
    // One more pump after the abort, to show that nothing of the ended transfer is still being
    // driven.
    WebClient::Pump();
    EXPECT_EQ(WebClient::RunningCount(), 0u);

    std::shared_ptr<WebRequest> owner = WebRequest::Get(server.Url("/f"));
    auto dropping = std::make_shared<RecordingHandler>();
    dropping->onData = [&owner] { owner.reset(); };  // the last reference goes inside the callback
    owner->SetDownloadHandler(dropping);
    owner->Send();
    // PumpUntilDone cannot be used here: it reads the request after each pump, and this one is
    // destroyed during a pump. The loop watches the owner instead and gives up after 2000 rounds.
    for (int i = 0; i < 2000 && owner; ++i) {
        WebClient::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(WebClient::RunningCount(), 0u);

    // A handler that starts another request and pumps: the start waits for the next pump.
    server.SetBody("/small", "second");
    std::shared_ptr<WebRequest> second;
    auto starting = std::make_shared<RecordingHandler>();
    starting->onData = [&] {
        // The large body arrives in several chunks and each calls this; only the first may start
        // the second request.
        if (second) return;
        second = WebRequest::Get(server.Url("/small"));
        second->Send();
        WebClient::Pump();
    };
    auto first = WebRequest::Get(server.Url("/f"));
    first->SetDownloadHandler(starting);
    first->Send();
    ASSERT_TRUE(PumpUntilDone(*first));
    ASSERT_TRUE(second && PumpUntilDone(*second));
    EXPECT_EQ(first->result(), Result::Success);
    EXPECT_EQ(second->text(), "second");
}

TEST_F(WebClientTest, ParallelRequestsUseParallelConnectionsThenReuseThem) {
    server.SetBody("/p", "part");
    // The delays keep each reply open long enough for the three requests to overlap; run one after
    // another, they would never have three connections open.
    server.AddFaults("/p", {Fault::Delay(0.3), Fault::Delay(0.3), Fault::Delay(0.3)});
    std::vector<std::shared_ptr<WebRequest>> rs;
    for (int i = 0; i < 3; ++i) {
        rs.push_back(WebRequest::Get(server.Url("/p")));
        rs.back()->Send();
    }
    // Each pump drives all running requests, so waiting for the first also moves the others along.
    for (auto& r : rs) ASSERT_TRUE(PumpUntilDone(*r));
    for (auto& r : rs) EXPECT_EQ(r->text(), "part");
    EXPECT_EQ(server.MaxOpenConnections(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Fetch(server.Url("/p"))->text(), "part");
    EXPECT_EQ(server.ConnectionsAccepted(), 3);  // kept alive and used again
}

// Transfers run on the network thread: a request goes out and its body moves while the main
// thread does not pump, up to a bounded amount held back for the next pump; the handler hears
// of nothing and nothing completes outside a pump; and a transfer held back for longer than
// the low-speed window is not timed out for it.
TEST_F(WebClientTest, TransfersMoveBetweenPumpsBoundedAndAreHandedOverOnlyInOne) {
    std::string body(WebClient::kMaxUnhandedBytes + (8 << 20), '\0');  // more than is held back
    // The values mostly step by one but skip now and then: index 42 gives 42 and index 43 gives
    // 44. The pattern therefore repeats only after 32768 bytes, not 256, which makes lost, doubled
    // or swapped pieces easier to detect.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) >> 7);
    server.SetBody("/big", body);
    auto r = WebRequest::Get(server.Url("/big"));
    r->SetLimits(ShortLimits());  // a low-speed window of 1 second
    auto handler = std::make_shared<RecordingHandler>();
    r->SetDownloadHandler(handler);
    r->Send();
    auto end = SteadyClock::now() + std::chrono::seconds(5);
    // Waits without pumping, so the request can reach the server only through the network thread.
    while (server.RequestCount("/big") == 0 && SteadyClock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.RequestCount("/big"), 1);
    // Longer than the one-second low-speed window, so a transfer timed out while held back would
    // show up as a failure below.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(handler->events.empty());
    EXPECT_FALSE(r->isDone());

    WebClient::Pump();
    size_t first = r->bytes().size();
    EXPECT_GT(first, 0u);
    // One pump hands over at most the held-back amount, with 64 KB of slack; the rest needs
    // further pumps.
    EXPECT_LE(first, WebClient::kMaxUnhandedBytes + (64 << 10));
    ASSERT_TRUE(PumpUntilDone(*r, 30));
    EXPECT_EQ(r->result(), Result::Success) << r->error();
    // Compared inside EXPECT_TRUE so that a mismatch does not print both bodies, which are
    // megabytes long.
    EXPECT_TRUE(r->text() == body);
}

// Uses the engine fixture for its Step; the test does not call the client's Pump, so progress has
// to come from the player's frame.
class WebClientFrameTest : public EngineTest {};

TEST_F(WebClientFrameTest, ThePlayerPumpsRequestsForTasks) {
    HttpServer server;
    server.SetBody("/f", "by frames");
    auto r = WebRequest::Get(server.Url("/f"));
    r->Send();
    std::string seen;
    // The coroutine takes parameters instead of captures: parameters are copied into its frame,
    // while captures would stay in the lambda object. The shared pointer copy keeps the request
    // alive across the waits.
    auto wait = [](std::shared_ptr<WebRequest> q, std::string* out) -> engine::Task {
        while (!q->isDone()) co_await engine::WaitForNextFrame();
        *out = q->text();
    };
    auto task = engine::TaskRunner::Main().Start(wait(r, &seen));
    auto end = SteadyClock::now() + std::chrono::seconds(10);
    while (!task.IsDone() && SteadyClock::now() < end) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(seen, "by frames");
}
