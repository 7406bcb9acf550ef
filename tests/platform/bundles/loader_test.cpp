// The loader: asynchronous opening and loading on later frames, unloading with the objects,
// the ownership rule for bundle assets, and the built-in resources folder.
#include <gtest/gtest.h>

#include "bundle_fixture.h"
#include "bundle_fixtures/images.h"
#include "common/temp_dir.h"
#include "platform/bundles/bundle_source.h"
#include "platform/bundles/resources.h"
#include "platform/render/assets.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

using namespace engine;

namespace {

// A 4 by 4 texture and a sprite that refers to it by asset name within the same bundle. The checks
// are EXPECT because gtest's ASSERT macros return without a value and so need a void function.
BundleWriter Sample(const std::string& name = "ui/sample.ab") {
    BundleWriter w(name);
    EXPECT_TRUE(w.AddAsset("page", "Texture2D", R"({"width": 4, "height": 4})").ok());
    EXPECT_TRUE(w.AddAsset("icon", "Sprite", R"({"texture": {"asset": "page"}})").ok());
    return w;
}

}  // namespace

TEST_F(BundleTest, AsyncOpenAndLoadCompleteOnTheNextFrame) {
    testsupport::TempDir dir;
    ASSERT_TRUE(Sample().WriteFile(dir / "sample.ab").ok());

    auto open = AssetBundle::LoadFromFileAsync(dir / "sample.ab");
    EXPECT_FALSE(open->isDone());
    EXPECT_EQ(open->progress(), 0.0f);
    EXPECT_EQ(open->assetBundle(), nullptr);
    EXPECT_EQ(AssetBundle::GetLoaded("ui/sample.ab"), nullptr);  // nothing is read yet
    Step();
    ASSERT_TRUE(open->isDone());
    EXPECT_EQ(open->progress(), 1.0f);
    AssetBundle* b = open->assetBundle();
    ASSERT_NE(b, nullptr);
    // The bundle is registered under the name written inside it, not under the file name
    // "sample.ab".
    EXPECT_EQ(AssetBundle::GetLoaded("ui/sample.ab"), b);

    // Two requests started in the same frame, one for an asset that does not exist; a single Step
    // completes both.
    auto load = b->LoadAssetAsync("icon");
    std::shared_ptr<ResourceRequest> missing = b->LoadAssetAsync("nothing");
    EXPECT_FALSE(load->isDone());
    Step();
    ASSERT_TRUE(load->isDone());
    auto* icon = dynamic_cast<Sprite*>(load->asset());
    ASSERT_NE(icon, nullptr);
    // The sprite's reference and a direct load lead to the same object, not to two copies of the
    // texture.
    EXPECT_EQ(icon->texture(), b->LoadAsset("page"));
    // A failed load still finishes; callers tell it from a good one by the null asset, not by
    // isDone.
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
}

TEST_F(BundleTest, AnOperationStartedInAFrameCompletesInTheFrameAfter) {
    testsupport::TempDir dir;
    ASSERT_TRUE(Sample().WriteFile(dir / "s.ab").ok());
    std::shared_ptr<AssetBundleCreateRequest> op;
    // Starts the operation from inside a running frame, where the other tests start theirs between
    // frames.
    class Starter final : public MonoBehaviour {
    public:
        std::function<void()> onUpdate;
        void Update() override {
            // The exchange empties the member before the call, so the callback runs once although
            // Update runs again in the second Step.
            if (onUpdate) std::exchange(onUpdate, nullptr)();
        }
    };
    auto* starter = GameObject::Create("starter")->AddComponent<Starter>();
    starter->onUpdate = [&] { op = AssetBundle::LoadFromFileAsync(dir / "s.ab"); };
    Step();  // the Update that starts it
    ASSERT_NE(op, nullptr);
    // The frame that started the operation does not complete it, even though part of that frame
    // was still to run.
    EXPECT_FALSE(op->isDone());
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(op->assetBundle(), nullptr);
}

TEST_F(BundleTest, AFileThatDoesNotOpenCompletesWithNone) {
    testsupport::TempDir dir;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Sample().Finish(bytes).ok());
    // The header still states the full length, so losing three bytes at the end is enough for the
    // file to be refused.
    bytes.resize(bytes.size() - 3);
    std::string cut = dir.Write("cut.ab", std::string(bytes.begin(), bytes.end()));

    // No file of this name was written. Both failures complete in the same Step with a null
    // bundle.
    auto missing = AssetBundle::LoadFromFileAsync(dir / "none.ab");
    auto truncated = AssetBundle::LoadFromFileAsync(cut);
    Step();
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->assetBundle(), nullptr);
    EXPECT_TRUE(truncated->isDone());
    EXPECT_EQ(truncated->assetBundle(), nullptr);
    EXPECT_TRUE(LoggedError("shorter than its header says"));
}

TEST_F(BundleTest, ABundleNameOpensOnce) {
    AssetBundle* first = Open(Sample());
    ASSERT_NE(first, nullptr);
    // The name is what clashes: the second bundle is refused while the first is loaded, and the
    // first stays open.
    EXPECT_EQ(Open(Sample()), nullptr);
    EXPECT_TRUE(LoggedError("another AssetBundle named 'ui/sample.ab' is already loaded"));
    // Closing the bundle frees its name even when its objects are kept.
    first->Unload(false);
    AssetBundle* second = Open(Sample());
    EXPECT_NE(second, nullptr);  // free again
    // The list holds neither the closed bundle nor the refused one.
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{second});
}

TEST_F(BundleTest, UnloadWithObjectsMakesEveryHandleNull) {
    AssetBundle* b = Open(Sample());
    Ref<Object> page = b->LoadAsset("page");
    Ref<Sprite> icon = b->LoadAsset<Sprite>("icon");
    Ref<AssetBundle> bundle = b;
    // The handles must be set here, or the null checks after Unload would prove nothing.
    ASSERT_TRUE(page && icon);
    // Started before the unload and not yet complete: the request outlives its bundle and must
    // still finish.
    auto pending = b->LoadAssetAsync("page");

    b->Unload(true);
    // The test never resets these handles; they turn null because the objects are gone.
    EXPECT_FALSE(page);
    EXPECT_FALSE(icon);
    EXPECT_FALSE(bundle);
    EXPECT_EQ(AssetBundle::GetLoaded("ui/sample.ab"), nullptr);
    Step();
    EXPECT_TRUE(pending->isDone());
    EXPECT_EQ(pending->asset(), nullptr);  // its bundle went first
}

TEST_F(BundleTest, UnloadWithoutObjectsKeepsThem) {
    AssetBundle* b = Open(Sample());
    Ref<Sprite> icon = b->LoadAsset<Sprite>("icon");
    b->Unload(false);
    ASSERT_TRUE(icon);
    // The test never loaded the texture itself, so it came with the sprite and survives the bundle
    // along with it.
    EXPECT_NE(icon->texture(), nullptr);
    // Opened again, the bundle builds new objects.
    AssetBundle* again = Open(Sample());
    // The old sprite is still alive, so the new one cannot share its address and the comparison is
    // reliable.
    EXPECT_NE(again->LoadAsset("icon"), icon.Get());
}

TEST_F(BundleTest, BundleAssetsRefuseDestroy) {
    AssetBundle* b = Open(Sample());
    Ref<Object> page = b->LoadAsset("page");
    Object::Destroy(page.Get());
    Object::DestroyImmediate(page.Get());
    Object::Destroy(b);
    // A frame runs before the checks, so a destruction put off until later in the frame would show
    // as well.
    Step();
    EXPECT_TRUE(page);
    EXPECT_EQ(AssetBundle::GetLoaded("ui/sample.ab"), b);
    // Assets and the bundle object are refused with different messages, the second one pointing to
    // Unload.
    EXPECT_TRUE(LoggedError("Destroying assets is not permitted"));
    EXPECT_TRUE(LoggedError("closed with Unload"));
}

// Points the built-in resources folder, the last argument of SetFolders, at a temporary folder.
// gtest builds a new fixture for each test, so files written by one test are not seen by the next.
class ResourcesTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        Application::SetFolders(".", ".", ".", root.str());
    }
    testsupport::TempDir root;
};

TEST_F(ResourcesTest, LoadAsyncReadsTheBundleFolder) {
    // The folder plays the part of the bundle and the file name without ".json" is the asset name;
    // the reference to "bg" names no bundle, so it is looked up in the same folder.
    root.Write("ui/ui_initial/ui_init_view_desc.json",
               R"({"name": "ui_init_view_desc", "type": "Sprite", "fields": {"texture": {"asset": "bg"}}})");
    auto png = testsupport::EncodePng(2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
    root.Write("ui/ui_initial/bg.png", std::string(png.begin(), png.end()));
    // The blob path is relative to the folder of this description, not to the root.
    root.Write("ui/ui_initial/bg.json", R"({"type": "Texture2D", "blob": "bg.png"})");

    auto op = Resources::LoadAsync("ui/ui_initial/ui_init_view_desc");
    EXPECT_FALSE(op->isDone());
    Step();
    ASSERT_TRUE(op->isDone());
    auto* sprite = dynamic_cast<Sprite*>(op->asset());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name(), "ui_init_view_desc");
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->texture()->width(), 2);
    EXPECT_EQ(sprite->texture(), Resources::Load("ui/ui_initial/bg"));  // kept and handed out again
    // Backslashes count as slashes, so both spellings reach the one kept object.
    EXPECT_EQ(Resources::Load("ui\\ui_initial\\bg"), sprite->texture());
    // Resource assets follow the ownership rule of bundle assets although no AssetBundle was
    // opened.
    EXPECT_TRUE(sprite->IsOwnedByBundle());
}

TEST_F(ResourcesTest, ThePathRuleMatchesTheBundleFolders) {
    // The asset "mat_ui_default" of bundle "default.ab" is the file default/mat_ui_default.json,
    // and a reference naming a bundle looks in that bundle's folder.
    root.Write("default/mat_ui_default.json", R"({"type": "Font", "fields": {"baseSize": 12}})");
    root.Write("ui/common/star.json", R"({"type": "Texture2D", "fields": {"width": 2, "height": 2}})");
    root.Write("ui/panel/icon.json",
               R"({"type": "Sprite", "fields": {"texture": {"bundle": "ui/common.ab", "asset": "star"}}})");
    EXPECT_NE(Resources::Load("default/mat_ui_default"), nullptr);
    auto* icon = Resources::Load<Sprite>("ui/panel/icon");
    ASSERT_NE(icon, nullptr);
    // The bundle name "ui/common.ab" loses its ending and becomes the folder ui/common, so the
    // reference and the direct path meet in one object.
    EXPECT_EQ(icon->texture(), Resources::Load("ui/common/star"));

    // The same folder, packed, gives the same assets.
    std::vector<uint8_t> bytes;
    // The same rule run the other way: the name "default.ab" selects the folder "default" under
    // the root to pack.
    ASSERT_TRUE(PackBundleFolder(root.str(), "default.ab", bytes).ok());
    AssetBundle* b = AssetBundle::LoadFromMemory(bytes);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), "default.ab");
    EXPECT_NE(b->LoadAsset("mat_ui_default"), nullptr);
}

TEST_F(ResourcesTest, UnsafeOrMissingPathsGiveNone) {
    root.Write("ok/a.json", R"({"type": "TextAsset"})");
    EXPECT_EQ(Resources::Load("ok/missing"), nullptr);
    // This has to come before the unsafe paths below, which do log.
    EXPECT_TRUE(logs.empty());  // a missing resource is not an error
    // "ok/../ok/a" would lead back to the file written above, so null there means the path was
    // refused and not merely missing.
    for (const char* bad : {"../ok/a", "/ok/a", "ok/../ok/a", "ok\\..\\ok\\a", "ok/.a", ""}) {
        EXPECT_EQ(Resources::Load(bad), nullptr) << bad;
    }
    EXPECT_TRUE(LoggedError("is not a safe relative path"));
    // A reference whose bundle name turns into ".." stays inside the folder too.
    root.Write("x/esc.json", R"({"type": "Sprite", "fields": {"texture": {"bundle": "...ab", "asset": "a"}}})");
    // "...ab" without its ending ".ab" is "..", which would lead to this file one level above the
    // root. It exists so that an escaping reference would find a texture and fail the test.
    root.Write("../a.json", R"({"type": "Texture2D", "fields": {"width": 1, "height": 1}})");
    auto* esc = Resources::Load<Sprite>("x/esc");
    // A reference that cannot be resolved leaves the field null and does not fail the sprite
    // itself.
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(esc->texture(), nullptr);

    // A field of the wrong type does fail the whole asset, and the message names the path, the
    // kind and the field.
    root.Write("ok/broken.json", R"({"type": "Font", "fields": {"baseSize": "big"}})");
    EXPECT_EQ(Resources::Load("ok/broken"), nullptr);
    EXPECT_TRUE(LoggedError("Resources.Load ok/broken (Font) cannot be loaded: field baseSize"));
}

// What no handle holds any more goes, and an asset that another one holds stays as long as
// that one does: a sprite keeps its texture. A released asset is built again when asked for.
TEST_F(ResourcesTest, UnloadUnusedAssetsReleasesWhatNothingHoldsAndKeepsTheRest) {
    root.Write("a/t.json", R"({"type": "TextAsset", "fields": {"text": "x"}})");
    root.Write("a/free.json", R"({"type": "TextAsset", "fields": {"text": "y"}})");
    root.Write("a/tex.json", R"({"type": "Texture2D", "fields": {"width": 2, "height": 2}})");
    root.Write("a/spr.json", R"({"type": "Sprite", "fields": {"texture": {"asset": "tex"}}})");
    Ref<Object> t = Resources::Load("a/t");
    Ref<Sprite> spr = Resources::Load<Sprite>("a/spr");
    // The weak pointer does not keep the object alive; until the unload pass, the loader's own
    // hold does.
    std::weak_ptr<Object> free = Resources::Load("a/free")->weak_from_this();  // watched, not held
    std::weak_ptr<Object> tex = spr->texture()->weak_from_this();
    // Three were asked for by path; the fourth is the texture that the sprite brought in.
    EXPECT_EQ(Resources::LoadedCount(), 4u);

    auto op = Resources::UnloadUnusedAssets();
    EXPECT_FALSE(op->isDone());
    EXPECT_FALSE(free.expired());  // in the pump, not at once
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(free.expired());
    EXPECT_TRUE(t);
    // A held asset stays registered, so loading it again gives the same object and not a second
    // copy.
    EXPECT_EQ(Resources::Load("a/t"), t.Get());
    ASSERT_TRUE(spr);
    // No handle in the test holds the texture; the sprite alone keeps it.
    EXPECT_FALSE(tex.expired());
    EXPECT_EQ(Resources::LoadedCount(), 3u);

    Ref<Object> again = Resources::Load("a/free");
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<TextAsset*>(again.Get())->text(), "y");
    // Rebuilding brought the count back to four, so this handle must go too for the last pass to
    // leave only "a/t".
    again.Reset();
    spr.Reset();  // the sprite, then the texture it held, go in one pass
    // The returned operation is dropped at once; the pass still runs in the next Step.
    Resources::UnloadUnusedAssets();
    Step();
    EXPECT_TRUE(tex.expired());
    EXPECT_EQ(Resources::LoadedCount(), 1u);
    EXPECT_TRUE(t);
}
