/*
 * Checks what graphics hand to their canvas renderers, such as vertices, clip rects and inherited
 * alpha, and in the last test the pixels painted. Each test builds a small hierarchy, changes a
 * property and calls Step, whose canvas pass rebuilds what was marked dirty. The renderer holds
 * the result of the last pass, so a new mesh shows there only after the next Step. Vertex
 * positions are relative to the image's centre, and in a plain quad vertex 0 is the bottom left
 * and vertex 2 the top right.
 */
#include "platform/render/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/mesh_effect.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Lifts every vertex by one unit and records each call.
struct Lift : UIBehaviour, IMeshModifier {
    // Counts mesh builds, since the modifier runs once for each: an unchanged count after a Step
    // proves that the mesh was not rebuilt.
    int calls = 0;
    void ModifyMesh(VertexHelper& vh) override {
        ++calls;
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            UIVertex v;
            vh.PopulateUIVertex(v, i);
            v.position.y += 1;
            vh.SetUIVertex(v, i);
        }
    }
};

struct GraphicTest : UiTest {
    Image* MakeImage(const char* name, Transform* parent, Vector2 size = {100, 100}, Vector2 pos = {}) {
        return MakeRect(name, parent, size, pos)->AddComponent<Image>();
    }
    Sprite* MakeSprite(int w, int h, Rect rect) {
        auto* t = Object::New<Texture2D>("tex", w, h);
        return Object::New<Sprite>("s", t, rect, Vector2{0.5f, 0.5f});
    }
};
}  // namespace

TEST_F(GraphicTest, DirtyGraphicsRebuildInTheCanvasPassThroughTheirMeshModifiers) {
    Canvas* canvas = MakeCanvas();
    Image* img = MakeImage("img", canvas->transform(), {100, 50});
    auto* lift = img->gameObject()->AddComponent<Lift>();
    int changed = 0;
    uint64_t id = img->RegisterDirtyVerticesCallback([&] { ++changed; });
    EXPECT_TRUE(img->verticesDirty());
    Step();
    ASSERT_EQ(img->canvasRenderer().vertices().size(), 4u);
    // A 100 x 50 image has its bottom left at (-50, -25); the modifier's one unit makes that -24.
    EXPECT_EQ(img->canvasRenderer().vertices()[0].position, (Vector3{-50, -24, 0}));  // lifted
    EXPECT_EQ(img->canvasRenderer().GetMaterial(0), Graphic::defaultGraphicMaterial());
    EXPECT_EQ(img->canvasRenderer().texture(), Texture2D::whiteTexture());
    Step();
    EXPECT_EQ(lift->calls, 1);  // nothing changed: nothing rebuilt

    img->SetColor({1, 0, 0, 1});
    EXPECT_EQ(changed, 1);  // the callback runs when the vertices are marked
    Step();
    EXPECT_EQ(lift->calls, 2);
    EXPECT_EQ(img->canvasRenderer().vertices()[0].color, (Color32{255, 0, 0, 255}));
    img->UnregisterDirtyVerticesCallback(id);
    img->SetColor({0, 1, 0, 1});
    EXPECT_EQ(changed, 1);
    RT(img->gameObject())->SetSizeDelta({10, 10});  // a new size rebuilds too
    Step();
    EXPECT_EQ(img->canvasRenderer().vertices()[2].position, (Vector3{5, 6, 0}));
}

TEST_F(GraphicTest, OutlineAddsFourMovedCopiesBeforeTheOriginal) {
    Canvas* canvas = MakeCanvas();
    Image* img = MakeImage("img", canvas->transform(), {10, 10});
    // Half alpha is 127.5 of 255 and is stored as 127, the alpha expected of the copies below.
    img->SetColor({1, 1, 1, 0.5f});
    auto* outline = img->gameObject()->AddComponent<Outline>();
    outline->SetEffectColor({0, 0, 1, 1});
    outline->SetEffectDistance({2, 3});
    Step();
    const auto& v = img->canvasRenderer().vertices();
    ASSERT_EQ(v.size(), 30u);  // 5 copies of the 6-vertex triangle list
    // The first copy is moved by (2, 3), taking the corner (-5, -5) to (-3, -2). Four copies of 6
    // vertices put the original at index 24.
    EXPECT_EQ(v[0].position, (Vector3{-3, -2, 0}));
    EXPECT_EQ(v[0].color, (Color32{0, 0, 255, 127}));  // the graphic's alpha applies
    EXPECT_EQ(v[24].position, (Vector3{-5, -5, 0}));   // the original last
    outline->SetEnabled(false);
    Step();
    EXPECT_EQ(img->canvasRenderer().vertices().size(), 4u);
}

TEST_F(GraphicTest, DrawingOrderClippingAndGroupAlphaComeFromTheHierarchy) {
    Canvas* canvas = MakeCanvas();
    auto* view = MakeRect("view", canvas->transform(), {200, 100});
    // The mask shows x -100 to 100. The images at 0, 100 and 300 are 50 wide, so the second spans
    // 75 to 125 and is cut, while the third starts at 275 and is culled.
    view->AddComponent<RectMask2D>();
    Image* inside = MakeImage("inside", view->transform(), {50, 50});
    Image* partly = MakeImage("partly", view->transform(), {50, 50}, {100, 0});
    Image* outside = MakeImage("outside", view->transform(), {50, 50}, {300, 0});
    Image* free = MakeImage("free", canvas->transform(), {50, 50}, {300, 0});
    auto* group = view->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    Step();
    EXPECT_EQ(inside->depth(), 0);
    EXPECT_EQ(partly->depth(), 1);
    EXPECT_EQ(outside->depth(), -1);  // culled: not drawn, not hit
    EXPECT_TRUE(outside->canvasRenderer().cull());
    // The culled image uses up no number, and the view has no graphic of its own, so the count
    // goes 0, 1, 2.
    EXPECT_EQ(free->depth(), 2);
    EXPECT_TRUE(partly->canvasRenderer().hasRectClipping());
    EXPECT_EQ(partly->canvasRenderer().clipRect(), (Rect{-100, -50, 200, 100}));
    EXPECT_FALSE(free->canvasRenderer().hasRectClipping());
    EXPECT_FLOAT_EQ(inside->canvasRenderer().inheritedAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(free->canvasRenderer().inheritedAlpha(), 1.0f);

    // Moving the view brings the hidden image in; a disabled mask clips nothing.
    RT(outside->gameObject())->SetAnchoredPosition({0, 0});
    Step();
    EXPECT_GE(outside->depth(), 0);
    view->GetComponent<RectMask2D>()->SetEnabled(false);
    Step();
    EXPECT_FALSE(partly->canvasRenderer().hasRectClipping());
    // Disabling drops the depth at once, with no pass needed.
    outside->SetEnabled(false);
    EXPECT_EQ(outside->depth(), -1);
}

TEST_F(GraphicTest, ImageMeshesFollowTheirType) {
    Canvas* canvas = MakeCanvas();
    Sprite* sprite = MakeSprite(200, 100, {0, 0, 100, 50});  // the left half of the texture
    Image* img = MakeImage("img", canvas->transform(), {200, 200});
    img->SetSprite(sprite);
    Step();
    auto v = img->canvasRenderer().vertices();
    ASSERT_EQ(v.size(), 4u);
    // The sprite covers 100 of 200 by 50 of 100 pixels, so its far corner is at (0.5, 0.5).
    EXPECT_EQ(v[2].uv0, (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(img->canvasRenderer().texture(), sprite->texture());

    // A 2:1 sprite in a 200 x 200 rectangle keeps the full width and takes half the height, 100.
    img->SetPreserveAspect(true);
    Step();
    v = img->canvasRenderer().vertices();
    EXPECT_EQ(v[0].position, (Vector3{-100, -50, 0}));
    EXPECT_EQ(v[2].position, (Vector3{100, 50, 0}));

    sprite->SetBorder({10, 10, 10, 10});
    img->SetType(Image::Type::Sliced);
    img->SetFillCenter(false);
    Step();
    // The borders cut the sprite into 3 x 3 patches of four vertices each; without the centre 8
    // remain.
    EXPECT_EQ(img->canvasRenderer().vertices().size(), 8u * 4);

    img->SetType(Image::Type::Filled);
    img->SetFillMethod(Image::FillMethod::Horizontal);
    // Origin 1 fills from the right: a quarter of 200 units is 50, so the mesh starts at 100 - 50
    // = 50. Its left edge lies three quarters into the sprite, at u 0.75 * 0.5 = 0.375.
    img->SetFillOrigin(1);
    img->SetFillAmount(0.25f);
    img->SetPreserveAspect(false);
    Step();
    v = img->canvasRenderer().vertices();
    EXPECT_EQ(v[0].position.x, 50);  // the right quarter
    EXPECT_FLOAT_EQ(v[0].uv0.x, 0.375f);

    img->SetFillMethod(Image::FillMethod::Radial360);
    img->SetFillOrigin(2);  // from the top, clockwise: a quarter is the upper-right square
    Step();
    v = img->canvasRenderer().vertices();
    ASSERT_EQ(v.size(), 4u);  // centre, top middle, top-right corner, right middle
    EXPECT_EQ(v[0].position, (Vector3{0, 0, 0}));
    EXPECT_NEAR(v[1].position.x, 0, 1e-4);
    EXPECT_EQ(v[2].position, (Vector3{100, 100, 0}));
    EXPECT_NEAR(v[3].position.y, 0, 1e-3);
    img->SetFillAmount(0);
    Step();
    EXPECT_TRUE(img->canvasRenderer().vertices().empty());

    img->SetType(Image::Type::Simple);
    img->SetNativeSize();
    EXPECT_EQ(RT(img->gameObject())->sizeDelta(), (Vector2{100, 50}));
}

TEST_F(GraphicTest, CanvasesPaintTheirGraphicsIntoTheFrameBufferForScreenshots) {
    // The frame buffer is static, so pixels of an earlier test could otherwise still be there.
    FrameBuffer::Clear();
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0, 0, 0, 1});
    Canvas* canvas = MakeCanvas();
    auto* view = MakeRect("view", canvas->transform(), {100, 100});
    view->AddComponent<RectMask2D>();
    // On screen the mask shows 590 to 690 across and 310 to 410 up, and this image covers 490 to
    // 790 and 335 to 385. So x 700 is on the image but outside the mask, and y 390 is inside the
    // mask but above the image.
    Image* red = MakeImage("red", view->transform(), {300, 50});
    red->SetColor({1, 0, 0, 1});
    Image* faint = MakeImage("faint", canvas->transform(), {50, 50}, {300, 0});
    faint->SetColor({0, 1, 0, 1});
    faint->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Step();
    EXPECT_EQ(FrameBuffer::GetPixel(640, 360), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(FrameBuffer::GetPixel(700, 360), (Color32{0, 0, 0, 255}));  // cut by the mask
    EXPECT_EQ(FrameBuffer::GetPixel(640, 390), (Color32{0, 0, 0, 255}));  // above the image
    EXPECT_EQ(FrameBuffer::GetPixel(940, 360).g, 127);                    // half the group's alpha
    auto* shot = Object::New<Texture2D>("shot", 1280, 720);
    shot->ReadPixels({0, 0, 1280, 720}, 0, 0);
    EXPECT_EQ(shot->GetPixel32(640, 360), (Color32{255, 0, 0, 255}));
}
