// Images, text, materials, animators, particles, audio and the mini-map.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bundle_fixtures/images.h"
#include "ops_fixture.h"
#include "platform/render/animator.h"
#include "platform/render/audio_source.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/image.h"
#include "platform/ui/mesh_effect.h"
#include "platform/ui/text.h"
#include "ui/circle_image.h"
#include "ui/custom_input_text_field.h"
#include "ui/effect_controller.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"
#include "ui/image_text.h"
#include "ui/img_text.h"
#include "ui/material_controller.h"
#include "ui/text_gradient.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct MediaTest : OpsTest {
    // The two properties are the ones the material tests write and read back. A float that was not
    // set reads as 0, which the tests use to recognise an untouched material.
    static Shader* PlainShader() {
        return Object::New<Shader>("Plain", std::vector<Shader::Property>{{"_Color", ShaderPropertyType::Color},
                                                                          {"_Power", ShaderPropertyType::Float}});
    }
    // A scene object drawn by a mesh renderer with a shared material.
    GameObject* Model(const char* name) {
        GameObject* go = GameObject::Create(name);
        auto* renderer = go->AddComponent<MeshRenderer>();
        // The material is also kept in the fixture, so a test can check later that an operation
        // changed the renderer's own copy and left this one alone. A second call to Model replaces
        // the pointer.
        shared = Object::New<Material>("shared", PlainShader());
        renderer->SetSharedMaterial(shared);
        return go;
    }
    // A PNG file of w x h pixels; its path under the test's folder.
    std::string Picture(const std::string& relative, int w, int h) {
        // Four bytes per pixel, all 255, give an opaque white picture; 40 x 20 pixels need 3200
        // bytes. The tests look at the size of the result, not at its colours.
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 255);
        auto png = testsupport::EncodePng(w, h, rgba);
        return dir.Write(relative, std::string(png.begin(), png.end()));
    }
    // The renderer material operations take property ids instead of names.
    static int Id(const char* name) { return Shader::PropertyToID(name); }

    Material* shared = nullptr;
};

}  // namespace

TEST_F(MediaTest, ImageOperations) {
    GameObject* go = Ui("icon");
    // Without an image there is no sprite to return, and asking must not fail.
    EXPECT_EQ(X::GetSprite(T(go)), nullptr);
    auto* image = go->AddComponent<Image>();
    std::string atlas = Atlas("atlas.ab", {"icon"});
    X::SetSprite(T(go), atlas, "icon");
    ASSERT_NE(X::GetSprite(T(go)), nullptr);
    EXPECT_EQ(X::GetSprite(T(go))->name(), "icon");

    const std::pair<int, Image::Type> types[] = {
        {0, Image::Type::Simple}, {1, Image::Type::Sliced}, {2, Image::Type::Tiled}, {3, Image::Type::Filled}};
    // The order matters: the last pass leaves the image on Filled, and the check after the refused
    // number 4 relies on that to show that the type did not change.
    for (auto& [number, type] : types) {
        X::SetImageType(T(go), number);
        EXPECT_EQ(image->type(), type);
    }
    EXPECT_THROW(X::SetImageType(T(go), 4), std::invalid_argument);
    EXPECT_EQ(image->type(), Image::Type::Filled);
}

TEST_F(MediaTest, AStreamingTextureBecomesAWholeSpriteWithTheDefaultUIMaterial) {
    // The material comes from a bundle, so the test writes one with the shader and the material
    // that refers to it, and loads it before any sprite is set.
    engine::BundleWriter w("default.ab");
    w.AddAsset("ui_shader", "Shader", R"({"name": "UI/Default"})", {});
    w.AddAsset("mat_ui_default", "Material", R"({"shader": {"asset": "ui_shader"}})", {});
    ASSERT_TRUE(w.WriteFile(GameClient::AssetConfig::StreamingAssetsPath() + "default.ab").ok());
    ASSERT_TRUE(Load("default.ab", "mat_ui_default"));
    std::string path = prefix + "banner.png";
    Picture("streaming/" + path, 40, 20);

    GameObject* go = Ui("banner", {100, 100});
    auto* image = go->AddComponent<Image>();
    // The last argument asks for the image to take the picture's size. The call uses a texture
    // that has been loaded already and does not start a load itself.
    X::SetSpriteWithStreamingAsset(T(go), path, true);  // not loaded by a script yet: nothing
    EXPECT_EQ(image->sprite(), nullptr);

    int id = Assets().LoadStreamingAssetAsync(path);
    // Loading takes some frames. The loop stops as soon as the texture is there and gives up after
    // 30 steps, in which case the assertion below ends the test.
    for (int f = 0; f < 30 && !Assets().GetTexture2D_StreamingAsset(path); ++f) Step();
    Texture2D* texture = Assets().GetTexture2D_StreamingAsset(path);
    ASSERT_NE(texture, nullptr);
    X::SetSpriteWithStreamingAsset(T(go), path);
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->texture(), texture);
    EXPECT_EQ(image->sprite()->rect(), (Rect{0, 0, 40, 20}));
    EXPECT_EQ(image->sprite()->pivot(), (Vector2{0, 0}));
    EXPECT_EQ(image->material(), Assets().GetMaterial("default.ab", "mat_ui_default"));
    // Without the last argument the rect keeps its 100 x 100; the call with true then sets it to
    // the picture's 40 x 20.
    EXPECT_EQ(RT(go)->sizeDelta(), (Vector2{100, 100}));
    X::SetSpriteWithStreamingAsset(T(go), path, true);
    EXPECT_EQ(RT(go)->sizeDelta(), (Vector2{40, 20}));

    // The sprite made for a file serves every later call for it, on any image.
    Sprite* made = image->sprite();
    // The count is taken before the second image is made. The 100 calls in the loop must then add
    // no sprite, whichever of the two images they are for.
    const size_t objects = Object::RegisteredCount();
    auto* other = Ui("other")->AddComponent<Image>();
    for (int i = 0; i < 50; ++i) {
        X::SetSpriteWithStreamingAsset(T(go), path);
        X::SetSpriteWithStreamingAsset(other->transform(), path);
    }
    EXPECT_EQ(image->sprite(), made);
    EXPECT_EQ(other->sprite(), made);
    EXPECT_EQ(Object::RegisteredCount(), objects + 1);  // the second image's own object only

    // The file read again gives a new texture: a new sprite, and the old one is released.
    Assets().UnloadStreamingAsset(id);
    id = Assets().LoadStreamingAssetAsync(path);
    for (int f = 0; f < 30 && !Assets().GetTexture2D_StreamingAsset(path); ++f) Step();
    ASSERT_NE(Assets().GetTexture2D_StreamingAsset(path), texture);
    // The reference is what shows the release: it turns false when the old sprite is destroyed,
    // which is checked after a step. The plain pointer may be compared before that but not
    // followed afterwards.
    Ref<Sprite> old(made);
    X::SetSpriteWithStreamingAsset(T(go), path);
    EXPECT_NE(image->sprite(), made);
    EXPECT_EQ(image->sprite()->texture(), Assets().GetTexture2D_StreamingAsset(path));
    Step();
    EXPECT_FALSE(old);
    Assets().UnloadStreamingAsset(id);
}

TEST_F(MediaTest, AFilePictureGoesToTheImageAndTheCircleImage) {
    std::string file = Picture("pictures/face.png", 8, 8);
    GameObject* go = Ui("avatar");
    auto* image = go->AddComponent<Image>();
    auto* circle = go->AddComponent<CircleImage>();
    // One call has to serve both components on the object, which is why the loop below waits for
    // both sprites.
    X::SetImageByFilePathSync(T(go), file, true);
    // The picture is decoded on the cache's worker thread: frames go on until it is shown, for at
    // most 10 s of real time.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The limit is in real time because the work is done on another thread, so a number of frames
    // would say nothing about how long it had. The short sleep leaves the worker some time between
    // frames.
    while ((!image->sprite() || !circle->sprite()) && std::chrono::steady_clock::now() < end) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(image->sprite(), nullptr);
    ASSERT_NE(circle->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->texture()->width(), 8);

    GameObject* plain = Ui("plain");
    X::SetImageByFilePathSync(T(plain), file, true);  // no image: no load
    Step();
    EXPECT_EQ(plain->components().size(), 1u);
}

TEST_F(MediaTest, TextsAreSetAndReadInTheirOwnOrders) {
    GameObject* both = Ui("both");
    auto* label = both->AddComponent<Text>();
    // The object carries a text graphic and an input field at once, with different contents, so
    // each check shows which of the two was used.
    auto* field = both->AddComponent<CustomInputTextField>();
    label->SetText("label");
    field->SetText("typed");
    EXPECT_EQ(X::GetText(T(both)), "typed");  // the field first when reading
    X::SetText(T(both), "new");
    EXPECT_EQ(label->text(), "new");  // the text graphic first when writing
    EXPECT_EQ(field->text(), "typed");

    GameObject* glyphs = Ui("glyphs");
    glyphs->AddComponent<ImageText>()->SetText("123");
    EXPECT_EQ(X::GetText(T(glyphs)), "");  // glyph texts are not read

    // The size goes to the text graphic of the same object.
    X::SetFontSize(T(both), 30);
    EXPECT_EQ(label->fontSize(), 30);
}

TEST_F(MediaTest, TextStylesGoToTextGraphicsOnly) {
    GameObject* go = Ui("go");
    // Without a text graphic neither call may add its effect component; the transform stays the
    // one component.
    X::SetTextOutline(T(go), 1, 2, 3);
    X::SetTextGradient(T(go), 0, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(go->components().size(), 1u);

    go->AddComponent<Text>();
    X::SetTextOutline(T(go), 255, 0, 0);
    // Colour parts are given from 0 to 255 and stored from 0 to 1, so (0, 255, 0) becomes (0, 1,
    // 0, 1). The second call recolours the existing outline instead of adding another.
    X::SetTextOutline(T(go), 0, 255, 0);
    ASSERT_EQ(go->GetComponents<Outline>().size(), 1u);
    EXPECT_EQ(go->GetComponent<Outline>()->effectColor(), (Color{0, 1, 0, 1}));

    // The first number is the direction, 0 for horizontal, followed by red, green and blue of the
    // start colour and then of the end colour.
    X::SetTextGradient(T(go), 0, 255, 0, 0, 0, 0, 255);
    auto* gradient = go->GetComponent<TextGradient>();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->gradientDir, TextGradient::GradientDir::HOR);
    EXPECT_EQ(gradient->colorSrc, (Color{1, 0, 0, 1}));
    EXPECT_EQ(gradient->colorDst, (Color{0, 0, 1, 1}));
    // Direction 2 is refused with an exception, and the gradient keeps the direction it had.
    EXPECT_THROW(X::SetTextGradient(T(go), 2, 0, 0, 0, 0, 0, 0), std::invalid_argument);
    EXPECT_EQ(gradient->gradientDir, TextGradient::GradientDir::HOR);
}

TEST_F(MediaTest, AlignmentAndPrefixesReachEachGlyphTextAsItsRowSays) {
    GameObject* go = Ui("go");
    auto* label = go->AddComponent<Text>();
    // The number 4 is the middle one of the nine anchors counted from 0 to 8, so 9 is the first
    // value out of range.
    X::SetTextAlignment(T(go), 4);
    EXPECT_EQ(label->alignment(), TextAnchor::MiddleCenter);
    EXPECT_THROW(X::SetTextAlignment(T(go), 9), std::invalid_argument);

    GameObject* glyphs = Ui("glyphs");
    // Both kinds of glyph text sit on one object, so the checks show which of them an operation
    // reaches: SetImageTextPrefix changes the ImageText and leaves the ImgText empty, while
    // SetPrefix reaches the ImgText.
    auto* image = glyphs->AddComponent<ImageText>();
    glyphs->AddComponent<MeshFilter>();
    glyphs->AddComponent<MeshRenderer>();
    auto* scene = glyphs->AddComponent<ImgText>();
    X::SetTextAlignment(T(glyphs), 8);
    EXPECT_EQ(image->alignment(), 8);
    X::SetImageTextPrefix(T(glyphs), "num_");
    EXPECT_EQ(image->prefix(), "num_");
    EXPECT_EQ(scene->prefix(), "");
    X::SetPrefix(T(glyphs), "hp_");
    EXPECT_EQ(scene->prefix(), "hp_");
    X::SetAtlasBundlePath(T(glyphs), "ui/digits.ab");
    EXPECT_EQ(scene->atlasBundlePath(), "ui/digits.ab");
    // A refused path raises no exception; the earlier path simply stays.
    X::SetAtlasBundlePath(T(glyphs), "elsewhere/x.ab");  // the property's own check refuses it
    EXPECT_EQ(scene->atlasBundlePath(), "ui/digits.ab");
}

TEST_F(MediaTest, LinkAndEndOfEditHandlers) {
    GameObject* rich = Ui("rich");
    auto* text = rich->AddComponent<EmojiText>();
    std::vector<std::string> heard;
    X::AddClickHrefEventListener(T(rich), [&](int i) { heard.push_back("first " + std::to_string(i)); });
    // A second link handler replaces the first, so one entry is expected. A click that is on no
    // link still reaches the handler, with -1 in place of a link index.
    X::AddClickHrefEventListener(T(rich), [&](int i) { heard.push_back("second " + std::to_string(i)); });
    PointerEventData click(events);
    click.position = {0, 0};
    text->OnPointerClick(click);  // on no link
    EXPECT_EQ(heard, std::vector<std::string>{"second -1"});

    heard.clear();
    GameObject* input = Ui("input");
    auto* field = input->AddComponent<InputField>();
    X::AddInputEndEventListener(T(input), [&](const std::string& s) { heard.push_back("a " + s); });
    // End-of-edit handlers add up, unlike link handlers: both run, in the order they were added.
    // Registering twice therefore means being called twice.
    X::AddInputEndEventListener(T(input), [&](const std::string& s) { heard.push_back("b " + s); });
    field->onEndEdit().Invoke("done");
    EXPECT_EQ(heard, (std::vector<std::string>{"a done", "b done"}));

    // Objects without the component get nothing.
    X::AddClickHrefEventListener(T(input), [&](int) {});
    X::AddInputEndEventListener(T(rich), [&](const std::string&) {});
    EXPECT_EQ(input->GetComponent<EmojiText>(), nullptr);
}

TEST_F(MediaTest, MaterialsOfRenderersImagesAndTexts) {
    GameObject* model = Model("model");
    auto* renderer = model->GetComponent<MeshRenderer>();
    auto* other = Object::New<Material>("other", PlainShader());
    // This replaces the shared material itself, whereas the float and colour operations below work
    // on the copy that belongs to the renderer.
    X::SetMaterial(T(model), other);
    EXPECT_EQ(renderer->sharedMaterial(), other);

    // The renderer's own material changes; the shared one does not.
    X::SetRendererMaterialFloat(T(model), Id("_Power"), 2);
    X::SetRendererMaterialColor(T(model), Id("_Color"), 1, 0, 0, 1);
    // material() gives the renderer's own instance, the one the two calls above wrote to. The
    // power is 2 there and still 0 in the shared material, which other renderers could be using.
    Material* own = renderer->material();
    EXPECT_NE(own, other);
    EXPECT_FLOAT_EQ(own->GetFloat(Id("_Power")), 2);
    EXPECT_EQ(own->GetColor(Id("_Color")), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(other->GetFloat(Id("_Power")), 0);

    GameObject* ui = Ui("ui");
    auto* image = ui->AddComponent<Image>();
    X::SetImageMaterial(T(ui), other);
    EXPECT_EQ(image->material(), other);
    GameObject* label = Ui("label");
    auto* text = label->AddComponent<Text>();
    X::SetTextMaterial(T(label), other);
    EXPECT_EQ(text->material(), other);
}

TEST_F(MediaTest, CommonMaterialsNeedTheControllerButSetCommonMaterialAddsIt) {
    GameObject* model = Model("model");
    // The model has a renderer but no MaterialController. These calls must neither add one nor
    // start a tween, hence the check of the tween count at the end.
    X::SetCommonMaterialFloat(T(model), "glow", 1, 1);
    X::SetCommonMaterialColor(T(model), "glow", 1, 1, 1, 1, 1);
    X::SetCommonMaterialInt(T(model), "glow", 1, 1);
    X::SetCommonMaterialTexture(T(model), "glow", 1, nullptr);
    X::DoCommonMaterialColor(T(model), "glow", 1, 1, 0, 0, 0, 0, 1, 1, 1, 1);
    X::DoCommonMaterialFloat(T(model), "glow", 1, 1, 0, 1);
    X::DoCommonMaterialInt(T(model), "glow", 1, 1, 0, 1);
    X::ClearAllMaterial(T(model), true);
    EXPECT_EQ(model->GetComponent<MaterialController>(), nullptr);
    EXPECT_EQ(tween::TweenManager::TotalActiveTweens(), 0);

    X::SetCommonMaterial(T(model), "unknown", true);  // a name the pool lacks: only the controller
    EXPECT_NE(model->GetComponent<MaterialController>(), nullptr);
}

TEST_F(MediaTest, RendererMaterialTweens) {
    GameObject* model = Model("model");
    auto* renderer = model->GetComponent<MeshRenderer>();
    // The arguments after the id are the duration 1, the start value 3 and the end value 5. The
    // start value is written by the call itself, before any step.
    auto power = X::DORendererMaterialFloat(T(model), Id("_Power"), 1, 3, 5);
    ASSERT_NE(power, nullptr);
    EXPECT_FLOAT_EQ(renderer->material()->GetFloat(Id("_Power")), 3);  // at once
    // Killing the tween leaves the value where it is; it does not jump to the end value 5.
    power->Kill();
    Step();
    EXPECT_FLOAT_EQ(renderer->material()->GetFloat(Id("_Power")), 3);

    // The colour tween takes no start value and runs from what the material holds, so black is set
    // first to make the halfway value known.
    renderer->material()->SetColor(Id("_Color"), {0, 0, 0, 1});
    auto colour = X::DORendererMaterialColor(T(model), Id("_Color"), 1, 1, 1, 1, 1);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(renderer->material()->GetColor(Id("_Color")), (Color{0, 0, 0, 1}));  // nothing set beforehand
    colour->SetEase(tween::Ease::Linear);
    // A step without length comes first, so the next one accounts for all the time the tween has
    // run. Half of its 1 second at linear ease takes red from 0 to 0.5.
    Step(0.0);
    Step(0.5);
    EXPECT_NEAR(renderer->material()->GetColor(Id("_Color")).r, 0.5f, 1e-4);
    // The total is now 1.1 seconds, past the end of the tween, and the colour must stop at exactly
    // white.
    Step(0.6);
    EXPECT_EQ(renderer->material()->GetColor(Id("_Color")), (Color{1, 1, 1, 1}));
    EXPECT_EQ(shared->GetColor(Id("_Color")), (Color{}));

    // The tween dies with its renderer rather than writing to a material that is gone.
    auto late = X::DORendererMaterialFloat(T(model), Id("_Power"), 1, 0, 1);
    // The tween has a second to run when its renderer goes. The handle stays valid after that and
    // can still be asked whether the tween is active.
    Object::Destroy(renderer);
    Step();
    Step();
    EXPECT_FALSE(late->IsActive());

    // Both ways of having no material give a null tween, which a caller has to check before using
    // it: first no renderer at all, then a renderer that holds no material.
    GameObject* bare = GameObject::Create("bare");
    EXPECT_EQ(X::DORendererMaterialFloat(T(bare), 1, 1, 0, 1), nullptr);
    bare->AddComponent<MeshRenderer>();  // a renderer without a material
    EXPECT_EQ(X::DORendererMaterialColor(T(bare), 1, 1, 0, 0, 0, 0), nullptr);
}

namespace {

// The controller has two states: idle lasts 1 second and loops, attack lasts 0.5 seconds and does
// not. The times in the tests follow from these lengths.
struct AnimatorTest : MediaTest {
    void SetUp() override {
        MediaTest::SetUp();
        auto* controller = Object::New<RuntimeAnimatorController>("hero");
        controller->states = {{"idle", Object::New<AnimationClip>("idle", 1.0f, true)},
                              {"attack", Object::New<AnimationClip>("attack", 0.5f)}};
        go = GameObject::Create("hero");
        animator = go->AddComponent<Animator>();
        X::SetAnimatorController(T(go), controller);
    }
    // The time is a fraction of the clip, not seconds: 0.25 seconds into the attack clip reads as
    // 0.5.
    float Time() const { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }
    GameObject* go = nullptr;
    Animator* animator = nullptr;
    const int attack = Animator::StringToHash("attack");
};

}  // namespace

TEST_F(AnimatorTest, PlayKeepsARunningStateWhileReplayStartsItAgain) {
    ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
    X::PlayAnimation(T(go), attack, 1, 0);
    Step(0.25);
    EXPECT_NEAR(Time(), 0.5f, 1e-3);
    // The state is already running, so the call changes the speed to 2 and leaves the position at
    // 0.5. Replay, with otherwise similar arguments, goes back to 0.
    X::PlayAnimation(T(go), attack, 2, 0);  // no start time: it goes on
    EXPECT_NEAR(Time(), 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(animator->speed(), 2);
    X::ReplayAnimation(T(go), attack, 1, 0);  // from the beginning
    EXPECT_NEAR(Time(), 0, 1e-6);

    EXPECT_FALSE(X::IsAnimationEnd(T(go)));
    // At speed 1 this is the full length of the attack clip. It does not loop, so it now counts as
    // ended.
    Step(0.5);
    EXPECT_TRUE(X::IsAnimationEnd(T(go)));

    // A duration fades over to the state.
    X::PlayAnimation(T(go), Animator::StringToHash("idle"), 1, 0.2f);
    EXPECT_TRUE(animator->IsInTransition(0));
    // The fade to idle has only just begun. Replay with a duration must be in transition too,
    // rather than cutting over at once.
    X::ReplayAnimation(T(go), attack, 1, 0.2f);
    EXPECT_TRUE(animator->IsInTransition(0));
}

TEST_F(AnimatorTest, AnimatorSettings) {
    X::SetAlwaysAnimate(T(go), false);
    EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::CullCompletely);
    X::SetAlwaysAnimate(T(go), true);
    EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::AlwaysAnimate);
    X::SetAnimatorEnabled(T(go), false);
    EXPECT_FALSE(animator->enabled());
    // An object without an animator answers false, so code that waits for the end of an animation
    // on it would not be told that it ended.
    EXPECT_FALSE(X::IsAnimationEnd(T(GameObject::Create("still"))));
}

TEST_F(MediaTest, ParticlesGoThroughTheEffectController) {
    // The particle system sits on a child while the operations are called on the parent, so the
    // controller has to reach down the hierarchy.
    GameObject* effect = GameObject::Create("effect");
    GameObject* sparks = GameObject::Create("sparks");
    sparks->transform()->SetParent(T(effect));
    auto* system = sparks->AddComponent<ParticleSystem>();
    X::PauseParticle(T(effect));  // no controller: nothing
    EXPECT_TRUE(system->isPlaying());

    effect->AddComponent<EffectController>();
    X::PauseParticle(T(effect));
    EXPECT_TRUE(system->isPaused());
    X::PlayParticle(T(effect));
    EXPECT_TRUE(system->isPlaying());
    // A second of playing moves the system's time away from 0. Without it the last check could not
    // tell a replay from a plain play.
    Step(1);
    X::ReplayParticle(T(effect));
    EXPECT_TRUE(system->isPlaying());
    EXPECT_NEAR(system->time(), 0, 1e-6);
}

TEST_F(MediaTest, AudioPlaysClipsOfLoadedBundles) {
    // The clip length of 2.5 seconds is set in the bundle's data and read back below through
    // GetAudioClipLength.
    std::string bundle = Bundle("sound.ab", {{"hit", "AudioClip", R"({"length": 2.5})"}});
    ASSERT_TRUE(Load(bundle, "hit"));
    GameObject* go = GameObject::Create("speaker");
    auto* source = go->AddComponent<AudioSource>();
    // A clip name that the bundle lacks leaves the source without a clip, and the length of no
    // clip is 0.
    X::PlayAudio(T(go), bundle, "missing", 0, false);
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_FLOAT_EQ(X::GetAudioClipLength(T(go)), 0);

    X::PlayAudio(T(go), bundle, "hit", 0.5f, true);
    EXPECT_EQ(source->clip()->name(), "hit");
    EXPECT_TRUE(source->loop());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(X::GetAudioClipLength(T(go)), 2.5f);
    // The delay is 0.5 seconds and 0.3 have passed. The source already counts as playing, but its
    // time has not begun to run.
    Step(0.3);
    EXPECT_FLOAT_EQ(source->time(), 0);  // still waiting out the delay
    X::SetAudioVolume(T(go), 0.25f);
    EXPECT_FLOAT_EQ(source->volume(), 0.25f);

    // Stopping also takes the clip off the source, so the length falls back to 0 instead of
    // staying at 2.5.
    X::StopAudio(T(go));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_FLOAT_EQ(X::GetAudioClipLength(T(go)), 0);
}

TEST_F(MediaTest, TheMiniMapShowsTheSpriteOnTheQuadTurnedRound) {
    std::string atlas = Atlas("map.ab", {"map"});
    GameObject* go = Model("minimap");
    // Model gives the object a renderer only, so the call reports failure instead of adding the
    // filter.
    EXPECT_FALSE(X::SetMiniMap(T(go), atlas, "map"));  // no mesh filter
    auto* filter = go->AddComponent<MeshFilter>();
    auto* quad = Object::New<Mesh>("quad");
    // The corners run from bottom left over top left and top right to bottom right, and the
    // texture coordinates follow the same order. The result checked below depends on this order.
    quad->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    quad->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    filter->SetSharedMesh(quad);
    EXPECT_FALSE(X::SetMiniMap(T(go), atlas, "missing"));
    // A mesh that is not a quad of four vertices cannot take the sprite's corners.
    auto* triangle = Object::New<Mesh>("triangle");
    triangle->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    triangle->uv = {{0, 0}, {0, 1}, {1, 1}};
    filter->SetSharedMesh(triangle);
    EXPECT_FALSE(X::SetMiniMap(T(go), atlas, "map"));
    // A failed call must leave nothing half done: the mesh keeps its three coordinates and the
    // material has no texture.
    EXPECT_EQ(filter->mesh()->uv.size(), 3u);
    EXPECT_EQ(go->GetComponent<MeshRenderer>()->material()->GetTexture(Shader::PropertyToID("_MainTex")), nullptr);
    filter->SetSharedMesh(quad);

    ASSERT_TRUE(X::SetMiniMap(T(go), atlas, "map"));
    Sprite* sprite = Assets().GetSprite(atlas, "map");
    const auto& uv = sprite->uv();
    // mesh() gives the filter's own copy, which receives the new coordinates. The shared quad
    // keeps its old ones, so other objects drawn with it do not change.
    Mesh* own = filter->mesh();
    EXPECT_NE(own, quad);
    // The sprite's corners are assigned in reverse: vertex 0 takes uv[3], vertex 1 uv[2], vertex 2
    // uv[1] and vertex 3 uv[0].
    EXPECT_EQ(own->uv, (std::vector<Vector2>{uv[3], uv[2], uv[1], uv[0]}));
    EXPECT_EQ(quad->uv[0], (Vector2{0, 0}));
    auto* renderer = go->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->material()->GetTexture(Shader::PropertyToID("_MainTex")), sprite->texture());
    // The texture went to the renderer's own material, and the shared one is still without.
    EXPECT_EQ(shared->GetTexture(Shader::PropertyToID("_MainTex")), nullptr);
}
