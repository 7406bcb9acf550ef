// HttpRequest against the loopback fault server: one callback, once, for every way a request
// can end. Frames run on a manual clock; the transfers themselves are real, so the limits are
// short and each wait is bounded in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/task_hooks.h"
#include "common/temp_dir.h"
#include "core/app_interface.h"
#include "core/http_request.h"
#include "engine_fixture.h"
#include "http/http_server.h"

using namespace GameClient;
using engine::web::Limits;
using engine::web::WebClient;
using engine::web::WebForm;
using engine::web::WebRequest;
using testsupport::Fault;
using testsupport::HttpReply;
using testsupport::HttpRequestInfo;
using testsupport::HttpServer;

namespace {

// What the callbacks saw.
struct Outcome {
    // Counts rather than flags, so that a callback that comes twice shows as 2.
    int successes = 0, failures = 0;
    std::string body, error;
    int calls() const { return successes + failures; }
    // The callbacks made here keep a pointer to this Outcome, so it must stay alive and in place
    // until its request has ended or been stopped.
    HttpSuccessCallback OnBytes() {
        return [this](const std::vector<uint8_t>& d) {
            ++successes;
            body.assign(d.begin(), d.end());
        };
    }
    HttpLuaCallback OnText() {
        return [this](const std::string& t) {
            ++successes;
            body = t;
        };
    }
    HttpFailCallback OnFail() {
        return [this](const std::string& e) {
            ++failures;
            error = e;
        };
    }
};

// Runs each test with short default limits and its own server, and checks at the end that no
// transfer is left running.
class HttpRequestTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::BindTaskHooksToMainRunner();
        Limits l;
        // The cap is 65536 bytes, so the body of 102400 bytes used below is over it and the one of
        // 2000 is well under. The times are in real seconds and stay far below the ten that
        // RunUntil allows, so a limit ends a stuck request before the wait gives up.
        l.connectTimeoutSeconds = 2;
        l.lowSpeedSeconds = 1;
        l.maxBodyBytes = 64 * 1024;
        WebRequest::SetDefaultLimits(l);
    }
    void TearDown() override {
        // The default limits are static and shared by all requests, so they must be put back or
        // later tests would run with the short ones.
        WebRequest::SetDefaultLimits(Limits{});
        AppInterface::Unbind();
        EngineTest::TearDown();
        // Checked after the base fixture is torn down: a transfer that outlives its test fails
        // here, even if the test itself looked at nothing but callbacks.
        EXPECT_EQ(WebClient::RunningCount(), 0u);
    }
    // Steps frames until the condition holds or `seconds` of real time have passed.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        // The deadline uses the steady clock because the frames' own clock is manual and says
        // nothing about how long a transfer has taken.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Step();
            // Gives the real transfer and the server time to move on between frames; without it
            // the loop would spin through frames at full speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so that a condition met by the last step counts even when the time ran
        // out in that same round.
        return done();
    }
    // Runs a few more frames, so that a second callback would show.
    void Settle() {
        for (int i = 0; i < 5; ++i) Step();
    }

    // A member of the fixture, so it exists before SetUp and is destroyed only after TearDown has
    // checked for running transfers.
    HttpServer server;
};

}  // namespace

TEST_F(HttpRequestTest, GetHandsTheBodyToTheSuccessCallbackOnly) {
    // The length is given because the body starts with a zero byte; without it the string would
    // end there and be empty. The seven bytes are 0x00, 0x01, the four letters and 0xff, which is
    // not valid UTF-8, so a detour through text would show.
    server.SetBody("/list", std::string("\x00\x01list\xff", 7));
    Outcome o;
    HttpRequest::CreateGetRequest(server.Url("/list?channel=1"), o.OnBytes(), o.OnFail());
    EXPECT_EQ(o.calls(), 0);  // returns at once; the body comes in a later frame
    ASSERT_TRUE(RunUntil([&] { return o.calls() > 0; }));
    Settle();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(o.failures, 0);
    EXPECT_EQ(o.body, std::string("\x00\x01list\xff", 7));
    // One entry means that the server saw one request, with its query unchanged.
    EXPECT_EQ(server.Queries("/list"), std::vector<std::string>{"channel=1"});
}

TEST_F(HttpRequestTest, EveryFailureReachesTheFailCallbackOnceWithItsText) {
    struct Case {
        const char* name;
        std::string url;
        Fault fault;
        // A part that the error text must contain. An empty part is found in every string, so the
        // reset case asks only for some text; "onnect" leaves out the first letter to match either
        // case of it.
        std::string errorPart;
    };
    const Case cases[] = {
        {"status 500", "/f", Fault::Status(500), "HTTP/1.1 500 Internal Server Error"},
        {"reset", "/f", Fault::Reset(), ""},
        {"truncated", "/f", Fault::Truncate(500), "remaining"},
        {"silent server", "/f", Fault::Delay(25), "Timed out: "},
        {"body over the cap", "/huge", Fault::TruncateNoLength(100 * 1024), "size cap"},
        {"unreachable host", "", Fault{}, "onnect"},  // no server path: a refusing port
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh server each time: libcurl sends a request again, once, when a kept-alive
        // connection dies before the reply, and that would hide the fault.
        HttpServer fresh;
        fresh.SetBody("/f", std::string(2000, 'f'));
        fresh.SetBody("/huge", std::string(100 * 1024, 'h'));
        // Stands unless the case names a server path, so the unreachable host case never touches
        // the server made above.
        std::string url = testsupport::RefusingUrl("/f");
        if (!k.url.empty()) {
            fresh.AddFaults(k.url, {k.fault});
            url = fresh.Url(k.url);
        }
        Outcome o;
        HttpRequest::CreateGetRequest(url, o.OnBytes(), o.OnFail());
        ASSERT_TRUE(RunUntil([&] { return o.calls() > 0; }));
        // Without these extra frames a second callback, or a success after the failure, would come
        // too late to be counted.
        Settle();
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.successes, 0);
        EXPECT_NE(o.error, "");
        EXPECT_NE(o.error.find(k.errorPart), std::string::npos) << o.error;
    }
}

TEST_F(HttpRequestTest, PostSendsTheFormAndScriptsGetText) {
    server.SetHandler("/api", [](const HttpRequestInfo& q) {
        // The reply carries the request's own body, so the checks below see exactly what was sent.
        return HttpReply{200, "{\"got\":\"" + q.body + "\"}", "application/json", {}};
    });
    WebForm form;
    form.AddField("uid", "7");
    form.AddField("msg", "hi there");
    Outcome bytes, text;
    HttpRequest::CreatePostRequest(server.Url("/api"), form, bytes.OnBytes(), bytes.OnFail());
    // The same form is used again, so the first request must not have emptied or changed it.
    HttpRequest::CreatePostRequest(server.Url("/api"), form, text.OnText(), text.OnFail());
    // The two transfers run at the same time and may end in either order, so the wait is for both.
    ASSERT_TRUE(RunUntil([&] { return bytes.calls() > 0 && text.calls() > 0; }));
    // Fields go out in the order they were added, and the space is sent as %20, not as a plus
    // sign.
    EXPECT_EQ(bytes.body, "{\"got\":\"uid=7&msg=hi%20there\"}");
    EXPECT_EQ(text.body, bytes.body);
    EXPECT_EQ(text.successes, 1);
}

TEST_F(HttpRequestTest, ScriptGetsPassTextAndRefuseAnythingButHttp) {
    server.SetBody("/t", "\xed\x95\x9c\xea\xb8\x80");  // UTF-8 text stays as it is
    // One fault is queued, and it is used up by the first request; the second gets the body. That
    // is why the first must have ended before the second is started.
    server.AddFaults("/t", {Fault::Status(503)});
    Outcome failed, ok;
    HttpRequest::CreateGetRequest(server.Url("/t"), failed.OnText(), failed.OnFail());
    ASSERT_TRUE(RunUntil([&] { return failed.calls() > 0; }));
    HttpRequest::CreateGetRequest(server.Url("/t"), ok.OnText(), ok.OnFail());
    ASSERT_TRUE(RunUntil([&] { return ok.calls() > 0; }));
    EXPECT_EQ(failed.error, "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(ok.body, "\xed\x95\x9c\xea\xb8\x80");

    testsupport::TempDir dir;
    std::string localFile = dir.Write("secret.txt", "local");
    // A bare path, a file address and an ftp address: the text callbacks get none of them, whether
    // by get or by post.
    for (const std::string& url : {localFile, "file://" + localFile, std::string("ftp://127.0.0.1/x")}) {
        SCOPED_TRACE(url);
        // Shared by the get and the post, hence the two failures expected below.
        Outcome o;
        HttpRequest::CreateGetRequest(url, o.OnText(), o.OnFail());
        WebForm form;
        HttpRequest::CreatePostRequest(url, form, o.OnText(), o.OnFail());
        // A few frames are enough here, as a refusal needs no transfer to wait for.
        Settle();
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.failures, 2);
        EXPECT_NE(o.error.find("Only http and https"), std::string::npos);
    }
}

// The engine's contract: a callback never comes inside the call that started the request, also
// when the answer is known at once (a local file, a refused address). A script that sets its
// "waiting" flag after the call sees it cleared.
TEST_F(HttpRequestTest, EveryCallbackComesOnALaterFrameEvenWhenTheAnswerIsKnownAtOnce) {
    testsupport::TempDir dir;
    const std::string local = dir.Write("local.txt", "local");
    struct Case {
        const char* name;
        std::function<void(Outcome&)> start;
        // The bytes form of a get may read a local path, while the text form that scripts use
        // refuses the very same path.
        bool succeeds;
    };
    const Case cases[] = {
        {"a local file", [&](Outcome& o) { HttpRequest::CreateGetRequest(local, o.OnBytes(), o.OnFail()); }, true},
        {"a missing local file",
         [&](Outcome& o) { HttpRequest::CreateGetRequest(dir / "missing", o.OnBytes(), o.OnFail()); }, false},
        {"a script's local file", [&](Outcome& o) { HttpRequest::CreateGetRequest(local, o.OnText(), o.OnFail()); },
         false},
        {"a script's post to a local file",
         [&](Outcome& o) { HttpRequest::CreatePostRequest(local, WebForm{}, o.OnText(), o.OnFail()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o;
        c.start(o);
        EXPECT_EQ(o.calls(), 0);
        // Exactly one frame: the callback must come neither inside the call nor later than the
        // next step.
        Step();
        EXPECT_EQ(o.calls(), 1);
        EXPECT_EQ(o.successes, c.succeeds ? 1 : 0);
    }
}

TEST_F(HttpRequestTest, TheCoroutineVariantsStartOnlyWhenTheCallerRunsThem) {
    server.SetBody("/version", "42");
    Outcome o;
    engine::Task get = HttpRequest::CreateGetRequestCoroutine(server.Url("/version"), o.OnBytes(), o.OnFail());
    WebForm form;
    form.AddField("k", "v");
    engine::Task post = HttpRequest::CreatePosRequestCoroutine(server.Url("/version"), form, o.OnBytes(), o.OnFail());
    // Frames pass while both tasks are merely held, so a task that started by itself would show up
    // as a request at the server.
    Settle();
    EXPECT_EQ(server.TotalRequests(), 0);

    std::vector<std::string> steps;
    // The tasks are moved into the coroutine's parameters, which live as long as it does. The
    // outcome and the log are passed as pointers, so both must outlive the task.
    auto caller = [](engine::Task a, engine::Task b, Outcome* out, std::vector<std::string>* log) -> engine::Task {
        co_await std::move(a);
        log->push_back("get done: " + out->body);
        // The post starts only here, after the get has ended and its callback has run; the line
        // logged before therefore still sees the get's body.
        co_await std::move(b);
        log->push_back("post done, calls " + std::to_string(out->calls()));
    };
    auto h = AppInterface::Start(caller(std::move(get), std::move(post), &o, &steps));
    ASSERT_TRUE(RunUntil([&] { return h.IsDone(); }));
    EXPECT_EQ(steps, (std::vector<std::string>{"get done: 42", "post done, calls 2"}));
    EXPECT_EQ(server.RequestCount("/version"), 2);
}

TEST_F(HttpRequestTest, ACallbackThatRaisesEndsItsTaskOnlyAndTheRequestIsGone) {
    server.SetBody("/f", "x");
    int failCalls = 0;
    auto h = HttpRequest::CreateGetRequest(
        server.Url("/f"), [](const std::vector<uint8_t>&) { throw std::runtime_error("script broke"); },
        [&](const std::string&) { ++failCalls; });
    // Waits for the task itself, because the callback throws and leaves no count to wait for.
    ASSERT_TRUE(RunUntil([&] { return h.IsDone(); }));
    Settle();
    // An exception from the success callback must not be taken for a failed request, which would
    // give one request two callbacks.
    EXPECT_EQ(failCalls, 0);
    EXPECT_TRUE(Logged(engine::LogType::Exception, "script broke"));
    EXPECT_EQ(WebClient::RunningCount(), 0u);
}

TEST_F(HttpRequestTest, StoppingTheTaskEndsTheTransferWithoutACallback) {
    server.SetBody("/slow", "late");
    server.AddFaults("/slow", {Fault::Delay(20)});
    Outcome o;
    auto h = HttpRequest::CreateGetRequest(server.Url("/slow"), o.OnBytes(), o.OnFail());
    // Waits until the request has reached the server, so that Stop meets a transfer under way and
    // not one still to be started.
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount("/slow") == 1; }));
    EXPECT_EQ(WebClient::RunningCount(), 1u);
    AppInterface::Stop(h);
    // No frame is stepped in between, so Stop itself has to end the transfer.
    EXPECT_EQ(WebClient::RunningCount(), 0u);
    Settle();
    EXPECT_EQ(o.calls(), 0);
}
