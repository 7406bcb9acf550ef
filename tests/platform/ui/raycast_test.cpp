#include "event_fixture.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/mask.h"
#include "platform/ui/physics.h"

using namespace engine;
using namespace engine::ui;

using RaycastTest = EventTest;

TEST_F(RaycastTest, OverlappingGraphicsComeFrontMostFirst) {
    Canvas* low = MakeHitCanvas("low", 0);
    Canvas* high = MakeHitCanvas("high", 5);
    Target("back", low->transform());
    auto* front = Target("front", low->transform(), {20, 0});
    Target("child", front->transform(), {0, 0}, {20, 20});
    Target("popup", high->transform(), {10, 0});
    auto* silent = Target("silent", low->transform());
    // Covers the same area as "back" but is no raycast target, so it must be missing from each
    // list below.
    silent->SetRaycastTarget(false);
    Step();
    // The higher canvas first; in a canvas, later in drawing order first.
    EXPECT_EQ(Hits({660, 360}), (std::vector<std::string>{"popup", "child", "front", "back"}));
    // "back" begins at x = 590, "popup" at 600 and "front" at 610, so this point touches "back"
    // alone.
    EXPECT_EQ(Hits({595, 360}), (std::vector<std::string>{"back"}));
    EXPECT_TRUE(Hits({100, 100}).empty());

    // A nested canvas that overrides sorting draws, and is hit, by its own order.
    auto* nested = MakeRect("nested", low->transform(), {400, 400});
    auto* nc = nested->AddComponent<Canvas>();
    nc->SetOverrideSorting(true);
    nc->SetSortingOrder(9);
    // The nested canvas gets a raycaster of its own. Its order 9 beats the 5 of "high", although
    // its parent canvas has 0.
    nested->AddComponent<GraphicRaycaster>();
    Target("top", nested->transform());
    Step();
    EXPECT_EQ(Hits({660, 360}).front(), "top");
}

TEST_F(RaycastTest, FiltersAboveAGraphicDecideWhereItCanBeHit) {
    Canvas* canvas = MakeHitCanvas();
    auto* view = MakeRect("view", canvas->transform(), {100, 100});
    view->AddComponent<RectMask2D>();
    Target("wide", view->transform(), {}, {300, 100});
    Step();
    EXPECT_EQ(Hits({640, 360}), (std::vector<std::string>{"wide"}));
    // The image reaches from 490 to 790, so the point is on it, but the mask ends at 690.
    EXPECT_TRUE(Hits({740, 360}).empty());  // outside the mask

    auto* group = view->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    // The group is consulted at the time of the raycast, so no Step is needed.
    EXPECT_TRUE(Hits({640, 360}).empty());
    group->SetBlocksRaycasts(true);

    // Alpha hit test: the left half of the sprite is transparent.
    auto* tex = Object::New<Texture2D>("t", 2, 1);
    // Four bytes per pixel with alpha last: the left one is clear, the right one opaque white.
    tex->SetPixels32(2, 1, {0, 0, 0, 0, 255, 255, 255, 255});
    Image* img = Target("shape", canvas->transform(), {0, 200});
    img->SetSprite(Object::New<Sprite>("s", tex, Rect{0, 0, 2, 1}, Vector2{0.5f, 0.5f}));
    img->SetAlphaHitTestMinimumThreshold(0.5f);
    Step();
    // The shape spans 590 to 690, so 610 falls on the clear pixel and 670 on the opaque one.
    EXPECT_TRUE(Hits({610, 560}).empty());
    EXPECT_EQ(Hits({670, 560}), (std::vector<std::string>{"shape"}));
}

TEST_F(RaycastTest, OnePassOnRaycastGivesUiAndSceneHitsInOneOrderedList) {
    // The scene camera and the UI camera, which draws over it.
    auto* sceneGo = GameObject::Create("SceneCamera");
    auto* sceneCam = sceneGo->AddComponent<Camera>();
    sceneGo->AddComponent<PhysicsRaycaster>();
    auto* uiGo = GameObject::Create("_UICamera");
    auto* uiCam = uiGo->AddComponent<Camera>();
    // The higher camera depth puts the button ahead of the scene hits, even though its plane is
    // 1000 away and the box about 5.
    uiCam->SetDepth(100);
    uiCam->SetOrthographic(true);
    uiCam->SetOrthographicSize(3.6f);
    uiGo->transform()->SetPosition({0, 0, -10000});
    Canvas* canvas = MakeHitCanvas("_UIRoot");
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(uiCam);
    canvas->SetPlaneDistance(1000);
    Target("button", canvas->transform());

    auto* near = GameObject::Create("near");
    near->AddComponent<BoxCollider>();
    near->transform()->SetPosition({0, 0, 5});
    auto* far = GameObject::Create("far");
    far->AddComponent<SphereCollider>()->SetRadius(2);
    far->transform()->SetPosition({0, 0, 20});
    Step();
    EXPECT_EQ(Hits({640, 360}), (std::vector<std::string>{"button", "near", "far"}));
    EXPECT_EQ(Hits({1000, 360}), (std::vector<std::string>{}));

    // The event mask narrows the scene hits; a camera that does not see a layer cannot hit it.
    far->SetLayer(8);
    // All layers except 8, the one that "far" was just moved to.
    sceneGo->GetComponent<PhysicsRaycaster>()->SetEventMask(~(1 << 8));
    EXPECT_EQ(Hits({640, 360}), (std::vector<std::string>{"button", "near"}));
    // The camera now sees no layer, so "near" drops out too, although the event mask still admits
    // it.
    sceneCam->SetCullingMask(0);
    EXPECT_EQ(Hits({640, 360}), (std::vector<std::string>{"button"}));
}

TEST(PhysicsTest, RaysHitBoxesAndSpheresByTheirPoseAndNotFromInside) {
    engine::InstanceSet instances;  // a fresh engine; closing it destroys the scene
    engine::ManualClock clock;
    Time::SetClock(&clock);
    auto* box = GameObject::Create("box");
    auto* bc = box->AddComponent<BoxCollider>();
    bc->SetSize({2, 2, 2});
    box->transform()->SetPosition({0, 0, 10});
    box->transform()->SetLocalScale({1, 1, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_NEAR(hit.distance, 7, 1e-4);  // the box reaches 3 towards the ray
    EXPECT_NEAR(hit.normal.z, -1, 1e-4);
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 5));
    EXPECT_FALSE(Physics::Raycast({{0, 0, 10}, {0, 0, 1}}, hit));  // from inside
    box->transform()->SetEulerAngles({0, 90, 0});
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-3);  // turned: its short side faces the ray
    box->SetLayer(2);                    // "Ignore Raycast"
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    Time::SetClock(nullptr);
}
