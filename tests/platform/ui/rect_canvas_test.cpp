/*
 * Checks where rectangles and canvases end up, with numbers that follow from a 1280 x 720 screen
 * unless a test changes it. The first tests set anchors, pivot, size and parent on bare rectangles
 * and read the result straight back. The scaler and camera tests call Step before reading the
 * fitted canvas, whereas nesting, sorting and reparenting are expected to show at once.
 */
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

using RectCanvasTest = UiTest;

TEST_F(RectCanvasTest, AnchorsPivotAndSizePlaceTheRectangleInItsParent) {
    auto* parent = MakeRect("p", nullptr, {400, 200});
    auto* child = MakeRect("c", parent->transform(), {100, 50}, {10, 20});
    RectTransform* c = RT(child);
    // rect is measured from the pivot, here the centre, so it starts at minus half the size and
    // the position does not show in it.
    EXPECT_EQ(c->rect(), (Rect{-50, -25, 100, 50}));
    ExpectNear(c->localPosition(), {10, 20, 0});

    // Anchored at the parent's upper-right corner with the pivot on the child's own corner.
    c->SetAnchorMin({1, 1});
    c->SetAnchorMax({1, 1});
    // The parent spans -200..200 by -100..100, so its corner is (200, 100). With no offset the
    // child reaches 100 left and 50 down from there, to (100, 50).
    c->SetPivot({1, 1});
    c->SetAnchoredPosition({0, 0});
    ExpectNear(c->localPosition(), {200, 100, 0});
    auto corners = c->GetWorldCorners();
    ExpectNear(corners[0], {100, 50, 0});   // bottom-left
    ExpectNear(corners[2], {200, 100, 0});  // top-right

    // Offsets move one edge and keep the other.
    c->SetOffsetMin({-120, -80});
    // Offsets are measured from the anchors: the lower-left corner goes to (-120, -80), the
    // upper-right one stays at (0, 0), and the size is the difference.
    EXPECT_EQ(c->sizeDelta(), (Vector2{120, 80}));
    EXPECT_EQ(c->offsetMax(), (Vector2{0, 0}));
}

TEST_F(RectCanvasTest, StretchedChildrenFollowTheirParentAndKeepTheirAnchoredPosition) {
    auto* parent = MakeRect("p", nullptr, {400, 200});
    auto* child = MakeRect("c", parent->transform(), {-20, -20}, {5, 0});
    RectTransform* c = RT(child);
    // With the anchors apart, sizeDelta is added to the span between them: 400 - 20 = 380, later
    // 600 - 20 = 580.
    c->SetAnchorMin({0, 0});
    c->SetAnchorMax({1, 1});
    EXPECT_EQ(c->rect().width, 380);
    auto* grand = MakeRect("g", child->transform(), {0, 0});
    // Stretched over the child's lower half. Once the child is 280 high, that half runs from -140
    // to 0, so the height is 140 and the centre -70.
    RT(grand)->SetAnchorMin({0, 0});
    RT(grand)->SetAnchorMax({1, 0.5f});
    RT(parent)->SetSizeDelta({600, 300});
    EXPECT_EQ(c->rect().width, 580);
    EXPECT_EQ(c->rect().height, 280);
    EXPECT_EQ(c->anchoredPosition(), (Vector2{5, 0}));
    EXPECT_EQ(RT(grand)->rect().height, 140);
    ExpectNear(RT(grand)->localPosition(), {0, -70, 0});
}

TEST_F(RectCanvasTest, ReparentingKeepsTheLocalPoseAndReplaceTransformKeepsTheHierarchy) {
    auto* parent = MakeRect("p", nullptr, {400, 200});
    auto* plain = GameObject::Create("plain");
    auto* kid = GameObject::Create("kid");
    kid->transform()->SetParent(plain->transform(), false);
    plain->transform()->SetParent(parent->transform(), false);
    plain->transform()->SetLocalPosition({7, 8, 9});
    // The new transform must take over parent, children and local position. Its anchors are at the
    // parent's centre, so the anchored position is the same (7, 8).
    auto* rt = plain->ReplaceTransform<RectTransform>();
    EXPECT_EQ(rt->parent(), parent->transform());
    EXPECT_EQ(rt->GetChild(0), kid->transform());
    ExpectNear(rt->localPosition(), {7, 8, 9});
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{7, 8}));
    EXPECT_EQ(rt->anchoredPosition3D(), (Vector3{7, 8, 9}));

    auto* other = MakeRect("o", nullptr, {50, 50});
    RT(other)->SetAnchorMin({0, 0});
    RT(other)->SetAnchorMax({0, 0});
    // Reparenting keeps the local position and recomputes the anchored one; resizing a parent does
    // the reverse. The parent's lower-left corner is (-200, -100), so local (0, 0) lies (200, 100)
    // from it.
    other->transform()->SetParent(parent->transform(), false);
    ExpectNear(other->transform()->localPosition(), {0, 0, 0});
    EXPECT_EQ(RT(other)->anchoredPosition(), (Vector2{200, 100}));  // from the parent's lower-left corner
}

TEST_F(RectCanvasTest, ScalerScalesWithTheScreenByTheMatchFactor) {
    struct Case {
        int w, h;
        float match;
        float scale, width, height;
    };
    // Match 0 scales by width / 1280, match 1 by height / 720, and the canvas measures the screen
    // divided by the scale: 1080 / 720 = 1.5, and 2400 / 1.5 = 1600 wide.
    const Case cases[] = {{1280, 720, 0, 1, 1280, 720},
                          {2400, 1080, 1, 1.5f, 1600, 720},
                          {1024, 768, 0, 0.8f, 1280, 960},
                          {1024, 768, 1, 768.0f / 720, 1024 / (768.0f / 720), 720}};
    for (const Case& c : cases) {
        Screen::SetResolution(c.w, c.h);
        Canvas* canvas = MakeCanvas();
        auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
        scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({1280, 720});
        scaler->SetMatchWidthOrHeight(c.match);
        Step();
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
        Rect r = canvas->rectTransform()->rect();
        EXPECT_NEAR(r.width, c.width, 1e-2);
        EXPECT_NEAR(r.height, c.height, 1e-2);
        ExpectNear(canvas->transform()->position(), {c.w / 2.0f, c.h / 2.0f, 0});
        Object::DestroyImmediate(canvas->gameObject());
    }
}

TEST_F(RectCanvasTest, ACameraCanvasFillsItsCamerasViewAtThePlaneDistance) {
    auto* camGo = GameObject::Create("_UICamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    // This is half the view's height: 7.2 units over 720 pixels give the canvas scale of 0.01.
    cam->SetOrthographicSize(3.6f);
    camGo->transform()->SetPosition({0, 0, -10000});
    Canvas* canvas = MakeCanvas("_UIRoot");
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(1000);
    canvas->transform()->SetParent(camGo->transform(), true);
    Step();
    EXPECT_EQ(canvas->eventCamera(), cam);
    ExpectNear(canvas->transform()->position(), {0, 0, -9000});
    EXPECT_NEAR(canvas->transform()->lossyScale().x, 0.01f, 1e-6);
    auto corners = canvas->rectTransform()->GetWorldCorners();
    Vector3 s = cam->WorldToScreenPoint(corners[2]);
    EXPECT_NEAR(s.x, 1280, 1e-2);
    EXPECT_NEAR(s.y, 720, 1e-2);

    // A UI point in reference units lands where the camera shows it.
    auto* button = MakeRect("b", canvas->transform(), {100, 40}, {320, 0});
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(RT(button), {960, 360}, cam, local));
    EXPECT_NEAR(local.x, 0, 1e-2);
    // The button is centred at 640 + 320 = 960 and 100 wide, so it covers x from 910 to 1010.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(RT(button), {1000, 370}, cam));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(RT(button), {1020, 370}, cam));
}

TEST_F(RectCanvasTest, NestedCanvasesTakeTheirRootsScaleAndSortingUnlessTheyOverride) {
    Canvas* root = MakeCanvas();
    root->SetSortingOrder(3);
    root->SetScaleFactor(2);
    auto* inner = MakeRect("inner", root->transform());
    Canvas* nested = inner->AddComponent<Canvas>();
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root);
    EXPECT_EQ(nested->scaleFactor(), 2);
    EXPECT_EQ(nested->sortingOrder(), 3);
    // The 10 is stored but the root's 3 is reported until overriding is turned on.
    nested->SetSortingOrder(10);
    EXPECT_EQ(nested->sortingOrder(), 3);
    nested->SetOverrideSorting(true);
    EXPECT_EQ(nested->sortingOrder(), 10);
    EXPECT_EQ(nested->sortingRoot(), nested);
    EXPECT_EQ(root->rectTransform()->rect().width, 640);

    // A graphic draws on the nearest enabled canvas at or above it.
    auto* image = MakeRect("image", inner->transform())->AddComponent<Image>();
    auto* own = inner->AddComponent<Image>();
    EXPECT_EQ(image->canvas(), nested);
    EXPECT_EQ(own->canvas(), nested);
    // Takes effect without a Step, even for the image on the same object as the disabled canvas.
    nested->SetEnabled(false);
    EXPECT_EQ(image->canvas(), root);
    EXPECT_EQ(own->canvas(), root);
}

TEST_F(RectCanvasTest, ALayoutWhoseRootCanvasIsHungUnderAnotherCanvasGetsItsAuthoredRectangleBack) {
    Canvas* root = MakeCanvas("_UIRoot");
    // A layout made on its own first: while it is a root canvas it is sized to the screen.
    auto* layout = engine::GameObject::Create("Layout");
    auto* rt = layout->ReplaceTransform<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    layout->AddComponent<Canvas>();
    EXPECT_EQ(rt->sizeDelta(), (engine::Vector2{1280, 720}));
    rt->SetParent(root->transform(), false);
    EXPECT_EQ(rt->anchorMin(), (engine::Vector2{0, 0}));
    EXPECT_EQ(rt->anchorMax(), (engine::Vector2{1, 1}));
    // Had the 1280 x 720 stayed as sizeDelta, the stretched anchors would add it to the parent's
    // size and give 2560 x 1440.
    EXPECT_EQ(rt->sizeDelta(), (engine::Vector2{0, 0}));
    Step();
    auto r = rt->rect();
    EXPECT_FLOAT_EQ(r.width, 1280);
    EXPECT_FLOAT_EQ(r.height, 720);
    EXPECT_NEAR(rt->position().x, root->transform()->position().x, 1e-3);
}
