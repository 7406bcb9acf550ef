// Layouts in bundles may name the views and components of this folder with their fields.
#include <nlohmann/json.hpp>

#include "platform/bundles/prefab.h"
#include "ui/custom_input_text_field.h"
#include "ui/follow_target.h"
#include "ui/infinite_scroll_view.h"
#include "ui/page_view.h"
#include "ui/scroll_view.h"
#include "ui/ui_component_kinds.h"
#include "ui/ui_sprite_logger.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {
struct KindsTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        // Layouts name their components by string, so the kinds must be registered before a test
        // builds its first prefab.
        GameClient::RegisterShellComponentKinds();
    }
    // Wraps the given object as the root of a layout document, builds a prefab from it and returns
    // a new instance, or null when the layout is refused. Text that is not valid JSON makes the
    // parser throw instead, so a typing slip in a test does not pass for a refused layout.
    GameObject* Make(const char* root) {
        nlohmann::json doc = nlohmann::json::parse(std::string("{\"root\": ") + root + "}");
        auto prefab = Prefab::FromFields("layout", Fields(doc, nullptr));
        return Instantiate(prefab.get());
    }
};
}  // namespace

TEST_F(KindsTest, ALayoutSetsTheViewsAndComponentsFromItsFields) {
    // References are given as text. "Content" names a child that appears later in the same
    // document, while "List/Icon" starts at the root and matches no object here, which does not
    // stop the layout from building.
    GameObject* go = Make(R"({
      "name": "List", "transform": {"type": "RectTransform"},
      "components": [
        {"type": "ScrollView", "fields": {"content": "Content", "horizontal": false, "movementType": 2}},
        {"type": "InfiniteScrollView"},
        {"type": "PageView", "fields": {"sensitivity": 0.5}},
        {"type": "FollowTarget", "fields": {"target": "Content", "offset": [0, 2, 0], "followScale": true}},
        {"type": "UISpriteLogger", "fields": {"spriteInfoList": [
            {"transformPath": "List/Icon", "assetPath": "ui/common", "spriteName": "gold"}]}},
        {"type": "CustomInputTextField", "fields": {"characterLimit": 8, "text": "name"}},
        {"type": "UIDebugLine"}],
      "children": [
        {"name": "Content", "transform": {"type": "RectTransform"},
         "components": [{"type": "VerticalLayoutGroup"}, {"type": "ContentSizeFitter", "fields": {"verticalFit": 2}}],
         "children": [{"name": "Slot", "transform": {"type": "RectTransform"}}]}]})");
    ASSERT_NE(go, nullptr);
    auto* scroll = go->GetComponent<ScrollView>();
    // Asserted and not merely expected, because the lines below dereference the pointer.
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->content(), go->transform()->Find("Content"));
    EXPECT_FALSE(scroll->horizontal());
    EXPECT_EQ(scroll->movementType(), ScrollRect::MovementType::Clamped);
    // The list view woke after the link step: it found the content's layout.
    EXPECT_EQ(go->GetComponent<InfiniteScrollView>()->layoutGroupType(), InfiniteScrollView::LayoutGroupType::Vertical);
    EXPECT_FLOAT_EQ(go->GetComponent<PageView>()->_sensitivity, 0.5f);
    // The layout does not set this field, so 4 is the component's own default, left alone by the
    // field that is set beside it.
    EXPECT_FLOAT_EQ(go->GetComponent<PageView>()->_smooting, 4);
    auto* follow = go->GetComponent<FollowTarget>();
    EXPECT_EQ(follow->_target.Get(), go->transform()->Find("Content"));
    EXPECT_EQ(follow->_offset, (Vector3{0, 2, 0}));
    EXPECT_TRUE(follow->_followScale);
    EXPECT_FALSE(follow->_followRotation);
    // The size must hold before the next line indexes the first entry.
    ASSERT_EQ(go->GetComponent<UISpriteLogger>()->spriteInfoList().size(), 1u);
    EXPECT_EQ(go->GetComponent<UISpriteLogger>()->spriteInfoList()[0]._spriteName, "gold");
    EXPECT_EQ(go->GetComponent<CustomInputTextField>()->text(), "name");
    EXPECT_EQ(go->GetComponent<CustomInputTextField>()->characterLimit(), 8);
}

// One unknown field makes the whole layout fail: the result is null, not an object with the field
// dropped. The first case uses a component that does accept other fields, as the test above shows
// with its sensitivity.
TEST_F(KindsTest, AnUnknownFieldFailsTheLayout) {
    for (const char* root : {R"({"name": "P", "components": [{"type": "PageView", "fields": {"speed": 1}}]})",
                             R"({"name": "E", "components": [{"type": "EffectController", "fields": {"x": 1}}]})"}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(Make(root), nullptr);
    }
}
