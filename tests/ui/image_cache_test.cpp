// The web image cache against the loopback HTTP server: first fetches, copies and records, the
// one-day rule for time stamps, the record file's rules, failures that leave everything as it
// was, elements that went away, and local files. Frames run on a manual clock; the transfers
// are real, so every wait is bounded in real time.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "bundle_fixtures/images.h"
#include "bundles/image_decode.h"
#include "common/temp_dir.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "http/http_server.h"
#include "ui/async_image_download.h"
#include "ui/circle_image.h"
#include "ui/image.h"
#include "ui/image_cache_key.h"
#include "ui_fixture.h"
#include "web/web_request.h"
#include "common/task_hooks.h"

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
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    auto bytes = testsupport::EncodePng(w, h, rgba);
    return std::string(bytes.begin(), bytes.end());
}

const Color32 kRed{250, 0, 0, 255}, kBlue{0, 0, 250, 255};

struct ImageCacheTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        engine::Application::SetFolders(dir / "streaming", dir / "persistent", dir / "data", dir / "resources");
        fs::create_directories(dir / "persistent");
        AssetConfig::Refresh();
        testsupport::BindTaskHooksToMainRunner();
        Limits l;
        l.connectTimeoutSeconds = 2;
        l.lowSpeedSeconds = 2;
        WebRequest::SetDefaultLimits(l);
        ASSERT_TRUE(cache.Start());
    }
    void TearDown() override {
        AppInterface::Unbind();
        WebRequest::SetDefaultLimits(Limits{});
        UiTest::TearDown();
        EXPECT_EQ(engine::web::WebClient::RunningCount(), 0u);
    }
    // Steps frames until the load ends, for at most 10 s of real time.
    bool Finish(const engine::TaskHandle& h) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!h.IsDone() && std::chrono::steady_clock::now() < end) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return h.IsDone();
    }
    // An element with an engine image.
    Image* Element(const char* name = "avatar") { return MakeRect(name, nullptr)->AddComponent<Image>(); }
    // Shows the address on the element and waits for the load.
    void Show(const std::string& url, Image* image) { ASSERT_TRUE(Finish(cache.SetAsyncImageHttpOrLocal(url, image->transform()))); }
    static Color32 Shown(Image* image) {
        engine::Sprite* s = image->sprite();
        return s && s->texture() ? s->texture()->GetPixel32(0, 0) : Color32{};
    }
    static bool Near(Color32 a, Color32 b) {
        return std::abs(a.r - b.r) < 16 && std::abs(a.g - b.g) < 16 && std::abs(a.b - b.b) < 16;
    }
    std::string Records() const {
        std::ifstream in(cache.recordPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void SetRecords(const std::string& text) const { std::ofstream(cache.recordPath(), std::ios::binary) << text; }
    std::string CopyOf(const std::string& headUrl) const { return cache.path() + ImageKeyText(headUrl); }
    std::string ReadFile(const std::string& p) const {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Serves the picture at /p.png in `colour`, counting requests.
    void Serve(Color32 colour) { server.SetBody("/p.png", Png(3, 2, colour), "image/png"); }

    testsupport::TempDir dir;
    testsupport::HttpServer server;
    AsyncImageDownload& cache = AsyncImageDownload::GetInstance();
};

}  // namespace

TEST_F(ImageCacheTest, StartMakesTheFolderAndAnEmptyRecordFileAndKeepsWhatIsThere) {
    EXPECT_EQ(cache.path(), dir / "persistent/ImageCache/");
    EXPECT_EQ(cache.recordPath(), dir / "persistent/ImageCache/imageRecords");
    EXPECT_TRUE(fs::is_directory(cache.path()));
    ASSERT_TRUE(fs::exists(cache.recordPath()));
    EXPECT_EQ(Records(), "");

    SetRecords("96354,100\n");
    const std::string half = GameClient::FileWriter::TemporaryPath(cache.path() + "96354");
    std::ofstream(half) << "half a picture";
    EXPECT_TRUE(cache.Start());
    EXPECT_EQ(Records(), "96354,100\n");
    EXPECT_FALSE(fs::exists(half));  // left by an interrupted write
}

TEST_F(ImageCacheTest, AnAddressWithoutTimeIsFetchedOnceAndShownFromItsCopyAfterwards) {
    Serve(kRed);
    const std::string url = server.Url("/p.png");
    Image* first = Element();
    Show(url, first);
    ASSERT_NE(first->sprite(), nullptr);
    EXPECT_EQ(first->sprite()->rect(), (engine::Rect{0, 0, 3, 2}));
    EXPECT_EQ(first->sprite()->pivot(), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(Shown(first), kRed);  // the downloaded bytes themselves

    // The copy is a JPEG of the picture, named by the key; its record has an empty time.
    const std::string copy = ReadFile(CopyOf(url));
    std::vector<uint8_t> bytes(copy.begin(), copy.end());
    EXPECT_EQ(engine::DetectImageFormat(bytes), engine::ImageFormat::Jpeg);
    engine::DecodedImage decoded;
    std::string error;
    ASSERT_TRUE(engine::DecodeImage(bytes, decoded, error)) << error;
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(Records(), ImageKeyText(url) + ",\n");

    Image* second = Element("second");
    Show(url, second);
    Show(url, second);
    EXPECT_EQ(server.RequestCount("/p.png"), 1);
    EXPECT_TRUE(Near(Shown(second), kRed));
    EXPECT_EQ(Records(), ImageKeyText(url) + ",\n");
}

TEST_F(ImageCacheTest, ACopyIsFetchedAgainWhenTheTimeStampIsADayNewerThanItsRecord) {
    const std::string base = server.Url("/p.png");
    const std::string key = ImageKeyText(base);
    Image* image = Element();
    Serve(kRed);
    Show(base + "?time=1000", image);
    EXPECT_EQ(Records(), key + ",1000\n");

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
        {"?time=1", false, "173800"},    // older stamps never fetch
        {"?time=oops", false, "173800"},  // not a number: the copy serves
        {"", false, "173800"},
    };
    int requests = 1;
    Color32 colour = kRed;
    for (const Load& s : loads) {
        SCOPED_TRACE(s.suffix);
        colour = colour == kRed ? kBlue : kRed;  // the server's picture changes every time
        Color32 before = Shown(image);
        Serve(colour);
        Show(base + s.suffix, image);
        if (s.fetched) ++requests;
        EXPECT_EQ(server.RequestCount("/p.png"), requests);
        EXPECT_TRUE(Near(Shown(image), s.fetched ? colour : before));
        EXPECT_EQ(Records(), key + "," + s.record + "\n");  // rewritten, one line per key
    }
}

TEST_F(ImageCacheTest, TheFirstRecordLineOfAKeyCountsAndARewriteLeavesOneLinePerKey) {
    Serve(kRed);
    const std::string base = server.Url("/p.png");
    const std::string key = ImageKeyText(base);
    Image* image = Element();
    Show(base, image);  // the copy, recorded with an empty time
    SetRecords("96354,5\n" + key + ",1000\n" + key + ",999999\n");

    Show(base + "?time=87399", image);
    EXPECT_EQ(server.RequestCount("/p.png"), 1);
    Show(base + "?time=87400", image);
    EXPECT_EQ(server.RequestCount("/p.png"), 2);
    EXPECT_EQ(Records(), "96354,5\n" + key + ",87400\n");
}

TEST_F(ImageCacheTest, ACopyRecordedWithoutATimeIsFetchedAgainForAnAddressWithOne) {
    Serve(kRed);
    const std::string base = server.Url("/p.png");
    Image* image = Element();
    Show(base, image);
    Serve(kBlue);
    Show(base + "?time=50", image);
    EXPECT_EQ(server.RequestCount("/p.png"), 2);
    EXPECT_EQ(Shown(image), kBlue);
    EXPECT_EQ(Records(), ImageKeyText(base) + ",50\n");
    // A copy without any record is shown as it is.
    SetRecords("");
    Show(base + "?time=999999", image);
    EXPECT_EQ(server.RequestCount("/p.png"), 2);
}

TEST_F(ImageCacheTest, RecordFileReadsSkipDamagedLinesAndWritesReplaceItWhole) {
    SetRecords("96354,100\nno comma\n96354,999\n-5,7,extra\nx1,3\n../x,1\n\n12,\r\n");
    TextMap records = cache.ReadImageRecord();
    std::vector<std::pair<std::string, std::string>> pairs(records.begin(), records.end());
    EXPECT_EQ(pairs, (decltype(pairs){{"96354", "100"}, {"-5", "7"}, {"12", ""}}));

    ASSERT_TRUE(cache.WriteImageRecord(records));
    EXPECT_EQ(Records(), "96354,100\n-5,7\n12,\n");
    ASSERT_TRUE(cache.WriteOneImageRecord("8", "9"));
    EXPECT_EQ(Records(), "96354,100\n-5,7\n12,\n8,9\n");

    // A last line cut short keeps its own line.
    SetRecords("96354,10");
    ASSERT_TRUE(cache.WriteOneImageRecord("8", "9"));
    EXPECT_EQ(Records(), "96354,10\n8,9\n");

    // What cannot be read back as it was written is refused, and the file stays.
    const std::string before = Records();
    EXPECT_FALSE(cache.WriteOneImageRecord("abc", "1"));
    EXPECT_FALSE(cache.WriteOneImageRecord("8", "1\n2,3"));
    EXPECT_FALSE(cache.WriteOneImageRecord("8", "1,2"));
    TextMap bad;
    bad.Set("8", "1\r");
    EXPECT_FALSE(cache.WriteImageRecord(bad));
    EXPECT_EQ(Records(), before);

    fs::remove(cache.recordPath());
    EXPECT_TRUE(cache.ReadImageRecord().empty());
}

TEST_F(ImageCacheTest, AFailedOrNonPictureDownloadShowsSavesAndRecordsNothing) {
    // A real picture followed by enough bytes to pass the size cap: only the cap refuses it.
    std::string oversized = Png(3, 2, kRed);
    oversized.resize(AsyncImageDownload::kMaxImageBytes + 1, '\0');
    struct Case {
        const char* name;
        std::string body;
        std::optional<Fault> fault;
        bool refuse;
    };
    const Case cases[] = {
        {"status 500", Png(3, 2, kRed), Fault::Status(500), false},
        {"reset", Png(3, 2, kRed), Fault::Reset(), false},
        {"not a picture", "<html>busy</html>", std::nullopt, false},
        {"over the size cap", oversized, std::nullopt, false},
        {"unreachable", "", std::nullopt, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        testsupport::HttpServer fresh;
        fresh.SetBody("/p.png", k.body);
        if (k.fault) fresh.AddFaults("/p.png", {*k.fault});
        const std::string url = k.refuse ? testsupport::RefusingUrl("/p.png") : fresh.Url("/p.png");
        Image* image = Element();
        Show(url, image);
        EXPECT_EQ(image->sprite(), nullptr);
        EXPECT_FALSE(fs::exists(CopyOf(url)));
        EXPECT_EQ(Records(), "");
        EXPECT_TRUE(Logged(engine::LogType::Warning, "[AsyncImageDownload.Download]: "));
    }
}

TEST_F(ImageCacheTest, AFailedRefetchKeepsTheOldRecordSoTheNextLoadTriesAgain) {
    Serve(kRed);
    const std::string base = server.Url("/p.png");
    const std::string key = ImageKeyText(base);
    Image* image = Element();
    Show(base + "?time=100", image);
    const std::string copy = ReadFile(CopyOf(base));

    server.AddFaults("/p.png", {Fault::Status(503)});
    Show(base + "?time=100000", image);
    EXPECT_EQ(Records(), key + ",100\n");
    EXPECT_EQ(ReadFile(CopyOf(base)), copy);
    EXPECT_EQ(Shown(image), kRed);

    Serve(kBlue);
    Show(base + "?time=100000", image);
    EXPECT_EQ(server.RequestCount("/p.png"), 3);
    EXPECT_EQ(Records(), key + ",100000\n");
    EXPECT_EQ(Shown(image), kBlue);
}

TEST_F(ImageCacheTest, AnElementThatWentAwayIsSkippedButItsCopyIsKept) {
    Serve(kRed);
    const std::string url = server.Url("/p.png");
    Image* image = Element();
    engine::TaskHandle load = cache.SetAsyncImageHttpOrLocal(url, image->transform());
    engine::Object::Destroy(image->gameObject());
    ASSERT_TRUE(Finish(load));
    EXPECT_TRUE(fs::exists(CopyOf(url)));
    EXPECT_EQ(Records(), ImageKeyText(url) + ",\n");

    // The cached copy, for an element already gone (a handle that reads as null).
    EXPECT_TRUE(Finish(cache.SetAsyncImageHttpOrLocal(url, nullptr)));
    std::string png = Png(1, 1, kRed);
    EXPECT_FALSE(cache.SetImage(std::vector<uint8_t>(png.begin(), png.end()), nullptr));
    Image* shown = Element("shown");
    EXPECT_TRUE(cache.SetImage(std::vector<uint8_t>(png.begin(), png.end()), shown->transform()));
    EXPECT_FALSE(cache.SetImage(std::vector<uint8_t>{1, 2, 3}, shown->transform()));
}

TEST_F(ImageCacheTest, ADamagedCopyIsDroppedSoThePictureIsFetchedAgain) {
    Serve(kRed);
    const std::string url = server.Url("/p.png");
    std::ofstream(CopyOf(url), std::ios::binary) << "\xFF\xD8\xFF garbage";
    Image* image = Element();
    Show(url, image);
    EXPECT_EQ(server.RequestCount("/p.png"), 0);
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_FALSE(fs::exists(CopyOf(url)));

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
    EXPECT_EQ(names, std::vector<std::string>{"imageRecords"});
    EXPECT_EQ(Records(), "");

    // A missing file or one that is no picture leaves the element as it was, and the file stays.
    const std::string text = dir.Write("pics/notes.txt", "not a picture");
    Image* other = Element("other");
    for (const std::string& p : {dir / "pics/missing.png", text}) {
        ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(p, other->transform())));
        EXPECT_EQ(other->sprite(), nullptr);
    }
    EXPECT_TRUE(fs::exists(text));
    EXPECT_TRUE(Logged(engine::LogType::Warning, "[AsyncImageDownload.LoadLocal]: "));
}

TEST_F(ImageCacheTest, APictureGoesToBothTheImageAndTheCircleImageOfTheObject) {
    const std::string picture = dir.Write("pics/local.png", Png(2, 2, kRed));
    Image* image = Element();
    auto* circle = image->gameObject()->AddComponent<CircleImage>();
    ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(picture, image->transform())));
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(circle->sprite(), image->sprite());

    auto* onlyCircle = MakeRect("circle", nullptr)->AddComponent<CircleImage>();
    ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(picture, onlyCircle->transform())));
    EXPECT_NE(onlyCircle->sprite(), nullptr);

    // An object with neither is left as it is.
    GameObject* bare = MakeRect("bare", nullptr);
    ASSERT_TRUE(Finish(cache.SetAsyncImageLocal(picture, bare->transform())));
    EXPECT_EQ(bare->GetComponent<Image>(), nullptr);
}
