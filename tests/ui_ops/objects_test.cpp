// Pose, hierarchy, pivot, UI rectangle, following and the miscellaneous operations, and the
// callers' errors of every group.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ops_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/physics.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "ui/billboard.h"
#include "ui/camera_extension.h"
#include "ui/follow_target.h"
#include "ui/multi_rect_mask.h"
#include "ui/physics_raycaster_extension.h"
#include "ui/post_effector.h"
#include "ui/scene_object_extension.h"

using namespace engine;
using namespace engine::ui;

namespace {
using ObjectsTest = OpsTest;
}  // namespace

// One operation stands for each group, and the group's name is printed when its call does not
// throw. A new group of operations needs its own row here.
TEST_F(ObjectsTest, ANullObjectIsTheCallersErrorInEveryGroup) {
    // The getters' lambdas hold this by reference as a place for their results, so it must outlive
    // the table.
    float f = 0;
    const std::vector<std::pair<const char*, std::function<void(Transform*)>>> cases = {
        {"pose", [&](Transform* t) { X::GetPosition(t, f, f, f); }},
        {"hierarchy", [](Transform* t) { X::SetLayer(t, 1, true); }},
        {"pivot", [](Transform* t) { X::SetPivot(t, 0, 0); }},
        {"rectangle", [&](Transform* t) { X::GetUISize(t, f, f); }},
        {"colour", [](Transform* t) { X::SetColor(t, 1, 2, 3); }},
        {"follow", [](Transform* t) { X::SetFollowEnable(t, true); }},
        {"misc", [](Transform* t) { X::EnablePostEffect(t); }},
        {"images", [](Transform* t) { X::GetSprite(t); }},
        {"text", [](Transform* t) { X::GetText(t); }},
        {"materials", [](Transform* t) { X::SetCommonMaterial(t, "m", true); }},
        {"animators", [](Transform* t) { X::IsAnimationEnd(t); }},
        {"audio", [](Transform* t) { X::GetAudioClipLength(t); }},
        {"listeners", [](Transform* t) { X::AddTouchDownListener(t, {}); }},
        {"list view", [](Transform* t) { X::GetSVFirstItemIndex(t); }},
        {"scroll view", [](Transform* t) { X::ScrollToTop(t); }},
        {"tweens", [](Transform* t) { X::DOAlphaF(t, 0, 1, false); }},
    };
    for (auto& [group, call] : cases) EXPECT_THROW(call(nullptr), std::invalid_argument) << group;
    EXPECT_THROW(SceneObjectExtension::Reset(nullptr), std::invalid_argument);
    EXPECT_THROW(CameraExtension::GetSceneUIDistance(nullptr, 1), std::invalid_argument);
    EXPECT_THROW(PhysicsRaycasterExtension::SetEventMask(nullptr, 1), std::invalid_argument);
    // Object arguments that the operation uses are checked too; those it only stores are not.
    GameObject* go = Ui("go");
    EXPECT_THROW(X::AddChild(T(go), nullptr), std::invalid_argument);
    EXPECT_THROW(X::CopyClickEventListener(T(go), nullptr), std::invalid_argument);
    // A null target is accepted because it is only stored, whereas the two calls above need their
    // second object at once.
    EXPECT_NO_THROW(X::SetFollowTarget(T(go), nullptr));
    // The two operations whose first argument is not used do not need it.
    EXPECT_NO_THROW(CameraExtension::SetTimeScale(nullptr, 1));
    EXPECT_THROW(X::KillTweener(nullptr, nullptr, false), std::invalid_argument);  // the tween is used
}

// The parent is both moved and turned, so a local value mistaken for a world one gives a different
// result.
TEST_F(ObjectsTest, PoseOperationsSetAndGetLocalAndWorldValues) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    T(child)->SetParent(T(parent), false);
    T(parent)->SetPosition({10, 0, 0});
    T(parent)->SetLocalEulerAngles({0, 90, 0});
    Transform* t = T(child);

    X::SetPosition(t, 1, 2, 3);
    const std::vector<std::pair<void (*)(Transform*, float), Vector3>> axes = {
        {&X::SetPositionX, {5, 2, 3}}, {&X::SetPositionY, {1, 5, 3}}, {&X::SetPositionZ, {1, 2, 5}}};
    for (auto& [set, expected] : axes) {
        // Each setter starts again from (1, 2, 3), so the expected value shows that only its own
        // axis changed. The last one leaves (1, 2, 5) for the getter below.
        X::SetPosition(t, 1, 2, 3);
        set(t, 5);
        EXPECT_EQ(t->localPosition(), expected);
    }
    float x, y, z;
    X::GetPosition(t, x, y, z);
    EXPECT_EQ((Vector3{x, y, z}), (Vector3{1, 2, 5}));

    // World values go through the parent; local ones do not.
    X::SetGlobalPosition(t, 10, 0, 1);
    // World (10, 0, 1) is one unit along +z from the parent. A yaw of 90 degrees turns the
    // parent's local +x to world -z, so that point is local (-1, 0, 0).
    EXPECT_TRUE(Near(t->localPosition(), {-1, 0, 0}));
    X::GetGlobalPosition(t, x, y, z);
    EXPECT_TRUE(Near({x, y, z}, {10, 0, 1}));

    X::SetScale(t, 2, 3, 4);
    X::GetScale(t, x, y, z);
    EXPECT_EQ((Vector3{x, y, z}), (Vector3{2, 3, 4}));

    X::SetRotation(t, 0, 30, 0);
    X::GetRotation(t, x, y, z);
    EXPECT_TRUE(Near({x, y, z}, {0, 30, 0}));
    X::GetGlobalRotation(t, x, y, z);
    // Yaws add up through the parent: 90 + 30 = 120. Setting a world yaw of 100 therefore leaves
    // 100 - 90 = 10 as the local one.
    EXPECT_TRUE(Near({x, y, z}, {0, 120, 0}));
    X::SetGlobalRotation(t, 0, 100, 0);
    EXPECT_TRUE(Near(t->localEulerAngles(), {0, 10, 0}));

    // Looking along a local direction, and at a world point.
    X::SetLookDir(t, 1, 0, 0);
    // Checked with the local rotation, since the direction is given in the parent's space; the
    // world forward differs by the parent's yaw.
    EXPECT_TRUE(Near(t->localRotation() * Vector3::forward(), {1, 0, 0}));
    X::SetLookDir(t, 0, 0, 0);  // no direction: no rotation
    // A zero direction does not keep the earlier rotation: the one set just above is replaced by
    // identity.
    EXPECT_EQ(t->localRotation(), Quaternion::identity());
    // Local zero is the parent's place, world (10, 0, 0), so the point looked at next lies 5 units
    // away along world -z.
    X::SetPosition(t, 0, 0, 0);
    X::SetLookAt(t, 10, 0, -5);
    EXPECT_TRUE(Near(t->forward(), {0, 0, -1}));
}

TEST_F(ObjectsTest, AddChildKeepsTheLocalPoseAndFindsPaths) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    T(a)->SetParent(T(root), false);
    T(b)->SetParent(T(a), false);
    // Moving the root makes the two ways of attaching differ: keeping the local pose leaves the
    // item at (1, 2, 3), while keeping the world pose would give (-99, 2, 3).
    T(root)->SetPosition({100, 0, 0});
    GameObject* item = GameObject::Create("item");
    T(item)->SetLocalPosition({1, 2, 3});

    EXPECT_TRUE(X::AddChild(T(root), T(item)));
    EXPECT_EQ(T(item)->parent(), T(root));
    EXPECT_EQ(T(item)->GetSiblingIndex(), 1);  // the last child
    EXPECT_EQ(T(item)->localPosition(), (Vector3{1, 2, 3}));

    // The path is followed from the first argument, one child name per step, and the item moves
    // from the root to b.
    EXPECT_TRUE(X::AddChild(T(root), T(item), "a/b"));
    EXPECT_EQ(T(item)->parent(), T(b));
    // A path that leads nowhere returns false and leaves the item where it was, under b.
    EXPECT_FALSE(X::AddChild(T(root), T(item), "a/missing"));
    EXPECT_EQ(T(item)->parent(), T(b));
    // A cycle is refused by the engine: reported, not claimed as done.
    EXPECT_FALSE(X::AddChild(T(item), T(root)));
    // The item hangs below b, a and root at this point, so putting root under it would close a
    // loop; root must still have no parent.
    EXPECT_EQ(T(root)->parent(), nullptr);
}

TEST_F(ObjectsTest, SetLayerReachesEveryDescendantOnlyWhenAskedAndRefusesAnUnknownLayer) {
    GameObject* top = GameObject::Create("top");
    GameObject* child = GameObject::Create("child");
    GameObject* grandchild = GameObject::Create("grandchild");
    T(child)->SetParent(T(top));
    T(grandchild)->SetParent(T(child));
    top->SetLayer(3);

    // The return value is the object's own layer before the call, here 3, so a caller can put it
    // back later. Without the third argument the child stays on layer 0.
    EXPECT_EQ(X::SetLayer(T(top), 4), 3);
    EXPECT_EQ(child->layer(), 0);
    EXPECT_EQ(X::SetLayer(T(top), 5, true), 4);
    EXPECT_EQ(child->layer(), 5);
    EXPECT_EQ(grandchild->layer(), 5);

    SceneObjectExtension::SetLayer(child, 7, true);
    EXPECT_EQ(grandchild->layer(), 7);
    // Without the flag only the child moves on to 8. The grandchild keeps 7, which also leaves
    // different layers in the tree for the checks below.
    EXPECT_EQ(SceneObjectExtension::SetLayer(child, 8), 7);
    EXPECT_EQ(grandchild->layer(), 7);

    // These are the nearest values outside the 32 layers, 0 to 31. The check must come before the
    // first write, or a recursive call would leave part of the tree changed.
    for (int bad : {-1, 32}) {
        EXPECT_THROW(X::SetLayer(T(top), bad, true), std::invalid_argument);
        EXPECT_EQ(top->layer(), 5);
        EXPECT_EQ(child->layer(), 8);
    }
}

TEST_F(ObjectsTest, ResetPRSAndClearAllChild) {
    GameObject* go = GameObject::Create("go");
    T(go)->SetLocalPosition({1, 2, 3});
    T(go)->SetLocalEulerAngles({10, 20, 30});
    T(go)->SetLocalScale({2, 2, 2});
    X::ResetPRS(T(go));
    EXPECT_EQ(T(go)->localPosition(), Vector3::zero());
    EXPECT_EQ(T(go)->localRotation(), Quaternion::identity());
    EXPECT_EQ(T(go)->localScale(), Vector3::one());

    // Ref handles, not raw pointers, because a Ref tests false once its object is destroyed, while
    // a raw pointer could not be asked.
    std::vector<Ref<GameObject>> children;
    for (const char* name : {"c0", "c1", "c2"}) {
        children.emplace_back(GameObject::Create(name));
        T(children.back().Get())->SetParent(T(go));
    }
    X::ClearAllChild(T(go));
    // The children are checked only after a step, so the test does not depend on their being gone
    // as soon as ClearAllChild returns.
    Step();
    for (auto& c : children) EXPECT_FALSE(c);
    EXPECT_EQ(T(go)->childCount(), 0);
}

TEST_F(ObjectsTest, PivotOperationsNeedARectangleWhileLookUpsOfOneDoNothingWithout) {
    GameObject* ui = Ui("ui");
    // Both axes are set first, so the single-axis setters can be seen to keep the other one: X
    // leaves 0.3 in place and Y leaves 0.7.
    X::SetPivot(T(ui), 0.2f, 0.3f);
    X::SetPivotX(T(ui), 0.7f);
    EXPECT_EQ(RT(ui)->pivot(), (Vector2{0.7f, 0.3f}));
    X::SetPivotY(T(ui), 1);
    EXPECT_EQ(RT(ui)->pivot(), (Vector2{0.7f, 1}));

    GameObject* plain = GameObject::Create("plain");
    // These need a RectTransform and throw on a plain Transform. The position and size operations
    // further down accept one instead, with no effect on the object.
    EXPECT_THROW(X::SetPivotX(T(plain), 0), std::invalid_argument);
    EXPECT_THROW(X::RebuildLayoutImmediate(T(plain)), std::invalid_argument);
    EXPECT_THROW(X::DOScaleUI(T(plain), 1, 1, 1, false), std::invalid_argument);
    EXPECT_THROW(X::DOMoveDeltaUI(T(plain), 1, 1, 1, false), std::invalid_argument);
    // Starting from 5 proves that the getters write zeros to their outputs when there is no
    // rectangle, so a caller does not read stale values.
    float x = 5, y = 5;
    X::SetUIPosition(T(plain), 1, 1);
    X::GetUIPosition(T(plain), x, y);
    EXPECT_EQ((Vector2{x, y}), (Vector2{0, 0}));
    x = y = 5;
    X::GetUISize(T(plain), x, y);
    EXPECT_EQ((Vector2{x, y}), (Vector2{0, 0}));
    EXPECT_EQ(T(plain)->localPosition(), Vector3::zero());
}

TEST_F(ObjectsTest, UIRectangleOperations) {
    GameObject* ui = Ui("ui", {100, 40});
    Transform* t = T(ui);
    X::SetUIPosition(t, 10, 20);
    float x, y;
    X::GetUIPosition(t, x, y);
    EXPECT_EQ((Vector2{x, y}), (Vector2{10, 20}));
    X::SetUIPosition3D(t, 1, 2, 3);
    EXPECT_EQ(RT(ui)->anchoredPosition3D(), (Vector3{1, 2, 3}));
    X::SetUISize(t, 80, 30);
    X::GetUISize(t, x, y);
    EXPECT_EQ((Vector2{x, y}), (Vector2{80, 30}));
    X::SetUIPivot(t, 0, 1);
    EXPECT_EQ(RT(ui)->pivot(), (Vector2{0, 1}));
    X::SetUIAnchorMin(t, 0, 0);
    X::SetUIAnchorMax(t, 1, 1);
    // The first pair is the lower left offset and the second the upper right. With the anchors at
    // the parent's corners, -7 and -8 pull the upper right corner inwards.
    X::SetUIOffset(t, 5, 6, -7, -8);
    EXPECT_EQ(RT(ui)->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(RT(ui)->anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(RT(ui)->offsetMin(), (Vector2{5, 6}));
    EXPECT_EQ(RT(ui)->offsetMax(), (Vector2{-7, -8}));

    // A text reports the size its text wants, not its rectangle's.
    GameObject* label = Ui("label", {500, 500});
    auto* text = label->AddComponent<Text>();
    text->SetFont(Object::New<Font>("Arial", 16));
    // Overflow stops the rectangle's width from wrapping the text, so the preferred width is that
    // of the whole line "abc" and must come out below 500.
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetText("abc");
    X::GetUISize(T(label), x, y);
    EXPECT_FLOAT_EQ(x, text->preferredWidth());
    EXPECT_FLOAT_EQ(y, text->preferredHeight());
    EXPECT_LT(x, 500);
    EXPECT_GT(x, 0);
}

TEST_F(ObjectsTest, FollowOperationsAddTheComponentOnlyWhereTheySay) {
    GameObject* go = GameObject::Create("go");
    GameObject* target = GameObject::Create("target");
    X::SetFollowTargetOffset(T(go), 1, 2, 3);
    X::SetBillboardCamera(T(go), T(target));
    EXPECT_EQ(go->components().size(), 1u);  // the transform only

    // Unlike the two calls above, this one creates the component, even when it is asked to switch
    // following off.
    X::SetFollowEnable(T(go), false);
    auto* follow = go->GetComponent<FollowTarget>();
    ASSERT_NE(follow, nullptr);
    X::SetFollowTargetOffset(T(go), 1, 2, 3);
    // Reuses the component made by SetFollowEnable, so the target and both flags change while the
    // disabled state and the offset stay.
    X::SetFollowTarget(T(go), T(target), true, true);
    EXPECT_EQ(go->GetComponents<FollowTarget>().size(), 1u);
    EXPECT_EQ(follow->_target.Get(), T(target));
    EXPECT_TRUE(follow->_followRotation && follow->_followScale);
    EXPECT_FALSE(follow->_enable);  // kept
    EXPECT_EQ(follow->_offset, (Vector3{1, 2, 3}));
    // Leaving the flags out means false, not unchanged: both were true before this call and are
    // cleared by it.
    X::SetFollowTarget(T(go), T(target));
    EXPECT_FALSE(follow->_followRotation || follow->_followScale);

    // A new one is enabled with no offset.
    GameObject* other = GameObject::Create("other");
    // SetFollowTarget also creates the component where it is missing.
    X::SetFollowTarget(T(other), T(target));
    EXPECT_TRUE(other->GetComponent<FollowTarget>()->_enable);
    EXPECT_EQ(other->GetComponent<FollowTarget>()->_offset, Vector3::zero());

    auto* billboard = go->AddComponent<Billboard>();
    X::SetBillboardCamera(T(go), T(target));
    EXPECT_EQ(billboard->_followCameraTransform.Get(), T(target));
}

TEST_F(ObjectsTest, MiscellaneousOperationsChangeExistingComponentsOnly) {
    GameObject* go = Ui("go");
    Transform* t = T(go);
    // None of these adds anything.
    X::SetSliderValue(t, 0.5f);
    X::AddRect(t, 0, 0, 1, 1);
    X::UpdateRects(t);
    X::ClearRects(t);
    X::SetBoxColliderCenter(t, 1, 1, 1);
    X::SetBoxColliderSize(t, 1, 1, 1);
    X::SetFov(t, 30);
    X::DisablePostEffect(t);
    X::SetCanvasGroupAlpha(t, 0.5f);
    X::SetCanvasDistance(t, 5);
    X::SetSortingLayer(t, 2);
    // The one component is the object's own transform, so each call above passed quietly over the
    // component it did not find.
    EXPECT_EQ(go->components().size(), 1u);

    auto* slider = go->AddComponent<Slider>();
    // A value the slider is not set to here, so 0.25 can only have come through the listener:
    // SetSliderValue also notifies.
    float heard = -1;
    slider->onValueChanged().AddListener([&](float v) { heard = v; });
    X::SetSliderValue(t, 0.25f);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(heard, 0.25f);

    // Rectangles are collected in pointsList first and reach points only with UpdateRects. That is
    // why points is still empty after two AddRect calls.
    auto* mask = go->AddComponent<MultiRectMask>();
    X::AddRect(t, 0, 0, 10, 10);
    X::AddRect(t, 20, 20, 30, 30);
    EXPECT_TRUE(mask->points.empty());
    X::UpdateRects(t);
    EXPECT_EQ(mask->points.size(), 2u);
    X::ClearRects(t);
    EXPECT_TRUE(mask->pointsList.empty());
    // ClearRects empties the collected list alone; the two rectangles already handed over stay in
    // points.
    EXPECT_EQ(mask->points.size(), 2u);

    auto* box = go->AddComponent<BoxCollider>();
    X::SetBoxColliderCenter(t, 1, 2, 3);
    X::SetBoxColliderSize(t, 4, 5, 6);
    EXPECT_EQ(box->center(), (Vector3{1, 2, 3}));
    EXPECT_EQ(box->size(), (Vector3{4, 5, 6}));
}

TEST_F(ObjectsTest, ValuesThatCannotStandAreRefusedWithATextAndChangeNothing) {
    GameObject* eye = GameObject::Create("eye");
    auto* camera = eye->AddComponent<Camera>();
    X::SetFov(T(eye), 45);
    // The field of view must lie strictly between 0 and 180 degrees. Both limits are refused, as
    // are NaN and infinity, while 179.5 is accepted below.
    for (float fov : {0.0f, -10.0f, 180.0f, 400.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(fov);
        EXPECT_THROW(X::SetFov(T(eye), fov), std::invalid_argument);
        // The 45 set beforehand must survive each refusal, so the value is checked before the
        // camera is touched.
        EXPECT_FLOAT_EQ(camera->fieldOfView(), 45);
    }
    X::SetFov(T(eye), 179.5f);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 179.5f);

    // An empty name finds t itself: refused, so nothing is hung under t by a missing name.
    GameObject* parent = Ui("parent");
    GameObject* child = Ui("child");
    EXPECT_THROW(X::AddChild(T(parent), T(child), ""), std::invalid_argument);
    // The refused call leaves the child directly under the canvas.
    EXPECT_EQ(T(child)->parent(), canvas->transform());

    GameObject* ball = GameObject::Create("ball");
    for (float r : {-1.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(r);
        EXPECT_THROW(X::AddSphereClickEventListener(T(ball), r, [](float, float) {}), std::invalid_argument);
        // Only the transform is there, so the radius is checked before a collider is added; a
        // refused call leaves no half-made listener behind.
        EXPECT_EQ(ball->components().size(), 1u);
    }
    // Zero is the smallest radius accepted, and the call adds the missing SphereCollider itself.
    X::AddSphereClickEventListener(T(ball), 0, [](float, float) {});
    EXPECT_FLOAT_EQ(ball->GetComponent<SphereCollider>()->radius(), 0);

    // A parent below the object itself would make a cycle: refused and logged.
    GameObject* root = GameObject::Create("root");
    GameObject* leaf = GameObject::Create("leaf");
    T(leaf)->SetParent(T(root), false);
    // Both overloads are tried, one with a descendant and one with the object itself. Neither
    // throws: the hierarchy stays as it was and the error goes to the log.
    SceneObjectExtension::SetParent(root, T(leaf), false);
    SceneObjectExtension::SetParent(root, root, true);
    EXPECT_EQ(T(root)->parent(), nullptr);
    EXPECT_EQ(T(leaf)->parent(), T(root));
    EXPECT_TRUE(Logged(LogType::Error, "[SceneObjectExtension.SetParent]: "));
}

TEST_F(ObjectsTest, PostEffectsNeedACamera) {
    GameObject* plain = GameObject::Create("plain");
    // A missing camera gives a null result and adds nothing, so callers must check the pointer
    // before using it.
    EXPECT_EQ(X::EnablePostEffect(T(plain)), nullptr);
    EXPECT_EQ(plain->GetComponent<PostEffector>(), nullptr);

    GameObject* eye = GameObject::Create("eye");
    auto* camera = eye->AddComponent<Camera>();
    PostEffector* first = X::EnablePostEffect(T(eye));
    ASSERT_NE(first, nullptr);
    // Enabling twice returns the same effector, so repeated calls do not stack effects on one
    // camera.
    EXPECT_EQ(X::EnablePostEffect(T(eye)), first);
    X::SetFov(T(eye), 45);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 45);

    X::DisablePostEffect(T(eye));
    // Taken after the disable call but before the step, so the effector must still exist here; it
    // is gone once the step has run.
    Ref<PostEffector> held(first);
    Step();
    EXPECT_FALSE(held);
    // Disabling is not final: after the removal, enabling gives an effector again.
    EXPECT_NE(X::EnablePostEffect(T(eye)), nullptr);
}

TEST_F(ObjectsTest, SceneObjectOperationsWorkOnTheirTransform) {
    GameObject* parent = GameObject::Create("parent");
    T(parent)->SetPosition({10, 0, 0});
    GameObject* go = GameObject::Create("go");
    T(go)->SetPosition({1, 0, 0});

    // Keeping the world pose at x = 1 under a parent at 10 makes the local x -9, the value the
    // next two calls carry along.
    SceneObjectExtension::SetParent(go, T(parent), true);  // the world pose stays
    EXPECT_EQ(T(go)->parent(), T(parent));
    EXPECT_TRUE(Near(T(go)->position(), {1, 0, 0}));
    // The cast picks the overload, since a bare nullptr would fit both pointer types. A null
    // Transform detaches the object, while a null GameObject, tried below, throws and keeps the
    // parent.
    SceneObjectExtension::SetParent(go, static_cast<Transform*>(nullptr), false);
    EXPECT_EQ(T(go)->parent(), nullptr);
    SceneObjectExtension::SetParent(go, parent, false);  // the local pose stays: world 10 - 9
    EXPECT_TRUE(Near(T(go)->position(), {1, 0, 0}));
    EXPECT_THROW(SceneObjectExtension::SetParent(go, static_cast<GameObject*>(nullptr), false), std::invalid_argument);
    EXPECT_EQ(T(go)->parent(), T(parent));

    SceneObjectExtension::SetPosition(go, 1, 2, 3);
    SceneObjectExtension::SetScale(go, 2, 2, 2);
    SceneObjectExtension::SetRotation(go, 0, 45, 0);
    // The scene object setters write local values: the parent at x = 10 does not enter into the
    // result.
    EXPECT_EQ(T(go)->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(T(go)->localScale(), (Vector3{2, 2, 2}));
    EXPECT_TRUE(Near(T(go)->localEulerAngles(), {0, 45, 0}));

    // Reset: active, local scale 1, and the world pose of the scene origin.
    T(parent)->SetLocalEulerAngles({0, 90, 0});
    go->SetActive(false);
    // The parent sits at (10, 0, 0) with a yaw of 90 degrees, so zeroing the local pose would not
    // do. To reach the world origin the local position must become (0, 0, -10) and the local yaw
    // -90.
    SceneObjectExtension::Reset(go);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(T(go)->localScale(), Vector3::one());
    EXPECT_TRUE(Near(T(go)->position(), Vector3::zero()));
    EXPECT_TRUE(Near(T(go)->rotation() * Vector3::forward(), Vector3::forward()));

    auto* renderer = go->AddComponent<MeshRenderer>();
    auto* material = Object::New<Material>("m", Object::New<Shader>("S", std::vector<Shader::Property>{}));
    SceneObjectExtension::SetMaterial(go, material);
    // Compares the pointer itself: the renderer must hold the very material passed in, not a copy
    // of it.
    EXPECT_EQ(renderer->sharedMaterial(), material);
}

TEST_F(ObjectsTest, ThePhysicsRaycasterTakesItsEventMask) {
    GameObject* eye = GameObject::Create("eye");
    eye->AddComponent<Camera>();
    auto* raycaster = eye->AddComponent<PhysicsRaycaster>();
    // The mask has one bit per layer, so 1 << 5 selects layer 5 alone; passing a plain 5 would
    // select layers 0 and 2.
    PhysicsRaycasterExtension::SetEventMask(raycaster, 1 << 5);
    EXPECT_EQ(raycaster->eventMask(), 1 << 5);
}
