/*
 * Checks how scene objects live and die: when callbacks run, when destruction takes effect, and
 * how parents affect their children. Probe turns each callback into a word in a list, and Ref
 * handles tell whether an object is still alive without touching it. Destroy waits for a frame, so
 * Step follows it; DestroyImmediate and a scene change act within the call. Activation also works
 * at once, so those tests read the list without a Step.
 */
#include "engine_fixture.h"

using namespace engine;

namespace {
struct Probe : MonoBehaviour {
    std::vector<std::string>* events = nullptr;
    // Silent until a list is set. On an active object Awake and OnEnable run inside AddComponent,
    // before the caller can set one, so they go unrecorded there.
    void Say(const char* e) {
        if (events) events->push_back(e);
    }
    void Awake() override { Say("awake"); }
    void OnEnable() override { Say("enable"); }
    void Start() override { Say("start"); }
    void Update() override { Say("update"); }
    void LateUpdate() override { Say("late"); }
    void OnDisable() override { Say("disable"); }
    void OnDestroy() override { Say("destroy"); }
};
}  // namespace

struct ObjectsTest : EngineTest {
    std::vector<std::string> ev;  // outlives the objects, which go in TearDown
};

TEST_F(ObjectsTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesThenReadNull) {
    GameObject* go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    // Destroying the object takes its transform along, so this handle goes null as well.
    Ref<Transform> tref(go->transform());
    Object::Destroy(go);
    EXPECT_TRUE(ref);  // still alive until the frame ends
    Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(tref);
    EXPECT_EQ(ref.Get(), nullptr);
    // A dead handle reads as null through Get but throws through the arrow, so it cannot be used
    // unnoticed.
    EXPECT_THROW(ref->name(), NullReferenceError);
}

TEST_F(ObjectsTest, DestroyWithDelayWaitsForGameTime) {
    GameObject* go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    Step();
    // At 0.5 s the object is still there; at 1.1 s the delay of 1 s has passed and the same frame
    // removes it.
    Object::Destroy(go, 1.0f);
    Step(0.5);
    EXPECT_TRUE(ref);
    Step(0.6);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectsTest, DestroyingAParentDestroysItsChildren) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    Ref<GameObject> c(child);
    // Takes effect in the call itself, children included, with no frame in between.
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(c);
}

TEST_F(ObjectsTest, ParentingRefusesCycles) {
    auto* a = GameObject::Create("a")->transform();
    auto* b = GameObject::Create("b")->transform();
    auto* c = GameObject::Create("c")->transform();
    ASSERT_TRUE(b->SetParent(a));
    ASSERT_TRUE(c->SetParent(b));
    // With c below b below a, putting a under c would close a ring. The call returns false and
    // leaves a without a parent; a transform is refused as its own parent too.
    EXPECT_FALSE(a->SetParent(c));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(a->parent(), nullptr);
    // The path starts below a, so a's own name is not part of it.
    EXPECT_EQ(a->Find("b/c"), c);
    EXPECT_EQ(a->Find("b/x"), nullptr);
}

TEST_F(ObjectsTest, WorldPoseIsKeptOrNotWhenReparenting) {
    auto* p = GameObject::Create("p")->transform();
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalScale({2, 2, 2});
    auto* k = GameObject::Create("k")->transform();
    k->SetLocalPosition({1, 1, 1});
    // Keeping the world position of 1 under a parent at 10 with scale 2 gives a local x of (1 -
    // 10) / 2 = -4.5.
    k->SetParent(p, true);
    EXPECT_NEAR(k->position().x, 1, 1e-5);
    EXPECT_NEAR(k->localPosition().x, -4.5, 1e-5);
    auto* j = GameObject::Create("j")->transform();
    j->SetLocalPosition({1, 1, 1});
    // Keeping the local position instead moves the object: 10 + 1 * 2 = 12.
    j->SetParent(p, false);
    EXPECT_NEAR(j->position().x, 12, 1e-5);
    p->SetLocalEulerAngles({0, 0, 90});
    // The offset (2, 2) turns into (-2, 2), so x is 10 - 2 = 8 and y is 2.
    EXPECT_NEAR(j->position().x, 8, 1e-4);  // (1,1) scaled by 2 and turned 90 degrees about z
    EXPECT_NEAR(j->position().y, 2, 1e-4);
}

TEST_F(ObjectsTest, EulerAnglesRoundTrip) {
    // All angles are within 0 to 360 and must come back in that form: 270 as 270 and not as -90.
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{0, 0, 270}, Vector3{350, 45, 0}}) {
        Vector3 back = Quaternion::Euler(e).EulerAngles();
        EXPECT_NEAR(back.x, e.x, 1e-3);
        EXPECT_NEAR(back.y, e.y, 1e-3);
        EXPECT_NEAR(back.z, e.z, 1e-3);
    }
}

TEST_F(ObjectsTest, LifeCycleOrder) {
    GameObject* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    p->events = &ev;  // Awake and OnEnable ran inside AddComponent, before this line
    ev.clear();
    Step();
    Step();
    go->SetActive(false);
    go->SetActive(true);
    // The object is still there for the next frame, so it gets one more update and late before
    // disable and destroy. Switching it off and on earlier gave disable and enable at once, but no
    // second start.
    Object::Destroy(go);
    Step();
    EXPECT_EQ(ev, (std::vector<std::string>{"start", "update", "late", "update", "late", "disable", "enable", "update",
                                            "late", "disable", "destroy"}));
}

TEST_F(ObjectsTest, ComponentOnInactiveObjectAwakesWhenActivated) {
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    // The component has not been woken yet, so the list is set in time to catch awake.
    p->events = &ev;
    Step();
    EXPECT_TRUE(ev.empty());
    go->SetActive(true);
    // No start yet: that comes with a frame, and none has run since the activation.
    EXPECT_EQ(ev, (std::vector<std::string>{"awake", "enable"}));
}

TEST_F(ObjectsTest, ActivatingAParentLeavesAnInactiveChildAsleep) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    GameObject* grandchild = GameObject::Create("grandchild");
    child->transform()->SetParent(root->transform());
    grandchild->transform()->SetParent(child->transform());
    root->SetActive(false);
    child->SetActive(false);
    // The grandchild itself is active; what keeps its component asleep is the inactive child above
    // it. Switching the root on does not change that, but switching the child on does.
    grandchild->AddComponent<Probe>()->events = &ev;
    root->SetActive(true);
    EXPECT_TRUE(ev.empty());
    child->SetActive(true);
    EXPECT_EQ(ev, (std::vector<std::string>{"awake", "enable"}));
    ev.clear();
    child->SetActive(false);
    root->SetActive(false);  // nothing more below the switched-off child
    EXPECT_EQ(ev, (std::vector<std::string>{"disable"}));
}

TEST_F(ObjectsTest, ComponentsByTypeValueAndLookups) {
    GameObject* go = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(go->transform());
    Component* c = child->AddComponent(TypeOf<Probe>("Probe"));
    EXPECT_EQ(go->GetComponentInChildren<Probe>(), c);
    // The search upwards begins at the object itself, so the child finds its own transform and not
    // the root's.
    EXPECT_EQ(child->GetComponentInParent<Transform>(), child->transform());
    child->SetActive(false);
    // The search downwards passes over inactive objects unless told to include them.
    EXPECT_EQ(go->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(go->GetComponentInChildren<Probe>(true), c);
}

TEST_F(ObjectsTest, SceneChangeKeepsMarkedObjects) {
    GameObject* keep = GameObject::Create("keep");
    keep->SetDontDestroyOnLoad(true);
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(keep->transform());
    GameObject* gone = GameObject::Create("gone");
    Ref<GameObject> k(keep), c(child), g(gone);
    // The mark on a root also keeps what is below it; the unmarked object is gone when the call
    // returns.
    SceneManager::LoadEmptyScene();
    EXPECT_TRUE(k);
    EXPECT_TRUE(c);
    EXPECT_FALSE(g);
}

TEST_F(ObjectsTest, TransformCannotBeDestroyedAlone) {
    GameObject* go = GameObject::Create("a");
    // A transform goes only with its object, so the request is refused with an error and the
    // object lives on.
    Object::Destroy(go->transform());
    Step();
    EXPECT_FALSE(go->IsDestroyed());
    EXPECT_TRUE(Logged(LogType::Error, "transform cannot be destroyed"));
}

// An asset that belongs to a bundle is refused the same way: an error is logged and the asset
// stays.
TEST_F(ObjectsTest, BundleOwnedAssetsRefuseDestroy) {
    auto* asset = Object::New<Object>("tex");
    asset->MarkOwnedByBundle();
    Object::Destroy(asset);
    Step();
    EXPECT_FALSE(asset->IsDestroyed());
    EXPECT_TRUE(Logged(LogType::Error, "not permitted"));
}

TEST_F(ObjectsTest, PlatformMessagesReachTheNamedObjectNextFrame) {
    struct Receiver : MonoBehaviour {
        std::string got;
        bool ReceiveMessage(std::string_view method, std::string_view arg) override {
            // False tells the sender's side that this component does not handle the method. The
            // argument is a view, so it is copied into a string to outlast the call.
            if (method != "OnNativeMessage") return false;
            got = arg;
            return true;
        }
    };
    auto* r = GameObject::Create("Main")->AddComponent<Receiver>();
    PlatformMessages::Send("Main", "OnNativeMessage", "LoginSuccess#a");
    // Sending only queues the message; the receiver is found and called in the next frame. A name
    // that no object has ends in a warning, not an error.
    EXPECT_EQ(r->got, "");
    Step();
    EXPECT_EQ(r->got, "LoginSuccess#a");
    PlatformMessages::Send("Nobody", "OnNativeMessage", "x");
    Step();
    EXPECT_TRUE(Logged(LogType::Warning, "no scene object named Nobody"));
}
