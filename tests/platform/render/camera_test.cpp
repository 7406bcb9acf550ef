/*
 * Places cameras in a small scene and checks their projection maths and the pixels they leave in
 * the frame buffer. The screen is 1280 by 720 and MakeCamera gives each camera a plain background,
 * so a pixel's colour tells which camera drew there last. Projection results can be read at once,
 * while drawing happens in Step. Effect notes the render callbacks in the fixture's log and can
 * decline to write its output.
 */
#include <cmath>

#include "engine_fixture.h"
#include "platform/render/camera.h"

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Alpha is left out of the comparison.
bool Same(Color32 c, Color32 d) { return c.r == d.r && c.g == d.g && c.b == d.b; }

// Records the render calls a camera makes on the components of its object.
struct Effect : MonoBehaviour, ICameraPreRender, ICameraImageEffect {
    // Points to the fixture's log and must be set before the first Step, since both callbacks
    // write through it.
    std::vector<std::string>* log = nullptr;
    bool copy = true;
    void OnPreRender() override { log->push_back("pre"); }
    void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
        // A null destination stands for the screen.
        log->push_back(destination ? "image->texture" : "image->screen");
        if (copy) Graphics::Blit(source, destination);
    }
};

struct CameraTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        // The frame buffer is static, so it is cleared to keep pixels of an earlier test out. The
        // checks for a black screen rest on this.
        FrameBuffer::Clear();
    }
    Camera* MakeCamera(const char* name, Color background, float depth = 0) {
        auto* c = GameObject::Create(name)->AddComponent<Camera>();
        c->SetClearFlags(CameraClearFlags::SolidColor);
        c->SetBackgroundColor(background);
        c->SetDepth(depth);
        return c;
    }
    std::vector<std::string> log;
};
}  // namespace

TEST_F(CameraTest, OrthographicUiCameraMapsItsViewOntoTheScreen) {
    auto* cam = GameObject::Create("_UICamera")->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(720 * 0.5f / 100);  // 3.6
    cam->transform()->SetPosition({0, 0, -10000});
    // The view is 3.6 units high on either side of the centre and, at 1280:720, 6.4 wide. The z of
    // a screen point is the distance from the camera: -9000 - (-10000) = 1000.
    ExpectNear(cam->WorldToScreenPoint({0, 0, -9000}), {640, 360, 1000});
    ExpectNear(cam->WorldToScreenPoint({6.4f, 3.6f, -9000}), {1280, 720, 1000});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 1000}), {-6.4f, -3.6f, -9000});
    Ray ray = cam->ScreenPointToRay({1280, 360, 0});
    ExpectNear(ray.direction, {0, 0, 1});
    // The ray starts on the near plane, 0.3 in front of the camera, and not at the camera itself.
    ExpectNear(ray.origin, {6.4f, 0, -10000 + 0.3f});
}

TEST_F(CameraTest, PerspectiveProjectionRoundTripsAndFollowsTheCameraPose) {
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->SetFieldOfView(90);
    Vector3 s = cam->WorldToScreenPoint({1, 0.5f, 1});
    // With a 90 degree field of view, half the view's height at distance 1 is 1, and half its
    // width is 16/9. So x is 640 + 360 = 1000 and y is 360 + 180 = 540.
    EXPECT_NEAR(s.x, 640 + 640 / (16.0f / 9), 1e-2);
    EXPECT_NEAR(s.y, 360 + 360 * 0.5f, 1e-2);
    // The way back works because s.z still holds the distance; x and y alone would only fix a ray.
    ExpectNear(cam->ScreenToWorldPoint(s), {1, 0.5f, 1});
    ExpectNear(cam->ScreenPointToRay({640, 360, 0}).direction, {0, 0, 1});

    cam->transform()->SetEulerAngles({0, 90, 0});  // looking down +x
    ExpectNear(cam->WorldToScreenPoint({10, 0, 0}), {640, 360, 10});
}

TEST_F(CameraTest, CamerasClearInDepthOrderAndAScreenshotReadsTheFrameBuffer) {
    MakeCamera("back", {1, 0, 0, 1}, 0);
    auto* front = MakeCamera("front", {0, 0, 1, 1}, 5);
    // The front camera covers the left half, x from 0 to 640, and its clear must stay inside that.
    // It is drawn later because of its greater depth, so it wins there and the red one shows on
    // the right.
    front->SetRect({0, 0, 0.5f, 1});
    Step();
    EXPECT_TRUE(Same(FrameBuffer::GetPixel(100, 100), {0, 0, 255, 255}));
    EXPECT_TRUE(Same(FrameBuffer::GetPixel(1000, 100), {255, 0, 0, 255}));

    auto* shot = Object::New<Texture2D>("shot", 1280, 720);
    shot->ReadPixels({0, 0, 1280, 720}, 0, 0);
    EXPECT_EQ(shot->GetPixel32(1000, 700), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(shot->GetPixel32(10, 10), (Color32{0, 0, 255, 255}));
    // This has to be checked before the next read, which logs the very error that must be absent
    // here.
    EXPECT_FALSE(Logged(LogType::Error, "ReadPixels"));
    // The area would end at x = 1200 + 200 = 1400, beyond the width of 1280.
    shot->ReadPixels({1200, 0, 200, 10}, 0, 0);  // reaches past the screen's edge
    EXPECT_TRUE(Logged(LogType::Error, "ReadPixels"));
}

TEST_F(CameraTest, ImageEffectsGetTheRenderedImageAndWriteTheDestinationThemselves) {
    auto* cam = MakeCamera("cam", {0, 1, 0, 1});
    auto* fx = cam->gameObject()->AddComponent<Effect>();
    fx->log = &log;
    Step();
    // The camera is the last to draw and has no target texture, so the effect is given the screen
    // as its destination.
    EXPECT_EQ(log, (std::vector<std::string>{"pre", "image->screen"}));
    EXPECT_TRUE(Same(FrameBuffer::GetPixel(5, 5), {0, 255, 0, 255}));

    // An effect that writes nothing leaves the screen as it was.
    fx->copy = false;
    cam->SetBackgroundColor({1, 1, 1, 1});
    Step();
    // The camera did render white, but into the effect's source image. Green is left over from the
    // frame before.
    EXPECT_TRUE(Same(FrameBuffer::GetPixel(5, 5), {0, 255, 0, 255}));

    // Disabled, the camera draws straight to the screen again.
    fx->SetEnabled(false);
    log.clear();
    Step();
    // The empty log shows that a disabled component loses its pre-render call too, not just the
    // image callback.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Same(FrameBuffer::GetPixel(5, 5), {255, 255, 255, 255}));
}

TEST_F(CameraTest, ACameraWithATargetTextureLeavesTheScreenAlone) {
    auto* cam = MakeCamera("cam", {1, 0, 0, 1});
    auto* rt = Object::New<RenderTexture>(64, 32);
    cam->SetTargetTexture(rt);
    Step();
    // The first byte is the red part of the first pixel.
    EXPECT_EQ(rt->pixels()[0], 255);
    EXPECT_TRUE(Same(FrameBuffer::GetPixel(5, 5), {0, 0, 0, 255}));
    // ReadPixels takes from the active render texture, or from the screen when there is none. The
    // active texture is static, so it is set back to null after the read.
    RenderTexture::SetActive(rt);
    auto* shot = Object::New<Texture2D>("shot", 64, 32);
    shot->ReadPixels({0, 0, 64, 32}, 0, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(shot->GetPixel32(63, 31), (Color32{255, 0, 0, 255}));
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneTaggedSoAndDestroyedCamerasLeaveThePass) {
    auto* a = MakeCamera("a", {1, 0, 0, 1});
    auto* b = MakeCamera("b", {0, 1, 0, 1}, 1);
    // Camera a is enabled and first, but without the tag it does not count as the main camera.
    EXPECT_EQ(Camera::main(), nullptr);
    b->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // A disabled camera leaves the list, so b is gone from it while its object is still alive.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{a}));
    Object::DestroyImmediate(a->gameObject());
    EXPECT_TRUE(Camera::allCameras().empty());
    Step();  // no camera: the render pass is gone and the screen stays black
    EXPECT_TRUE(Same(FrameBuffer::GetPixel(5, 5), {0, 0, 0, 255}));
}
