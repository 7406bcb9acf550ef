// Colours, canvases and sorting.
#include "ops_fixture.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "ui/img_text.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Adds to the shared fixture a way to attach an ImgText to a given object and a way to write
// expected colours as four bytes. The tests compare colours exactly, which works because both
// sides are built from whole byte values.
struct ColourTest : OpsTest {
    // A scene text drawn with its own mesh renderer.
    static ImgText* Glyphs(GameObject* go) {
        go->AddComponent<MeshFilter>();
        go->AddComponent<MeshRenderer>();
        return go->AddComponent<ImgText>();
    }
    // Arguments must lie in 0 to 255, since the casts to uint8_t would silently wrap anything
    // else.
    static Color Bytes(int r, int g, int b, int a) {
        return Color32{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}.ToColor();
    }
};

}  // namespace

TEST_F(ColourTest, ThreeByteColoursKeepTheCurrentAlphaAsAByte) {
    GameObject* go = Ui("go");
    auto* image = go->AddComponent<Image>();
    // 0.5 × 255 is 127.5 and the fraction is dropped, so the alpha comes back as 127; rounding
    // would give 128.
    image->SetColor({1, 1, 1, 0.5f});
    X::SetColor(T(go), 10, 20, 30);
    EXPECT_EQ(image->color(), Bytes(10, 20, 30, 127));  // 0.5 passed through a byte

    // The glyph text beside a graphic is coloured too, keeping its own alpha.
    ImgText* glyphs = Glyphs(go);
    // 0.2 × 255 is 51, which differs from the image's 127, so an alpha copied from one component
    // to the other would show.
    glyphs->SetColor({0, 0, 0, 0.2f});
    X::SetColor(T(go), 255, 0, 0);
    EXPECT_EQ(glyphs->color(), Bytes(255, 0, 0, 51));
    // The second pass leaves the alpha at 127: a value that is already a whole byte does not drift
    // with repeated calls.
    EXPECT_EQ(image->color(), Bytes(255, 0, 0, 127));

    // Four bytes set every channel of both, reading nothing.
    X::SetColor(T(go), 1, 2, 3, 4);
    EXPECT_EQ(image->color(), Bytes(1, 2, 3, 4));
    EXPECT_EQ(glyphs->color(), Bytes(1, 2, 3, 4));

    // Without a graphic, the glyph text alone.
    GameObject* scene = GameObject::Create("scene");
    ImgText* only = Glyphs(scene);
    only->SetColor({1, 1, 1, 0.6f});
    X::SetColor(T(scene), 10, 20, 30);
    EXPECT_EQ(only->color(), Bytes(10, 20, 30, 153));
}

TEST_F(ColourTest, SetAlphaPrefersTheGraphicOverTheGlyphText) {
    GameObject* both = Ui("both");
    auto* image = both->AddComponent<Image>();
    // The channels that SetAlpha does not set pass through bytes too: 0.5 becomes 127 and 0.25,
    // being 63.75, becomes 63.
    image->SetColor({0.5f, 0.25f, 1, 1});
    ImgText* glyphs = Glyphs(both);
    X::SetAlpha(T(both), 64);
    EXPECT_EQ(image->color(), Bytes(127, 63, 255, 64));
    // With a graphic present the glyph text keeps its initial white, unlike with SetColor, which
    // changes both.
    EXPECT_EQ(glyphs->color(), Color::white());

    GameObject* scene = GameObject::Create("scene");
    ImgText* only = Glyphs(scene);
    X::SetAlpha(T(scene), 0);
    EXPECT_EQ(only->color(), Bytes(255, 255, 255, 0));
}

TEST_F(ColourTest, SortingOrderGoesToTheCanvasOrElseToEveryRendererBelow) {
    GameObject* holder = MakeRect("holder", nullptr);
    auto* own = holder->AddComponent<Canvas>();
    GameObject* below = GameObject::Create("below");
    T(below)->SetParent(T(holder));
    auto* belowRenderer = below->AddComponent<MeshRenderer>();
    // The canvas takes the order alone. Even with the last argument true, the renderer below stays
    // at 0.
    X::SetSortingOrder(T(holder), 7, true);
    EXPECT_EQ(own->sortingOrder(), 7);
    EXPECT_EQ(belowRenderer->sortingOrder(), 0);

    GameObject* model = GameObject::Create("model");
    auto* mine = model->AddComponent<MeshRenderer>();
    GameObject* active = GameObject::Create("active");
    GameObject* hidden = GameObject::Create("hidden");
    T(active)->SetParent(T(model));
    T(hidden)->SetParent(T(model));
    auto* activeRenderer = active->AddComponent<SkinnedMeshRenderer>();
    auto* hiddenRenderer = hidden->AddComponent<MeshRenderer>();
    // Hidden after it is parented, so that the last argument of SetSortingOrder decides whether
    // its renderer is reached: false skips it, true includes it.
    hidden->SetActive(false);
    X::SetSortingOrder(T(model), 3, false);
    EXPECT_EQ(mine->sortingOrder(), 3);
    EXPECT_EQ(activeRenderer->sortingOrder(), 3);
    EXPECT_EQ(hiddenRenderer->sortingOrder(), 0);
    X::SetSortingOrder(T(model), 4, true);
    EXPECT_EQ(hiddenRenderer->sortingOrder(), 4);
}

TEST_F(ColourTest, CanvasOperations) {
    canvas->SetSortingOrder(5);
    GameObject* panel = Ui("panel");
    GameObject* leaf = MakeRect("leaf", T(panel));
    // The leaf has no canvas of its own, so the search climbs to the fixture's canvas. Once the
    // panel between them gets a canvas, that nearer one answers with 9.
    EXPECT_EQ(X::GetParentCanvasSortingOrder(T(leaf)), 5);
    auto* nested = panel->AddComponent<Canvas>();
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(9);
    EXPECT_EQ(X::GetParentCanvasSortingOrder(T(leaf)), 9);
    // No canvas above is not an error; the order is then 0.
    EXPECT_EQ(X::GetParentCanvasSortingOrder(T(GameObject::Create("free"))), 0);

    X::SetSortingLayer(T(panel), 3);
    EXPECT_EQ(nested->sortingLayerID(), 3);
    X::SetCanvasDistance(T(panel), 12);
    EXPECT_FLOAT_EQ(nested->planeDistance(), 12);
    auto* group = panel->AddComponent<CanvasGroup>();
    X::SetCanvasGroupAlpha(T(panel), 0.25f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
}
