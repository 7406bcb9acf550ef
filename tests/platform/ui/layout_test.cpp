/*
 * Checks the layout groups, the content size fitter and the sizes that graphics report. A test
 * builds a container with a group, adds children with preferred sizes, lets Step or an immediate
 * rebuild run the layout, and compares where the children ended up. Positions are compared as left
 * and top offsets within the parent, so expected values can be added up directly from padding,
 * sizes and spacing.
 */
#include "ui/image.h"
#include "ui/layout_group.h"
#include "ui/layout_rebuilder.h"
#include "ui/text.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {
struct LayoutTest : UiTest {
    // The rect starts at 10 x 10, unlike the preferred sizes the tests pass, so a child that was
    // never laid out would show.
    GameObject* Item(Transform* parent, float w, float h, const char* name = "item") {
        auto* go = MakeRect(name, parent, {10, 10});
        auto* le = go->AddComponent<LayoutElement>();
        le->SetPreferredWidth(w);
        le->SetPreferredHeight(h);
        return go;
    }
    // The rectangle of a child in its parent's space, as (left, top from the parent's top, w, h).
    static Rect Placed(GameObject* go) {
        // Corner 0 is the lower left and corner 2 the upper right. Adding the local position puts
        // them in the parent's space, which holds for children that are neither turned nor scaled.
        // The parent must have a RectTransform, since the cast is unchecked.
        RectTransform* rt = RT(go);
        auto* p = static_cast<RectTransform*>(rt->parent());
        Rect pr = p->rect();
        auto c = rt->GetLocalCorners();
        Vector3 bl = rt->localPosition() + c[0], tr = rt->localPosition() + c[2];
        // Heights grow upwards in the parent, so the offset from the top is the parent's upper
        // edge minus the child's.
        return {bl.x - pr.x, (pr.y + pr.height) - tr.y, tr.x - bl.x, tr.y - bl.y};
    }
};
}  // namespace

TEST_F(LayoutTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    Canvas* canvas = MakeCanvas();
    auto* list = MakeRect("list", canvas->transform(), {300, 500});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->SetPadding({10, 10, 20, 0});
    group->SetSpacing(5);
    // With expansion off, the children keep their preferred heights and the 340 units left of 500
    // stay free below them.
    group->SetChildForceExpandHeight(false);
    auto* a = Item(list->transform(), 100, 40, "a");
    auto* b = Item(list->transform(), 100, 60, "b");
    auto* hidden = Item(list->transform(), 100, 60, "hidden");
    // An inactive child takes neither height nor spacing: b ends at 65 + 60 = 125, and c follows
    // at 130.
    hidden->SetActive(false);
    auto* c = Item(list->transform(), 100, 30, "c");
    Step();
    EXPECT_EQ(Placed(a), (Rect{10, 20, 280, 40}));  // width forced to the inner width
    EXPECT_EQ(Placed(b), (Rect{10, 65, 280, 60}));
    EXPECT_EQ(Placed(c), (Rect{10, 130, 280, 30}));
    EXPECT_FLOAT_EQ(group->preferredHeight(), 20 + 40 + 5 + 60 + 5 + 30);

    // Reordering the children lays them out again on the next pass.
    RT(c)->SetAsFirstSibling();
    Step();
    EXPECT_EQ(Placed(c), (Rect{10, 20, 280, 30}));
    // c now takes 20 to 50, so after the spacing of 5 a starts at 55.
    EXPECT_EQ(Placed(a), (Rect{10, 55, 280, 40}));
}

TEST_F(LayoutTest, HorizontalGroupSharesSurplusByFlexibleSizeAndAlignsTheRest) {
    Canvas* canvas = MakeCanvas();
    auto* row = MakeRect("row", canvas->transform(), {400, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->SetChildForceExpandWidth(false);
    group->SetChildForceExpandHeight(false);
    group->SetChildAlignment(TextAnchor::MiddleCenter);
    auto* a = Item(row->transform(), 100, 20);
    auto* b = Item(row->transform(), 100, 40);
    Step();
    // The children need 200 of 400, so half the surplus, 100, goes before a. Each is centred by
    // its own height: (100 - 20) / 2 = 40 for a and (100 - 40) / 2 = 30 for b.
    EXPECT_EQ(Placed(a), (Rect{100, 40, 100, 20}));  // centred both ways
    EXPECT_EQ(Placed(b), (Rect{200, 30, 100, 40}));
    // b is the one child with a flexible width, so it takes the whole surplus of 200 and grows to
    // 300. Nothing is left to centre, and a moves to the left edge.
    b->GetComponent<LayoutElement>()->SetFlexibleWidth(1);
    Step();
    EXPECT_EQ(Placed(a), (Rect{0, 40, 100, 20}));
    EXPECT_EQ(Placed(b), (Rect{100, 30, 300, 40}));
}

TEST_F(LayoutTest, GridFillsRowsFromTheStartCornerUnderAColumnConstraint) {
    Canvas* canvas = MakeCanvas();
    auto* grid = MakeRect("grid", canvas->transform(), {400, 400});
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->SetCellSize({50, 40});
    g->SetSpacing({10, 5});
    g->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    g->SetConstraintCount(3);
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("cell", grid->transform()));
    Step();
    EXPECT_EQ(Placed(cells[0]), (Rect{0, 0, 50, 40}));
    // A column is 50 wide plus 10 of spacing, so the third starts at 120. The fourth cell wraps to
    // the second row, at 40 + 5 = 45.
    EXPECT_EQ(Placed(cells[2]), (Rect{120, 0, 50, 40}));
    EXPECT_EQ(Placed(cells[3]), (Rect{0, 45, 50, 40}));
    EXPECT_FLOAT_EQ(g->preferredHeight(), 40 + 5 + 40);
    g->SetStartCorner(GridLayoutGroup::Corner::UpperRight);
    Step();
    // The corner changes the order of filling, not the place of the block: three columns take 170
    // units at the left, and the first cell gets the rightmost one, at 120 rather than 350.
    EXPECT_EQ(Placed(cells[0]), (Rect{120, 0, 50, 40}));
}

TEST_F(LayoutTest, ContentSizeFitterGrowsTheContentToItsGroupAndImmediateRebuildNeedsNoFrame) {
    Canvas* canvas = MakeCanvas();
    // The height starts at 0, so what is measured later comes from the fitter: four items of 25
    // make 100, and a fifth makes 125.
    auto* content = MakeRect("content", canvas->transform(), {200, 0});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->SetChildForceExpandHeight(false);
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 4; ++i) Item(content->transform(), 50, 25);
    // Lays out this rect within the call, so the height can be read without a Step.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RT(content));
    EXPECT_FLOAT_EQ(RT(content)->rect().height, 100);
    Item(content->transform(), 50, 25);
    Step();
    EXPECT_FLOAT_EQ(RT(content)->rect().height, 125);
}

TEST_F(LayoutTest, GraphicsReportTheirPreferredSizesToTheLayout) {
    Canvas* canvas = MakeCanvas();
    auto* row = MakeRect("row", canvas->transform(), {1000, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    // With expansion off, the children keep their own widths although the row is 1000 wide.
    group->SetChildForceExpandWidth(false);
    auto* tex = Object::New<Texture2D>("atlas", 256, 256);
    auto* icon = MakeRect("icon", row->transform());
    icon->AddComponent<Image>()->SetSprite(Object::New<Sprite>("icon", tex, Rect{0, 0, 64, 32}, Vector2{0.5f, 0.5f}));
    auto* label = MakeRect("label", row->transform());
    auto* text = label->AddComponent<Text>();
    text->SetFont(Object::New<Font>("Arial"));
    text->SetFontSize(20);
    text->SetText("abcd");  // four glyphs of half the size each
    Step();
    // Neither child has a LayoutElement: the icon's width comes from its 64-pixel sprite, the
    // label's from its text, 4 * 10 = 40. With no spacing set, the label starts where the icon
    // ends.
    EXPECT_FLOAT_EQ(RT(icon)->rect().width, 64);
    EXPECT_FLOAT_EQ(RT(label)->rect().width, 40);
    EXPECT_FLOAT_EQ(Placed(label).x, 64);
}
