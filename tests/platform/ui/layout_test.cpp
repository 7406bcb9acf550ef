/*
 * Checks where layout groups place their children, how fitters and graphics take part, and which
 * setters ask for a rebuild. Most of it follows one path: build a group under a canvas, call Step,
 * whose layout pass writes the children's rectangles, and read them back through Placed as
 * distances from the parent's top left. A later change marks the layout root, and the next Step
 * places the children again. The last test watches the marks themselves: it runs a table of
 * setters and reads the registry and the graphics' dirty flags before a pass clears them.
 */
#include <functional>

#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {
struct LayoutTest : UiTest {
    GameObject* Item(Transform* parent, float w, float h, const char* name = "item") {
        // The rectangle starts at 10 x 10, so any other size a test reads back comes from the
        // layout.
        auto* go = MakeRect(name, parent, {10, 10});
        auto* le = go->AddComponent<LayoutElement>();
        le->SetPreferredWidth(w);
        le->SetPreferredHeight(h);
        return go;
    }
    // The rectangle of a child in its parent's space, as (left, top from the parent's top, w, h).
    static Rect Placed(GameObject* go) {
        // Corners 0 and 2 are the bottom left and top right, relative to the child's pivot; adding
        // the local position puts them in the parent's space, which holds only for a child without
        // rotation or scale. The y is then flipped to count down from the parent's top. In a
        // parent whose rect is (-150, -250, 300, 500), a child with its top left at (-140, 230)
        // gives x = -140 + 150 = 10 and y = 250 - 230 = 20.
        RectTransform* rt = RT(go);
        auto* p = static_cast<RectTransform*>(rt->parent());
        Rect pr = p->rect();
        auto c = rt->GetLocalCorners();
        Vector3 bl = rt->localPosition() + c[0], tr = rt->localPosition() + c[2];
        return {bl.x - pr.x, (pr.y + pr.height) - tr.y, tr.x - bl.x, tr.y - bl.y};
    }
};
}  // namespace

TEST_F(LayoutTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    Canvas* canvas = MakeCanvas();
    auto* list = MakeRect("list", canvas->transform(), {300, 500});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    // The third number is the top. From it and the spacing, a is at 20, b at 20 + 40 + 5 = 65 and
    // c at 65 + 60 + 5 = 130. The side paddings leave 300 - 10 - 10 = 280 for the width.
    group->SetPadding({10, 10, 20, 0});
    group->SetSpacing(5);
    group->SetChildForceExpandHeight(false);
    auto* a = Item(list->transform(), 100, 40, "a");
    auto* b = Item(list->transform(), 100, 60, "b");
    auto* hidden = Item(list->transform(), 100, 60, "hidden");
    // An inactive child takes neither height nor spacing, so c follows b directly.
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
    EXPECT_EQ(Placed(a), (Rect{10, 55, 280, 40}));
}

TEST_F(LayoutTest, HorizontalGroupSharesSurplusByFlexibleSizeAndAlignsTheRest) {
    Canvas* canvas = MakeCanvas();
    auto* row = MakeRect("row", canvas->transform(), {400, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->SetChildForceExpandWidth(false);
    group->SetChildForceExpandHeight(false);
    // Two children of 100 leave 200 of 400 free, half on each side, so the first starts at 100.
    // Vertically each is centred alone: (100 - 20) / 2 = 40 and (100 - 40) / 2 = 30.
    group->SetChildAlignment(TextAnchor::MiddleCenter);
    auto* a = Item(row->transform(), 100, 20);
    auto* b = Item(row->transform(), 100, 40);
    Step();
    EXPECT_EQ(Placed(a), (Rect{100, 40, 100, 20}));  // centred both ways
    EXPECT_EQ(Placed(b), (Rect{200, 30, 100, 40}));
    // Only b is flexible, so it takes all 200 units of surplus and grows to 300; nothing is left
    // to centre and a moves to 0.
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
    // A column step is 50 + 10 and a row step 40 + 5, so cell 2 is at x 120 and cell 3 opens the
    // second row at y 45.
    g->SetSpacing({10, 5});
    g->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    g->SetConstraintCount(3);
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("cell", grid->transform()));
    Step();
    EXPECT_EQ(Placed(cells[0]), (Rect{0, 0, 50, 40}));
    EXPECT_EQ(Placed(cells[2]), (Rect{120, 0, 50, 40}));
    EXPECT_EQ(Placed(cells[3]), (Rect{0, 45, 50, 40}));
    EXPECT_FLOAT_EQ(g->preferredHeight(), 40 + 5 + 40);
    // Cells now run from right to left, but the three columns stay at the left of the grid: the
    // first cell starts at 120, and not at 400 - 50 = 350.
    g->SetStartCorner(GridLayoutGroup::Corner::UpperRight);
    Step();
    EXPECT_EQ(Placed(cells[0]), (Rect{120, 0, 50, 40}));
}

TEST_F(LayoutTest, ContentSizeFitterGrowsTheContentToItsGroupAndImmediateRebuildNeedsNoFrame) {
    Canvas* canvas = MakeCanvas();
    auto* content = MakeRect("content", canvas->transform(), {200, 0});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->SetChildForceExpandHeight(false);
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 4; ++i) Item(content->transform(), 50, 25);
    // No Step has run yet, so the height of 4 * 25 = 100 comes from this call alone.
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
    // The children have no LayoutElement, so their widths come from the sprite, 64, and the text,
    // 4 * 10 = 40. Expansion is off because it would share the surplus of 1000 - 104 between them.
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
    EXPECT_FLOAT_EQ(RT(icon)->rect().width, 64);
    EXPECT_FLOAT_EQ(RT(label)->rect().width, 40);
    EXPECT_FLOAT_EQ(Placed(label).x, 64);
}

// Every setter marks what its value drives (a graphic's vertices or material, a layout root's
// rebuild), and writing the value a component already holds marks nothing, even where the setter
// first clamps what it is given.
TEST_F(LayoutTest, SettersMarkWhatTheirValueDrivesOnlyWhenTheValueChanges) {
    Canvas* canvas = MakeCanvas();
    auto* list = MakeRect("list", canvas->transform(), {300, 300});
    auto* vertical = list->AddComponent<VerticalLayoutGroup>();
    auto* element = Item(list->transform(), 10, 10)->GetComponent<LayoutElement>();
    auto* image = MakeRect("image", list->transform())->AddComponent<Image>();
    auto* text = MakeRect("text", list->transform())->AddComponent<Text>();
    auto* gridObject = MakeRect("grid", canvas->transform());
    auto* grid = gridObject->AddComponent<GridLayoutGroup>();
    auto* fitter = gridObject->AddComponent<ContentSizeFitter>();

    enum : int { kVertices = 1, kMaterial = 2, kLayout = 4 };
    auto marks = [](Graphic* graphic, GameObject* root) {
        // The closure copies both pointers, because they are parameters of the outer lambda and
        // are gone when it returns. It reads the state when called, not when made.
        return [=] {
            // Layout is looked up on the root, since a change to an element or graphic inside a
            // group queues the group's rectangle.
            int m = CanvasUpdateRegistry::IsLayoutQueued(RT(root)) ? kLayout : 0;
            if (graphic && graphic->verticesDirty()) m |= kVertices;
            if (graphic && graphic->materialDirty()) m |= kMaterial;
            return m;
        };
    };
    const auto imageMarks = marks(image, list), textMarks = marks(text, list);
    // With no graphic to ask, these two can report only the layout bit.
    const auto listMarks = marks(nullptr, list), gridMarks = marks(nullptr, gridObject);
    struct Case {
        const char* name;
        std::function<void()> set;  // a value other than the one held before
        std::function<int()> marks;
        int expected;
    };
    // The cases share their components and run in order, so each starts from what the ones before
    // it set. The fill amount goes to 0.5 first, so that 7, clamped to 1, is a change; the
    // constraint count goes to 4 before -5, clamped to 1, for the same reason. The image turns
    // Filled only after the fill setters, which have to mark the vertices even while it has
    // another type.
    const Case cases[] = {
        {"Image.preserveAspect", [&] { image->SetPreserveAspect(true); }, imageMarks, kVertices},
        {"Image.fillCenter", [&] { image->SetFillCenter(false); }, imageMarks, kVertices},
        {"Image.fillMethod", [&] { image->SetFillMethod(Image::FillMethod::Vertical); }, imageMarks, kVertices},
        {"Image.fillClockwise", [&] { image->SetFillClockwise(false); }, imageMarks, kVertices},
        {"Image.fillOrigin", [&] { image->SetFillOrigin(2); }, imageMarks, kVertices},
        {"Image.fillAmount", [&] { image->SetFillAmount(0.5f); }, imageMarks, kVertices},
        {"Image.fillAmount clamped to 1", [&] { image->SetFillAmount(7); }, imageMarks, kVertices},
        {"Image.type", [&] { image->SetType(Image::Type::Filled); }, imageMarks, kVertices | kMaterial | kLayout},
        {"Text.fontSize", [&] { text->SetFontSize(30); }, textMarks, kVertices | kLayout},
        {"Text.fontStyle", [&] { text->SetFontStyle(FontStyle::Bold); }, textMarks, kVertices | kLayout},
        {"Text.lineSpacing", [&] { text->SetLineSpacing(2); }, textMarks, kVertices | kLayout},
        {"Text.supportRichText", [&] { text->SetSupportRichText(false); }, textMarks, kVertices | kLayout},
        {"Text.alignment", [&] { text->SetAlignment(TextAnchor::LowerRight); }, textMarks, kVertices | kLayout},
        {"Text.alignByGeometry", [&] { text->SetAlignByGeometry(true); }, textMarks, kVertices | kLayout},
        {"Text.horizontalOverflow", [&] { text->SetHorizontalOverflow(HorizontalWrapMode::Overflow); }, textMarks,
         kVertices | kLayout},
        {"Text.verticalOverflow", [&] { text->SetVerticalOverflow(VerticalWrapMode::Overflow); }, textMarks,
         kVertices | kLayout},
        {"Text.text", [&] { text->SetText("abc"); }, textMarks, kVertices | kLayout},
        {"LayoutElement.minWidth", [&] { element->SetMinWidth(5); }, listMarks, kLayout},
        {"LayoutElement.minHeight", [&] { element->SetMinHeight(5); }, listMarks, kLayout},
        {"LayoutElement.preferredWidth", [&] { element->SetPreferredWidth(50); }, listMarks, kLayout},
        {"LayoutElement.preferredHeight", [&] { element->SetPreferredHeight(50); }, listMarks, kLayout},
        {"LayoutElement.flexibleWidth", [&] { element->SetFlexibleWidth(1); }, listMarks, kLayout},
        {"LayoutElement.flexibleHeight", [&] { element->SetFlexibleHeight(1); }, listMarks, kLayout},
        {"LayoutElement.layoutPriority", [&] { element->SetLayoutPriority(3); }, listMarks, kLayout},
        {"LayoutElement.ignoreLayout", [&] { element->SetIgnoreLayout(true); }, listMarks, kLayout},
        {"LayoutGroup.padding",
         [&] {
             vertical->SetPadding({1, 2, 3, 4});
         },
         listMarks, kLayout},
        {"LayoutGroup.childAlignment", [&] { vertical->SetChildAlignment(TextAnchor::MiddleCenter); }, listMarks,
         kLayout},
        {"VerticalLayoutGroup.spacing", [&] { vertical->SetSpacing(4); }, listMarks, kLayout},
        {"VerticalLayoutGroup.childForceExpandWidth", [&] { vertical->SetChildForceExpandWidth(false); }, listMarks,
         kLayout},
        {"VerticalLayoutGroup.childForceExpandHeight", [&] { vertical->SetChildForceExpandHeight(false); }, listMarks,
         kLayout},
        {"VerticalLayoutGroup.childControlWidth", [&] { vertical->SetChildControlWidth(false); }, listMarks, kLayout},
        {"VerticalLayoutGroup.childControlHeight", [&] { vertical->SetChildControlHeight(false); }, listMarks, kLayout},
        {"VerticalLayoutGroup.childScaleWidth", [&] { vertical->SetChildScaleWidth(true); }, listMarks, kLayout},
        {"VerticalLayoutGroup.childScaleHeight", [&] { vertical->SetChildScaleHeight(true); }, listMarks, kLayout},
        {"VerticalLayoutGroup.reverseArrangement", [&] { vertical->SetReverseArrangement(true); }, listMarks, kLayout},
        {"GridLayoutGroup.startCorner", [&] { grid->SetStartCorner(GridLayoutGroup::Corner::LowerRight); }, gridMarks,
         kLayout},
        {"GridLayoutGroup.startAxis", [&] { grid->SetStartAxis(GridLayoutGroup::Axis::Vertical); }, gridMarks, kLayout},
        {"GridLayoutGroup.cellSize",
         [&] {
             grid->SetCellSize({20, 30});
         },
         gridMarks, kLayout},
        {"GridLayoutGroup.spacing",
         [&] {
             grid->SetSpacing({3, 3});
         },
         gridMarks, kLayout},
        {"GridLayoutGroup.constraint", [&] { grid->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount); },
         gridMarks, kLayout},
        {"GridLayoutGroup.constraintCount", [&] { grid->SetConstraintCount(4); }, gridMarks, kLayout},
        {"GridLayoutGroup.constraintCount clamped to 1", [&] { grid->SetConstraintCount(-5); }, gridMarks, kLayout},
        {"ContentSizeFitter.horizontalFit", [&] { fitter->SetHorizontalFit(ContentSizeFitter::FitMode::MinSize); },
         gridMarks, kLayout},
        {"ContentSizeFitter.verticalFit", [&] { fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize); },
         gridMarks, kLayout},
    };
    // A rebuild that resizes a fitted rectangle marks it again for the next pass: two passes settle.
    auto settle = [this] { Step(), Step(); };
    for (const Case& c : cases) {
        settle();
        // A mark left over would be taken for this setter's own, so the run stops here and names
        // the case.
        ASSERT_EQ(c.marks(), 0) << c.name;
        c.set();
        EXPECT_EQ(c.marks(), c.expected) << c.name;
        settle();
        // The same input goes in again once the first marks are cleared. In the clamped cases that
        // is the raw 7 or -5 against a held 1, so a setter has to clamp before it compares.
        c.set();
        EXPECT_EQ(c.marks(), 0) << c.name << ": the same value again";
    }
}
