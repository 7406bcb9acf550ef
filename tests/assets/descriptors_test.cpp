/*
 * Writes small bundles of inline JSON assets into the packaged bundle root, loads descriptors from
 * them and checks what they answer. Expected objects are loaded from the same bundle by name, so
 * equal pointers show that a descriptor's references resolve to the bundle's own instances and not
 * to copies. Unknown names must give null, an empty optional or zero. The last two tests cover
 * field data that must be refused and a descriptor read from a loose JSON file. SetUp registers
 * the descriptor kinds before a test loads one.
 */
#include "assets/audio_desc.h"
#include "assets/desc_kinds.h"
#include "assets/material_desc.h"
#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/shader_desc.h"
#include "assets/shader_rule_desc.h"
#include "assets/ui_atlas_desc.h"
#include "assets/ui_prefab_desc.h"
#include "assets_fixture.h"
#include "platform/bundles/asset_bundle.h"
#include "platform/bundles/resources.h"

using namespace GameClient;

namespace {

struct DescriptorsTest : AssetsTest {
    void SetUp() override {
        AssetsTest::SetUp();
        RegisterDescriptorKinds();
    }
    // Goes through the real file: WriteBundle returns the full path, and the bundle is loaded from
    // it. A failed write is reported there as a test failure but does not stop the test.
    engine::AssetBundle* Open(const std::string& name, const std::vector<AssetSpec>& assets) {
        return engine::AssetBundle::LoadFromFile(WriteBundle(name, assets));
    }
    // Turns an empty reference into "(none)" so that a gap in a list can be compared by position
    // and not only by count.
    std::vector<std::string> Names(const std::vector<engine::Ref<engine::Sprite>>& list) {
        std::vector<std::string> out;
        for (auto& s : list) out.push_back(s ? s->name() : "(none)");
        return out;
    }
};

// The size is arbitrary: the tests compare textures by name and identity, not by content.
const char* kTex = R"({"width":8,"height":8})";

// SpriteOf("atlas") gives {"texture":{"asset":"atlas"}}. The name is pasted in unescaped, so it
// must hold no quote or backslash.
std::string SpriteOf(const char* tex) { return std::string(R"({"texture":{"asset":")") + tex + R"("}})"; }

}  // namespace

// One plain page and two alpha pages are listed, and the sprite list refers to "gone", which the
// bundle does not hold.
TEST_F(DescriptorsTest, AtlasPagesSpritesAndAlphaPages) {
    auto* b = Open("atlas.ab", {{"atlas", "Texture2D", kTex},
                                {"atlas_alpha", "Texture2D", kTex},
                                {"fx_alpha_x_alpha", "Texture2D", kTex},
                                {"icon", "Sprite", SpriteOf("atlas")},
                                {"desc", "UIAtlasDesc",
                                 R"({"sprites":[{"asset":"icon"},{"asset":"gone"}],
                                     "textures":[{"asset":"atlas"},{"asset":"atlas_alpha"},{"asset":"fx_alpha_x_alpha"}]})"}});
    ASSERT_NE(b, nullptr);
    auto* atlas = b->LoadAsset<UIAtlasDesc>("desc");
    ASSERT_NE(atlas, nullptr);
    // "atlas" is the first page listed and the only one without "_alpha" in its name.
    EXPECT_EQ(atlas->GetMainTexture(), b->LoadAsset("atlas"));
    // Alpha pages are looked up by their name with "_alpha" taken out, so "atlas_alpha" answers to
    // "atlas".
    EXPECT_EQ(atlas->GetAlphaTexture("atlas"), b->LoadAsset("atlas_alpha"));
    // An alpha page also stays reachable under its full name through the plain look-up.
    EXPECT_EQ(atlas->GetTexture("atlas_alpha"), b->LoadAsset("atlas_alpha"));
    EXPECT_EQ(atlas->GetAlphaTexture("fx_x"), b->LoadAsset("fx_alpha_x_alpha"));  // every "_alpha" removed
    EXPECT_EQ(atlas->GetTexture("nope"), nullptr);
    // The alpha look-up wants the shortened name; a page's full name finds nothing here, though
    // GetTexture accepts it.
    EXPECT_EQ(atlas->GetAlphaTexture("atlas_alpha"), nullptr);
    EXPECT_EQ(atlas->GetSprite("icon"), b->LoadAsset("icon"));
    // A reference to an absent asset leaves an empty entry and does not fail the whole descriptor.
    EXPECT_EQ(atlas->GetSprite("gone"), nullptr);
    EXPECT_EQ(Names(atlas->spriteList()), (std::vector<std::string>{"icon", "(none)"}));  // kept in place
    EXPECT_EQ(atlas->GetAnimationSprites("run"), nullptr);                                // no animations at all
}

TEST_F(DescriptorsTest, AtlasAnimationsTakeTheLastOfARepeatedName) {
    auto* b = Open("anim.ab", {{"page", "Texture2D", kTex},
                               {"f0", "Sprite", SpriteOf("page")},
                               {"f1", "Sprite", SpriteOf("page")},
                               {"f2", "Sprite", SpriteOf("page")},
                               {"desc", "UIAtlasDesc",
                                R"({"animations":[{"name":"run","sprites":[{"asset":"f0"}]},
                                                  {"name":"idle","sprites":[{"asset":"f2"}]},
                                                  {"name":"run","sprites":[{"asset":"f1"},{"asset":"f2"}]}]})"}});
    auto* atlas = b->LoadAsset<UIAtlasDesc>("desc");
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->GetAnimationSprites("run"), nullptr);
    // The later "run" replaces the earlier one whole. Were the two merged, "f0" would stand in
    // this list as well.
    EXPECT_EQ(Names(*atlas->GetAnimationSprites("run")), (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(Names(*atlas->GetAnimationSprites("idle")), (std::vector<std::string>{"f2"}));
    // An unknown name gives null here, just as a descriptor without animations does, so callers
    // need one check for both.
    EXPECT_EQ(atlas->GetAnimationSprites("walk"), nullptr);
    EXPECT_EQ(atlas->GetMainTexture(), nullptr);  // no pages
}

// "Title" is listed twice, and the second entry, "Panel//Title/", must win and lose its doubled
// and trailing slashes. The descriptor "empty" has no fields at all.
TEST_F(DescriptorsTest, LayoutPathsDependenciesAndSprites) {
    auto* b = Open("ui/login.ab", {{"view", "Prefab", R"({"root":{"name":"Login"}})"},
                                   {"desc", "UIPrefabDesc",
                                    R"({"prefab":{"asset":"view"},
                                        "atlasBundles":["ui/common.ab","ui\\icons.ab"],
                                        "spriteInfos":[{"path":"Panel/Icon","atlasBundle":"ui/icons.ab","sprite":"ok"}],
                                        "transformPaths":[{"name":"Title","path":"Other"},
                                                          {"name":"Title","path":"Panel//Title/"},
                                                          {"name":"Root","path":""}]})"},
                                   {"empty", "UIPrefabDesc", "{}"}});
    auto* desc = b->LoadAsset<UIPrefabDesc>("desc");
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->uiPrefab(), b->LoadAsset("view"));
    // The raw string's double backslash is one backslash once the JSON is read, and it comes out
    // as a forward slash. The order of the list is kept.
    EXPECT_EQ(desc->GetDependBundleList(), (std::vector<std::string>{"ui/common.ab", "ui/icons.ab"}));
    // Before Init the map is built on demand; paths are normalised; a later entry of a name
    // replaces an earlier one, as the layout's creation expects.
    EXPECT_EQ(desc->GetTransformPath("Title"), "Panel/Title");
    // An empty path is a valid entry and differs from an unknown name, which gives no value at
    // all.
    EXPECT_EQ(desc->GetTransformPath("Root"), "");
    EXPECT_EQ(desc->GetTransformPath("Missing"), std::nullopt);
    ASSERT_EQ(desc->spriteInfoList().size(), 1u);
    EXPECT_EQ(desc->spriteInfoList()[0]._transformPath, "Panel/Icon");
    EXPECT_EQ(desc->spriteInfoList()[0]._atlasBundleName, "ui/icons.ab");
    EXPECT_EQ(desc->spriteInfoList()[0]._spriteName, "ok");
    auto* empty = b->LoadAsset<UIPrefabDesc>("empty");
    ASSERT_NE(empty, nullptr);
    // Omitted fields are no error: the descriptor loads with empty lists and a null prefab.
    EXPECT_TRUE(empty->GetDependBundleList().empty());
    EXPECT_EQ(empty->uiPrefab(), nullptr);
}

TEST_F(DescriptorsTest, ModelClipsMaterialsAndPaths) {
    auto* b = Open("model/hero.ab", {{"sh", "Shader", R"({"properties":[{"name":"_Color","type":"Color"}]})"},
                                     {"mat", "Material", R"({"shader":{"asset":"sh"}})"},
                                     {"idle", "AnimationClip", R"({"length":1.5})"},
                                     {"run", "AnimationClip", R"({"length":0.75})"},
                                     {"body", "Mesh", "{}"},
                                     {"hero", "Prefab", R"({"root":{"name":"Hero"}})"},
                                     {"desc", "ModelPrefabDesc",
                                      R"({"model":{"asset":"hero"},"depBundles":["model/hero_tex.ab"],
                         "animationClips":[{"asset":"idle"},{"asset":"run"}],
                         "mesh":{"asset":"body"},"material":{"asset":"mat"},"meshObjPath":"Body\\Mesh"})"}});
    auto* desc = b->LoadAsset<ModelPrefabDesc>("desc");
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->GetModelObj(), b->LoadAsset("hero"));
    // As with bundle names, a backslash in the stored path is turned into a forward slash.
    EXPECT_EQ(desc->GetMeshObjPath(), "Body/Mesh");
    EXPECT_EQ(desc->GetDependentBundleList(), std::vector<std::string>{"model/hero_tex.ab"});
    EXPECT_EQ(desc->GetAnimClip("run"), b->LoadAsset("run"));
    // The time comes from the clip's own "length" field.
    EXPECT_FLOAT_EQ(desc->GetAnimTime("idle"), 1.5f);
    // An unknown clip gives 0 and not an error, so GetAnimClip is the way to tell it from a clip
    // of no length.
    EXPECT_FLOAT_EQ(desc->GetAnimTime("jump"), 0.0f);
    EXPECT_EQ(desc->GetAnimClip("jump"), nullptr);
    engine::Material* copy = desc->CreateMaterial();
    ASSERT_NE(copy, nullptr);
    // A new instance each test can alter without touching the bundle's material; it keeps the name
    // and shares the bundle's shader.
    EXPECT_NE(copy, desc->material());
    EXPECT_EQ(copy->name(), "mat");
    EXPECT_EQ(copy->shader(), b->LoadAsset("sh"));
    EXPECT_FALSE(copy->IsOwnedByBundle());  // a run-time copy, free to destroy
    // The fields name no UI material, so there is nothing to copy and the result is null.
    EXPECT_EQ(desc->CreateUIMaterial(), nullptr);
}

TEST_F(DescriptorsTest, EffectsShadersAndAudio) {
    auto* b = Open("misc.ab", {{"fx", "Prefab", R"({"root":{"name":"Fx"}})"},
                               {"effect", "ParticleDesc", R"({"prefab":{"asset":"fx"},"loop":true,"lifeTime":2.5})"},
                               {"s1", "Shader", R"({"name":"Custom/Outline"})"},
                               {"s2", "Shader", "{}"},
                               {"shaders", "ShaderDesc", R"({"shaders":[{"asset":"s1"},{"asset":"s2"}]})"},
                               {"bgm", "AudioClip", R"({"length":60})"},
                               {"click", "AudioClip", R"({"length":0.1})"},
                               {"audio", "AudioDesc", R"({"music":[{"asset":"bgm"}],"sounds":[{"asset":"click"}]})"}});
    auto* fx = b->LoadAsset<ParticleDesc>("effect");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->IsLoop());
    EXPECT_FLOAT_EQ(fx->GetLifeTime(), 2.5f);
    // "uiEffect" is left out of the fields and reads as false; the setter then changes it on the
    // loaded object.
    EXPECT_FALSE(fx->IsUIEffect());
    fx->SetUIEffect(true);
    EXPECT_TRUE(fx->IsUIEffect());
    EXPECT_TRUE(fx->GetDependentBundleList().empty());
    EXPECT_EQ(fx->prefab(), b->LoadAsset("fx"));

    auto* shaders = b->LoadAsset<ShaderDesc>("shaders");
    ASSERT_NE(shaders, nullptr);
    EXPECT_EQ(shaders->GetShader("Custom/Outline"), b->LoadAsset("s1"));  // by shader name
    // "s2" declares no shader name in its fields, so its asset name serves as the key.
    EXPECT_EQ(shaders->GetShader("s2"), b->LoadAsset("s2"));
    // Once a shader declares a name, its asset name is no longer a key.
    EXPECT_EQ(shaders->GetShader("s1"), nullptr);

    auto* audio = b->LoadAsset<AudioDesc>("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetMusic("bgm"), b->LoadAsset("bgm"));
    EXPECT_EQ(audio->GetSound("click"), b->LoadAsset("click"));
    EXPECT_EQ(audio->GetMusic("click"), nullptr);  // the lists are apart
    EXPECT_EQ(audio->GetSound("none"), nullptr);
}

TEST_F(DescriptorsTest, MaterialAndShaderRuleLookups) {
    auto* b = Open("mat.ab", {{"sh", "Shader", "{}"},
                              {"outline", "Material", R"({"shader":{"asset":"sh"}})"},
                              {"tint", "Material", R"({"shader":{"asset":"sh"}})"},
                              {"mats", "MaterialDesc",
                               R"({"materials":[{"material":{"asset":"outline"},"priority":10,"slot":1},
                                                {"material":{"asset":"tint"}},
                                                {"material":{"asset":"absent"},"priority":3}]})"},
                              {"rules", "ShaderRuleDesc",
                               R"({"rules":[{"shader":"Custom/Outline",
                                             "properties":[{"name":"_MainTex","type":"Texture"},
                                                           {"name":"_Cutoff","type":2},{"name":"_Odd","type":7}]},
                                            {"shader":"Custom/Outline","properties":[]}]})"}});
    auto* mats = b->LoadAsset<MaterialDesc>("mats");
    ASSERT_NE(mats, nullptr);
    ASSERT_NE(mats->GetMaterialItem("outline"), nullptr);
    EXPECT_EQ(mats->GetMaterialItem("outline")->_priority, 10);
    EXPECT_EQ(mats->GetMaterialItem("outline")->_slot, 1);
    // A priority left out of the data reads as 0.
    EXPECT_EQ(mats->GetMaterialItem("tint")->_priority, 0);
    // With its material missing, the third item cannot be found by name, yet it still counts and
    // keeps index 2 with its priority of 3.
    EXPECT_EQ(mats->GetMaterialItem("absent"), nullptr);
    EXPECT_EQ(mats->GetMaterialCount(), 3);
    // Valid indexes are 0 to 2, so these are the values just outside either end.
    for (int bad : {-1, 3}) EXPECT_EQ(mats->GetMaterialItemByIndex(bad), nullptr);
    ASSERT_NE(mats->GetMaterialItemByIndex(2), nullptr);
    EXPECT_EQ(mats->GetMaterialItemByIndex(2)->_priority, 3);

    auto* rules = b->LoadAsset<ShaderRuleDesc>("rules");
    ASSERT_NE(rules, nullptr);
    const auto* props = rules->GetShaderRuleList("Custom/Outline");
    ASSERT_NE(props, nullptr);
    // The second rule of this name has no properties, so a size of 3 proves which one was taken.
    // Atlas animations and layout paths go the other way: there the last entry wins.
    ASSERT_EQ(props->size(), 3u);  // the first rule of the name
    EXPECT_EQ((*props)[0]._propertyID, engine::Shader::PropertyToID("_MainTex"));
    // A type may be given as a word, as for "_MainTex", or as a number, as here, where 2 reads as
    // Float.
    EXPECT_EQ((*props)[1]._propertyType, ShaderRuleDesc::ShaderPropType::Float);
    EXPECT_EQ(static_cast<int>((*props)[2]._propertyType), 7);  // kept; users pass it over
    EXPECT_EQ(rules->GetShaderRuleItem("Other"), nullptr);
    EXPECT_EQ(rules->GetShaderRuleList("Other"), nullptr);
}

TEST_F(DescriptorsTest, BadDescriptorDataFailsTheAssetWithTheField) {
    struct Case {
        const char* type;
        const char* fields;
        // Text the error log must contain, mostly the name of the refused field, with its index
        // where it lies in a list.
        const char* logPart;
    };
    // Covers paths that climb or are absolute, an empty bundle name, a negative time, an unknown
    // key, an unknown type word and a reference to an asset of another type. The word "Matrix" is
    // refused, while the unknown number 7 in the test above is kept.
    const Case cases[] = {
        {"UIPrefabDesc", R"({"transformPaths":[{"name":"A","path":"../Up"}]})", "transformPaths[0].path"},
        {"UIPrefabDesc", R"({"spriteInfos":[{"path":"/abs","atlasBundle":"a.ab","sprite":"s"}]})",
         "spriteInfos[0].path"},
        {"UIPrefabDesc", R"({"atlasBundles":["ok.ab",""]})", "atlasBundles"},
        {"ModelPrefabDesc", R"({"depBundles":["../../etc/passwd"]})", "depBundles"},
        {"ModelPrefabDesc", R"({"meshObjPath":"a/../b"})", "meshObjPath"},
        {"ParticleDesc", R"({"lifeTime":-1})", "lifeTime"},
        {"ParticleDesc", R"({"depBundles":["C:/x.ab"]})", "depBundles"},
        {"UIAtlasDesc", R"({"sprite":[]})", "unknown key"},
        {"ShaderRuleDesc", R"({"rules":[{"shader":"s","properties":[{"name":"_A","type":"Matrix"}]}]})", "Matrix"},
        {"MaterialDesc", R"({"materials":[{"material":{"asset":"t"}}]})", "wrong type"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Cleared for each case because "depBundles" is expected twice: a message left from the
        // earlier case would otherwise satisfy the later one.
        logs.clear();
        // A file name of its own for each case, bad0.ab to bad9.ab, since the bundles opened
        // earlier are not unloaded.
        std::string bundle = "bad" + std::to_string(i++) + ".ab";
        // "t" exists for the last case, whose material reference finds an asset of the wrong type.
        // That is an error, unlike a reference to an absent asset.
        auto* b = Open(bundle, {{"t", "TextAsset", "{}"}, {"desc", c.type, c.fields}});
        ASSERT_NE(b, nullptr);
        // The bundle itself opens; only the asset with the bad field fails to load.
        EXPECT_EQ(b->LoadAsset("desc"), nullptr);
        EXPECT_TRUE(Logged(engine::LogType::Error, c.logPart));
    }
}

TEST_F(DescriptorsTest, DescriptorsLoadFromTheResourcesFolder) {
    // A loose file carries its type beside its fields, and is loaded by its path below the
    // resources folder without the extension.
    dir.Write("resources/fx/hit/hit_desc.json", R"({"type":"ParticleDesc","fields":{"lifeTime":0.5,"uiEffect":true}})");
    auto* fx = engine::Resources::Load<ParticleDesc>("fx/hit/hit_desc");
    ASSERT_NE(fx, nullptr);
    EXPECT_FLOAT_EQ(fx->GetLifeTime(), 0.5f);
    EXPECT_TRUE(fx->IsUIEffect());
    RegisterDescriptorKinds();  // a second registration changes nothing
    // The same pointer comes back, so the object loaded before the second registration is still
    // the one in use.
    EXPECT_EQ(engine::Resources::Load<ParticleDesc>("fx/hit/hit_desc"), fx);
}
