// The engine's component kinds: a UI layout and a model made from bundle templates, the fields
// that name objects of the same template, and bad fields failing the instantiation.
#include <gtest/gtest.h>

#include "bundle_fixture.h"
#include "platform/bundles/engine_component_kinds.h"
#include "platform/bundles/prefab.h"
#include "platform/render/animator.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/physics.h"
#include "platform/ui/raycaster.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Turns the JSON of a template's root into live objects by the same path as real content: pack a
// bundle, open it, load the prefab, instantiate it. The component kinds must be registered before
// Make is called, since the templates name their components by type.
class EngineKindsTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        RegisterEngineComponentKinds();
        RegisterEngineComponentKinds();  // a second call changes nothing
    }
    // Returns the new root object, or null when the bundle does not open or the instantiation
    // fails. The root may refer to "icon", "mat" and "ctrl", which in turn use the other assets
    // packed here.
    GameObject* Make(const std::string& rootJson) {
        // The counter gives every call a bundle name of its own, kinds1.ab, then kinds2.ab.
        // Earlier bundles are not unloaded here, so a repeated name would meet one that is still
        // open.
        BundleWriter w("kinds" + std::to_string(++_count) + ".ab");
        Add(w, "tex", "Texture2D", R"({"width": 64, "height": 32})");
        Add(w, "icon", "Sprite", R"({"texture": {"asset": "tex"}})");
        Add(w, "shader", "Shader", R"({"properties": [{"name": "_Color", "type": "Color"}]})");
        Add(w, "mat", "Material", R"({"shader": {"asset": "shader"}})");
        Add(w, "idle", "AnimationClip", R"({"length": 1})");
        Add(w, "ctrl", "RuntimeAnimatorController", R"({"states": [{"name": "Idle", "clip": {"asset": "idle"}}]})");
        // The root is pasted in as text, so rootJson must be one complete JSON object. The writer
        // refuses anything else and Add reports it.
        Add(w, "tmpl", "Prefab", "{\"root\": " + rootJson + "}");
        AssetBundle* b = Open(w);
        return b ? Instantiate(b->LoadAsset<Prefab>("tmpl")) : nullptr;
    }
    int _count = 0;
};

// Links to objects of the same template are written as paths from the template's root: the button
// sits on "OK" and still names its own object "OK". The ScrollRect on the root points to
// "View/Content", a child listed after it, so links can only be resolved once the whole tree
// exists. Enumerations are given as numbers.
const char* kLayout = R"({
  "name": "Dialog", "layer": 5,
  "transform": {"type": "RectTransform"},
  "components": [
    {"type": "Canvas", "fields": {"renderMode": 1, "sortingOrder": 3}},
    {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}},
    {"type": "GraphicRaycaster"},
    {"type": "ScrollRect", "fields": {"content": "View/Content", "viewport": "View", "horizontal": false}}],
  "children": [
    {"name": "OK", "transform": {"type": "RectTransform",
                                 "fields": {"sizeDelta": [400, 300], "pivot": [0, 1], "anchoredPosition": [10, 20]}},
     "components": [{"type": "Image", "fields": {"sprite": {"asset": "icon"}, "type": 3, "fillAmount": 0.5,
                                                  "color": [1, 0, 0, 1]}},
                    {"type": "Button", "fields": {"targetGraphic": "OK"}}]},
    {"name": "View", "transform": {"type": "RectTransform"},
     "children": [{"name": "Content", "transform": {"type": "RectTransform"},
                   "components": [{"type": "VerticalLayoutGroup", "fields": {"spacing": 4, "padding": [1, 2, 3, 4]}}]}]}
  ]})";

}  // namespace

TEST_F(EngineKindsTest, ALayoutComesOutWithItsFieldsAndItsInnerLinks) {
    GameObject* go = Make(kLayout);
    ASSERT_NE(go, nullptr);
    // The template asks for a RectTransform, so it must take the place of the plain transform that
    // the object would otherwise have.
    ASSERT_NE(dynamic_cast<RectTransform*>(go->transform()), nullptr);
    auto* canvas = go->GetComponent<Canvas>();
    EXPECT_EQ(canvas->renderMode(), RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->sortingOrder(), 3);
    EXPECT_EQ(go->GetComponent<CanvasScaler>()->matchWidthOrHeight(), 1.0f);
    EXPECT_NE(go->GetComponent<GraphicRaycaster>(), nullptr);

    auto* ok = go->transform()->Find("OK")->gameObject();
    auto* rt = dynamic_cast<RectTransform*>(ok->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->sizeDelta(), (Vector2{400, 300}));
    EXPECT_EQ(rt->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{10, 20}));
    auto* image = ok->GetComponent<Image>();
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->name(), "icon");
    // The 3 in the template is the highest value this enumeration accepts. The 7 used in the bad
    // cases below is refused with "expected 0 to 3".
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 1}));
    // The path names an object, but the field wants a graphic, so the link is the Image found on
    // that object. The ScrollRect's fields below want transforms and get those of the named
    // objects.
    EXPECT_EQ(ok->GetComponent<Button>()->targetGraphic(), image);

    auto* scroll = go->GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->content(), go->transform()->Find("View/Content"));
    EXPECT_EQ(scroll->viewport(), go->transform()->Find("View"));
    EXPECT_FALSE(scroll->horizontal());
    auto* group = go->transform()->Find("View/Content")->gameObject()->GetComponent<VerticalLayoutGroup>();
    EXPECT_EQ(group->spacing(), 4.0f);
    EXPECT_EQ(group->padding(), (RectOffset{1, 2, 3, 4}));
}

TEST_F(EngineKindsTest, AModelComesOutWithRenderersCollidersAndItsAnimator) {
    GameObject* go = Make(R"({"name": "Hero",
      "components": [{"type": "Animator", "fields": {"controller": {"asset": "ctrl"}, "speed": 2}},
                     {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [1, 2, 1]}}],
      "children": [{"name": "Body", "components": [
          {"type": "SkinnedMeshRenderer", "fields": {"materials": [{"asset": "mat"}, {"asset": "mat"}], "sortingOrder": 2}}]}]})");
    ASSERT_NE(go, nullptr);
    auto* animator = go->GetComponent<Animator>();
    ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
    EXPECT_EQ(animator->speed(), 2.0f);
    EXPECT_EQ(go->GetComponent<BoxCollider>()->size(), (Vector3{1, 2, 1}));
    auto* body = go->transform()->Find("Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    // Both entries name the same material and both are kept, because the position in the list is
    // the slot of the renderer.
    EXPECT_EQ(body->sharedMaterials().size(), 2u);
    EXPECT_EQ(body->sortingOrder(), 2);
}

TEST_F(EngineKindsTest, BadFieldsAndBrokenPathsFailTheWholeInstantiation) {
    struct Case {
        const char* what;
        const char* json;
        const char* logged;
    } cases[] = {
        {"a misspelt field", R"({"name": "A", "components": [{"type": "Canvas", "fields": {"sortOrder": 1}}]})",
         "sortOrder"},
        {"an enumeration out of range", R"({"name": "B", "components": [{"type": "Image", "fields": {"type": 7}}]})",
         "expected 0 to 3"},
        {"a path to no object",
         R"({"name": "C", "components": [{"type": "ScrollRect", "fields": {"content": "Nowhere"}}]})",
         "no object at 'Nowhere'"},
        {"a path to an object without the component",
         R"({"name": "D", "components": [{"type": "Button", "fields": {"targetGraphic": ""}}]})",
         "has no such component"},
    };
    for (const Case& c : cases) {
        logs.clear();
        // The count is taken before each attempt and compared afterwards. A bad path only shows
        // once objects have been made, so a failed instantiation must remove all it had created
        // and not leave half a tree in the scene.
        size_t before = GameObject::All().size();
        EXPECT_EQ(Make(c.json), nullptr) << c.what;
        EXPECT_TRUE(LoggedError(c.logged)) << c.what;
        EXPECT_EQ(GameObject::All().size(), before) << c.what;
    }
}
