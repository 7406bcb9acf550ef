/*
 * Runs the visual-effect components on a live scene and checks what they leave behind after a
 * frame: pixels in a render texture, poses, playback times, material values and a caret. Each test
 * builds its objects, triggers a component directly or through Step(), and then reads the result
 * back from the engine objects. Fixtures share scenes that several tests need: a camera with a
 * small target, a tree of animators and particles, and a mask with renderers below it. Step()
 * matters to the order, because per-frame work and the effects of Object::Destroy are checked only
 * after a frame has run.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/frame_buffer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "ui/billboard.h"
#include "ui/custom_input_text_field.h"
#include "ui/effect_controller.h"
#include "ui/follow_target.h"
#include "ui/post_effector.h"
#include "ui/ui_effect_controller.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

void ExpectSameRotation(Quaternion a, Quaternion b) {
    // q and -q are the same rotation.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // Both arguments must be unit quaternions. Identity against its negation, (0, 0, 0, 1) and (0,
    // 0, 0, -1), gives a dot product of -1, which the absolute value accepts.
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
}

// A camera clearing an 8 x 8 render texture to a solid colour.
struct PostEffectTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        camera = GameObject::Create("camera")->AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor({1, 0, 0, 1});
        target = Object::New<RenderTexture>(8, 8);
        // Drawing into a texture lets a test read the frame back as bytes: indices 0, 1 and 2 of
        // pixels() are the red, green and blue of the first pixel.
        camera->SetTargetTexture(target);
    }
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
};

}  // namespace

TEST_F(PostEffectTest, WithoutCallbacksTheCameraRendersAsWithoutTheEffector) {
    Step();
    std::vector<uint8_t> plain = target->pixels();
    // Wiped between the two frames, since the old image would otherwise satisfy the comparison
    // even if the second frame drew nothing.
    target->Fill({0, 0, 8, 8}, {0, 0, 0, 0});
    camera->gameObject()->AddComponent<PostEffector>();
    Step();
    EXPECT_EQ(target->pixels(), plain);
}

TEST_F(PostEffectTest, CallbacksRunBeforeRenderingAndOnTheImageWhichTheyMustWriteThemselves) {
    auto* fx = camera->gameObject()->AddComponent<PostEffector>();
    std::vector<std::string> log;
    fx->SetPreRenderCallback([&] { log.push_back("pre"); });
    fx->SetRenderImageCallback([&](RenderTexture* source, RenderTexture* destination) -> RenderTexture* {
        // The destination is the camera's own target texture and not an intermediate one, so what
        // the callback writes is the final image.
        log.push_back(destination == target ? "image" : "image elsewhere");
        EXPECT_EQ(source->pixels()[0], 255);  // the camera's red
        destination->Fill({0, 0, 8, 8}, {0, 0, 1, 1});
        return destination;
    });
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"pre", "image"}));
    EXPECT_EQ(target->pixels()[2], 255);  // blue, written by the callback
    EXPECT_EQ(target->pixels()[0], 0);

    // One that writes nothing leaves the destination as it was: nothing is copied for it.
    fx->SetRenderImageCallback([](RenderTexture*, RenderTexture*) -> RenderTexture* { return nullptr; });
    // The new background makes a hidden copy visible: it would set the green byte to 255, while an
    // untouched destination still holds the blue of the frame before.
    camera->SetBackgroundColor({0, 1, 0, 1});
    Step();
    EXPECT_EQ(target->pixels()[2], 255);
    EXPECT_EQ(target->pixels()[1], 0);

    // Clearing the callback brings back the plain copy.
    fx->SetRenderImageCallback(nullptr);
    // The background is still green from the step above, so green in the target can only have come
    // from this frame's copy.
    Step();
    EXPECT_EQ(target->pixels()[1], 255);
}

TEST_F(EngineTest, ABillboardTakesTheCameraRotationUntilTheCameraGoes) {
    auto* cam = GameObject::Create("camera");
    cam->transform()->SetEulerAngles({20, 90, 0});
    auto* board = GameObject::Create("board")->AddComponent<Billboard>();
    Step();
    EXPECT_EQ(board->transform()->rotation(), Quaternion::identity());  // no camera yet
    // The link is a plain field set after the component has already run a frame, so the board has
    // to pick it up while running and not only at start.
    board->_followCameraTransform = cam->transform();
    Step();
    ExpectSameRotation(board->transform()->rotation(), cam->transform()->rotation());
    Object::Destroy(cam);
    Step();
    // Sampled after the frame in which the camera goes. The test fixes only that the rotation
    // stays put from then on, not which value it has.
    Quaternion kept = board->transform()->rotation();
    Step();
    EXPECT_EQ(board->transform()->rotation(), kept);
}

TEST_F(EngineTest, FollowTargetTakesTheTargetPoseWithItsOffset) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    auto* target = GameObject::Create("target");
    target->transform()->SetParent(parent->transform());
    target->transform()->SetLocalPosition({1, 2, 3});
    target->transform()->SetEulerAngles({0, 45, 0});
    target->transform()->SetLocalScale({2, 2, 2});
    auto* follower = GameObject::Create("follower");
    auto* follow = follower->AddComponent<FollowTarget>();
    follow->SetTarget(target->transform());
    follow->SetOffset(0, 2, 0);
    Step();
    // The parent's (10, 0, 0) plus the local (1, 2, 3) puts the target at (11, 2, 3), and the
    // offset raises y to 4. The target's scale of 2 does not stretch the offset, or y would be 6.
    ExpectNear(follower->transform()->position(), {11, 4, 3});
    EXPECT_EQ(follower->transform()->rotation(), Quaternion::identity());
    EXPECT_EQ(follower->transform()->localScale(), Vector3::one());

    follow->_followRotation = true;
    follow->_followScale = true;
    target->transform()->SetLocalPosition({5, 0, 0});
    Step();
    ExpectNear(follower->transform()->position(), {15, 2, 0});
    ExpectSameRotation(follower->transform()->rotation(), target->transform()->rotation());
    EXPECT_EQ(follower->transform()->localScale(), (Vector3{2, 2, 2}));

    // While disabled the follower ignores the target's move to x = 10 - 5 = 5 and keeps its last
    // pose.
    follow->_enable = false;
    target->transform()->SetLocalPosition({-5, 0, 0});
    Step();
    ExpectNear(follower->transform()->position(), {15, 2, 0});

    follow->_enable = true;
    // Destroyed at once, before any frame runs with following enabled again, so the move to x = 5
    // is never picked up and the follower keeps x = 15.
    Object::DestroyImmediate(target);
    Step();
    ExpectNear(follower->transform()->position(), {15, 2, 0});
}

namespace {

struct EffectControllerTest : EngineTest {
    // root > a (animator), b (animator), c (particles) > d (particles)
    void SetUp() override {
        EngineTest::SetUp();
        // TimeOf relies on this length of 10: change both together.
        auto* clip = Object::New<AnimationClip>("fx", 10.0f, true);
        auto* controller = Object::New<RuntimeAnimatorController>("ctrl");
        controller->states = {{"Play", clip}};
        root = GameObject::Create("effect");
        for (auto* name : {"a", "b"}) {
            auto* go = GameObject::Create(name);
            go->transform()->SetParent(root->transform());
            auto* animator = go->AddComponent<Animator>();
            animator->SetRuntimeAnimatorController(controller);
            animators.push_back(animator);
        }
        auto* c = GameObject::Create("c");
        c->transform()->SetParent(root->transform());
        auto* d = GameObject::Create("d");
        d->transform()->SetParent(c->transform());
        outer = c->AddComponent<ParticleSystem>();
        inner = d->AddComponent<ParticleSystem>();
        auto* late = GameObject::Create("late");
        late->transform()->SetParent(root->transform());
        late->SetActive(false);
        late->AddComponent<ParticleSystem>();  // on an inactive object: not found
        // Added last, because the first test reads the controller's counts before any frame has
        // run, so the tree must be complete by now.
        fx = root->AddComponent<EffectController>();
    }
    // The normalized time is a fraction of the clip, so 0.1 of a clip of 10 seconds is 1 second.
    float TimeOf(Animator* a) { return a->GetCurrentAnimatorStateInfo(0).normalizedTime * 10; }

    GameObject* root = nullptr;
    std::vector<Animator*> animators;
    ParticleSystem *outer = nullptr, *inner = nullptr;
    EffectController* fx = nullptr;
};

}  // namespace

TEST_F(EffectControllerTest, PausePlayStopAndReplayReachEveryAnimatorAndParticleSystemBelow) {
    EXPECT_EQ(fx->animatorCount(), 2u);
    EXPECT_EQ(fx->particleSystemCount(), 2u);
    Step(1.0);
    EXPECT_NEAR(outer->time(), 1.0f, 1e-4f);

    fx->PauseParticle();
    Step(1.0);
    EXPECT_TRUE(outer->isPaused());
    EXPECT_TRUE(inner->isPaused());
    EXPECT_NEAR(outer->time(), 1.0f, 1e-4f);
    EXPECT_EQ(animators[0]->speed(), 0);
    // Recorded and not assumed, so that the check after resuming measures only the second that
    // passes after it.
    float paused = TimeOf(animators[0]);

    fx->PlayParticle();  // resumes where they were
    Step(1.0);
    EXPECT_TRUE(outer->isPlaying());
    // One second before the pause and one after it: the second spent paused does not count.
    EXPECT_NEAR(outer->time(), 2.0f, 1e-4f);
    EXPECT_NEAR(TimeOf(animators[0]), paused + 1.0f, 1e-3f);

    fx->StopParticle();
    // Checked with no Step() in between, so stopping has to take effect within the call itself.
    // Animators are halted through a speed of 0, as they are for a pause.
    EXPECT_TRUE(outer->isStopped());
    EXPECT_TRUE(inner->isStopped());
    EXPECT_EQ(animators[1]->speed(), 0);

    // Replay restarts only the animators on active objects.
    fx->PlayParticle();
    // Moves the playback times away from zero, without which the checks for a restart at 0 would
    // prove nothing.
    Step(1.0);
    animators[1]->gameObject()->SetActive(false);
    // Read after the object is deactivated and compared after the replay, which must leave this
    // animator's time alone.
    float inactive = TimeOf(animators[1]);
    fx->ReplayParticle();
    EXPECT_NEAR(TimeOf(animators[0]), 0, 1e-4f);
    EXPECT_NEAR(TimeOf(animators[1]), inactive, 1e-4f);
    EXPECT_TRUE(outer->isPlaying());
    EXPECT_NEAR(outer->time(), 0, 1e-4f);
    EXPECT_NEAR(inner->time(), 0, 1e-4f);
}

TEST_F(EffectControllerTest, DestroyedPartsAreSkipped) {
    Object::Destroy(animators[0]->gameObject());
    Object::Destroy(outer->gameObject());
    Step();
    fx->StopParticle();
    fx->ReplayParticle();
    // Stopping sets the speed to 0 and replaying sets it back to 1, so a value of 1 shows that the
    // calls got past the destroyed parts to the animator that remains.
    EXPECT_TRUE(animators[1]->speed() == 1);
}

namespace {

// An overlay canvas's world units are screen pixels: a mask of 200 x 100 at the screen's centre
// spans (540, 310) to (740, 410).
struct ClipTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1280, 720);
        clipShader =
            Object::New<Shader>("fx/clip", std::vector<Shader::Property>{{"_MinX", ShaderPropertyType::Float},
                                                                         {"_MinY", ShaderPropertyType::Float},
                                                                         {"_MaxX", ShaderPropertyType::Float},
                                                                         {"_MaxY", ShaderPropertyType::Float}});
        plainShader =
            Object::New<Shader>("fx/plain", std::vector<Shader::Property>{{"_MinX", ShaderPropertyType::Float}});
        mask = MakeRect("mask", nullptr, {200, 100})->AddComponent<ui::RectMask2D>();
        effect = GameObject::Create("effect");
        effect->transform()->SetParent(mask->transform());
        clipped = AddRenderer(effect, clipShader);
        auto* child = GameObject::Create("child");
        child->transform()->SetParent(effect->transform());
        child->SetActive(false);  // inactive renderers are found too
        hidden = AddRenderer(child, clipShader);
        plain = AddRenderer(effect, plainShader);
    }
    // The position is set in world space after parenting, so each rectangle is centred on (640,
    // 360) whatever its parent. Parenting with false keeps the local values instead of the world
    // pose.
    static GameObject* MakeRect(const char* name, Transform* parent, Vector2 size) {
        auto* go = GameObject::Create(name);
        auto* rt = go->ReplaceTransform<ui::RectTransform>();
        if (parent) rt->SetParent(parent, false);
        rt->SetSizeDelta(size);
        rt->SetPosition({640, 360, 0});
        return go;
    }
    // Puts the renderer on a child holder, which lets one object have several: the effect object
    // gets both the clipped and the plain one. Each renderer starts with a material of its own.
    Renderer* AddRenderer(GameObject* go, Shader* shader) {
        auto* holder = GameObject::Create("renderer");
        holder->transform()->SetParent(go->transform());
        auto* r = holder->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Object::New<Material>("mat", shader));
        return r;
    }
    static float Get(Renderer* r, const char* name) {
        // Reads the material the renderer uses at this moment, so the values come from the
        // controller's copy once that has been swapped in.
        return r->sharedMaterial()->GetFloat(Shader::PropertyToID(name));
    }
    static Vector4 Clip(Renderer* r) { return {Get(r, "_MinX"), Get(r, "_MinY"), Get(r, "_MaxX"), Get(r, "_MaxY")}; }

    Shader *clipShader = nullptr, *plainShader = nullptr;
    ui::RectMask2D* mask = nullptr;
    GameObject* effect = nullptr;
    Renderer *clipped = nullptr, *hidden = nullptr, *plain = nullptr;
};

}  // namespace

TEST_F(ClipTest, EffectMaterialsGetTheMaskRectangleAndTinyMovesChangeNothing) {
    EXPECT_EQ(UIEffectController::s_ShaderPropertys, (std::vector<std::string>{"_MinX", "_MinY", "_MaxX", "_MaxY"}));
    Material* shared = clipped->sharedMaterial();
    Material* plainShared = plain->sharedMaterial();
    auto* controller = effect->AddComponent<UIEffectController>();
    controller->ChangeMaterialMask();
    EXPECT_NE(clipped->sharedMaterial(), shared);  // its own copy now
    EXPECT_EQ(Clip(clipped), (Vector4{540, 310, 740, 410}));
    EXPECT_EQ(Clip(hidden), (Vector4{540, 310, 740, 410}));
    EXPECT_EQ(plain->sharedMaterial(), plainShared);  // lacks three of the four: left alone
    EXPECT_EQ(controller->changedMaterialCount(), 2u);

    // Back and forth by half the tolerance: nothing is applied.
    for (float dx : {0.0005f, 0.0f, 0.0005f, 0.0f}) {
        // The rectangle last applied must survive exactly, which is why the check below uses
        // equality and not a tolerance.
        mask->transform()->SetPosition({640 + dx, 360, 0});
        controller->ChangeMaterialMask();
        EXPECT_EQ(Clip(clipped), (Vector4{540, 310, 740, 410}));
    }
    // A move of 0.002 is beyond the tolerance, so the left edge becomes 640.002 - 100 = 540.002.
    // Floats of this size lie about 0.00006 apart, hence the approximate check.
    mask->transform()->SetPosition({640.002f, 360, 0});
    controller->ChangeMaterialMask();
    EXPECT_NEAR(Clip(clipped).x, 540.002f, 1e-4f);
    EXPECT_EQ(controller->changedMaterialCount(), 2u);  // the same copies, once each

    // Its copies go with it.
    Ref<Material> copy = clipped->sharedMaterial();
    // Only the component is destroyed and the renderers stay. Their original materials are not put
    // back, so the renderer ends up with none.
    Object::Destroy(controller);
    Step();
    EXPECT_FALSE(copy);
    EXPECT_EQ(clipped->sharedMaterial(), nullptr);
}

TEST_F(ClipTest, WithoutAMaskTheMaterialsAreNeverTouchedAndANewParentIsFollowed) {
    effect->transform()->SetParent(nullptr);
    Material* shared = clipped->sharedMaterial();
    auto* controller = effect->AddComponent<UIEffectController>();
    controller->ChangeMaterialMask();
    Step();
    EXPECT_EQ(clipped->sharedMaterial(), shared);
    // With no mask above, the rectangle stays at this wide default and the renderer keeps its
    // shared material, both after a direct call and after a frame.
    EXPECT_EQ(controller->clipRect(), (Vector4{-10, -10, 10, 10}));

    // Under a mask again (a plain transform of its own): the next frame applies it.
    mask->SetEnabled(false);
    auto* other = MakeRect("other", mask->transform(), {100, 100})->AddComponent<ui::RectMask2D>();
    effect->transform()->SetParent(other->transform());
    // No direct call this time: the frame alone must notice the new parent. The new mask is 100 x
    // 100 around (640, 360), so it spans 590 to 690 across, where the outer mask alone would give
    // 540 to 740.
    Step();
    EXPECT_EQ(Clip(clipped), (Vector4{590, 310, 690, 410}));  // the disabled outer mask does not count
}

TEST_F(EngineTest, TheInputFieldMovesItsCaretToTheEndOnTheNextFrame) {
    auto* go = GameObject::Create("field");
    auto* field = go->AddComponent<CustomInputTextField>();
    std::vector<std::string> ended;
    field->onEndEdit().AddListener([&](const std::string& text) { ended.push_back(text); });
    field->SetText("hello");
    field->ActivateInputField();
    EXPECT_EQ(field->selectionAnchorPosition(), 0);  // everything selected
    field->DoForceMoveTextEnd();
    EXPECT_EQ(field->selectionAnchorPosition(), 0);  // not during the call
    Step();
    // The text has five characters, so its end is position 5. With the anchor there too, nothing
    // remains selected.
    EXPECT_EQ(field->caretPosition(), 5);
    EXPECT_EQ(field->selectionAnchorPosition(), 5);
    field->DeactivateInputField();
    EXPECT_EQ(ended, std::vector<std::string>{"hello"});
}
