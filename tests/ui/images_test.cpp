// The overlay mask with holes, the image with a separate alpha texture, the alpha hit-test
// switch, the reduced image base and the property setters, on real canvases with raycasts.
#include "event_fixture.h"
#include "platform/render/shader.h"
#include "ui/base_image.h"
#include "ui/image_etc.h"
#include "ui/irregular_event_image.h"
#include "ui/multi_rect_mask.h"
#include "ui/set_property_utility_ext.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct ImagesTest : EventTest {
    // A 400 x 400 mask over a button, centred on the screen: local (x, y) of either is the
    // screen point (640 + x, 360 + y).
    MultiRectMask* MaskOverButton() {
        Canvas* canvas = MakeHitCanvas();
        Target("button", canvas->transform(), {}, {400, 400});
        Image* overlay = Target("mask", canvas->transform(), {}, {400, 400});
        overlay->SetMaterial(
            Object::New<Material>("mask material", Object::New<Shader>("UI/Holes", std::vector<Shader::Property>{})));
        auto* mask = overlay->gameObject()->AddComponent<MultiRectMask>();
        Step();
        return mask;
    }
    static Sprite* MakeSprite(int w, int h, float ppu = 100) {
        auto* tex = Object::New<Texture2D>("t", w, h);
        return Object::New<Sprite>("s", tex, Rect{0, 0, float(w), float(h)}, Vector2{0.5f, 0.5f}, ppu);
    }
    using Names = std::vector<std::string>;
};

const int kPointsNum = Shader::PropertyToID("_Points_Num");
const int kPoints = Shader::PropertyToID("_Points");

}  // namespace

TEST_F(ImagesTest, TouchesInsideAHoleEdgesIncludedPassThroughTheMask) {
    MultiRectMask* mask = MaskOverButton();
    EXPECT_EQ(Hits({640, 360}), (Names{"mask", "button"}));  // no holes yet: the mask takes all

    struct Case {
        const char* name;
        Vector4 hole;
    };
    for (const Case& k :
         {Case{"given low to high", {-50, -50, 50, 50}}, Case{"given high to low", {50, 50, -50, -50}}}) {
        SCOPED_TRACE(k.name);
        mask->ClearPoints();
        mask->AddPoints(k.hole.x, k.hole.y, k.hole.z, k.hole.w);
        mask->UpdatePoints();
        EXPECT_EQ(Hits({690, 360}), (Names{"button"}));            // (50, 0): on the edge
        EXPECT_EQ(Hits({640 - 50, 360 + 50}), (Names{"button"}));  // a corner
        EXPECT_EQ(Hits({640, 360}), (Names{"button"}));            // inside
        EXPECT_EQ(Hits({691, 360}), (Names{"mask", "button"}));    // (51, 0): outside
        EXPECT_EQ(Hits({640, 411}), (Names{"mask", "button"}));
    }

    // Two holes: either lets touches through.
    mask->AddPoints(100, 100, 150, 150);
    mask->UpdatePoints();
    EXPECT_EQ(Hits({765, 485}), (Names{"button"}));
    EXPECT_EQ(Hits({640, 360}), (Names{"button"}));
}

// A hole of no area or no height is the rectangle it spans and nothing more: no touch elsewhere
// gets through it.
TEST_F(ImagesTest, AFlatHoleLetsThroughOnlyTheTouchesOnItself) {
    MultiRectMask* mask = MaskOverButton();
    struct Case {
        const char* name;
        Vector4 hole;
        std::vector<Vector2> through, stopped;  // local points
    };
    const Case cases[] = {
        {"a point", {10, 10, 10, 10}, {{10, 10}}, {{0, 0}, {-100, 30}, {10, 11}}},
        {"no height", {-50, 0, 50, 0}, {{0, 0}, {-50, 0}, {50, 0}}, {{100, 0}, {-120, 0}, {0, 1}}},
        {"no width", {0, 50, 0, -50}, {{0, 0}, {0, 50}}, {{0, 100}, {0, -120}, {1, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        mask->ClearPoints();
        mask->AddPoints(k.hole.x, k.hole.y, k.hole.z, k.hole.w);
        mask->UpdatePoints();
        for (Vector2 p : k.through) EXPECT_EQ(Hits({640 + p.x, 360 + p.y}), (Names{"button"})) << p.x << "," << p.y;
        for (Vector2 p : k.stopped)
            EXPECT_EQ(Hits({640 + p.x, 360 + p.y}), (Names{"mask", "button"})) << p.x << "," << p.y;
    }
}

TEST_F(ImagesTest, HolesTakeEffectOnlyAtUpdatePointsOnScreenAndForTouchesAlike) {
    MultiRectMask* mask = MaskOverButton();
    Material* m = mask->GetComponent<Image>()->material();

    mask->AddPoints(-50, -50, 50, 50);
    EXPECT_EQ(Hits({640, 360}), (Names{"mask", "button"}));  // collected, not pushed
    EXPECT_EQ(m->GetVectorArray(kPoints), nullptr);

    mask->AddPoints(100, 100, 150, 150);
    mask->UpdatePoints();
    EXPECT_EQ(m->GetInt(kPointsNum), 2);
    ASSERT_NE(m->GetVectorArray(kPoints), nullptr);
    EXPECT_EQ(*m->GetVectorArray(kPoints), (std::vector<Vector4>{{-50, -50, 50, 50}, {100, 100, 150, 150}}));

    // Clearing without a push keeps what is shown and hit.
    mask->ClearPoints();
    EXPECT_TRUE(mask->pointsList.empty());
    EXPECT_EQ(mask->points.size(), 2u);
    EXPECT_EQ(Hits({640, 360}), (Names{"button"}));
    EXPECT_EQ(m->GetInt(kPointsNum), 2);

    // Pushing no holes sets the count only: an empty array cannot be set.
    mask->UpdatePoints();
    EXPECT_EQ(m->GetInt(kPointsNum), 0);
    EXPECT_EQ(m->GetVectorArray(kPoints)->size(), 2u);
    EXPECT_EQ(Hits({640, 360}), (Names{"mask", "button"}));
}

TEST_F(ImagesTest, GetCrossIsTheTwoDimensionalCrossProduct) {
    EXPECT_EQ(MultiRectMask::getCross({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(MultiRectMask::getCross({0, 0}, {1, 0}, {0, -1}), -1);
    EXPECT_EQ(MultiRectMask::getCross({1, 1}, {3, 1}, {5, 1}), 0);  // on the line
    EXPECT_EQ(MultiRectMask::getCross({-50, 50}, {-50, -50}, {50, 0}), 10000);
}

TEST_F(ImagesTest, ImageEtcHandsItsAlphaTextureToTheCanvasRenderer) {
    Canvas* canvas = MakeCanvas();
    auto* go = MakeRect("etc", canvas->transform());
    auto* image = go->AddComponent<ImageEtc>();
    Sprite* sprite = MakeSprite(8, 8);
    image->SetSprite(sprite);
    auto* alpha = Object::New<Texture2D>("alpha", 8, 8);
    image->SetAlphaTexture(alpha);
    Step();
    const CanvasRenderer& r = image->canvasRenderer();
    EXPECT_EQ(r.materialCount(), 1);
    EXPECT_EQ(r.GetMaterial(0), image->materialForRendering());
    EXPECT_EQ(r.texture(), sprite->texture());
    EXPECT_EQ(r.alphaTexture(), alpha);

    // No alpha texture is the black one, applied at the next material update.
    image->SetAlphaTexture(nullptr);
    EXPECT_EQ(image->alphaTexture(), Texture2D::blackTexture());
    EXPECT_TRUE(image->materialDirty());
    Step();
    EXPECT_EQ(r.alphaTexture(), Texture2D::blackTexture());
}

TEST_F(ImagesTest, IrregularEventImageMakesTransparentPixelsMissTheImage) {
    Canvas* canvas = MakeHitCanvas();
    Image* image = Target("shape", canvas->transform());
    // The left half transparent, the right half opaque.
    auto* tex = Object::New<Texture2D>("t", 2, 1);
    tex->SetPixels32(2, 1, {0, 0, 0, 0, 255, 255, 255, 255});
    image->SetSprite(Object::New<Sprite>("s", tex, Rect{0, 0, 2, 1}, Vector2{0.5f, 0.5f}));
    Step();
    EXPECT_EQ(Hits({610, 360}), (Names{"shape"}));  // without it, every pixel hits

    image->gameObject()->AddComponent<IrregularEventImage>();
    EXPECT_EQ(image->alphaHitTestMinimumThreshold(), 0.5f);
    EXPECT_TRUE(Hits({610, 360}).empty());
    EXPECT_EQ(Hits({670, 360}), (Names{"shape"}));

    // On an object without an image it changes nothing and does not fail.
    MakeRect("bare", canvas->transform())->AddComponent<IrregularEventImage>();
}

TEST_F(ImagesTest, BaseImageAsksForItsSpritesSizeAndTakesEveryPoint) {
    Canvas* canvas = MakeHitCanvas();
    auto* go = MakeRect("base", canvas->transform(), {100, 100});
    auto* image = go->AddComponent<BaseImage>();
    EXPECT_EQ(image->preferredWidth(), 0);
    EXPECT_EQ(image->preferredHeight(), 0);
    EXPECT_EQ(image->mainTexture(), Texture2D::whiteTexture());
    EXPECT_EQ(image->pixelsPerUnit(), 1);
    EXPECT_EQ(image->minWidth(), 0);
    EXPECT_EQ(image->flexibleWidth(), -1);
    EXPECT_EQ(image->flexibleHeight(), -1);
    EXPECT_EQ(image->layoutPriority(), 0);

    Sprite* sprite = MakeSprite(200, 60);
    image->SetSprite(sprite);
    EXPECT_EQ(image->preferredWidth(), 200);
    EXPECT_EQ(image->preferredHeight(), 60);
    EXPECT_EQ(image->mainTexture(), sprite->texture());
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(RT(go)), 200);

    // The override sprite is shown and measured; the pixels per unit stay the sprite's.
    Sprite* over = MakeSprite(40, 20, 100);
    image->SetOverrideSprite(over);
    EXPECT_EQ(image->overrideSprite(), over);
    EXPECT_EQ(image->sprite(), sprite);
    EXPECT_EQ(image->preferredWidth(), 40);
    canvas->SetReferencePixelsPerUnit(50);
    EXPECT_EQ(image->pixelsPerUnit(), 2);
    EXPECT_EQ(image->preferredWidth(), 20);
    image->SetOverrideSprite(nullptr);
    EXPECT_EQ(image->overrideSprite(), sprite);

    // One quad over the rectangle, and the whole rectangle takes touches.
    Step();
    EXPECT_EQ(image->canvasRenderer().vertices().size(), 4u);
    EXPECT_EQ(Hits({595, 315}), (Names{"base"}));
}

TEST_F(ImagesTest, BaseImageMarksItselfDirtyOnlyForADifferentSprite) {
    Canvas* canvas = MakeCanvas();
    auto* image = MakeRect("base", canvas->transform())->AddComponent<BaseImage>();
    Sprite* sprite = MakeSprite(4, 4);
    image->SetSprite(sprite);
    Step();
    ASSERT_FALSE(image->verticesDirty());
    image->SetSprite(sprite);
    EXPECT_FALSE(image->verticesDirty());
    image->SetOverrideSprite(nullptr);  // both empty
    EXPECT_FALSE(image->verticesDirty());
    image->SetSprite(MakeSprite(4, 4));
    EXPECT_TRUE(image->verticesDirty());
    EXPECT_TRUE(image->materialDirty());
}

TEST(SetPropertyUtilityExtTest, SettersReportWhetherTheValueChanged) {
    Color c{0.5f, 0.5f, 0.5f, 1};
    EXPECT_FALSE(SetPropertyUtilityExt::SetColor(c, {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(SetPropertyUtilityExt::SetColor(c, {0.5f, 0.5f, 0.5f, 0.99f}));
    EXPECT_EQ(c.a, 0.99f);

    auto* a = Object::New<Texture2D>("a");
    auto* b = Object::New<Texture2D>("b");
    Ref<Texture2D> slot;
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass<Texture2D>(slot, nullptr));  // both empty
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(slot, a));
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(slot, a));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(slot, b));
    EXPECT_EQ(slot.Get(), b);
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass<Texture2D>(slot, nullptr));
    EXPECT_EQ(slot.Get(), nullptr);
    // A destroyed object reads as empty.
    slot = a;
    Object::DestroyImmediate(a);
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass<Texture2D>(slot, nullptr));
    Object::DestroyAll();
}
