// The publisher: the signed server-list request, the version file and the resource files, in
// process with a fixed clock, and as the program the demo starts.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "common/program.h"
#include "common/temp_dir.h"
#include "core/file_utils.h"
#include "publisher/publisher.h"

using namespace tools;
using testsupport::TempDir;

namespace {

// Exercises the publisher over real HTTP with libcurl, first as an in-process Publisher and then
// as the started program. Ticket and SignedQuery rebuild the request signature on the client side,
// Get and GetJson fetch the reply, and the tests compare status, body and log. The fixture's Start
// fixes key, resource folder, clock and log function, so time limits can be tested to the second
// and log lines read back through Lines. The program test that signs a request uses the system
// clock and reads the address from the first output line.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr int64_t kNow = 1700000000;

// The ticket as the shell makes it: MD5 of "channel=C&time=T" with the key appended.
std::string Ticket(const std::string& channel, const std::string& time, const std::string& key) {
    // The key follows the time with no separator: channel=1001&time=1700000000 and then the 32 key
    // digits.
    std::string text = "channel=" + channel + "&time=" + time + key;
    unsigned char digest[16];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
    char hex[33];
    // Each call writes two digits and a terminator, and the next call overwrites that terminator;
    // the last one lands in hex[32], hence 33 characters.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

std::string SignedQuery(const std::string& channel, int64_t time, const std::string& key = kKey) {
    std::string t = std::to_string(time);
    return "channel=" + channel + "&time=" + t + "&ticket=" + Ticket(channel, t, key);
}

// Status stays 0 when the transfer itself fails, so it matches no HTTP status a test expects.
struct Reply {
    long status = 0;
    std::string body;
};

// libcurl may deliver one body in several pieces, so each is appended. Returning any other count
// than the one received would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

Reply Get(const std::string& url) {
    Reply r;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    // Ignores proxies named in the environment, so the request goes straight to the local server.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);  // send "..": the server must refuse it itself
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    return r;
}

nlohmann::json GetJson(const std::string& url) {
    Reply r = Get(url);
    // Refused tickets also arrive with status 200; the info field tells them apart.
    EXPECT_EQ(r.status, 200);
    // With exceptions turned off, broken JSON yields a discarded value instead of a throw.
    return nlohmann::json::parse(r.body, nullptr, false);
}

// Each test keeps its Publisher in a local variable, so it is destroyed before the members its log
// function uses.
class PublisherTest : public ::testing::Test {
protected:
    PublisherTest() {
        // The explicit length keeps the bytes after the embedded zero; without it the string would
        // end at "BZh".
        dir.Write("res/filelist_3.db", std::string("BZh\0\x01\xff", 6));
        dir.Write("res/ui/ui_initial.ab", "bundle bytes");
        // Lies beside res, as the target of the climbing paths.
        dir.Write("secret.txt", "outside");
    }
    std::unique_ptr<Publisher> Start(Publisher::Options o = {}) {
        o.signingKey = kKey;
        o.resourceFolder = dir / "res";
        if (o.version == 0) o.version = 3;
        o.clock = [] { return kNow; };
        o.log = [this](const std::string& line) {
            // The log function may run on another thread than the test, so writing here and
            // copying in Lines share one mutex.
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
        return std::make_unique<Publisher>(o);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }

    TempDir dir;
    std::mutex mutex;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(PublisherTest, ASignedRequestGetsTheTwoUrlsAndTheExtraPairs) {
    Publisher::Options o;
    o.extraPairs = {{"notice", "welcome"}, {"cdn", "none"}};
    auto p = Start(o);
    std::string base = p->BaseUrl();
    // Both ends of the window are still accepted: 300 seconds early and 300 late.
    for (int64_t time : {kNow, kNow - 300, kNow + 300}) {
        SCOPED_TRACE(time);
        Reply r = Get(base + "/pz/api_active.php?" + SignedQuery("1001", time));
        EXPECT_EQ(r.status, 200);
        // Compared as raw text, so the order counts too: the extra pairs follow the fixed keys in
        // the order given.
        EXPECT_EQ(r.body, "{\"info\":\"1\",\"res_url\":\"" + base + "/res/\",\"version_url\":\"" + base +
                              "/ver/\",\"notice\":\"welcome\",\"cdn\":\"none\"}");
    }
}

TEST_F(PublisherTest, RefusesWrongTicketsStaleTimesAndBrokenQueries) {
    auto p = Start();
    std::string t = std::to_string(kNow);
    std::string good = Ticket("1001", t, kKey);
    std::string upper = good;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The causes are kept apart. The ticket reused for kNow + 1 is inside the time window and
    // fails as a ticket; the queries at 301 seconds carry a correct ticket and fail as stale;
    // time=x is signed correctly and fails only as a number.
    struct Case {
        std::string query, cause;
    } cases[] = {
        {SignedQuery("1001", kNow, "fedcba9876543210fedcba9876543210"), "bad ticket"},
        {"channel=1002&time=" + t + "&ticket=" + good, "bad ticket"},
        {"channel=1001&time=" + std::to_string(kNow + 1) + "&ticket=" + good, "bad ticket"},
        {"channel=1001&time=" + t + "&ticket=" + good.substr(1), "bad ticket"},
        {"channel=1001&time=" + t + "&ticket=" + upper, "bad ticket"},
        {SignedQuery("1001", kNow - 301), "stale time"},
        {SignedQuery("1001", kNow + 301), "stale time"},
        {"channel=1001&time=" + t, "all needed"},
        {"", "all needed"},
        {"channel=1001&channel=1001&time=" + t + "&ticket=" + good, "twice"},
        {SignedQuery("", kNow), "empty channel"},
        {"channel=1001&time=x&ticket=" + Ticket("1001", "x", kKey), "not a decimal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        nlohmann::json reply = GetJson(p->BaseUrl() + "/pz/api_active.php?" + c.query);
        EXPECT_EQ(reply.value("info", ""), "0");
        EXPECT_NE(reply.value("msg", "").find(c.cause), std::string::npos) << reply.dump();
        EXPECT_FALSE(reply.contains("res_url"));
    }
}

TEST_F(PublisherTest, ServesTheVersionAndSwitchesIt) {
    Publisher::Options o;
    o.versionFile = dir / "version";
    auto p = Start(o);
    std::string url = p->BaseUrl() + "/ver/android/version?n=1700000000123";
    EXPECT_EQ(Get(url).body, "3");  // no version file yet: the starting version
    p->SetVersion(4);
    EXPECT_EQ(Get(url).body, "4");
    // The file is read again while the publisher runs, and the line break after the number is
    // accepted.
    dir.Write("version", "5\n");
    EXPECT_EQ(Get(url).body, "5");
    EXPECT_EQ(p->Version(), 5);
    dir.Write("version", "five");  // half written or wrong: the last good one stays
    EXPECT_EQ(Get(url).body, "5");
    // Losing the file does not fall back to the starting version 3; 5 remains.
    std::filesystem::remove(dir / "version");
    EXPECT_EQ(Get(p->BaseUrl() + "/ver/android/version").body, "5");
}

TEST_F(PublisherTest, ServesResourceFilesAndNothingOutsideTheFolder) {
    auto p = Start();
    std::string base = p->BaseUrl();
    // The android segment is no folder on disk: this URL is served from res/filelist_3.db.
    Reply list = Get(base + "/res/android/filelist_3.db");
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body, std::string("BZh\0\x01\xff", 6));
    EXPECT_EQ(Get(base + "/res/android/ui/ui_initial.ab").body, "bundle bytes");
    EXPECT_EQ(Get(base + "/res/android/ui%2Fui_initial.ab").body, "bundle bytes");
    // A missing file, folders, plain and encoded climbing, an absolute path, a path without the
    // platform segment and the root get the same 404.
    for (const char* path :
         {"/res/android/filelist_4.db", "/res/android/", "/res/android/ui", "/res/android/../secret.txt",
          "/res/android/%2e%2e/secret.txt", "/res/android//etc/passwd", "/res/ui/ui_initial.ab", "/"}) {
        SCOPED_TRACE(path);
        Reply r = Get(base + path);
        EXPECT_EQ(r.status, 404);
        EXPECT_EQ(r.body.find("outside"), std::string::npos);
    }
}

TEST_F(PublisherTest, LogsEveryRequestWithTheTicketRedacted) {
    auto p = Start();
    std::string query = SignedQuery("1001", kNow);
    Get(p->BaseUrl() + "/pz/api_active.php?" + query);
    Get(p->BaseUrl() + "/res/android/none.ab");
    Get(p->BaseUrl() + "/elsewhere");
    std::vector<std::string> log = Lines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("GET /pz/api_active.php?channel=1001&time=1700000000&ticket=<redacted> -> 200"),
              std::string::npos)
        << log[0];
    EXPECT_NE(log[1].find("/res/android/none.ab -> 404"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("/elsewhere -> 404"), std::string::npos) << log[2];
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(Ticket("1001", "1700000000", kKey)), std::string::npos);
        EXPECT_EQ(line.find(kKey), std::string::npos);
    }
}

TEST(PublisherHelpersTest, RedactsEveryTicketAndNothingElse) {
    EXPECT_EQ(RedactTicket("/p?channel=1&ticket=abc&time=2"), "/p?channel=1&ticket=<redacted>&time=2");
    // The name matches whatever its case and keeps its spelling, and a repeated ticket is covered
    // too.
    EXPECT_EQ(RedactTicket("/p?TICKET=a&ticket=b"), "/p?TICKET=<redacted>&ticket=<redacted>");
    // Names that merely begin with "ticket" are left alone, as is the same text in a path with no
    // question mark before it.
    EXPECT_EQ(RedactTicket("/p?ticketx=1&tickets"), "/p?ticketx=1&tickets");
    EXPECT_EQ(RedactTicket("/res/android/ticket=1"), "/res/android/ticket=1");
}

TEST(PublisherHelpersTest, ExtraPairsAreTextsAndNeverTheReplyOwnKeys) {
    auto pairs = ParseExtraPairs(R"({"notice":"hi","zone":"kr"})");
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"notice", "hi"}, {"zone", "kr"}}));
    // Refused are the reply's three own keys, values that are not strings, a top level that is no
    // object, and broken JSON.
    for (const char* bad : {R"({"info":"1"})", R"({"res_url":"x"})", R"({"version_url":"x"})", R"({"n":1})",
                            R"({"n":{"a":"b"}})", R"(["a"])", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseExtraPairs(bad), std::invalid_argument);
    }
    TempDir res;
    Publisher::Options o;
    o.signingKey = "0123456789ABCDEF0123456789ABCDEF";  // the key is lowercase hexadecimal
    o.resourceFolder = res.str();
    EXPECT_THROW(Publisher{o}, std::invalid_argument);
    o.signingKey = kKey;
    // The constructor checks the keys itself, so pairs that did not come through ParseExtraPairs
    // meet the same rule.
    o.extraPairs = {{"info", "1"}};
    EXPECT_THROW(Publisher{o}, std::invalid_argument);
}

// The demo's way: keygen's secret, the address read from the first line, the version switched
// through the file, and SIGTERM.
TEST(PublisherProgramTest, PrintsItsAddressServesSwitchesAndStopsOnSigterm) {
    TempDir dir;
    ASSERT_EQ(toolstest::RunProgram(KEYGEN_PROGRAM, {dir / "keys"}).exitCode, 0);
    std::string key = GameClient::FileUtils::GetStringFromFile(dir / "keys/http_secret.txt").value_or("");
    // The key signs without the file's line break. For an empty text find_last_not_of gives npos,
    // npos + 1 wraps to 0 and the erase does nothing.
    key.erase(key.find_last_not_of("\n") + 1);
    dir.Write("res/filelist_1.db", "list one");
    dir.Write("version", "1");
    // Port 0 lets the system pick a free port, so the address has to be read from the output.
    toolstest::RunningProgram publisher(
        PUBLISHER_PROGRAM, {"--secret-file", dir / "keys/http_secret.txt", "--resources", dir / "res", "--version", "1",
                            "--version-file", dir / "version", "--port", "0"});
    std::optional<std::string> first = publisher.ReadLine(10);
    ASSERT_TRUE(first) << publisher.Stderr();
    const std::string prefix = "publisher listening on http://127.0.0.1:";
    ASSERT_EQ(first->rfind(prefix, 0), 0u) << *first;
    // The prefix is 40 characters and its address part 17, so the cut falls at 23 and keeps
    // scheme, host and port.
    std::string base = first->substr(prefix.size() - std::string("http://127.0.0.1:").size());

    // The program measures against real time, so the ticket needs the current time in seconds.
    int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string query = SignedQuery("1001", now, key);
    nlohmann::json reply = GetJson(base + "/pz/api_active.php?" + query);
    EXPECT_EQ(reply.value("info", ""), "1");
    EXPECT_EQ(reply.value("res_url", ""), base + "/res/");
    EXPECT_EQ(reply.value("version_url", ""), base + "/ver/");
    EXPECT_EQ(Get(base + "/ver/android/version?n=1").body, "1");
    EXPECT_EQ(Get(base + "/res/android/filelist_1.db").body, "list one");
    dir.Write("version", "2");
    EXPECT_EQ(Get(base + "/ver/android/version?n=2").body, "2");

    EXPECT_EQ(publisher.Stop(SIGTERM, 10), 0);
    std::string log = publisher.Stderr();
    EXPECT_NE(log.find("ticket=<redacted>"), std::string::npos) << log;
    EXPECT_EQ(log.find(key), std::string::npos);
    EXPECT_EQ(log.find(Ticket("1001", std::to_string(now), key)), std::string::npos);
}

TEST(PublisherProgramTest, StopsAfterItsLifeAndRefusesABadSecret) {
    TempDir dir;
    dir.Write("secret.txt", "not-a-key-but-secret-anyway");
    std::filesystem::create_directories(dir / "res");
    toolstest::ProgramResult bad = toolstest::RunProgram(
        PUBLISHER_PROGRAM, {"--secret-file", dir / "secret.txt", "--resources", dir / "res", "--version", "1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("32 lowercase hexadecimal"), std::string::npos) << bad.err;
    // The message names the expected form without echoing the file's content.
    EXPECT_EQ(bad.err.find("secret-anyway"), std::string::npos);

    dir.Write("secret.txt", std::string(kKey) + "\n");
    auto start = std::chrono::steady_clock::now();
    toolstest::RunningProgram publisher(PUBLISHER_PROGRAM, {"--secret-file", dir / "secret.txt", "--resources",
                                                            dir / "res", "--version", "1", "--max-life", "1"});
    ASSERT_TRUE(publisher.ReadLine(10));
    // Signal 0 delivers nothing under POSIX, so the program has to end through its life limit of
    // 1.
    EXPECT_EQ(publisher.Stop(0, 10), 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 8);
    EXPECT_NE(publisher.Stderr().find("maximum life"), std::string::npos);
}

// The extra pairs file is read before anything is served: a bad one is a usage error naming
// the fault, and the publisher never starts listening.
TEST(PublisherProgramTest, RefusesAnExtraPairsFileItCannotUse) {
    TempDir dir;
    dir.Write("secret.txt", std::string(kKey) + "\n");
    std::filesystem::create_directories(dir / "res");
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {{R"({"info":"2"})", "info"}, {"{", "publisher: "}, {R"({"n":1})", "publisher: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir.Write("extra.json", c.text);
        // The life limit ends the run even if the file were accepted, so the test does not hang on
        // a listening publisher.
        toolstest::ProgramResult r = toolstest::RunProgram(
            PUBLISHER_PROGRAM, {"--secret-file", dir / "secret.txt", "--resources", dir / "res", "--version", "1",
                                "--extra", dir / "extra.json", "--max-life", "1"});
        EXPECT_EQ(r.exitCode, 2);
        // Empty stdout shows that the address line was not printed.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("publisher: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}
