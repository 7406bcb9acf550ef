// Tweens of scene objects. Step(0.0) lets a new tween take its start; later steps advance it.
#include <cmath>
#include <string>
#include <vector>

#include "ops_fixture.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/image_etc.h"
#include "ui/img_text.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Shared set-up for the tests below: RunAtlas builds and loads the bundle that sprite animations
// read, and Frame turns what an image shows into a string the checks can compare.
struct TweensTest : OpsTest {
    // An atlas with the four-frame animation "run" (frames 8 x 8, 16 x 16, 24 x 24, 32 x 32 so
    // that each shows in the image's native size) and an alpha page.
    std::string RunAtlas() {
        std::vector<Asset> assets{{"page", "Texture2D", R"({"width": 128, "height": 32})"},
                                  {"page_alpha", "Texture2D", R"({"width": 128, "height": 32})"}};
        std::string frames;
        for (int i = 0; i < 4; ++i) {
            std::string name = "run_" + std::to_string(i), size = std::to_string(8 * (i + 1));
            assets.push_back(
                {name, "Sprite", R"({"texture": {"asset": "page"}, "rect": [0, 0, )" + size + ", " + size + "]}"});
            // The comma goes before each entry except the first, as JSON allows none after the
            // last. The order of this list is the order in which the frames play.
            frames += std::string(i ? ", " : "") + R"({"asset": ")" + name + R"("})";
        }
        assets.push_back(
            {"ui_atlas_desc", "UIAtlasDesc",
             R"({"textures": [{"asset": "page"}, {"asset": "page_alpha"}], "animations": [{"name": "run", "sprites": [)" +
                 frames + "]}]}"});
        std::string bundle = Bundle("run.ab", assets);
        // ASSERT_TRUE would not compile here, because it returns without a value and this method
        // returns a string.
        EXPECT_TRUE(Load(bundle, "ui_atlas_desc"));
        return bundle;
    }
    // An image without a sprite gives "none", so a check can tell that nothing was shown without
    // reading through a null sprite.
    static std::string Frame(Image* image) { return image->sprite() ? image->sprite()->name() : "none"; }
};

}  // namespace

TEST_F(TweensTest, MovesTweenTheLocalPositionAndDeltasFixTheirEndAtTheStart) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({100, 0, 0});
    GameObject* go = GameObject::Create("go");
    go->transform()->SetParent(parent->transform(), false);

    auto move = X::DOMove(T(go), 1, 2, 3, 1, false);
    // Kill(true) completes the tween on the spot, so the end can be checked without a step. With
    // the parent at x = 100, local x = 1 is world x = 101.
    move->Kill(true);
    EXPECT_EQ(T(go)->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(T(go)->position(), (Vector3{101, 2, 3}));

    T(go)->SetLocalPosition({2, 0, 0});
    auto delta = X::DOMoveDelta(T(go), 1, 0, 0, 1, true);
    Step(0.0);
    Step(0.5);
    T(go)->SetLocalPosition({50, 0, 0});  // moved meanwhile: the end stays where it was set
    // 0.5 + 0.6 = 1.1 seconds is past the duration of 1, so the tween ends. Its end is 2 + 1 = 3,
    // from the position at the start, and not 50 + 1 = 51.
    Step(0.6);
    EXPECT_FALSE(delta->IsActive());
    EXPECT_EQ(T(go)->localPosition(), (Vector3{3, 0, 0}));
}

TEST_F(TweensTest, UIMovesAndScales) {
    GameObject* go = Ui("go");
    RT(go)->SetAnchoredPosition({10, 10});
    // Snapping asks for the linear ease and snaps nothing.
    auto linear = X::DOMoveUI(T(go), 11, 20, 1, true);
    EXPECT_EQ(linear->ease(), tween::Ease::Linear);
    Step(0.0);
    // A quarter of the way from 10 to 11 is 10.25. Whole-number snapping could not give that
    // value.
    Step(0.25);
    EXPECT_NEAR(RT(go)->anchoredPosition().x, 10.25f, 1e-4);
    linear->Kill();
    EXPECT_EQ(X::DOMoveUI(T(go), 0, 0, 1, false)->ease(), tween::TweenManager::defaultEase());
    // The tween made inside the check above has no variable to kill it through, so everything is
    // killed before the position is set again.
    tween::TweenManager::KillAll();

    RT(go)->SetAnchoredPosition({10, 10});
    X::DOMoveDeltaUI(T(go), 5, -5, 1, false)->Kill(true);
    EXPECT_EQ(RT(go)->anchoredPosition(), (Vector2{15, 5}));
    // The z of 7 differs from the usual 1, so the check shows that the scale tween leaves z alone.
    RT(go)->SetLocalScale({1, 1, 7});
    X::DOScaleUI(T(go), 2, 3, 1, false)->Kill(true);
    EXPECT_EQ(RT(go)->localScale(), (Vector3{2, 3, 7}));

    // Without a rectangle the tween runs and changes nothing.
    GameObject* plain = GameObject::Create("plain");
    auto idle = X::DOMoveUI(T(plain), 5, 5, 0.1f, false);
    ASSERT_NE(idle, nullptr);
    Step(0.0);
    Step(0.2);
    EXPECT_EQ(T(plain)->localPosition(), Vector3::zero());
}

TEST_F(TweensTest, RotationsGoTheShortestWayUnlessTheWholeAngleIsAsked) {
    GameObject* go = GameObject::Create("go");
    // 720 degrees is two whole turns, so the shortest way is no turn at all and the object is
    // still at zero halfway through.
    auto spin = X::DORotate(T(go), 0, 0, 720, 1);
    EXPECT_EQ(spin->mode(), tween::RotateMode::Fast);
    Step(0.0);
    Step(0.5);
    EXPECT_TRUE(Near(T(go)->localEulerAngles(), Vector3::zero()));
    spin->Kill();

    auto quarter = X::DORotate(T(go), 0, 90, 0, 1);
    quarter->Kill(true);
    EXPECT_TRUE(Near(T(go)->localEulerAngles(), {0, 90, 0}));

    // The quarter turn above already leaves the object facing +x. Without this reset the look-at
    // check would pass even if nothing turned.
    T(go)->SetLocalRotation(Quaternion::identity());
    X::DOLookAt(T(go), 10, 0, 0, 1)->Kill(true);
    EXPECT_TRUE(Near(T(go)->forward(), {1, 0, 0}));
}

TEST_F(TweensTest, DOColorKeepsTheGraphicsAlphaAsAByteThroughout) {
    GameObject* go = Ui("go");
    auto* image = go->AddComponent<Image>();
    // 0.5 * 255 = 127.5, which is cut to the byte 127. From the first update on, alpha therefore
    // reads 127/255 and not 0.5.
    image->SetColor({0, 0, 0, 0.5f});
    auto fade = X::DOColor(T(go), 255, 100, 0, 1, false);
    fade->SetEase(tween::Ease::Linear);
    Step(0.0);
    for (int i = 0; i < 5; ++i) {
        Step(0.1);
        EXPECT_FLOAT_EQ(image->color().a, 127 / 255.0f) << i;
    }
    // Red, green and blue pass through bytes: whole steps of 1/255.
    float r = image->color().r * 255;
    // The small margin lets a float just under a whole number, such as 126.9999, count as 127,
    // while 127.5 would still fail.
    EXPECT_FLOAT_EQ(r, std::floor(r + 1e-3f));
    Step(1);
    EXPECT_EQ(image->color(), (Color32{255, 100, 0, 127}.ToColor()));

    GameObject* none = Ui("none");
    auto idle = X::DOColor(T(none), 1, 2, 3, 0.1f, false);
    ASSERT_NE(idle, nullptr);
    Step(0.2);
    // The count of 1 shows that the call added no graphic to an object that had none.
    EXPECT_EQ(none->components().size(), 1u);
}

TEST_F(TweensTest, DOAlphaFFadesTheFirstOfCanvasGroupGraphicAndGlyphText) {
    GameObject* both = Ui("both");
    auto* group = both->AddComponent<CanvasGroup>();
    auto* image = both->AddComponent<Image>();
    X::DOAlphaF(T(both), 0.25f, 1, false)->Kill(true);
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
    EXPECT_FLOAT_EQ(image->color().a, 1);

    // A graphic: only its alpha moves, as a float, while its colour may change meanwhile.
    GameObject* graphic = Ui("graphic");
    auto* label = graphic->AddComponent<Text>();
    label->SetColor({0.3f, 0.3f, 0.3f, 1});
    auto fade = X::DOAlphaF(T(graphic), 0, 1, false);
    fade->SetEase(tween::Ease::Linear);
    Step(0.0);
    // The colour is rewritten after the tween took its start, passing the current alpha back. Red
    // must then stay exactly 0.7, while alpha goes from 1 to 1 - 0.3 = 0.7.
    label->SetColor({0.7f, 0.6f, 0.5f, label->color().a});
    Step(0.3);
    EXPECT_EQ(label->color().r, 0.7f);
    EXPECT_NEAR(label->color().a, 0.7f, 1e-5);

    GameObject* scene = GameObject::Create("scene");
    scene->AddComponent<MeshFilter>();
    scene->AddComponent<MeshRenderer>();
    auto* glyphs = scene->AddComponent<ImgText>();
    X::DOAlphaF(T(scene), 0.5f, 1, false)->Kill(true);
    EXPECT_EQ(glyphs->color(), (Color{1, 1, 1, 0.5f}));

    // With nothing to fade the result is null, unlike DOColor, which still returns a tween.
    // Callers have to check before they chain on it.
    EXPECT_EQ(X::DOAlphaF(T(GameObject::Create("bare")), 0, 1, false), nullptr);
}

TEST_F(TweensTest, ASpriteAnimationShowsItsFramesEightASecondAtSpeedOne) {
    std::string atlas = RunAtlas();
    GameObject* go = Ui("runner");
    auto* image = go->AddComponent<Image>();
    auto run = X::DOSpriteAnimation(T(go), atlas, "run", 2, 3);
    EXPECT_FLOAT_EQ(run->Duration(false), 0.25f);  // 4 frames × 0.125 / 2
    EXPECT_EQ(run->Loops(), 3);
    EXPECT_EQ(run->ease(), tween::Ease::Linear);
    EXPECT_EQ(Frame(image), "none");  // nothing shown until the first update

    struct Case {
        float at;  // seconds into the tween
        const char* frame;
    };
    // At speed 2 a frame lasts 0.0625 seconds: 0.075 / 0.0625 = 1.2 gives run_1 and 0.24 / 0.0625
    // = 3.84 gives run_3. 0.3 is 0.05 into the second loop, so run_0 again. 0.75 is the end of the
    // third and last loop, which holds run_3 and does not wrap to run_0.
    for (const Case& c :
         {Case{0, "run_0"}, Case{0.075f, "run_1"}, Case{0.24f, "run_3"}, Case{0.3f, "run_0"}, Case{0.75f, "run_3"}}) {
        run->Goto(c.at);
        EXPECT_EQ(Frame(image), c.frame) << c.at;
    }
    EXPECT_EQ(RT(go)->sizeDelta(), (Vector2{32, 32}));  // each frame at its native size

    // An ease that overshoots stays within the frames.
    auto back = X::DOSpriteAnimation(T(go), atlas, "run");
    back->SetEase(tween::Ease::InBack);
    // InBack first dips below zero, so this early the eased position lies before the first frame
    // and has to be held at run_0.
    back->Goto(0.05f);
    EXPECT_EQ(Frame(image), "run_0");
}

TEST_F(TweensTest, ASpriteAnimationOnAnImageWithASeparateAlphaTakesTheAlphaPage) {
    std::string atlas = RunAtlas();
    GameObject* go = Ui("runner");
    auto* etc = go->AddComponent<ImageEtc>();
    X::DOSpriteAnimation(T(go), atlas, "run");
    // No step comes between the call and this check, so the alpha page must be set while the tween
    // is being made, not at its first update.
    ASSERT_NE(etc->alphaTexture(), nullptr);
    EXPECT_EQ(etc->alphaTexture()->name(), "page_alpha");
}

TEST_F(TweensTest, NothingToAnimateStillGivesASecondsTween) {
    std::string atlas = RunAtlas();
    GameObject* go = Ui("runner");
    auto* image = go->AddComponent<Image>();
    // Three ways to have nothing to animate: an unknown animation name, a bundle that was never
    // loaded, and an object without an image. The list holds bare pointers, so the loop counts on
    // the tweens being kept alive elsewhere.
    for (auto* tw :
         {X::DOSpriteAnimation(T(go), atlas, "walk").get(), X::DOSpriteAnimation(T(go), "never.ab", "run").get(),
          X::DOSpriteAnimation(T(GameObject::Create("plain")), atlas, "run", 1, 2).get()}) {
        ASSERT_NE(tw, nullptr);
        EXPECT_FLOAT_EQ(tw->Duration(false), 1);
        tw->Goto(0.9f);
    }
    EXPECT_EQ(Frame(image), "none");
}

TEST_F(TweensTest, ASpeedThatGivesNoDurationGivesTheIdleSecondsTweenAndAWarning) {
    std::string atlas = RunAtlas();
    GameObject* go = Ui("runner");
    auto* image = go->AddComponent<Image>();
    // The duration is 4 * 0.125 / speed, which gives infinity for 0, -0.25 for -2, NaN for NaN and
    // 0 for infinity. None of these can be played.
    for (float speed : {0.0f, -2.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(speed);
        // Cleared on each pass, so that the warning found below belongs to this speed and not to
        // an earlier one.
        logs.clear();
        auto tw = X::DOSpriteAnimation(T(go), atlas, "run", speed, 2);
        ASSERT_NE(tw, nullptr);  // scripts chain on it
        EXPECT_FLOAT_EQ(tw->Duration(false), 1);
        // Duration(true) counts all loops: 2 * 1 second. The idle tween keeps the loop count it
        // was asked for.
        EXPECT_FLOAT_EQ(tw->Duration(true), 2);
        tw->Goto(0.9f);
        EXPECT_EQ(Frame(image), "none");
        EXPECT_TRUE(Logged(LogType::Warning, "[TransformExtension.DOSpriteAnimation]: "));
    }
}

TEST_F(TweensTest, KillTweenerCompletesWhenAsked) {
    GameObject* go = GameObject::Create("go");
    auto a = X::DOMove(T(go), 4, 0, 0, 1, false);
    // The tween has begun but not moved, so killing it without completing leaves the object at
    // zero.
    Step(0.0);
    X::KillTweener(T(go), a, false);
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(T(go)->localPosition(), Vector3::zero());
    auto b = X::DOMove(T(go), 4, 0, 0, 1, false);
    X::KillTweener(nullptr, b, true);  // the transform is not used
    EXPECT_EQ(T(go)->localPosition(), (Vector3{4, 0, 0}));
}

TEST_F(TweensTest, TweensDieWithWhatTheyChange) {
    GameObject* go = Ui("go");
    auto* image = go->AddComponent<Image>();
    // A loop count of -1 repeats without end, and the other two tweens last a second while the
    // steps add up to 0.4. None can finish by itself, so an inactive tween here was ended by the
    // destroy.
    auto frames = X::DOSpriteAnimation(T(go), RunAtlas(), "run", 1, -1);
    auto colour = X::DOColor(T(go), 0, 0, 0, 1, false);
    auto move = X::DOMoveUI(T(go), 9, 9, 1, false);
    Step(0.0);
    // The frame and colour tweens change the image and end with it. The move changes the rectangle
    // of the object, which lives on until the object itself is destroyed.
    Object::Destroy(image);
    // Two steps follow each destroy, so the checks do not demand that a tween is gone after the
    // very first one.
    Step(0.1);
    Step(0.1);
    EXPECT_FALSE(frames->IsActive());
    EXPECT_FALSE(colour->IsActive());
    EXPECT_TRUE(move->IsActive());
    Object::Destroy(go);
    Step(0.1);
    Step(0.1);
    EXPECT_FALSE(move->IsActive());
}
