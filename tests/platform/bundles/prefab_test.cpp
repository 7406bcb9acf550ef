// Scene-object templates: the tree they build, the component and transform kinds that higher
// layers register, and what happens when a kind is missing or its fields are bad.
#include <gtest/gtest.h>

#include "bundle_fixture.h"
#include "platform/bundles/component_kinds.h"
#include "platform/bundles/prefab.h"
#include "platform/render/sprite.h"

using namespace engine;

namespace {

// A component of a higher layer: it records what it saw at Awake.
class Badge final : public MonoBehaviour {
public:
    // The registered name is the same string that the templates give as "type" and that error
    // paths show after the object name, as in "R/C/Bad:Badge.label".
    const char* TypeName() const override { return "Badge"; }
    std::string label;
    Ref<Sprite> icon;
    // Differs from the empty string, so a test can tell an Awake that never ran from one that ran
    // without a label.
    std::string labelAtAwake = "(no awake)";
    bool parentAtAwake = false;

protected:
    // Copies what it sees instead of checking it, so a test can look afterwards at the state as it
    // was at the moment of Awake.
    void Awake() override {
        labelAtAwake = label;
        parentAtAwake = transform()->parent() != nullptr;
    }
};

// A transform of a higher layer (the UI layer's rectangle).
class BoxTransform final : public Transform {
public:
    const char* TypeName() const override { return "BoxTransform"; }
    Vector2 size;
};

class PrefabTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        // The reader turns a template's fields into members of the new component. OnlyKeys lists
        // the names it accepts; neither key is required, since the tests below build badges with
        // no fields at all.
        ASSERT_TRUE(ComponentKinds::Register(ComponentKindOf<Badge>("Badge", [](Badge& b, const Fields& f) {
            f.OnlyKeys({"label", "icon"});
            b.label = f.String("label");
            b.icon = f.Reference<Sprite>("icon");
        })));
        ASSERT_TRUE(TransformKinds::Register(TransformKindOf<BoxTransform>(
            "BoxTransform", [](BoxTransform& t, const Fields& f) { t.size = f.Vec2("size"); })));
    }
    // Takes out by name what SetUp put in, so the asserted Register calls of the next test start
    // without these two kinds.
    void TearDown() override {
        ComponentKinds::Unregister("Badge");
        TransformKinds::Unregister("BoxTransform");
        BundleTest::TearDown();
    }

    // Writes a one-template bundle and loads the template from it. The counter gives each call its
    // own file name, tmpl1.ab then tmpl2.ab, so one test can load several. The icon is put in the
    // same bundle so that a reference naming just an asset finds it. Null comes back when the
    // bundle does not open or the template is refused.
    Prefab* Load(const std::string& rootJson) {
        BundleWriter w("tmpl" + std::to_string(++_count) + ".ab");
        Add(w, "icon", "Sprite", "{}");
        Add(w, "tmpl", "Prefab", "{\"root\": " + rootJson + "}");
        bundle = Open(w);
        return bundle ? bundle->LoadAsset<Prefab>("tmpl") : nullptr;
    }

    // Replaced by each Load, so it stands for the latest bundle and is null if that one did not
    // open.
    AssetBundle* bundle = nullptr;
    int _count = 0;
};

// Each node covers a case of its own: the root has a registered transform kind with a field, Title
// leaves the kind out and has a disabled component, and Hidden is inactive with a child of its own
// below it.
const char* kPanel = R"({
  "name": "Panel", "layer": 5,
  "transform": {"type": "BoxTransform", "position": [1, 2, 3], "euler": [0, 90, 0], "fields": {"size": [100, 40]}},
  "components": [{"type": "Badge", "fields": {"label": "root", "icon": {"asset": "icon"}}}],
  "children": [
    {"name": "Title", "tag": "Label", "transform": {"scale": [2, 2, 2]},
     "components": [{"type": "Badge", "enabled": false, "fields": {"label": "title"}}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Badge", "fields": {"label": "hidden"}}],
     "children": [{"name": "Deep"}]}
  ]})";

}  // namespace

TEST_F(PrefabTest, InstantiateBuildsTheTreeWithFieldsBeforeAwake) {
    Prefab* p = Load(kPanel);
    ASSERT_NE(p, nullptr);
    GameObject* parent = GameObject::Create("Canvas");
    // Moved away from the origin so that a local and a world position cannot be confused: the root
    // must keep the template's (1, 2, 3) as its local position, not have it recalculated to stay
    // in place in the world.
    parent->transform()->SetLocalPosition({10, 0, 0});

    GameObject* go = Instantiate(p, parent->transform());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "Panel(Clone)");
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->layer(), 5);
    EXPECT_EQ(go->transform()->parent(), parent->transform());
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 2, 3}));  // kept below the parent
    EXPECT_NEAR(go->transform()->localEulerAngles().y, 90, 1e-3);
    auto* box = dynamic_cast<BoxTransform*>(go->transform());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, (Vector2{100, 40}));

    auto* badge = go->GetComponent<Badge>();
    ASSERT_NE(badge, nullptr);
    // The label at Awake is already the template's, so the fields are read before Awake runs; the
    // parent is attached by then too.
    EXPECT_EQ(badge->labelAtAwake, "root");
    EXPECT_TRUE(badge->parentAtAwake);
    // Compares pointers: the component refers to the very asset that the bundle hands out, not to
    // a copy of it.
    EXPECT_EQ(badge->icon.Get(), bundle->LoadAsset("icon"));

    Transform* title = go->transform()->Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->gameObject()->tag(), "Label");
    EXPECT_EQ(title->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(dynamic_cast<BoxTransform*>(title), nullptr);  // a plain transform
    auto* titleBadge = title->gameObject()->GetComponent<Badge>();
    EXPECT_FALSE(titleBadge->enabled());
    // Awake ran although the component is disabled; being disabled does not hold it back, being on
    // an inactive object does.
    EXPECT_EQ(titleBadge->labelAtAwake, "title");

    Transform* hidden = go->transform()->Find("Hidden");
    EXPECT_FALSE(hidden->gameObject()->activeSelf());
    // The component exists with its fields but has not been woken, because its object is inactive.
    EXPECT_EQ(hidden->gameObject()->GetComponent<Badge>()->labelAtAwake, "(no awake)");
    // Find takes a path of names and goes through an inactive object to reach its child.
    EXPECT_NE(go->transform()->Find("Hidden/Deep"), nullptr);

    // Each call builds a new tree.
    GameObject* again = Instantiate(p);
    // Without a parent argument the new tree is a root of the scene. The empty log covers both
    // instantiations.
    EXPECT_NE(again, go);
    EXPECT_EQ(again->transform()->parent(), nullptr);
    EXPECT_TRUE(logs.empty());
}

// The badge has no fields, so once SetActive wakes it the recorded label is the empty string and
// no longer the marker. No frame is needed in between.
TEST_F(PrefabTest, AnInactiveRootStaysInactive) {
    GameObject* go = Instantiate(Load(R"({"name": "Off", "active": false, "components": [{"type": "Badge"}]})"));
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->GetComponent<Badge>()->labelAtAwake, "(no awake)");
    go->SetActive(true);
    EXPECT_EQ(go->GetComponent<Badge>()->labelAtAwake, "");
}

// An unknown kind costs the template that one part: the object is still made, both gaps are
// logged, and the Badge listed after the unknown component is kept with its fields.
TEST_F(PrefabTest, AMissingKindIsLeftOutWithAnError) {
    GameObject* go = Instantiate(Load(R"({"name": "R", "transform": {"type": "CurvedTransform"},
        "components": [{"type": "ParticleThing"}, {"type": "Badge", "fields": {"label": "kept"}}]})"));
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(LoggedError("the component kind 'ParticleThing' is not registered"));
    EXPECT_TRUE(LoggedError("unknown transform kind 'CurvedTransform'"));
    EXPECT_EQ(go->GetComponent<Badge>()->label, "kept");
}

// The load succeeds because the shape of the template is right; the number given as a label is
// found when the Badge reader runs during Instantiate. The bad component sits two levels down so
// that R and C have to be cleaned up as well.
TEST_F(PrefabTest, BadComponentFieldsFailTheWholeInstantiation) {
    Prefab* p = Load(R"({"name": "R", "children": [{"name": "C", "children": [
        {"name": "Bad", "components": [{"type": "Badge", "fields": {"label": 7}}]}]}]})");
    ASSERT_NE(p, nullptr);
    // No frame runs between the two counts, so the objects of the failed tree must be gone by the
    // time Instantiate returns, not at the end of a frame.
    size_t before = GameObject::All().size();
    EXPECT_EQ(Instantiate(p), nullptr);
    // The path is built from object names, then the component kind and the field.
    EXPECT_TRUE(LoggedError("field R/C/Bad:Badge.label: expected a string"));
    EXPECT_EQ(GameObject::All().size(), before);  // nothing left behind
}

// Unlike bad component fields, these mistakes make the load itself return null, before anything is
// instantiated.
TEST_F(PrefabTest, TemplateShapeErrorsAreCaughtAtLoad) {
    EXPECT_EQ(Load(R"({"name": "R", "children": [{"nmae": "typo"}]})"), nullptr);
    // At load the path goes by position, so the first child is children[0], not a name.
    EXPECT_TRUE(LoggedError("field root.children[0].nmae: unknown key"));
    // An euler alone loads in kPanel; together with a rotation it is refused. The absent name is
    // not the reason, since the last test loads a template without one.
    EXPECT_EQ(Load(R"({"transform": {"rotation": [0,0,0,1], "euler": [0,0,0]}})"), nullptr);
    EXPECT_EQ(Load(R"({"components": [{"fields": {}}]})"), nullptr);
    // A null template gives a null object, so the tests that nest Load in Instantiate end in a
    // failed assertion when the load is refused.
    EXPECT_EQ(Instantiate(nullptr), nullptr);
}

// The reference names another bundle, icons.ab, which is opened first so that the star can be
// found.
TEST_F(PrefabTest, ReferencesHeldByATemplateFollowTheirBundle) {
    BundleWriter icons("icons.ab");
    Add(icons, "star", "Sprite", "{}");
    AssetBundle* iconBundle = Open(icons);
    Prefab* p =
        Load(R"({"components": [{"type": "Badge", "fields": {"icon": {"bundle": "icons.ab", "asset": "star"}}}]})");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Instantiate(p)->GetComponent<Badge>()->icon.Get(), iconBundle->LoadAsset("star"));

    // Unloading with true takes the sprite away while the template stays usable: the next
    // Instantiate still builds the object, but its icon reads null.
    iconBundle->Unload(true);
    EXPECT_EQ(Instantiate(p)->GetComponent<Badge>()->icon.Get(), nullptr);

    // The template itself goes with its bundle.
    Ref<Prefab> held(p);
    // The template is destroyed with its bundle, so the raw pointer p must not be used from here
    // on; the handle made just before is what can still be asked.
    bundle->Unload(true);
    EXPECT_FALSE(held);
}
