// The loader's threads: reads, checks, field parsing and picture decoding happen off the main
// thread, so a frame never waits for them, while operations still complete on the main thread,
// on a later frame, in the order they were started, a few milliseconds' worth per frame.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "bundle_fixture.h"
#include "common/temp_dir.h"
#include "platform/bundles/asset_kinds.h"
#include "platform/bundles/resources.h"
#include "platform/render/assets.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Test kinds. "Probe" takes a blob that its decode step turns into a text (the blob "bad" makes
// it raise, the blob "wait" holds it until released); "Holder" references one asset in its
// field "ref"; "Slow" takes a millisecond to build.
struct Probes {
    std::mutex mutex;
    std::vector<std::thread::id> decodeThreads;
    std::vector<bool> buildsGotDecoded;
    std::atomic<bool> release{true};
};
Probes& P() {
    static Probes p;
    return p;
}

void RegisterProbeKinds() {
    AssetKinds::Register(
        {"Probe", true,
         [](const AssetData& a) {
             std::string text = TakeDecoded<std::string>(
                 a, [](std::span<const uint8_t> b) { return std::any(std::string(b.begin(), b.end())); });
             std::lock_guard<std::mutex> lock(P().mutex);
             P().buildsGotDecoded.push_back(text.rfind("decoded ", 0) == 0);
             return std::make_shared<TextAsset>(std::string(a.name), std::vector<uint8_t>(text.begin(), text.end()));
         },
         [](std::span<const uint8_t> blob) {
             std::string text(blob.begin(), blob.end());
             {
                 std::lock_guard<std::mutex> lock(P().mutex);
                 P().decodeThreads.push_back(std::this_thread::get_id());
             }
             if (text == "bad") throw AssetDataError("not a probe picture");
             while (text == "wait" && !P().release.load()) std::this_thread::sleep_for(1ms);
             return std::any("decoded " + text);
         }});
    AssetKinds::Register({"Holder", false, [](const AssetData& a) {
                              a.fields.Reference("ref");
                              return std::make_shared<TextAsset>(std::string(a.name), std::vector<uint8_t>());
                          }});
    AssetKinds::Register({"Slow", false, [](const AssetData& a) {
                              std::this_thread::sleep_for(1ms);
                              return std::make_shared<TextAsset>(std::string(a.name), std::vector<uint8_t>());
                          }});
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class LoaderThreadTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        RegisterProbeKinds();
        std::lock_guard<std::mutex> lock(P().mutex);
        P().decodeThreads.clear();
        P().buildsGotDecoded.clear();
        P().release = true;
    }
    void TearDown() override {
        P().release = true;
        for (const char* kind : {"Probe", "Holder", "Slow"}) AssetKinds::Unregister(kind);
        BundleTest::TearDown();
    }
    // Frames as the player runs them, on the system clock: the pump never waits for a thread.
    void UseSystemClock() { Time::SetClock(nullptr); }
    void Frame() {
        Player::Instance().RunFrame();
        std::this_thread::sleep_for(1ms);
    }
    template <class F>
    bool FramesUntil(F&& done, int limit = 5000) {
        for (int i = 0; i < limit && !done(); ++i) Frame();
        return done();
    }
    // A named pipe: opening it for reading blocks until someone opens it for writing, as a
    // slow disk holds up a read.
    std::string Pipe(const std::string& name) {
        std::string path = dir / name;
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    // Opens the pipe for writing and closes it: the reader sees an empty, unseekable file.
    static void OpenAndClose(const std::string& pipe) { ::close(::open(pipe.c_str(), O_WRONLY)); }

    testsupport::TempDir dir;
};

}  // namespace

TEST_F(LoaderThreadTest, FramesGoOnWhileABundleFileIsStillBeingRead) {
    UseSystemClock();
    std::string pipe = Pipe("slow.ab");
    std::atomic<int> frames{0};
    std::atomic<bool> heldUp{false};
    std::thread writer([&] {
        // Comes once three frames have run, or gives up after 5 s: then a frame waited for the read.
        auto until = std::chrono::steady_clock::now() + 5s;
        while (frames.load() < 3 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        heldUp = frames.load() < 3;
        OpenAndClose(pipe);
    });
    auto op = AssetBundle::LoadFromFileAsync(pipe);
    for (int i = 0; i < 3; ++i) {
        Frame();
        ++frames;
        EXPECT_FALSE(op->isDone());
    }
    EXPECT_TRUE(FramesUntil([&] { return op->isDone(); }));
    writer.join();
    EXPECT_FALSE(heldUp) << "a frame waited for the bundle file";
    EXPECT_EQ(op->assetBundle(), nullptr);
    EXPECT_TRUE(LoggedError("Unable to open the AssetBundle"));
}

TEST_F(LoaderThreadTest, OperationsCompleteInTheOrderTheyWereStartedWhateverTheirThreadsTake) {
    UseSystemClock();
    std::string pipe = Pipe("slow.ab");
    BundleWriter w("fast.ab");
    Add(w, "t", "TextAsset", R"({"text": "x"})");
    ASSERT_TRUE(w.WriteFile(dir / "fast.ab").ok());
    std::atomic<bool> go{false};
    std::thread writer([&] {
        auto until = std::chrono::steady_clock::now() + 5s;  // a frame held up by the read ends too
        while (!go.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        OpenAndClose(pipe);
    });

    auto slow = AssetBundle::LoadFromFileAsync(pipe);
    auto fast = AssetBundle::LoadFromFileAsync(dir / "fast.ab");
    for (int i = 0; i < 20; ++i) {
        Frame();
        EXPECT_FALSE(fast->isDone()) << "completed ahead of the operation started before it";
    }
    go = true;
    bool overtaken = false;
    EXPECT_TRUE(FramesUntil([&] {
        overtaken |= fast->isDone() && !slow->isDone();
        return slow->isDone();
    }));
    writer.join();
    EXPECT_FALSE(overtaken) << "completed ahead of the operation started before it";
    // Its work was done long ago: it completes in that pump, or in the next one when the slow
    // one's completion used up the frame's loading budget.
    EXPECT_TRUE(FramesUntil([&] { return fast->isDone(); }, 2));
    EXPECT_NE(fast->assetBundle(), nullptr);
}

TEST_F(LoaderThreadTest, AnAssetAndTheAssetsItReferencesAreDecodedOnALoaderThreadOnce) {
    BundleWriter w("probe.ab");
    Add(w, "a", "Holder", R"({"ref": {"asset": "pic"}})");
    Add(w, "b", "Holder", R"({"ref": {"asset": "pic"}})");
    Add(w, "broken", "Probe", "{}", Bytes("bad"));
    Add(w, "pic", "Probe", "{}", Bytes("picture"));
    AssetBundle* bundle = Open(w);
    ASSERT_NE(bundle, nullptr);

    auto a = bundle->LoadAssetAsync("a");
    auto b = bundle->LoadAssetAsync("b");
    auto broken = bundle->LoadAssetAsync("broken");
    Step();
    ASSERT_TRUE(a->isDone() && b->isDone() && broken->isDone());
    ASSERT_NE(a->asset(), nullptr);
    auto* pic = dynamic_cast<TextAsset*>(bundle->LoadAsset("pic"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->text(), "decoded picture");
    // One decode of the shared picture, one of the broken one, none on the main thread; the
    // picture's build took what its decode made.
    std::lock_guard<std::mutex> lock(P().mutex);
    ASSERT_EQ(P().decodeThreads.size(), 2u);
    for (auto id : P().decodeThreads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(P().buildsGotDecoded, std::vector<bool>{true});
    // A decode that raised fails its asset with the decode's message, as a build in place would.
    EXPECT_EQ(broken->asset(), nullptr);
    EXPECT_TRUE(LoggedError("asset 'broken' (Probe) cannot be loaded: not a probe picture"));
}

TEST_F(LoaderThreadTest, AResourceAssetIsReadAndDecodedOnALoaderThread) {
    Application::SetFolders(".", ".", ".", dir.str());
    dir.Write("probes/pic.json", R"({"type": "Probe", "blob": "pic.bin"})");
    dir.Write("probes/pic.bin", "picture");
    auto op = Resources::LoadAsync("probes/pic");
    Step();
    ASSERT_TRUE(op->isDone());
    auto* pic = dynamic_cast<TextAsset*>(op->asset());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->text(), "decoded picture");
    std::lock_guard<std::mutex> lock(P().mutex);
    ASSERT_EQ(P().decodeThreads.size(), 1u);
    EXPECT_NE(P().decodeThreads[0], std::this_thread::get_id());
}

TEST_F(LoaderThreadTest, ABundleUnloadedWhileItsAssetIsBeingDecodedGivesNone) {
    BundleWriter w("held.ab");
    Add(w, "pic", "Probe", "{}", Bytes("wait"));
    AssetBundle* bundle = Open(w);
    P().release = false;
    auto op = bundle->LoadAssetAsync("pic");
    bundle->Unload(true);
    P().release = true;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->asset(), nullptr);
    EXPECT_EQ(AssetBundle::GetLoaded("held.ab"), nullptr);
}

TEST_F(LoaderThreadTest, AFrameCompletesOnlyAFewMillisecondsOfOperations) {
    UseSystemClock();
    BundleWriter w("slow.ab");
    const int count = 12;
    for (int i = 0; i < count; ++i) Add(w, "s" + std::to_string(i), "Slow");
    AssetBundle* bundle = Open(w);
    std::vector<std::shared_ptr<AssetBundleRequest>> ops;
    for (int i = 0; i < count; ++i) ops.push_back(bundle->LoadAssetAsync("s" + std::to_string(i)));
    size_t done = 0;
    while (done < ops.size()) {
        Frame();
        size_t before = done;
        while (done < ops.size() && ops[done]->isDone()) ++done;
        for (size_t i = done; i < ops.size(); ++i) ASSERT_FALSE(ops[i]->isDone()) << "out of order";
        // The pump stops once 2 ms are spent: builds of 1 ms or more, so three at most a frame.
        EXPECT_LE(done - before, 3u);
    }
}
