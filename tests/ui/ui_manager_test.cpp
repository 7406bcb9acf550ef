// The UI root: what a screen gives the layout, what Start builds, layouts from descriptors,
// hanging objects under the root, and hit tests.
#include <cmath>

#include "platform/ui/canvas_scaler.h"
#include "platform/ui/raycaster.h"
#include "ui/transform_extension.h"
#include "ui/ui_manager.h"
#include "ui_assets_fixture.h"

using namespace engine;
using namespace engine::ui;
using GameClient::UIManager;

namespace {

// Tests call StartRoot instead of Start, so that one event system exists at a time and the
// inherited pointer to it stays valid.
struct UIManagerTest : UiAssetsTest {
    // Start builds its own event system: the fixture's steps aside.
    void StartRoot(int w, int h) {
        // The old event system goes before Start runs, so the current one read afterwards is the
        // one Start built.
        Object::DestroyImmediate(events->gameObject());
        // The pointer is cleared at once because the object behind it no longer exists.
        events = nullptr;
        // The resolution has to be set before Start, which works out the scale factor and the UI
        // size from it.
        Screen::SetResolution(w, h);
        UIManager::GetInstance().Start();
        // The inherited member now points to the new event system, so fixture code that uses it
        // acts on a live object.
        events = EventSystem::current();
    }
};

}  // namespace

TEST(UIManagerFit, TheScreenGivesTheScaleFactorTheUISizeAndTheMatch) {
    // The reference is 1280 x 720. A wider screen keeps the height: 2400 x 1080 gives 2400 * 720 /
    // 1080 = 1600 wide, match 1. A narrower one keeps the width: 1024 x 768 gives 768 * 1280 /
    // 1024 = 960 high, match 0. The factor is the screen's aspect over the reference's, 1.3333 /
    // 1.7778 = 0.75, and stays at 1 for wider screens.
    struct Case {
        int w, h;
        float scale, width, height, match;
    } cases[] = {
        {1280, 720, 1, 1280, 720, 0},     {2400, 1080, 1, 1600, 720, 1},
        {1024, 768, 0.75f, 1280, 960, 0}, {720, 1280, 0.31640625f, 1280, 2275.5556f, 0},  // portrait
        {0, 0, 1, 1280, 720, 0},  // no pixels yet: the reference screen
        {1920, 0, 1, 1280, 720, 0},
    };
    for (const Case& c : cases) {
        UIManager::ScreenFit fit = UIManager::FitScreen(c.w, c.h);
        EXPECT_FLOAT_EQ(fit.scaleFactor, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(fit.uiSize.x, c.width) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(fit.uiSize.y, c.height) << c.w << "x" << c.h;
        EXPECT_EQ(fit.match, c.match) << c.w << "x" << c.h;
        // A height of 0 would make the aspect ratio infinite or not a number, so the zero rows
        // must be caught before any division.
        EXPECT_TRUE(std::isfinite(fit.scaleFactor));
    }
}

TEST_F(UIManagerTest, StartBuildsTheCameraTheRootAndTheEventSystem) {
    // A screen narrower than the reference is used so that the factor and the height differ from
    // their defaults of 1 and 720.
    StartRoot(1024, 768);
    auto& ui = UIManager::GetInstance();
    Camera* camera = ui.GetCamera();
    ASSERT_NE(camera, nullptr);
    GameObject* cameraObject = camera->gameObject();
    EXPECT_EQ(cameraObject->name(), "_UICamera");
    EXPECT_EQ(camera->clearFlags(), CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->backgroundColor(), (Color{0, 0, 0, 1}));
    // The mask has only bit 5 set, matching the root's layer 5 checked below. If one changes
    // without the other, the camera no longer draws the root.
    EXPECT_EQ(camera->cullingMask(), 1 << 5);
    EXPECT_FLOAT_EQ(camera->nearClipPlane(), 0.1f);
    // The far plane must lie beyond the canvas, which is placed 1000 in front of the camera.
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 1010);
    EXPECT_TRUE(camera->orthographic());
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 3.6f);
    EXPECT_EQ(camera->depth(), 100);
    EXPECT_FALSE(camera->allowHDR());
    EXPECT_FALSE(camera->allowMSAA());
    EXPECT_EQ(cameraObject->transform()->position(), (Vector3{0, 0, -10000}));
    EXPECT_TRUE(cameraObject->dontDestroyOnLoad());

    Transform* root = ui.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->gameObject()->name(), "_UIRoot");
    EXPECT_EQ(root->gameObject()->layer(), 5);
    // As a child of the camera object, the root outlives scene changes together with it; only the
    // camera object is marked to be kept.
    EXPECT_EQ(root->parent(), cameraObject->transform());
    auto* canvas = root->gameObject()->GetComponent<Canvas>();
    EXPECT_EQ(canvas->renderMode(), RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera(), camera);
    EXPECT_EQ(canvas->planeDistance(), 1000);
    auto* scaler = root->gameObject()->GetComponent<CanvasScaler>();
    EXPECT_EQ(scaler->uiScaleMode(), CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution(), (Vector2{1280, 720}));
    // Match 0 scales by width, the same choice that FitScreen makes for 1024 x 768.
    EXPECT_EQ(scaler->matchWidthOrHeight(), 0);

    float w = 0, h = 0, factor = 0;
    ui.GetFullScreenUISize(w, h);
    ui.GetUIScaleFactor(factor);
    // These are the FitScreen figures for this screen, so Start has stored its result and the
    // getters hand it out.
    EXPECT_FLOAT_EQ(w, 1280);
    EXPECT_FLOAT_EQ(h, 960);
    EXPECT_FLOAT_EQ(factor, 0.75f);

    GameObject* eventObject = GameObject::Find("_EventSystem");
    ASSERT_NE(eventObject, nullptr);
    EXPECT_NE(eventObject->GetComponent<EventSystem>(), nullptr);
    EXPECT_NE(eventObject->GetComponent<StandaloneInputModule>(), nullptr);
    EXPECT_TRUE(eventObject->dontDestroyOnLoad());

    // A scene change leaves all three.
    SceneManager::LoadEmptyScene();
    // The frame lets the scene change finish before the objects are looked up again.
    Step();
    EXPECT_NE(ui.GetCamera(), nullptr);
    EXPECT_NE(ui.root(), nullptr);
    EXPECT_NE(GameObject::Find("_EventSystem"), nullptr);
}

TEST_F(UIManagerTest, AScreenWithoutPixelsGetsTheReferenceLayoutAndAWarning) {
    StartRoot(0, 0);
    // All three start at 0, so the expected values can only come from the getters.
    float w = 0, h = 0, factor = 0;
    UIManager::GetInstance().GetFullScreenUISize(w, h);
    UIManager::GetInstance().GetUIScaleFactor(factor);
    EXPECT_EQ(factor, 1);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The fallback is not silent: the layout looks normal, and the warning is what tells that the
    // screen had no size.
    EXPECT_TRUE(Logged(LogType::Warning, "the screen reports 0 x 0 pixels"));
}

TEST_F(UIManagerTest, AddToUIRootKeepsTheLocalPoseAndGivesACanvasItsOwnSorting) {
    StartRoot(1280, 720);
    auto& ui = UIManager::GetInstance();
    // The position and scale are deliberately not the defaults, so a call that reset them, or kept
    // the world pose instead, would show up below.
    GameObject* plain = MakeRect("plain", nullptr, {50, 50}, {30, 40});
    plain->transform()->SetLocalScale({2, 2, 2});
    ui.AddToUIRoot(plain->transform());
    EXPECT_EQ(plain->transform()->parent(), ui.root());
    EXPECT_EQ(RT(plain)->anchoredPosition(), (Vector2{30, 40}));
    EXPECT_EQ(plain->transform()->localScale(), (Vector3{2, 2, 2}));
    // An object without a canvas must not be given one, as it is meant to draw as part of the
    // root's canvas.
    EXPECT_EQ(plain->GetComponent<Canvas>(), nullptr);

    auto* layered = MakeCanvas("layered");
    ui.AddToUIRoot(layered->transform());
    // A canvas nested in another follows its parent's order unless it overrides sorting, so its
    // own order would otherwise have no effect.
    EXPECT_TRUE(layered->overrideSorting());
    EXPECT_EQ(layered->worldCamera(), ui.GetCamera());
    EXPECT_THROW(ui.AddToUIRoot(nullptr), std::invalid_argument);
}

TEST_F(UIManagerTest, RaycastGivesTheFrontMostObjectUnderThePoint) {
    StartRoot(1280, 720);
    auto& ui = UIManager::GetInstance();
    // Rectangles sit around the centre, (640, 360). This one reaches 200 pixels to each side,
    // "front" 50, and "popup" covers 75 to 125 pixels right of the centre.
    GameObject* back = MakeRect("back", ui.root(), {400, 400});
    back->AddComponent<Image>();
    GameObject* front = MakeRect("front", ui.root(), {100, 100});
    front->AddComponent<Image>();
    // This canvas fills the screen but has no graphic, so it must not block the objects behind it;
    // only its popup can be hit.
    GameObject* over = MakeRect("over", ui.root(), {1280, 720});
    over->AddComponent<Canvas>();
    over->AddComponent<GraphicRaycaster>();
    ui.AddToUIRoot(over->transform());
    // The order of 10 counts against the root because AddToUIRoot has just turned on the canvas's
    // own sorting.
    over->GetComponent<Canvas>()->SetSortingOrder(10);
    GameObject* popup = MakeRect("popup", over->transform(), {50, 50}, {100, 0});
    popup->AddComponent<Image>();
    Step();
    EXPECT_EQ(ui.Raycast(640, 360), front);
    // 150 pixels right of the centre is past both "front" and "popup", which leaves "back".
    EXPECT_EQ(ui.Raycast(640 + 150, 360), back);
    EXPECT_EQ(ui.Raycast(640 + 100, 360), popup);  // a canvas sorted above wins
    // The corner lies inside the full-size "over" rectangle, yet nothing there can be hit, so the
    // result is null.
    EXPECT_EQ(ui.Raycast(5, 5), nullptr);
}

TEST_F(UIManagerTest, CreateLayoutInstantiatesALoadedDescriptorWithItsSprites) {
    StartRoot(1280, 720);
    std::string atlas = Atlas("atlas.ab", {"icon_ok", "icon_no"});
    std::string layout = Bundle("layout.ab", {
                                                 {"view", "Prefab",
                                                  R"({"root": {"name": "View", "transform": {"type": "RectTransform"},
            "children": [{"name": "Panel", "transform": {"type": "RectTransform"},
                          "children": [{"name": "Icon", "transform": {"type": "RectTransform"},
                                        "components": [{"type": "Image"}]},
                                       {"name": "Mark", "transform": {"type": "RectTransform"},
                                        "components": [{"type": "Image"}]}]}]}})"},
                                                 {"view_desc", "UIPrefabDesc", R"({"prefab": {"asset": "view"},
            "spriteInfos": [{"path": "Panel/Icon", "atlasBundle": ")" + atlas + R"(", "sprite": "icon_ok"},
                            {"path": "Panel/Gone", "atlasBundle": ")" + atlas + R"(", "sprite": "icon_no"},
                            {"path": "Panel/Mark", "atlasBundle": ")" + atlas + R"(", "sprite": "icon_no"}],
            "transformPaths": [{"name": "Icon", "path": "Panel/Mark"}, {"name": "Icon", "path": "Panel/Icon"}]})"},
                                             });
    auto& ui = UIManager::GetInstance();

    // The pointer starts as a non-null value that must never be read through. Finding it null
    // afterwards proves that a failed call writes the output too.
    UIPrefabDesc* desc = reinterpret_cast<UIPrefabDesc*>(1);
    // The bundle has been written but not loaded, and CreateLayout does not load it: the caller
    // must have the descriptor in first.
    EXPECT_EQ(ui.CreateLayout(layout, "view_desc", desc), nullptr);  // not loaded yet
    EXPECT_EQ(desc, nullptr);

    // Only the layout needs loading here, as the Atlas helper has already loaded the sprites'
    // bundle.
    ASSERT_TRUE(Load(layout, "view_desc"));
    Transform* root = ui.CreateLayout(layout, "view_desc", desc);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(desc, nullptr);
    // The suffix shows that the result is a new instance and not the loaded prefab itself.
    EXPECT_EQ(root->gameObject()->name(), "View(Clone)");
    Image* icon = root->Find("Panel/Icon")->gameObject()->GetComponent<Image>();
    Image* mark = root->Find("Panel/Mark")->gameObject()->GetComponent<Image>();
    ASSERT_NE(icon->sprite(), nullptr);
    EXPECT_EQ(icon->sprite()->name(), "icon_ok");
    ASSERT_NE(mark->sprite(), nullptr);  // the missing element before it was passed over
    EXPECT_EQ(mark->sprite()->name(), "icon_no");
    // "Icon" is listed twice, first for Panel/Mark and then for Panel/Icon, and the lookup gives
    // the second path.
    EXPECT_EQ(desc->GetTransformPath("Icon"), "Panel/Icon");  // a later entry replaces an earlier

    // CreateLayout does not place the new layout under the root; that takes this separate call.
    ui.AddToUIRoot(root);
    EXPECT_EQ(root->parent(), ui.root());
}
