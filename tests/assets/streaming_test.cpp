/*
 * Drives streaming files through the asset manager frame by frame: LoadStreamingAssetAsync puts
 * requests in, Step() runs the frames, and GetFinishStreamingRequest hands out finished ids one
 * per call until it gives 0. Requests for one path share a counted record, which the tests follow
 * from Loading to Loaded or Unload. The getters give nothing before the read has ended and nothing
 * again after the last release.
 */
#include "assets/streaming_asset_info.h"
#include "assets_fixture.h"
#include "bundle_fixtures/images.h"
#include "common/task_hooks.h"

using namespace GameClient;

namespace {

struct StreamingTest : AssetsTest {
    void SetUp() override {
        AssetsTest::SetUp();
        Start();
    }
    // Frames until the streaming id is reported; the frame count, or -1.
    int FramesUntilReported(int id, bool& ok, int maxFrames = 10) {
        // A finished id is handed out once, so ids other than the wanted one are dropped here and
        // a later call cannot find them. On a match, ok holds that id's result and whatever is
        // queued behind it stays for the next call.
        for (int f = 1; f <= maxFrames; ++f) {
            Step();
            while (int got = mgr->GetFinishStreamingRequest(ok))
                if (got == id) return f;
        }
        return -1;
    }
};

}  // namespace

TEST_F(StreamingTest, IdsCountFromOneApartFromAssetIds) {
    WriteBundle("a.ab", {{"t", "TextAsset", "{}"}});
    dir.Write("streaming/notes.txt", "text");
    // Both counters start at 1 and advance on their own: the asset ids run 1, 2 around the
    // streaming ids 1, 2. An id means nothing without the kind of request it came from.
    EXPECT_EQ(mgr->LoadAssetAsync("a.ab", "t"), 1);
    EXPECT_EQ(mgr->LoadStreamingAssetAsync("notes.txt"), 1);
    EXPECT_EQ(mgr->LoadStreamingAssetAsync("notes.txt"), 2);
    EXPECT_EQ(mgr->LoadAssetAsync("a.ab", "t"), 2);
}

TEST_F(StreamingTest, TwoRequestsShareOneReadAndTheLastReleaseForgetsTheRecord) {
    // The last hex escape ends at the h, which is not a hex digit; a text starting with a to f
    // would be swallowed into it.
    dir.Write("streaming/notes.txt", "\xEF\xBB\xBFhello");
    int a = mgr->LoadStreamingAssetAsync("notes.txt");
    int b = mgr->LoadStreamingAssetAsync("notes.txt");
    auto info = mgr->GetStreamingAssetInfo("notes.txt");
    EXPECT_EQ(info->RefCount(), 2);
    EXPECT_EQ(info->State(), AssetState::Loading);
    EXPECT_EQ(mgr->GetText_StreamingAsset("notes.txt"), std::nullopt);  // not read yet
    // The read ends in the first frame's task pass; the check of the second frame reports it.
    Step();
    bool ok = false;
    EXPECT_EQ(mgr->GetFinishStreamingRequest(ok), 0);
    Step();
    std::set<int> got;
    while (int id = mgr->GetFinishStreamingRequest(ok)) {
        EXPECT_TRUE(ok);
        got.insert(id);
    }
    EXPECT_EQ(got, (std::set<int>{a, b}));
    EXPECT_EQ(mgr->GetText_StreamingAsset("notes.txt"), "hello");  // the byte-order mark left out

    // The first release takes the count from 2 to 1 and the record stays; the second takes it to
    // 0, which unloads the record and drops it from the manager.
    mgr->UnloadStreamingAsset(a);
    EXPECT_EQ(mgr->GetStreamingAssetInfo("notes.txt"), info);
    EXPECT_EQ(mgr->GetText_StreamingAsset("notes.txt"), "hello");
    mgr->UnloadStreamingAsset(b);
    EXPECT_EQ(info->State(), AssetState::Unload);
    EXPECT_EQ(mgr->GetText_StreamingAsset("notes.txt"), std::nullopt);  // forgotten
    for (int id : {a, b, 0, 77}) mgr->UnloadStreamingAsset(id);         // not live: ignored
    EXPECT_NE(mgr->GetStreamingAssetInfo("notes.txt"), info);           // a new record
}

TEST_F(StreamingTest, ARequestOnALoadedRecordIsReportedByTheNextCheck) {
    dir.Write("streaming/notes.txt", "x");
    bool ok = false;
    int a = mgr->LoadStreamingAssetAsync("notes.txt");
    ASSERT_EQ(FramesUntilReported(a, ok), 2);
    int b = mgr->LoadStreamingAssetAsync("notes.txt");
    // The first request needs one frame for the read and one for the check. This one finds the
    // record Loaded, so only the check is left.
    EXPECT_EQ(FramesUntilReported(b, ok), 1);
    EXPECT_TRUE(ok);
}

TEST_F(StreamingTest, AMissingFileIsLoadedWithGettersGivingNone) {
    bool ok = false;
    int id = mgr->LoadStreamingAssetAsync("absent.png");
    ASSERT_GT(FramesUntilReported(id, ok), 0);
    // Finished does not mean found: ok is true for an absent file too, so a caller has to test
    // what the getter returns.
    EXPECT_TRUE(ok);
    EXPECT_EQ(mgr->GetStreamingAssetInfo("absent.png")->State(), AssetState::Loaded);
    EXPECT_EQ(mgr->GetText_StreamingAsset("absent.png"), std::nullopt);
    EXPECT_EQ(mgr->GetTexture2D_StreamingAsset("absent.png"), nullptr);
    EXPECT_EQ(mgr->GetText_StreamingAsset("never.txt"), std::nullopt);
    EXPECT_EQ(mgr->GetTexture2D_StreamingAsset("never.png"), nullptr);
    EXPECT_EQ(mgr->GetFinishStreamingRequest(ok), 0);
    // ok was still true from the finished request, so the call on the empty queue must have
    // cleared it.
    EXPECT_FALSE(ok);
}

TEST_F(StreamingTest, PicturesDecodeOnceAndOtherBytesGiveNoTexture) {
    std::vector<uint8_t> rgba(3 * 2 * 4, 200);
    auto png = testsupport::EncodePng(3, 2, rgba);
    dir.Write("streaming/pic.png", std::string(png.begin(), png.end()));
    dir.Write("streaming/notes.txt", "not a picture");
    bool ok = false;
    int pic = mgr->LoadStreamingAssetAsync("pic.png");
    int txt = mgr->LoadStreamingAssetAsync("notes.txt");
    // A path that starts with a separator stands alone.
    std::string outside = dir.Write("elsewhere/abs.txt", "absolute");
    int abs = mgr->LoadStreamingAssetAsync(outside);
    ASSERT_GT(FramesUntilReported(abs, ok), 0);
    EXPECT_EQ(mgr->GetText_StreamingAsset(outside), "absolute");
    engine::Texture2D* t = mgr->GetTexture2D_StreamingAsset("pic.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    // The same pointer shows that the first call's texture was kept, so callers of one path share
    // one object.
    EXPECT_EQ(mgr->GetTexture2D_StreamingAsset("pic.png"), t);
    EXPECT_EQ(mgr->GetTexture2D_StreamingAsset("notes.txt"), nullptr);
    EXPECT_EQ(mgr->GetText_StreamingAsset("notes.txt"), "not a picture");
    (void)txt;
    EXPECT_TRUE(Logged(engine::LogType::Error, "is not a picture"));
    (void)pic;
    // The texture goes with the record.
    engine::Ref<engine::Texture2D> held(t);
    // pic is the only request on its record, so this release drops the record. held tests false
    // once the engine has destroyed the texture, which is checked after a frame has run.
    mgr->UnloadStreamingAsset(pic);
    Step();
    EXPECT_FALSE(held);
}

TEST_F(StreamingTest, ReleasingTheOnlyRequestWhileReadingDiscardsTheRead) {
    dir.Write("streaming/notes.txt", "x");
    int id = mgr->LoadStreamingAssetAsync("notes.txt");
    auto info = mgr->GetStreamingAssetInfo("notes.txt");
    // info keeps the record in reach after the manager has let it go, so the late end of the read
    // can be seen to leave it in Unload.
    mgr->UnloadStreamingAsset(id);
    EXPECT_EQ(info->State(), AssetState::Unload);
    Frames(2);
    EXPECT_TRUE(Logged(engine::LogType::Error, "StreamingAssetInfo.LoadAssetCoroutine(): "));
    EXPECT_EQ(info->State(), AssetState::Unload);  // the read's end changed nothing
    bool ok = true;
    EXPECT_EQ(mgr->GetFinishStreamingRequest(ok), 0);
    EXPECT_NE(mgr->GetStreamingAssetInfo("notes.txt"), info);
}

TEST_F(StreamingTest, WithoutTheTaskHookTheRequestRaisesAndLeavesNoReference) {
    dir.Write("streaming/notes.txt", "x");
    AppInterface::Unbind();
    EXPECT_THROW(mgr->LoadStreamingAssetAsync("notes.txt"), HookNotBoundError);
    auto info = mgr->GetStreamingAssetInfo("notes.txt");
    // The raising request has to give its reference back; a count left at 1 would keep the record
    // alive after every real request was released.
    EXPECT_EQ(info->RefCount(), 0);
    EXPECT_EQ(info->State(), AssetState::Unload);
    testsupport::BindTaskHooksToMainRunner();
    bool ok = false;
    int id = mgr->LoadStreamingAssetAsync("notes.txt");
    // The request that raised used up no id, so the first one to start still gets 1.
    EXPECT_EQ(id, 1);
    EXPECT_GT(FramesUntilReported(id, ok), 0);
    EXPECT_EQ(mgr->GetText_StreamingAsset("notes.txt"), "x");
}
