// The scene-object operations that the start-up screens and the descriptors call.
#include <cmath>

#include "platform/tween/tween_manager.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "ui/circle_image.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/image_etc.h"
#include "ui/image_text.h"
#include "ui/img_text.h"
#include "ui/material_controller.h"
#include "ui/no_drawing_ray_cast.h"
#include "ui/transform_extension.h"
#include "ui_assets_fixture.h"

using namespace engine;
using namespace engine::ui;
using X = TransformExtension;

namespace {
// Every test gets a fresh canvas to hang its rectangles on. It is made after the base SetUp, which
// prepares the event and asset state first.
struct TransformExtensionTest : UiAssetsTest {
    void SetUp() override {
        UiAssetsTest::SetUp();
        canvas = MakeHitCanvas();
    }
    Canvas* canvas = nullptr;
};
}  // namespace

TEST_F(TransformExtensionTest, ANullTransformIsTheCallersError) {
    EXPECT_THROW(X::SetVisible(nullptr, true), std::invalid_argument);
    EXPECT_THROW(X::SetText(nullptr, "a"), std::invalid_argument);
    EXPECT_THROW(X::SetSprite(nullptr, "b", "s"), std::invalid_argument);
    // The empty handler does not matter here: the null transform alone must raise the error.
    EXPECT_THROW(X::AddClickEventListener(nullptr, {}), std::invalid_argument);
    EXPECT_THROW(X::DORotateUI(nullptr, 90, 1), std::invalid_argument);
}

TEST_F(TransformExtensionTest, SetVisibleSwitchesTheObject) {
    GameObject* go = MakeRect("tip", canvas->transform());
    X::SetVisible(go->transform(), false);
    EXPECT_FALSE(go->activeSelf());
    X::SetVisible(go->transform(), true);
    EXPECT_TRUE(go->activeSelf());
}

TEST_F(TransformExtensionTest, SetTextPrefersTheTextGraphicThenTheInputField) {
    GameObject* both = MakeRect("both", canvas->transform());
    auto* label = both->AddComponent<Text>();
    auto* field = both->AddComponent<InputField>();
    X::SetText(both->transform(), "hello");
    EXPECT_EQ(label->text(), "hello");
    // The field stays empty, so the search stops at the text graphic instead of filling every
    // component that can hold text.
    EXPECT_EQ(field->text(), "");

    GameObject* input = MakeRect("input", canvas->transform());
    auto* only = input->AddComponent<InputField>();
    X::SetText(input->transform(), "typed");
    EXPECT_EQ(only->text(), "typed");

    GameObject* none = MakeRect("none", canvas->transform());
    X::SetText(none->transform(), "lost");  // nothing to set: nothing happens
    // The one component is the rectangle's own transform. SetText must not add a text component to
    // make the call succeed.
    EXPECT_EQ(none->components().size(), 1u);
}

TEST_F(TransformExtensionTest, SetPercentSetsTheFillAmount) {
    GameObject* bar = MakeRect("bar", canvas->transform());
    auto* image = bar->AddComponent<Image>();
    // The fill amount has a visible effect only on an image of the Filled type.
    image->SetType(Image::Type::Filled);
    X::SetPercent(bar->transform(), 0.25f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    X::SetPercent(MakeRect("plain", canvas->transform())->transform(), 0.5f);  // no image: nothing
}

TEST_F(TransformExtensionTest, SetSpriteTakesTheAtlasSpriteAndOptionallyItsSize) {
    std::string atlas = Atlas("atlas.ab", {"icon"});
    GameObject* go = MakeRect("icon", canvas->transform(), {100, 100});
    auto* image = go->AddComponent<Image>();
    // Without the last argument the rectangle keeps its own size, here 100 x 100, whatever the
    // size of the sprite.
    X::SetSprite(go->transform(), atlas, "icon");
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->name(), "icon");
    EXPECT_EQ(RT(go)->sizeDelta(), (Vector2{100, 100}));

    Sprite* before = image->sprite();
    // The size flag is set on purpose: a failed lookup must skip the resize as well as the sprite
    // change.
    X::SetSprite(go->transform(), atlas, "missing", true);  // not found: the image keeps its sprite
    EXPECT_EQ(image->sprite(), before);
    EXPECT_EQ(RT(go)->sizeDelta(), (Vector2{100, 100}));
    X::SetSprite(go->transform(), atlas, "icon", true);
    // The fixture cuts each sprite as 16 x 16, so the rectangle shrinks from 100 x 100 to the
    // sprite's size.
    EXPECT_EQ(RT(go)->sizeDelta(), (Vector2{16, 16}));
}

TEST_F(TransformExtensionTest, SetSpriteReachesTheSeparateAlphaImageAndTheCircularImage) {
    // The last argument adds a page named "page_alpha" to the atlas, which is the texture expected
    // below.
    std::string atlas = Atlas("atlas.ab", {"icon"}, true);
    GameObject* go = MakeRect("etc", canvas->transform());
    auto* etc = go->AddComponent<ImageEtc>();
    X::SetSprite(go->transform(), atlas, "icon");
    ASSERT_NE(etc->alphaTexture(), nullptr);
    EXPECT_EQ(etc->alphaTexture()->name(), "page_alpha");

    std::string plain = Atlas("plain.ab", {"icon"});
    X::SetSprite(go->transform(), plain, "icon");  // no alpha page: the black texture stands in
    // The earlier alpha page must not survive the change of atlas, or the new sprite would be
    // masked by the shape of the old one.
    EXPECT_EQ(etc->alphaTexture(), Texture2D::blackTexture());

    GameObject* round = MakeRect("round", canvas->transform());
    auto* circle = round->AddComponent<CircleImage>();
    // The circle has no sprite yet, so a failed lookup has to leave it null; the next call then
    // shows that the same image still accepts a sprite that exists.
    X::SetSprite(round->transform(), atlas, "missing");
    EXPECT_EQ(circle->sprite(), nullptr);
    X::SetSprite(round->transform(), atlas, "icon");
    ASSERT_NE(circle->sprite(), nullptr);
    EXPECT_EQ(circle->sprite()->name(), "icon");
}

TEST_F(TransformExtensionTest, SetTextReachesBothGlyphTextsWithoutATextGraphicOrField) {
    GameObject* go = MakeRect("glyphs", canvas->transform());
    auto* image = go->AddComponent<ImageText>();
    auto* scene = go->AddComponent<ImgText>();
    // Unlike the text graphic and the input field, where the first match wins, both glyph
    // components receive the string.
    X::SetText(go->transform(), "123");
    EXPECT_EQ(image->text(), "123");
    EXPECT_EQ(scene->text(), "123");

    // With a text graphic, only the text graphic changes.
    GameObject* both = MakeRect("both", canvas->transform());
    auto* label = both->AddComponent<Text>();
    auto* glyphs = both->AddComponent<ImgText>();
    X::SetText(both->transform(), "label");
    EXPECT_EQ(label->text(), "label");
    EXPECT_EQ(glyphs->text(), "");
}

TEST_F(TransformExtensionTest, SetMainMaterialAddsTheControllerOnce) {
    auto* shader = Object::New<Shader>("Plain", std::vector<Shader::Property>{{"_Color", ShaderPropertyType::Color}});
    GameObject* go = GameObject::Create("mesh");
    // The object starts with a renderer and a material of its own but no controller, so the one
    // found below was added by SetMainMaterial.
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Object::New<Material>("body", shader));
    auto* skin = Object::New<Material>("skin", shader);
    X::SetMainMaterial(go->transform(), skin);
    auto* controller = go->GetComponent<MaterialController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mainMaterial(), skin);
    // A second material must go through the existing controller; one controller per call would
    // leave several acting on the same renderer.
    X::SetMainMaterial(go->transform(), Object::New<Material>("skin2", shader));
    EXPECT_EQ(go->GetComponents<MaterialController>().size(), 1u);
}

TEST_F(TransformExtensionTest, AddClickEventListenerMakesARectangleWithoutAGraphicClickableOnce) {
    // A UI rectangle without a picture: it gets one invisible hit target.
    GameObject* go = MakeRect("hotspot", canvas->transform());
    // Both handlers write to this list by reference, so its content shows which one ran and how
    // often.
    std::vector<std::string> log;
    X::AddClickEventListener(go->transform(),
                             [&](float x, float y) { log.push_back("first " + std::to_string(int(x + y))); });
    // The second call finds the hit target and the listener already there and swaps only the
    // handler, which is why both counts stay at 1.
    X::AddClickEventListener(go->transform(), [&](float, float) { log.push_back("second"); });
    EXPECT_EQ(go->GetComponents<NoDrawingRayCast>().size(), 1u);
    EXPECT_EQ(go->GetComponents<ClickEventTriggerListener>().size(), 1u);
    Step();
    // This is the middle of a 1280 x 720 screen, where the rectangle lies. The single entry
    // expected next also rules out a double call.
    Click({640, 360});
    EXPECT_EQ(log, std::vector<std::string>{"second"});  // the handler was replaced

    // An object with a graphic keeps it and gets no hit target.
    GameObject* button = MakeRect("button", canvas->transform(), {100, 100}, {300, 0});
    button->AddComponent<Image>();
    X::AddClickEventListener(button->transform(), [&](float, float) { log.push_back("button"); });
    // A second, invisible target would be needless here, since the image already receives the
    // pointer.
    EXPECT_EQ(button->GetComponent<NoDrawingRayCast>(), nullptr);
}

TEST_F(TransformExtensionTest, DORotateUITravelsTheWholeAngleAndCanBeKilled) {
    GameObject* go = MakeRect("waiting", canvas->transform());
    auto spin = X::DORotateUI(go->transform(), 720, 1);
    ASSERT_NE(spin, nullptr);
    // Linear easing makes the angle proportional to time, which the figures below rely on: 720
    // degrees in 1 second is 90 degrees per 0.125 seconds.
    spin->SetEase(tween::Ease::Linear);
    Step(0.0);  // the tween takes its start
    // The change is the full 720 degrees. Taking the shortest way would reduce two whole turns to
    // no movement at all.
    EXPECT_EQ(spin->change(), (Vector3{0, 0, 720}));
    EXPECT_EQ(spin->mode(), tween::RotateMode::FastBeyond360);
    auto z = [&] { return go->transform()->localEulerAngles().z; };
    Step(0.125);  // 90 degrees
    EXPECT_NEAR(z(), 90, 0.01);
    Step(0.5);  // 450 degrees: 90 again, one turn further
    EXPECT_NEAR(z(), 90, 0.01);
    // The total is now 0.75 seconds, and 0.75 of 720 is 540, which reads as 180 after one full
    // turn.
    Step(0.125);  // 540
    EXPECT_NEAR(z(), 180, 0.01);

    spin->Kill();
    // A tween still running would move 72 degrees in this frame, so an unchanged 180 proves that
    // the kill took hold.
    Step(0.1);
    EXPECT_NEAR(z(), 180, 0.01);
    EXPECT_FALSE(spin->IsActive());

    // A kill that completes first leaves the end angle: -90 from 180 travels -270.
    auto back = X::DORotateUI(go->transform(), -90, 0.5f);
    back->Kill(true);
    // The angle may be reported as -90 or as 270; adding 360 and taking the remainder gives 270
    // for both. It also shows that the argument is the angle to end at, not an amount added to the
    // current 180.
    EXPECT_NEAR(std::fmod(z() + 360, 360.0f), 270, 0.01);
}
