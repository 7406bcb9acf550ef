// Camera operations, and the canvas position of a scene object seen through a canvas's camera.
#include <cmath>
#include <limits>

#include "ops_fixture.h"
#include "platform/engine/time.h"
#include "platform/render/camera.h"
#include "ui/camera_extension.h"

using namespace engine;
using namespace engine::ui;
using C = CameraExtension;

namespace {

// A perspective camera at the origin looking along +z, 60 degrees high, on a 1280 x 720 screen:
// at 10 units ahead one pixel spans tan(30°) × 10 / 360 units.
struct CameraTest : OpsTest {
    void SetUp() override {
        OpsTest::SetUp();
        camera = GameObject::Create("eye")->AddComponent<Camera>();
    }
    // A world-space rectangle 2 x 2 units, 10 units ahead, facing the camera.
    RectTransform* Board() {
        GameObject* go = GameObject::Create("board");
        auto* rect = go->ReplaceTransform<RectTransform>();
        rect->SetSizeDelta({2, 2});
        rect->SetPosition({0, 0, 10});
        return rect;
    }
    static constexpr float kUnitsPerPixelAt10 = 0.57735027f * 10 / 360;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(CameraTest, ScreenAndWorldPoints) {
    float x = 0, y = 0;
    C::WorldToScreenPos(camera, 0, 0, 10, x, y);
    EXPECT_NEAR(x, 640, 1e-3);
    EXPECT_NEAR(y, 360, 1e-3);
    C::WorldToScreenPos(camera, 36 * kUnitsPerPixelAt10, 0, 10, x, y);
    EXPECT_NEAR(x, 676, 1e-2);

    // Back from the screen at the near clip plane's depth.
    C::ScreenToWorldPos(camera, 676, 360, x, y);
    Vector3 expected = camera->ScreenToWorldPoint({676, 360, camera->nearClipPlane()});
    EXPECT_NEAR(x, expected.x, 1e-5);
    EXPECT_NEAR(x, 36 * 0.57735027f * 0.3f / 360, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);

    Ray ray = C::ScreenPointToRay(camera, 640, 360);
    EXPECT_TRUE(Near(ray.direction, {0, 0, 1}));
    EXPECT_NEAR(ray.origin.z, camera->nearClipPlane(), 1e-5);
}

TEST_F(CameraTest, ScreenPointsOnAUIRectangle) {
    RectTransform* board = Board();
    float x = 9, y = 9;
    C::ScreenToUIPos(camera, board, 676, 360, x, y);
    EXPECT_NEAR(x, 36 * kUnitsPerPixelAt10, 1e-4);
    EXPECT_NEAR(y, 0, 1e-4);
    EXPECT_TRUE(C::IsTouchInsideUI(camera, board, 676, 360));
    EXPECT_FALSE(C::IsTouchInsideUI(camera, board, 740, 360));

    // A ray that runs along the rectangle's plane misses it: (0, 0), no flag.
    board->SetLocalEulerAngles({0, 90, 0});
    x = y = 9;
    C::ScreenToUIPos(camera, board, 700, 400, x, y);
    EXPECT_EQ((Vector2{x, y}), (Vector2{0, 0}));
    EXPECT_THROW(C::ScreenToUIPos(camera, nullptr, 0, 0, x, y), std::invalid_argument);
}

TEST_F(CameraTest, GroundDirectionsFollowTheCameraAndVanishWhenZero) {
    camera->transform()->SetLocalEulerAngles({30, 90, 0});  // looking down along +x; right is -z
    struct Case {
        float x, z;
        Vector2 expected;
    };
    // (1, 1): right (0, 0, -1) plus forward (cos 30°, -sin 30°, 0), flattened and made unit.
    const float n = std::sqrt(0.75f + 1);
    for (const Case& c :
         {Case{0, 0, {0, 0}}, Case{1, 0, {0, -1}}, Case{0, 2, {1, 0}}, Case{1, 1, {std::sqrt(0.75f) / n, -1 / n}}}) {
        float rx = 9, rz = 9;
        C::CameraToWorldDir2D(camera, c.x, c.z, rx, rz);
        EXPECT_NEAR(rx, c.expected.x, 1e-5) << c.x << "," << c.z;
        EXPECT_NEAR(rz, c.expected.y, 1e-5) << c.x << "," << c.z;
    }
}

TEST_F(CameraTest, TheSceneUIDistanceFillsTheFieldOfView) {
    Screen::SetResolution(720, 1280);
    EXPECT_NEAR(C::GetSceneUIDistance(camera, 0.01f), 11.085f, 1e-3);
}

TEST_F(CameraTest, TheTimeScaleIsTheEnginesAndMustBeANumberOfZeroOrMore) {
    C::SetTimeScale(camera, 0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_THROW(C::SetTimeScale(camera, bad), std::invalid_argument);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    }
    C::SetTimeScale(camera, 1);
}

TEST_F(CameraTest, ASceneObjectOnACanvasSeenThroughItsCamera) {
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(10);
    Canvas::ForceUpdateCanvases();
    auto* canvasRect = static_cast<RectTransform*>(canvas->transform());
    GameObject* marker = GameObject::Create("marker");
    marker->transform()->SetPosition(canvasRect->TransformPoint({100, 50, 0}));
    float x = 0, y = 0;
    X::TransformToCanvasLocalPosition(marker->transform(), canvas, x, y);
    EXPECT_NEAR(x, 100, 0.05);
    EXPECT_NEAR(y, 50, 0.05);

    canvas->SetWorldCamera(nullptr);
    EXPECT_THROW(X::TransformToCanvasLocalPosition(marker->transform(), canvas, x, y), std::invalid_argument);
    EXPECT_THROW(X::TransformToCanvasLocalPosition(marker->transform(), nullptr, x, y), std::invalid_argument);
}
