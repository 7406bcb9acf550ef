// Typed assets: every kind built from its fields, pictures decoded within their caps,
// references inside and across bundles, kinds added by a higher layer, and bad data refused
// asset by asset.
#include <gtest/gtest.h>

#include "bundle_fixture.h"
#include "bundle_fixtures/images.h"
#include "platform/bundles/asset_kinds.h"
#include "platform/bundles/prefab.h"
#include "platform/render/assets.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

using namespace engine;
using testsupport::EncodeJpeg;
using testsupport::EncodePng;

namespace {

// A 2x2 picture, top row red and green, bottom row blue and white.
std::vector<uint8_t> Quad() { return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}; }

}  // namespace

// One bundle holds an asset of each kind and is opened from memory. Each block below then loads
// its assets by name and reads the built object back. The bundle's own references tie the assets
// together: "sprite" and "material" both point at "png", "material" at "shader" and "controller"
// at "walk", so the checks can compare pointers as well as values.
TEST_F(BundleTest, EveryEngineKindRoundTrips) {
    BundleWriter w("kinds.ab");
    Add(w, "text", "TextAsset", R"({"text": "hello"})");
    // This content comes from the blob, while "text" above takes its content from its fields. The
    // values 0 and 255 show that the bytes are kept raw: a zero does not end them, and they need
    // not be valid text.
    Add(w, "bytes", "TextAsset", "{}", {0, 1, 2, 255});
    Add(w, "png", "Texture2D", "{}", EncodePng(2, 2, Quad()));
    // Without a blob the size has to come from the fields. The texture then has a size but no
    // pixels, which is checked further down.
    Add(w, "blank", "Texture2D", R"({"width": 64, "height": 32})");
    Add(w, "sprite", "Sprite",
        R"({"texture": {"asset": "png"}, "rect": [1, 0, 1, 2], "pivot": [0, 1], "pixelsPerUnit": 50})");
    // With no rect given, the sprite covers its whole texture, so it must come out as 0, 0, 64, 32
    // from the size of "blank".
    Add(w, "whole", "Sprite", R"({"texture": {"asset": "blank"}})");
    Add(w, "shader", "Shader", R"({"name": "UI/Default", "properties": [
        {"name": "_Color", "type": "Color"}, {"name": "_MainTex", "type": "Texture"},
        {"name": "_Cutoff", "type": "Range"}, {"name": "_Mode", "type": "Int"}]})");
    // The colour lists three numbers and reads back as {1, 0.5, 0, 1}, so a missing alpha means
    // opaque. "_Offset" is not among the shader's properties, and its vector can still be read
    // from the material.
    Add(w, "material", "Material", R"({"shader": {"asset": "shader"}, "renderQueue": 2450, "properties": [
        {"name": "_Color", "color": [1, 0.5, 0]}, {"name": "_MainTex", "texture": {"asset": "png"}},
        {"name": "_Cutoff", "float": 0.25}, {"name": "_Mode", "int": 3},
        {"name": "_Offset", "vector": [1, 2, 3, 4]}]})");
    Add(w, "font", "Font", R"({"baseSize": 24})");
    Add(w, "mesh", "Mesh",
        R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "uv": [[0,0],[1,0],[0,1]], "triangles": [0,1,2]})");
    Add(w, "nav", "NavMeshData", R"({"polygons": [{"points": [[0,0,0],[4,0,0],[4,0,4],[0,0,4]], "area": 2}]})");
    Add(w, "sound", "AudioClip", R"({"length": 1.5})");
    Add(w, "walk", "AnimationClip", R"({"length": 0.75, "loop": true})");
    Add(w, "controller", "RuntimeAnimatorController", R"({"states": [{"name": "Walk", "clip": {"asset": "walk"}}]})");
    Add(w, "prefab", "Prefab", R"({"root": {"name": "Hero", "children": [{"name": "Body"}]}})");
    AssetBundle* b = Open(w);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetAllAssetNames().size(), 15u);

    EXPECT_EQ(b->LoadAsset<TextAsset>("text")->text(), "hello");
    EXPECT_EQ(b->LoadAsset<TextAsset>("bytes")->bytes(), (std::vector<uint8_t>{0, 1, 2, 255}));

    auto* png = b->LoadAsset<Texture2D>("png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), 2);
    EXPECT_EQ(png->name(), "png");
    // Rows are kept bottom up: the first pixel is the picture's lower left (blue).
    std::vector<uint8_t> bottomUp = {0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(png->pixels(), bottomUp);
    // A loaded texture is usable without a picture: width and height answer from the fields and
    // pixels() is empty, so code that reads pixels has to allow for that.
    auto* blank = b->LoadAsset<Texture2D>("blank");
    EXPECT_EQ(blank->width(), 64);
    EXPECT_TRUE(blank->pixels().empty());

    auto* sprite = b->LoadAsset<Sprite>("sprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), png);  // the same object as loaded by name
    EXPECT_EQ(sprite->rect(), (Rect{1, 0, 1, 2}));
    EXPECT_EQ(sprite->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(sprite->pixelsPerUnit(), 50);
    EXPECT_EQ(b->LoadAsset<Sprite>("whole")->rect(), (Rect{0, 0, 64, 32}));

    auto* shader = b->LoadAsset<Shader>("shader");
    EXPECT_EQ(shader->name(), "UI/Default");
    // Properties are looked up by the id that PropertyToID gives for a name. "_Cutoff" keeps its
    // declared type Range here, even though the material sets and reads it as a plain float.
    EXPECT_EQ(shader->PropertyType(Shader::PropertyToID("_Cutoff")), ShaderPropertyType::Range);
    auto* material = b->LoadAsset<Material>("material");
    EXPECT_EQ(material->shader(), shader);
    EXPECT_EQ(material->renderQueue(), 2450);
    EXPECT_EQ(material->color(), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(material->mainTexture(), png);
    EXPECT_EQ(material->GetFloat(Shader::PropertyToID("_Cutoff")), 0.25f);
    EXPECT_EQ(material->GetInt(Shader::PropertyToID("_Mode")), 3);
    EXPECT_EQ(material->GetVector(Shader::PropertyToID("_Offset")), (Vector4{1, 2, 3, 4}));

    EXPECT_EQ(b->LoadAsset<Font>("font")->baseSize(), 24);
    auto* mesh = b->LoadAsset<Mesh>("mesh");
    EXPECT_EQ(mesh->vertices.size(), 3u);
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh->uv[2], (Vector2{0, 1}));
    auto* nav = b->LoadAsset<NavMeshData>("nav");
    ASSERT_EQ(nav->polygons.size(), 1u);
    EXPECT_EQ(nav->polygons[0].area, 2);
    EXPECT_EQ(nav->polygons[0].points[2], (Vector3{4, 0, 4}));
    EXPECT_EQ(b->LoadAsset<AudioClip>("sound")->length(), 1.5f);
    auto* walk = b->LoadAsset<AnimationClip>("walk");
    EXPECT_TRUE(walk->isLooping());
    auto* controller = b->LoadAsset<RuntimeAnimatorController>("controller");
    // The controller's state names its clip by reference, so the list must hold the very object
    // that loading "walk" gives, not a second clip with the same values.
    EXPECT_EQ(controller->animationClips(), std::vector<AnimationClip*>{walk});
    auto* prefab = b->LoadAsset<Prefab>("prefab");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->root().name, "Hero");
    EXPECT_EQ(prefab->root().children.at(0).name, "Body");

    EXPECT_EQ(b->LoadAsset("text"), b->LoadAsset("text"));  // built once
    EXPECT_EQ(b->LoadAsset("nothing"), nullptr);
    EXPECT_EQ(b->LoadAsset<Sprite>("text"), nullptr);  // typed load of another type
    // The two null results just above are not errors: an unknown name and a load under another
    // type return null silently. Anything in the log here would therefore come from building one
    // of the sound assets.
    EXPECT_TRUE(logs.empty());
}

// JPEG is lossy, so the colour is compared within 8 of what was encoded. The picture has one flat
// colour, which leaves no edges for the compression to blur. JPEG also has no alpha, so the
// decoder must fill in 255.
TEST_F(BundleTest, JpegDecodesToRgba) {
    std::vector<uint8_t> rgb;
    // The encoder takes three bytes a pixel, so 16 * 8 pixels make 384 bytes. The decoded texture
    // has four a pixel, 512 bytes.
    for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 40, 40});
    BundleWriter w("jpg.ab");
    Add(w, "photo", "Texture2D", "{}", EncodeJpeg(16, 8, rgb));
    auto* t = Open(w)->LoadAsset<Texture2D>("photo");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 16);
    EXPECT_EQ(t->height(), 8);
    ASSERT_EQ(t->pixels().size(), 16u * 8 * 4);
    EXPECT_NEAR(t->pixels()[0], 200, 8);
    EXPECT_NEAR(t->pixels()[1], 40, 8);
    EXPECT_EQ(t->pixels()[3], 255);
}

// These blobs only claim their size in the header, so a refusal must come before memory is
// reserved for the pixels. 5000 x 5000 is refused for its 25 million pixels. The sides of
// "huge_png" are 2147483647 each, and their product does not fit in 32 bits, so the check has to
// multiply in a wider type. The last two cases have no blob and show that sizes given in fields
// are checked as well.
TEST_F(BundleTest, PicturesOverTheSizeCapsAreRefusedFromTheirHeader) {
    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
        std::string fields;
    } cases[] = {
        {"wide_png", testsupport::PngClaimingSize(9000, 1), "{}"},
        {"many_pixels_png", testsupport::PngClaimingSize(5000, 5000), "{}"},
        {"huge_png", testsupport::PngClaimingSize(0x7FFFFFFF, 0x7FFFFFFF), "{}"},
        {"wide_jpeg", testsupport::JpegClaimingSize(9000, 10), "{}"},
        {"many_pixels_jpeg", testsupport::JpegClaimingSize(6000, 6000), "{}"},
        {"blank", {}, R"({"width": 10000, "height": 1})"},
        {"zero", {}, R"({"width": 0, "height": 16})"},
    };
    BundleWriter w("big.ab");
    for (auto& c : cases) Add(w, c.name, "Texture2D", c.fields, c.blob);
    // A claimed size of 1 x 1 loads, which shows that the helper's pictures can be decoded and
    // that the other cases fail because of their size.
    Add(w, "fine", "Texture2D", "{}", testsupport::PngClaimingSize(1, 1));
    AssetBundle* b = Open(w);
    for (auto& c : cases) {
        EXPECT_EQ(b->LoadAsset(c.name), nullptr) << c.name;
        // Each refusal must name its own asset. The cap message is looked for only once, after the
        // loop, since a zero width is a different mistake from a size over the cap.
        EXPECT_TRUE(LoggedError(std::string("asset '") + c.name + "'")) << c.name;
    }
    EXPECT_TRUE(LoggedError("over the texture size cap"));
    EXPECT_NE(b->LoadAsset<Texture2D>("fine"), nullptr);
}

TEST_F(BundleTest, DamagedPicturesAreRefused) {
    auto png = EncodePng(2, 2, Quad());
    std::vector<uint8_t> rgb(32 * 32 * 3, 90);
    auto jpg = EncodeJpeg(32, 32, rgb);
    BundleWriter w("damaged.ab");
    // The IEND chunk that ends a PNG takes 12 bytes, so removing 20 also cuts into the chunk
    // before it. A cut of 12 or fewer would leave the picture data whole.
    Add(w, "cut_png", "Texture2D", "{}", std::vector<uint8_t>(png.begin(), png.end() - 20));
    Add(w, "cut_jpeg", "Texture2D", "{}", std::vector<uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2));
    // These six bytes are the signature of a GIF. The format is recognised from the content, so a
    // picture of another format is refused with a message that says which ones are accepted.
    Add(w, "not_a_picture", "Texture2D", "{}", {'G', 'I', 'F', '8', '9', 'a'});
    AssetBundle* b = Open(w);
    for (const char* n : {"cut_png", "cut_jpeg", "not_a_picture"}) EXPECT_EQ(b->LoadAsset(n), nullptr) << n;
    EXPECT_TRUE(LoggedError("not a PNG or JPEG picture"));
}

// Each row is one bad asset and a part of the message it must log. The message names the field by
// its path, such as polygons[0].points, so that an author can find the mistake. The two large
// triangle values lie just outside the 32-bit range, one past each end, and must be refused rather
// than wrapped into an index that looks valid.
TEST_F(BundleTest, BadFieldsFailOnlyTheirAsset) {
    struct Case {
        const char* type;
        const char* fields;
        const char* message;
    } cases[] = {
        {"Sprite", R"({"texture": {"asset": "t"}, "rect": [0, 0, 9, 9]})", "outside the texture"},
        {"Sprite", R"({"texture": {"asset": "t"}, "rect": [0, 0]})", "field rect: expected 4 numbers"},
        {"Sprite", R"({"texture": {"asset": "txt"}})", "of the wrong type"},
        {"Sprite", R"({"texture": "t"})", "expected a reference"},
        {"Sprite", R"({"texure": {"asset": "t"}})", "field texure: unknown key"},
        {"Mesh", R"({"vertices": [[0,0,0]], "triangles": [0, 0, 1]})", "vertex index out of range"},
        {"Mesh", R"({"vertices": [[0,0,0]], "triangles": [0, 0]})", "not a whole number of triangles"},
        {"Mesh", R"({"vertices": [[0,0,"x"]]})", "expected a list of [x, y, z]"},
        {"Mesh", R"({"vertices": [[0,0,0]], "uv": [[0]]})", "field uv: expected a list of [x, y]"},
        {"Mesh", R"({"vertices": [[0,0,0]], "triangles": 3})", "field triangles: expected a list of integers"},
        {"Mesh", R"({"vertices": [[0,0,0]], "triangles": [0, 0, 2147483648]})", "expected a list of 32-bit integers"},
        {"Mesh", R"({"vertices": [[0,0,0]], "triangles": [0, 0, -2147483649]})", "expected a list of 32-bit integers"},
        {"NavMeshData", R"({"polygons": [{"points": [[0,0,0],[1,0,0]]}]})", "field polygons[0].points"},
        {"Shader", R"({"properties": [{"name": "_X", "type": "Colour"}]})", "unknown property type 'Colour'"},
        {"Material", R"({"properties": [{"name": "_X", "float": 1, "int": 2}]})", "exactly one value"},
        {"Font", R"({"baseSize": 0})", "must be above 0"},
        {"Font", R"({"baseSize": 1.5})", "expected an integer"},
        {"AudioClip", R"({"length": -1})", "must not be negative"},
        {"AnimationClip", R"({"loop": "yes"})", "expected true or false"},
        {"Prefab", R"({})", "field root: missing"},
        {"Prefab", R"({"root": {"layer": 40}})", "field root.layer"},
        {"NoSuchKind", R"({})", "unknown asset type 'NoSuchKind'"},
    };
    BundleWriter w("bad.ab");
    // The rows refer to these two assets. The texture is 4 x 4, so the rect of 9 x 9 falls outside
    // it, and "txt" exists but is no texture, which gives the wrong type error instead of a
    // missing target.
    Add(w, "t", "Texture2D", R"({"width": 4, "height": 4})");
    Add(w, "txt", "TextAsset", R"({"text": "x"})");
    Add(w, "font_with_blob", "Font", "{}", {1, 2, 3});
    // The insert puts the key in front of the 200 opening brackets, giving {"text":[[[ and so on,
    // closed by 200 brackets and a brace. The JSON is well formed and the writer takes it, so it
    // is the loader that must limit the depth.
    Add(w, "deep", "TextAsset", std::string(200, '[').insert(0, "{\"text\":") + std::string(200, ']') + "}");
    // The number in the name is the row's index, which the loop below uses to find the asset of
    // each row again.
    for (size_t i = 0; i < std::size(cases); ++i) Add(w, "bad" + std::to_string(i), cases[i].type, cases[i].fields);
    AssetBundle* b = Open(w);
    ASSERT_NE(b, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Clearing the log for each row means the message can only come from this row's load.
        // After the second clear, the repeated load must fail again without logging.
        logs.clear();
        EXPECT_EQ(b->LoadAsset("bad" + std::to_string(i)), nullptr) << cases[i].message;
        EXPECT_TRUE(LoggedError(cases[i].message))
            << cases[i].message << " / " << (logs.empty() ? "" : logs[0].message);
        logs.clear();
        EXPECT_EQ(b->LoadAsset("bad" + std::to_string(i)), nullptr);
        EXPECT_TRUE(logs.empty()) << "a failure is reported once";
    }
    // The fields of this asset are an empty object, so the three bytes of blob are what it is
    // refused for.
    EXPECT_EQ(b->LoadAsset("font_with_blob"), nullptr);
    EXPECT_TRUE(LoggedError("Font takes no blob"));
    EXPECT_EQ(b->LoadAsset("deep"), nullptr);
    EXPECT_TRUE(LoggedError("nest too deeply"));
    EXPECT_NE(b->LoadAsset("t"), nullptr);  // the sound assets still load
}

TEST_F(BundleTest, ReferencesAcrossBundlesResolveOnlyWhileTheTargetIsOpen) {
    BundleWriter atlas("ui/atlas.ab");
    Add(atlas, "page", "Texture2D", R"({"width": 8, "height": 8})");
    BundleWriter ui("ui/panel.ab");
    Add(ui, "icon", "Sprite", R"({"texture": {"bundle": "ui/atlas.ab", "asset": "page"}})");
    // In the raw string the two backslashes are JSON's escape for one, so the bundle name reads
    // ui\atlas.ab and has to match the atlas opened as ui/atlas.ab.
    Add(ui, "icon2", "Sprite", R"({"texture": {"bundle": "ui\\atlas.ab", "asset": "page"}})");
    Add(ui, "lost", "Sprite", R"({"texture": {"bundle": "ui/atlas.ab", "asset": "missing"}})");

    // The atlas not open: the reference resolves to none, and the sprite still loads.
    AssetBundle* panel = Open(ui);
    auto* early = panel->LoadAsset<Sprite>("icon");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->texture(), nullptr);
    // A bundle builds each asset once, so loading "icon" again from this panel would return the
    // same early sprite. Unloading and opening the panel anew has the sprite built while the atlas
    // is open.
    panel->Unload(true);

    AssetBundle* a = Open(atlas);
    panel = Open(ui);
    auto* icon = panel->LoadAsset<Sprite>("icon");
    ASSERT_NE(icon->texture(), nullptr);
    EXPECT_EQ(icon->texture(), a->LoadAsset("page"));
    EXPECT_EQ(panel->LoadAsset<Sprite>("icon2")->texture(), icon->texture());  // the name is normalised
    // A missing asset in an open bundle is treated like a closed bundle: the reference is null and
    // the sprite itself still loads.
    EXPECT_EQ(panel->LoadAsset<Sprite>("lost")->texture(), nullptr);

    // The referenced bundle goes: the sprite's handle to its texture reads as null.
    a->Unload(true);
    EXPECT_EQ(icon->texture(), nullptr);
}

TEST_F(BundleTest, ReferenceCyclesEndWithAnError) {
    BundleWriter w("cycle.ab");
    Add(w, "a", "Prefab", R"({"root": {"components": [{"type": "X", "fields": {"next": {"asset": "b"}}}]}})");
    Add(w, "b", "Prefab", R"({"root": {"components": [{"type": "X", "fields": {"next": {"asset": "a"}}}]}})");
    AssetBundle* bundle = Open(w);
    // Building "a" builds "b", which reaches "a" again: that reference is cut, with an error,
    // instead of looping; both templates load.
    auto* a = bundle->LoadAsset<Prefab>("a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(LoggedError("reference cycle: a -> b -> a"));
    // This returns the template that was built while "a" was loading, so it is the object that "a"
    // refers to. The reference that was cut stays null afterwards, and loading both templates does
    // not mend it.
    auto* b = bundle->LoadAsset<Prefab>("b");
    EXPECT_EQ(a->Referenced("", "b"), b);
    EXPECT_EQ(b->Referenced("", "a"), nullptr);
}

namespace {
// A kind of a higher layer: a descriptor holding a list of sprites and a few plain fields.
class TestDesc final : public Object {
public:
    using Object::Object;
    const char* TypeName() const override { return "TestDesc"; }
    // An entry may be null: a reference that finds nothing keeps its place in the list, so
    // positions still match those in the fields.
    std::vector<Sprite*> sprites;
    std::vector<std::string> bundles;
    float life = 0;
};
}  // namespace

// A kind is a type name with a function that builds the object from the asset's fields. Once
// registered, its assets load through the same typed LoadAsset as the engine's own. The registry
// is reached through static functions, not through a bundle, so the test takes its kind out again
// at the end.
TEST_F(BundleTest, AHigherLayerRegistersItsOwnKinds) {
    AssetKind kind{"TestDesc", false, [](const AssetData& a) {
                       auto d = std::make_shared<TestDesc>(std::string(a.name));
                       d->sprites = a.fields.References<Sprite>("_spriteList");
                       d->bundles = a.fields.Strings("_depBundleList");
                       d->life = a.fields.Float("_lifeTime");
                       return d;
                   }};
    ASSERT_TRUE(AssetKinds::Register(kind));
    EXPECT_FALSE(AssetKinds::Register(kind));                           // taken
    EXPECT_FALSE(AssetKinds::Register({"Sprite", false, kind.build}));  // the engine's own
    EXPECT_FALSE(AssetKinds::Unregister("Sprite"));

    BundleWriter w("desc.ab");
    Add(w, "s1", "Sprite", "{}");
    Add(w, "desc", "TestDesc", R"({"_spriteList": [{"asset": "s1"}, {"asset": "none"}, null],
                                  "_depBundleList": ["a.ab", "b.ab"], "_lifeTime": 2.5})");
    AssetBundle* b = Open(w);
    auto* d = b->LoadAsset<TestDesc>("desc");
    ASSERT_NE(d, nullptr);
    // Three entries come back for three written: the sprite, a null for the name that does not
    // exist, and a null for the JSON null.
    EXPECT_EQ(d->sprites, (std::vector<Sprite*>{b->LoadAsset<Sprite>("s1"), nullptr, nullptr}));
    EXPECT_EQ(d->bundles, (std::vector<std::string>{"a.ab", "b.ab"}));
    EXPECT_EQ(d->life, 2.5f);
    EXPECT_TRUE(d->IsOwnedByBundle());

    EXPECT_TRUE(AssetKinds::Unregister("TestDesc"));
    // The open bundle has already built "desc", so it is unloaded and opened again to force a new
    // build. That build no longer finds the kind and fails as for any unknown type.
    b->Unload(true);
    b = Open(w);
    EXPECT_EQ(b->LoadAsset("desc"), nullptr);
    EXPECT_TRUE(LoggedError("unknown asset type 'TestDesc'"));
}
