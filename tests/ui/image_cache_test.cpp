// The web image cache against the loopback HTTP server: first fetches, copies and records, the
// one-day rule for time stamps, failures that leave everything as it was, elements that went
// away, local files; and the cache's own rules: one load per address however many elements ask,
// the latest request of an element wins, what an element showed is released, colliding keys,
// the size cap, the caps on bodies and pixels, and a disk that fails. Frames run on a manual
// clock; the transfers and the worker thread are real, so every wait is bounded in real time.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "bundle_fixtures/images.h"
#include "common/task_hooks.h"
#include "common/temp_dir.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "http/http_server.h"
#include "platform/bundles/image_decode.h"
#include "platform/ui/image.h"
#include "platform/web/web_request.h"
#include "ui/async_image_download.h"
#include "ui/circle_image.h"
#include "ui/image_cache_key.h"
#include "ui_fixture.h"

using namespace GameClient;
using engine::Color32;
using engine::GameObject;
using engine::ui::Image;
using engine::web::Limits;
using engine::web::WebRequest;
using testsupport::Fault;
using testsupport::HttpReply;
using testsupport::HttpRequestInfo;
namespace fs = std::filesystem;

namespace {

// A w x h picture of one colour, as PNG bytes.
std::string Png(int w, int h, Color32 c) {
    // Four bytes per pixel in the order r, g, b, a, so a 3 x 2 picture makes 24 bytes before
    // encoding. The result is a string because the server's bodies and the files read back are
    // strings too.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    auto bytes = testsupport::EncodePng(w, h, rgba);
    return std::string(bytes.begin(), bytes.end());
}

// Any two of these differ by 250 in two channels, far beyond the tolerance of 16 in Near, so a
// wrong picture cannot pass for the right one.
const Color32 kRed{250, 0, 0, 255}, kBlue{0, 0, 250, 255}, kGreen{0, 250, 0, 255};

// The folder and the server are new for each test, but the cache is the process-wide instance and
// carries its settings and index from test to test. SetUp and TearDown therefore both put the
// default settings back, and SetUp starts the cache again on the new folder.
struct ImageCacheTest : UiTest {
    // The order matters: the cache keeps its folder under the persistent folder, so the folders
    // are set and the persistent one exists before Start runs.
    void SetUp() override {
        UiTest::SetUp();
        engine::Application::SetFolders(dir / "streaming", dir / "persistent", dir / "data", dir / "resources");
        fs::create_directories(dir / "persistent");
        AssetConfig::Refresh();
        testsupport::BindTaskHooksToMainRunner();
        // Both limits are well below the 10 s that Finish waits, so a transfer that hangs ends as
        // a failed load and not as a test that ran out of time.
        Limits l;
        l.connectTimeoutSeconds = 2;
        l.lowSpeedSeconds = 2;
        WebRequest::SetDefaultLimits(l);
        cache.SetSettings({});
        ASSERT_TRUE(cache.Start());
    }
    // The fault injector goes first, because the one set by CountRecordRewrites captures this
    // fixture and would outlive it. The running transfers are counted last, after the base class
    // has torn down, to show that none outlives the test.
    void TearDown() override {
        FileWriter::SetFaultInjector({});
        AppInterface::Unbind();
        WebRequest::SetDefaultLimits(Limits{});
        cache.SetSettings({});
        UiTest::TearDown();
        EXPECT_EQ(engine::web::WebClient::RunningCount(), 0u);
    }
    // Steps frames until the loads end, for at most 10 s of real time.
    bool Finish(const std::vector<engine::TaskHandle>& loads) {
        // The deadline is in real time since the transfers do not follow the manual clock of the
        // frames. The 1 ms sleep after each frame lets the other threads get on. An empty list
        // counts as done at once.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto done = [&] { return std::all_of(loads.begin(), loads.end(), [](auto& h) { return h.IsDone(); }); };
        while (!done() && std::chrono::steady_clock::now() < end) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so loads that ended in the very last frame before the
        // deadline still count as finished.
        return done();
    }
    bool Finish(const engine::TaskHandle& h) { return Finish(std::vector<engine::TaskHandle>{h}); }
    // An element with an engine image.
    Image* Element(const char* name = "avatar") { return MakeRect(name, nullptr)->AddComponent<Image>(); }
    // Only starts the load and hands back its handle, so a test can have several under way
    // together, or look at the state before any frame has run. Show is the variant that waits.
    engine::TaskHandle Ask(const std::string& url, Image* image) {
        return cache.SetAsyncImageHttpOrLocal(url, image->transform());
    }
    // Shows the address on the element and waits for the load.
    void Show(const std::string& url, Image* image) { ASSERT_TRUE(Finish(Ask(url, image))); }
    // Lets go of every picture in memory, as a new run would: the next load reads the copy.
    void Restart() {
        // This also destroys the elements a test made so far, so callers make new ones with
        // Element afterwards. Start then reads the record file again, which is how a change made
        // with SetRecords comes into force. The settings are not touched, so a cap set by a test
        // still holds.
        engine::Object::DestroyAll();
        ASSERT_TRUE(cache.Start());
    }
    // One pixel is enough because the test pictures have a single colour. An element without a
    // sprite or texture gives a default Color32 and no crash.
    static Color32 Shown(Image* image) {
        engine::Sprite* s = image->sprite();
        return s && s->texture() ? s->texture()->GetPixel32(0, 0) : Color32{};
    }
    // Compares the three colour channels and leaves alpha out; a difference of 15 still passes, 16
    // does not.
    static bool Near(Color32 a, Color32 b) {
        return std::abs(a.r - b.r) < 16 && std::abs(a.g - b.g) < 16 && std::abs(a.b - b.b) < 16;
    }
    std::string Records() const { return ReadFile(cache.recordPath()); }
    // The stream is a temporary, so it is closed and the text is on disk when the statement ends.
    // Binary mode keeps the line ends as given. The whole file is replaced, without the cache
    // hearing of it.
    void SetRecords(const std::string& text) const { std::ofstream(cache.recordPath(), std::ios::binary) << text; }
    // The key is made from the address without its time stamp, so base and base + "?time=1000"
    // name the same file. The cache's path ends in a slash, which is why plain concatenation
    // works.
    std::string CopyOf(const std::string& url) const {
        return cache.path() + ImageKeyText(ImageAddress::Split(url).head);
    }
    static std::string ReadFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The record line of a copy of `body` fetched for url at `time`.
    static std::string Line(const std::string& url, const std::string& time, const std::string& body) {
        const std::string head = ImageAddress::Split(url).head;
        // The fields are key, time, size in bytes and address. A copy of 4 bytes fetched for "abc"
        // at 100 reads "96354,100,4,abc"; without a time the second field is empty and two commas
        // stand side by side.
        return ImageKeyText(head) + "," + time + "," + std::to_string(body.size()) + "," + head + "\n";
    }
    // Serves the picture at /p.png in `colour`.
    std::string Serve(Color32 colour, const std::string& at = "/p.png") {
        // Returns the bytes so that a test can compare them with the copy on disk and build the
        // record line from their length. Calling it again for the same path changes what later
        // requests get.
        std::string body = Png(3, 2, colour);
        server.SetBody(at, body, "image/png");
        return body;
    }
    // Counts the replacements of the record file by the atomic writer (appends do not use it).
    void CountRecordRewrites() {
        // Returning no error lets each step go ahead, so this only watches. The final rename onto
        // the record file marks one full replacement. The counter is atomic because the writer
        // also runs on the worker thread.
        FileWriter::SetFaultInjector([this](std::string_view step, const std::string& p) -> std::optional<int> {
            if (step == "rename" && p == cache.recordPath()) ++recordRewrites;
            return std::nullopt;
        });
    }

    testsupport::TempDir dir;
    testsupport::HttpServer server;
    AsyncImageDownload& cache = AsyncImageDownload::GetInstance();
    std::atomic<int> recordRewrites{0};
};

}  // namespace

TEST_F(ImageCacheTest, StartMakesTheFolderAndTheRecordFileAndSweepsWhatNoRecordNames) {
    EXPECT_EQ(cache.path(), dir / "persistent/ImageCache/");
    EXPECT_EQ(cache.recordPath(), dir / "persistent/ImageCache/imageRecords");
    EXPECT_TRUE(fs::is_directory(cache.path()));
    ASSERT_TRUE(fs::exists(cache.recordPath()));
    EXPECT_EQ(Records(), "");

    // Key 96354 belongs to "abc": 97 * 961 + 98 * 31 + 99. The size field is 4, the length of the
    // "pict" written below, so record and file agree and the copy survives the sweep.
    const std::string kept = "96354,100,4,abc\n";
    SetRecords(kept);
    std::ofstream(cache.path() + "96354") << "pict";
    std::ofstream(cache.path() + "12") << "a copy no record names";
    // The name the writer itself would use while writing this copy. It stands next to a valid
    // copy, so the sweep has to tell the two apart.
    const std::string half = GameClient::FileWriter::TemporaryPath(cache.path() + "96354");
    std::ofstream(half) << "half a picture";
    std::ofstream(cache.path() + "notes.txt") << "not the cache's";
    EXPECT_TRUE(cache.Start());
    EXPECT_EQ(Records(), kept);
    EXPECT_TRUE(fs::exists(cache.path() + "96354"));
    EXPECT_FALSE(fs::exists(cache.path() + "12"));
    EXPECT_FALSE(fs::exists(half));  // left by an interrupted write
    EXPECT_TRUE(fs::exists(cache.path() + "notes.txt"));
    // The record says 100 and the address 200, a difference of 100 and far less than the 86400 of
    // a day.
    EXPECT_EQ(cache.CheckCopy("abc?time=200"), ImageCopy::Fresh);
}

TEST_F(ImageCacheTest, WithAFileWhereTheFolderGoesStartFailsAndPicturesAreShownWithoutACache) {
    // SetUp has already made the folder, so it must go before a plain file can take its name.
    fs::remove_all(cache.path());
    std::ofstream(dir / "persistent/ImageCache") << "in the way";
    EXPECT_FALSE(cache.Start());
    EXPECT_TRUE(Logged(engine::LogType::Error, "[AsyncImageDownload.Start]: "));

    Serve(kRed);
    Image* image = Element();
    Show(server.Url("/p.png"), image);
    EXPECT_EQ(Shown(image), kRed);
    // The file in the way is neither replaced nor written to, and the empty index below shows that
    // a picture which could not be saved is not recorded either.
    EXPECT_EQ(ReadFile(dir / "persistent/ImageCache"), "in the way");
    EXPECT_EQ(cache.index().size(), 0u);
}

TEST_F(ImageCacheTest, AnAddressWithoutTimeIsFetchedOnceAndShownFromItsCopyAfterwards) {
    const std::string body = Serve(kRed);
    const std::string url = server.Url("/p.png");
    Image* first = Element();
    Show(url, first);
    ASSERT_NE(first->sprite(), nullptr);
    EXPECT_EQ(first->sprite()->rect(), (engine::Rect{0, 0, 3, 2}));
    EXPECT_EQ(first->sprite()->pivot(), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(Shown(first), kRed);

    // The copy is the file as it came, named by the key; its record has an empty time.
    EXPECT_EQ(ReadFile(CopyOf(url)), body);
    EXPECT_EQ(Records(), Line(url, "", body));

    Restart();
    Image* second = Element("second");
    Show(url, second);
    // The first load after the restart reads the copy, and the second asks for what the element
    // shows already. Neither adds a request or a record line.
    Show(url, second);
    EXPECT_EQ(server.RequestCount("/p.png"), 1);
    EXPECT_EQ(Shown(second), kRed);
    EXPECT_EQ(Records(), Line(url, "", body));
}

TEST_F(ImageCacheTest, ACopyIsFetchedAgainWhenTheTimeStampIsADayNewerThanItsRecord) {
    const std::string base = server.Url("/p.png");
    Image* image = Element();
    Serve(kRed);
    Show(base + "?time=1000", image);

    // The rows run in order and build on one another: each is compared with the time that the rows
    // before it left in the record, starting from 1000. So 87400 is the first stamp that fetches
    // (1000 + 86400), and the next is 173800 (87400 + 86400), while 100000 is only 12600 newer.
    struct Load {
        const char* suffix;
        bool fetched;
        const char* record;  // the time recorded afterwards
    };
    const Load loads[] = {
        {"?time=5000", false, "1000"},
        {"?time=87399", false, "1000"},  // 86399 newer
        {"?TIME=87400", true, "87400"},  // 86400 newer, the mark in other letters
        {"?time=100000", false, "87400"},
        {"?time=173800", true, "173800"},
        {"?time=1", false, "173800"},  // older stamps never fetch
        {"", false, "173800"},
    };
    int requests = 1;
    Color32 colour = kRed;
    for (const Load& s : loads) {
        SCOPED_TRACE(s.suffix);
        // Since the served colour changes even in rows that expect no fetch, an unchanged colour
        // on the element proves that the picture came from the cache.
        colour = colour == kRed ? kBlue : kRed;  // the server's picture changes every time
        Color32 before = Shown(image);
        Serve(colour);
        Show(base + s.suffix, image);
        if (s.fetched) ++requests;
        EXPECT_EQ(server.RequestCount("/p.png"), requests);
        EXPECT_TRUE(Near(Shown(image), s.fetched ? colour : before));
        ASSERT_NE(cache.index().Find(ImageKeyText(base)), nullptr);
        EXPECT_EQ(cache.index().Find(ImageKeyText(base))->time, s.record);
        // With nothing in memory the copy serves the same address: no fetch, the same record.
        Restart();
        // The restart destroyed the old element, and the next row goes on with this new one.
        image = Element("again");
        Show(base + s.suffix, image);
        EXPECT_EQ(server.RequestCount("/p.png"), requests);
        EXPECT_EQ(cache.index().Find(ImageKeyText(base))->time, s.record);
    }
}

TEST_F(ImageCacheTest, TimeStampsAre64BitTheFirstNumberOfTheirTextAndFoundAnywhereInTheQuery) {
    // In each row "same" is less than a day newer than "first" and must be served from the copy,
    // while "newer" is exactly 86400 newer and must be fetched. For "5,1" the limits are 86404
    // (86399 newer) and 86405. The first row counts its difference in the stamp's own units too,
    // with values that do not fit in 32 bits.
    struct Case {
        const char* name;
        std::string first, same, newer;  // address suffixes
        const char* recorded;
    };
    const Case cases[] = {
        {"milliseconds", "?time=1700000000000", "?time=1700000086399", "?time=1700000086400", "1700000000000"},
        {"a second field", "?time=5,1", "?time=86404,1", "?time=86405,2", "5"},
        {"more query after the stamp", "?time=100&v=2", "?time=100&v=3", "?time=86500&v=2", "100"},
        {"the stamp later in the query", "?v=2&time=100", "?v=2&time=200", "?v=2&time=86500", "100"},
    };
    int served = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path of its own for each case, so its request count starts at zero and no earlier copy
        // or record gets in.
        const std::string at = "/" + std::to_string(++served) + ".png";
        const std::string base = server.Url(at);
        Serve(kRed, at);
        Image* image = Element();
        Show(base + c.first, image);
        // The key goes through Split and not straight from base, because in the last row part of
        // the query stands before the stamp. The lookup is asserted first since the next line
        // dereferences its result.
        ASSERT_NE(cache.index().Find(ImageKeyText(ImageAddress::Split(base + c.first).head)), nullptr);
        EXPECT_EQ(cache.index().Find(ImageKeyText(ImageAddress::Split(base + c.first).head))->time, c.recorded);
        // With nothing left in memory, the next load can avoid a request only by means of the copy
        // on disk.
        Restart();
        Show(base + c.same, Element());
        EXPECT_EQ(server.RequestCount(at), 1);
        Show(base + c.newer, Element());
        EXPECT_EQ(server.RequestCount(at), 2);
    }

    // A time stamp that is no number cannot be compared: it is logged and counts as outdated.
    Serve(kRed);
    const std::string base = server.Url("/p.png");
    Show(base + "?time=100", Element());
    // Asked twice with the same text: the fetch made for the first does not turn the second into a
    // match, so the count goes from 1 to 2 and then to 3.
    for (int i = 1; i <= 2; ++i) {
        Show(base + "?time=oops", Element());
        EXPECT_EQ(server.RequestCount("/p.png"), 1 + i);
    }
    EXPECT_TRUE(Logged(engine::LogType::Warning, "the time stamp \"oops\""));
}

TEST_F(ImageCacheTest, ACopyRecordedWithoutATimeIsFetchedAgainForAnAddressWithOne) {
    Serve(kRed);
    const std::string base = server.Url("/p.png");
    Image* image = Element();
    Show(base, image);
    const std::string body = Serve(kBlue);
    Show(base + "?time=50", image);
    // The stamp of 50 is small, but the empty time in the record gives nothing to compare it with,
    // so the copy counts as outdated.
    EXPECT_EQ(server.RequestCount("/p.png"), 2);
    EXPECT_EQ(Shown(image), kBlue);
    // A new fetch appends its line and leaves the old one for the same key in front of it. When
    // the file is read at a start, the later line is the one that counts.
    EXPECT_EQ(Records(), Line(base, "", Png(3, 2, kRed)) + Line(base, "50", body));
    // A copy without a record is swept at the next start: it is fetched again.
    SetRecords("");
    Restart();
    Show(base + "?time=50", Element());
    EXPECT_EQ(server.RequestCount("/p.png"), 3);
}

TEST_F(ImageCacheTest, ManyElementsAskingForOneAddressShareOneRequestOneRecordLineAndOnePicture) {
    const std::string body = Serve(kRed);
    // The reply is held back for 0.2 s so that all twenty requests are made while the first
    // transfer is still open. Without the delay some might find a finished picture, and the
    // sharing of a running load would go untested.
    server.AddFaults("/p.png", {Fault::Delay(0.2)});
    const std::string url = server.Url("/p.png");
    CountRecordRewrites();
    std::vector<Image*> images;
    for (int i = 0; i < 20; ++i) images.push_back(Element("slot"));
    // Counted after the elements exist, so the difference further down is made by the picture
    // alone.
    const size_t objects = engine::Object::RegisteredCount();
    std::vector<engine::TaskHandle> loads;
    for (Image* image : images) loads.push_back(Ask(url, image));
    ASSERT_TRUE(Finish(loads));
    EXPECT_EQ(server.RequestCount("/p.png"), 1);
    EXPECT_EQ(Records(), Line(url, "", body));  // appended, not rewritten
    EXPECT_EQ(recordRewrites.load(), 0);
    for (Image* image : images) EXPECT_EQ(image->sprite(), images[0]->sprite());
    EXPECT_EQ(engine::Object::RegisteredCount(), objects + 2);  // one texture, one sprite

    // A new element asking while the picture is shown gets it at once.
    Image* late = Element("late");
    // No frame is stepped between the request and this check, so the picture must be set within
    // the call itself.
    EXPECT_TRUE(Ask(url, late).IsDone());
    EXPECT_EQ(late->sprite(), images[0]->sprite());
}

TEST_F(ImageCacheTest, WhatAnElementShowedIsReleasedWhenItShowsAnotherPicture) {
    const std::string a = dir.Write("pics/a.png", Png(4, 4, kRed)), b = dir.Write("pics/b.png", Png(4, 4, kBlue));
    Serve(kGreen);
    const std::string url = server.Url("/p.png");
    Image* image = Element();
    ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(a, image->transform())));
    // The baseline already includes one texture and one sprite. Since every later picture needs
    // the same two, any that is not released shows up as a growing count.
    const size_t objects = engine::Object::RegisteredCount();
    // This handle does not keep the texture alive: it reads as false once the texture is
    // destroyed, which is checked after the loop.
    engine::Ref<engine::Texture2D> first(image->sprite()->texture());
    for (int i = 0; i < 25; ++i) {
        // Starts with b because a is on the element already, so every step really changes the
        // picture. Each round replaces two, a file's and the server's, which makes 50
        // replacements.
        ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(i % 2 ? a : b, image->transform())));
        Show(url, image);
        Step();  // the released ones go at the end of the frame
        EXPECT_EQ(engine::Object::RegisteredCount(), objects);
    }
    EXPECT_FALSE(first);
    EXPECT_EQ(Shown(image), kGreen);
}

TEST_F(ImageCacheTest, TheLatestRequestOfAnElementIsWhatItShowsAndAnOlderOneStillFillsTheCache) {
    Serve(kRed, "/slow.png");
    // Makes the request that was made first the one that ends last; otherwise the order of the
    // replies would match the order of the requests and prove nothing.
    server.AddFaults("/slow.png", {Fault::Delay(0.4)});
    Serve(kBlue, "/fast.png");
    const std::string slow = server.Url("/slow.png"), fast = server.Url("/fast.png");
    Image* slot = Element("recycled slot");
    engine::TaskHandle first = Ask(slow, slot);
    engine::TaskHandle second = Ask(fast, slot);
    ASSERT_TRUE(Finish(second));
    EXPECT_EQ(Shown(slot), kBlue);
    ASSERT_TRUE(Finish(first));
    EXPECT_EQ(Shown(slot), kBlue);
    // The slow picture was turned away by the element but still saved and recorded. That is why
    // the other element below gets it with the request count staying at 1.
    EXPECT_EQ(cache.CheckCopy(slow), ImageCopy::Fresh);
    // Another element that asked for the slow one alone gets it.
    Image* other = Element("other");
    Show(slow, other);
    EXPECT_EQ(Shown(other), kRed);
    EXPECT_EQ(server.RequestCount("/slow.png"), 1);
}

TEST_F(ImageCacheTest, TheRecordsAreReadOnceAtStartAndKeptInMemory) {
    const std::string body = Serve(kRed);
    const std::string base = server.Url("/p.png");
    Show(base + "?time=1000", Element());
    // What the file says behind the cache's back counts only from the next start.
    SetRecords(Line(base, "-500000", body));
    Restart();
    EXPECT_EQ(cache.CheckCopy(base + "?time=1000"), ImageCopy::Outdated);
    SetRecords(Line(base, "1000", body));
    // The file now holds a matching time, but no start has read it, so the answer still comes from
    // the index in memory.
    EXPECT_EQ(cache.CheckCopy(base + "?time=1000"), ImageCopy::Outdated);
    Restart();
    EXPECT_EQ(cache.CheckCopy(base + "?time=1000"), ImageCopy::Fresh);
    Show(base + "?time=1000", Element());
    EXPECT_EQ(server.RequestCount("/p.png"), 1);
}

TEST_F(ImageCacheTest, TheCopiesStayUnderTheCapTheLeastRecentlyUsedGoingFirst) {
    const std::string one = Png(3, 2, kRed);
    AsyncImageDownload::Settings s;
    // The three pictures are the same bytes, so the third copy brings the total to 3 sizes against
    // a cap of 2.5. Dropping one is enough, and which one it is shows the order of use.
    s.maxCacheBytes = 2 * one.size() + one.size() / 2;  // room for two copies
    cache.SetSettings(s);
    for (const char* at : {"/a.png", "/b.png", "/c.png"}) Serve(kRed, at);
    Image* image = Element();
    Show(server.Url("/a.png"), image);
    Show(server.Url("/b.png"), image);
    Show(server.Url("/a.png"), image);  // a is used again, from its copy: b is now the oldest
    EXPECT_EQ(server.RequestCount("/a.png"), 1);
    Show(server.Url("/c.png"), image);
    EXPECT_TRUE(fs::exists(CopyOf(server.Url("/a.png"))));
    EXPECT_FALSE(fs::exists(CopyOf(server.Url("/b.png"))));
    EXPECT_TRUE(fs::exists(CopyOf(server.Url("/c.png"))));
    EXPECT_LE(cache.index().totalBytes(), s.maxCacheBytes);

    // The file and its record went together: the next run fetches b again.
    Restart();
    EXPECT_EQ(cache.CheckCopy(server.Url("/a.png")), ImageCopy::Fresh);
    EXPECT_EQ(cache.CheckCopy(server.Url("/b.png")), ImageCopy::None);
    Show(server.Url("/b.png"), Element());
    // One request from before b was dropped and one now, since neither its file nor its record was
    // left.
    EXPECT_EQ(server.RequestCount("/b.png"), 2);
}

TEST_F(ImageCacheTest, TwoAddressesWhoseKeysCollideEachShowTheirOwnPicture) {
    // "Aa" and "BB" hash alike, and so do two addresses that differ only there.
    const std::string aa = server.Url("/Aa.png"), bb = server.Url("/BB.png");
    // Checks the premise first: 65 * 31 + 97 and 66 * 31 + 66 are both 2112, and what stands
    // before and after is the same in both addresses. If the keys ever differed, the rest would
    // pass without testing a collision.
    ASSERT_EQ(ImageKeyText(aa), ImageKeyText(bb));
    Serve(kRed, "/Aa.png");
    Serve(kBlue, "/BB.png");
    Image* first = Element("first");
    Show(aa, first);
    // The record holds the full address beside the key, so a copy with the right key that belongs
    // to another address is recognised and not shown.
    EXPECT_EQ(cache.CheckCopy(bb), ImageCopy::OtherAddress);
    Image* second = Element("second");
    Show(bb, second);
    EXPECT_EQ(Shown(first), kRed);
    EXPECT_EQ(Shown(second), kBlue);
    EXPECT_EQ(server.RequestCount("/BB.png"), 1);

    // The one file holds the last fetched; the other address is fetched again and replaces it.
    Restart();
    Image* again = Element("again");
    Show(aa, again);
    EXPECT_EQ(Shown(again), kRed);
    EXPECT_EQ(server.RequestCount("/Aa.png"), 2);
    EXPECT_EQ(cache.CheckCopy(aa), ImageCopy::Fresh);
    EXPECT_EQ(cache.CheckCopy(bb), ImageCopy::OtherAddress);
}

TEST_F(ImageCacheTest, ACopyKeepsTheFileAsItCameSoTransparencySurvives) {
    const std::string body = Serve(Color32{10, 20, 30, 40});
    const std::string url = server.Url("/p.png");
    Show(url, Element());
    // Compares the bytes and not the pixels, so encoding the picture anew before saving would fail
    // here even if it looked the same.
    EXPECT_EQ(ReadFile(CopyOf(url)), body);
    Restart();
    Image* image = Element();
    Show(url, image);
    EXPECT_EQ(server.RequestCount("/p.png"), 1);
    // The restart and the single request mean that this alpha was read from the file on disk.
    EXPECT_EQ(Shown(image).a, 40);
}

TEST_F(ImageCacheTest, AFailedOrNonPictureReplyShowsSavesAndRecordsNothing) {
    // A real picture followed by enough bytes to pass the body cap: only the cap refuses it.
    std::string oversized = Png(3, 2, kRed);
    oversized.resize(cache.settings().maxBodyBytes + 1, '\0');
    // 4096 * 4096 is 16777216 pixels, four times the cap of 4194304, while the reply itself stays
    // under the body cap. So it is the pixel count that refuses it.
    const std::vector<uint8_t> huge = testsupport::PngClaimingSize(4096, 4096);
    struct Case {
        const char* name;
        std::string body;
        std::optional<Fault> fault;
        int status = 200;
        bool refuse = false;
    };
    const Case cases[] = {
        {"status 500", Png(3, 2, kRed), Fault::Status(500)},
        {"reset", Png(3, 2, kRed), Fault::Reset()},
        {"cut short", Png(3, 2, kRed), Fault::Truncate(20)},
        {"not a picture", "<html>busy</html>"},
        {"over the body cap", oversized},
        {"over the pixel cap", std::string(huge.begin(), huge.end())},
        {"a picture with a 3xx status", Png(3, 2, kRed), std::nullopt, 300},
        {"a picture with a 302 status and nowhere to go", Png(3, 2, kRed), std::nullopt, 302},
        {"unreachable", "", std::nullopt, 200, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Emptied for each case, so a warning from an earlier case cannot satisfy the check at the
        // end of the loop.
        logs.clear();
        // A new server per case keeps the faults and replies of one case from reaching the next.
        testsupport::HttpServer fresh;
        fresh.SetHandler("/p.png", [&k](const HttpRequestInfo&) {
            HttpReply r;
            r.status = k.status;
            r.body = k.body;
            r.contentType = "image/png";
            return r;
        });
        if (k.fault) fresh.AddFaults("/p.png", {*k.fault});
        const std::string url = k.refuse ? testsupport::RefusingUrl("/p.png") : fresh.Url("/p.png");
        Image* image = Element();
        Show(url, image);
        EXPECT_EQ(image->sprite(), nullptr);
        EXPECT_FALSE(fs::exists(CopyOf(url)));
        EXPECT_EQ(Records(), "");
        EXPECT_TRUE(Logged(engine::LogType::Warning, "[AsyncImageDownload.Download]: "));
    }

    // The body cap is a setting.
    AsyncImageDownload::Settings s;
    // The signature and first chunk of a PNG alone take 33 bytes, so any picture is over a cap of
    // 16.
    s.maxBodyBytes = 16;
    cache.SetSettings(s);
    Serve(kRed);
    Image* image = Element();
    Show(server.Url("/p.png"), image);
    EXPECT_EQ(image->sprite(), nullptr);
}

TEST_F(ImageCacheTest, ARedirectedAddressIsShownAndCachedUnderItsOwnKey) {
    const std::string body = Serve(kRed, "/real.png");
    server.SetHandler("/moved.png", [this](const HttpRequestInfo&) {
        HttpReply r;
        r.status = 302;
        r.body = Png(1, 1, kBlue);  // a picture in the redirect's body is not the address's
        r.headers = {{"Location", server.Url("/real.png")}};
        return r;
    });
    const std::string url = server.Url("/moved.png");
    Image* image = Element();
    Show(url, image);
    EXPECT_EQ(Shown(image), kRed);
    // The bytes are those of the redirect's target, but the file is named after the address that
    // was asked for. The load after the restart therefore finds it without even asking for the
    // redirect again.
    EXPECT_EQ(ReadFile(CopyOf(url)), body);
    EXPECT_EQ(cache.CheckCopy(url), ImageCopy::Fresh);
    Restart();
    Show(url, Element());
    EXPECT_EQ(server.RequestCount("/moved.png"), 1);
}

TEST_F(ImageCacheTest, AFailedRefetchKeepsTheOldRecordSoTheNextLoadTriesAgain) {
    const std::string red = Serve(kRed);
    const std::string base = server.Url("/p.png");
    Image* image = Element();
    Show(base + "?time=100", image);
    const std::string copy = ReadFile(CopyOf(base));

    // The fault is used up by one request, so the third request gets a normal reply.
    server.AddFaults("/p.png", {Fault::Status(503)});
    Show(base + "?time=100000", image);
    // The stamp of 100000 is 99900 newer than the record and led to a fetch. As that failed, the
    // time stays at 100, and the same address is again a day or more newer when it is asked for
    // below.
    EXPECT_EQ(Records(), Line(base, "100", red));
    EXPECT_EQ(ReadFile(CopyOf(base)), copy);
    EXPECT_EQ(Shown(image), kRed);

    const std::string blue = Serve(kBlue);
    Show(base + "?time=100000", image);
    EXPECT_EQ(server.RequestCount("/p.png"), 3);
    EXPECT_EQ(Records(), Line(base, "100", red) + Line(base, "100000", blue));
    EXPECT_EQ(Shown(image), kBlue);
}

TEST_F(ImageCacheTest, ACopyThatCannotBeSavedIsNotRecordedAndThePictureIsStillShown) {
    const std::string body = Serve(kRed);
    const std::string url = server.Url("/p.png");
    // The copies' writes fail (on the worker thread).
    FileWriter::SetFaultInjector(
        [copy = CopyOf(url)](std::string_view step, const std::string& p) -> std::optional<int> {
            // A full disk, but for this one file only: writes to the record file still work, so
            // the empty records checked below are the cache's decision and not a second failure.
            // The path is captured by value as the call comes from another thread.
            if (step == "write" && p == copy) return ENOSPC;
            return std::nullopt;
        });
    Image* image = Element();
    Show(url, image);
    EXPECT_EQ(Shown(image), kRed);
    EXPECT_FALSE(fs::exists(CopyOf(url)));
    EXPECT_EQ(Records(), "");
    EXPECT_EQ(cache.CheckCopy(url), ImageCopy::None);
    EXPECT_TRUE(Logged(engine::LogType::Warning, "is not kept"));
    // While the picture is shown it serves other elements without a download.
    Show(url, Element("second"));
    EXPECT_EQ(server.RequestCount("/p.png"), 1);

    // The disk works again before the restart. With no copy and nothing in memory the address
    // needs a second request, and this time it is saved and recorded.
    FileWriter::SetFaultInjector({});
    Restart();
    Show(url, Element());
    EXPECT_EQ(server.RequestCount("/p.png"), 2);
    EXPECT_EQ(Records(), Line(url, "", body));
}

TEST_F(ImageCacheTest, AFewLoadsRunAtOnceAndTheRestWaitTheirTurn) {
    std::atomic<int> now{0}, most{0};
    const std::string body = Png(3, 2, kRed);
    server.SetPrefixHandler("/slow/", [&](const HttpRequestInfo&) {
        // Counts the requests being served at this moment and raises the highest count seen. When
        // another thread changes it in between, the exchange fails, loads the new value into m and
        // tries again until n is no longer larger.
        int n = ++now;
        for (int m = most.load(); n > m && !most.compare_exchange_weak(m, n);) {}
        // Holds each request open long enough for the others to overlap with it; with instant
        // replies the highest count could stay at 1 whatever the cap.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        --now;
        HttpReply r;
        r.body = body;
        r.contentType = "image/png";
        return r;
    });
    std::vector<Image*> images;
    std::vector<engine::TaskHandle> loads;
    for (int i = 0; i < 10; ++i) {
        images.push_back(Element("slot"));
        // Ten different addresses, because requests for the same one would share a single load and
        // not queue.
        loads.push_back(Ask(server.Url("/slow/" + std::to_string(i) + ".png"), images.back()));
    }
    ASSERT_TRUE(Finish(loads));
    EXPECT_LE(most.load(), cache.settings().maxLoads);
    // Shows that the loads really overlap; the upper limit alone would also hold if they ran one
    // after another.
    EXPECT_GE(most.load(), 2);
    for (Image* image : images) EXPECT_EQ(Shown(image), kRed);
    EXPECT_EQ(cache.index().size(), 10u);
}

TEST_F(ImageCacheTest, FortyElementsAskingForAPictureOverThePixelCapMakeOneRequestAndNoDecode) {
    const std::vector<uint8_t> huge = testsupport::PngClaimingSize(4096, 4096);
    server.SetBody("/huge.png", std::string(huge.begin(), huge.end()), "image/png");
    std::vector<engine::TaskHandle> loads;
    std::vector<Image*> images;
    for (int i = 0; i < 40; ++i) {
        images.push_back(Element("slot"));
        loads.push_back(Ask(server.Url("/huge.png"), images.back()));
    }
    ASSERT_TRUE(Finish(loads));
    // The refusal reaches all forty elements through the one shared load. If each tried for itself
    // after the failure, there would be more requests.
    EXPECT_EQ(server.RequestCount("/huge.png"), 1);
    for (Image* image : images) EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_TRUE(Logged(engine::LogType::Warning, "over the cap of 4194304 pixels"));
}

TEST_F(ImageCacheTest, AnElementThatWentAwayIsSkippedButItsCopyIsKept) {
    const std::string body = Serve(kRed);
    const std::string url = server.Url("/p.png");
    Image* image = Element();
    engine::TaskHandle load = cache.SetAsyncImageHttpOrLocal(url, image->transform());
    // Destroyed before the first frame after the request, so the element is gone by the time the
    // picture arrives. The load still has to end, and to save and record its copy.
    engine::Object::Destroy(image->gameObject());
    ASSERT_TRUE(Finish(load));
    EXPECT_TRUE(fs::exists(CopyOf(url)));
    EXPECT_EQ(Records(), Line(url, "", body));

    // The cached copy, for an element already gone (a handle that reads as null).
    EXPECT_TRUE(Finish(cache.SetAsyncImageHttpOrLocal(url, nullptr)));
    std::string png = Png(1, 1, kRed);
    // The result tells whether a picture was shown: false for good bytes without an element, true
    // with one, and false again for bytes that are no picture.
    EXPECT_FALSE(cache.SetImage(std::vector<uint8_t>(png.begin(), png.end()), nullptr));
    Image* shown = Element("shown");
    EXPECT_TRUE(cache.SetImage(std::vector<uint8_t>(png.begin(), png.end()), shown->transform()));
    EXPECT_FALSE(cache.SetImage(std::vector<uint8_t>{1, 2, 3}, shown->transform()));
}

TEST_F(ImageCacheTest, ADamagedCopyIsDroppedSoThePictureIsFetchedAgain) {
    Serve(kRed);
    const std::string url = server.Url("/p.png");
    const std::string garbage = "\xFF\xD8\xFF garbage";
    std::ofstream(CopyOf(url), std::ios::binary) << garbage;
    // Size and address in the record match the file, so the copy passes every check made before
    // decoding, and the damage shows only when the picture is decoded.
    SetRecords(Line(url, "", garbage));
    Restart();
    Image* image = Element();
    Show(url, image);
    // The load that finds the damage does not fetch: it ends with the element empty and drops the
    // copy. The next request for the address is the one that downloads.
    EXPECT_EQ(server.RequestCount("/p.png"), 0);
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_FALSE(fs::exists(CopyOf(url)));
    EXPECT_EQ(cache.CheckCopy(url), ImageCopy::None);

    Show(url, image);
    EXPECT_EQ(server.RequestCount("/p.png"), 1);
    EXPECT_EQ(Shown(image), kRed);
}

TEST_F(ImageCacheTest, LocalFilesAreShownAndNeitherCachedNorRecorded) {
    const std::string picture = dir.Write("pics/local.png", Png(4, 4, kBlue));
    Image* image = Element();
    ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(picture, image->transform())));
    EXPECT_EQ(Shown(image), kBlue);
    EXPECT_EQ(image->sprite()->rect().width, 4);
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(cache.path())) names.push_back(e.path().filename().string());
    // The record file from Start is the only file in the folder, so the local picture was not
    // copied there, not even under another name.
    EXPECT_EQ(names, std::vector<std::string>{"imageRecords"});
    EXPECT_EQ(Records(), "");

    // A missing file or one that is no picture leaves the element as it was, and the file stays.
    const std::string text = dir.Write("pics/notes.txt", "not a picture");
    Image* other = Element("other");
    for (const std::string& p : {dir / "pics/missing.png", text}) {
        ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(p, other->transform())));
        EXPECT_EQ(other->sprite(), nullptr);
    }
    // A bad copy in the cache folder is deleted, but a local file belongs to someone else and must
    // survive a failed load.
    EXPECT_TRUE(fs::exists(text));
    EXPECT_TRUE(Logged(engine::LogType::Warning, "[AsyncImageDownload.LoadLocal]: "));
}

TEST_F(ImageCacheTest, APictureGoesToBothTheImageAndTheCircleImageOfTheObject) {
    const std::string picture = dir.Write("pics/local.png", Png(2, 2, kRed));
    Image* image = Element();
    auto* circle = image->gameObject()->AddComponent<CircleImage>();
    ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(picture, image->transform())));
    ASSERT_NE(image->sprite(), nullptr);
    // Both components hold the same sprite, so one decoded picture serves the whole object.
    EXPECT_EQ(circle->sprite(), image->sprite());

    auto* onlyCircle = MakeRect("circle", nullptr)->AddComponent<CircleImage>();
    ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(picture, onlyCircle->transform())));
    EXPECT_NE(onlyCircle->sprite(), nullptr);

    // An object with neither is left as it is.
    GameObject* bare = MakeRect("bare", nullptr);
    // The load ends normally even with nothing to show the picture on, and the check below makes
    // sure that no component was added to hold it.
    ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(picture, bare->transform())));
    EXPECT_EQ(bare->GetComponent<Image>(), nullptr);
}
