/*
 * Tests a pager that brings a scroll area to rest on whole pages. The page positions are gathered
 * when a drag happens, so jumps work only after the first one. A release picks a target page from
 * where the content was let go and then glides there, while a jump moves at once. Tests follow the
 * result through the content's anchored x and the list of reported pages, which gets an entry only
 * when the current page changes.
 */
#include <vector>

#include "drag_fixture.h"
#include "ui/image.h"
#include "ui/page_view.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct PageViewTest : DragTest {
    // A 200 x 100 pager at the screen's centre over a content of five 200-wide pages: page k
    // sits at the normalized position k / 4, with the content's anchored x at -200 k.
    void SetUp() override {
        DragTest::SetUp();
        view = MakeRect("pager", canvas->transform(), {200, 100});
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->SetVertical(false);
        // Clamped movement without inertia leaves the pager's glide as the only motion after a
        // release, so the final x can be checked exactly.
        scroll->SetMovementType(ScrollRect::MovementType::Clamped);
        scroll->SetInertia(false);
        auto* c = MakeRect("content", view->transform(), {1000, 100});
        content = RT(c);
        // With anchors and pivot on the left edge, the anchored x is the scroll distance itself: 0
        // at page 0, -800 at page 4.
        content->SetAnchorMin({0, 0.5f});
        content->SetAnchorMax({0, 0.5f});
        content->SetPivot({0, 0.5f});
        content->SetAnchoredPosition({0, 0});
        for (int i = 0; i < 5; ++i) MakeRect("page", content, {200, 100});
        scroll->SetContent(content);
        pager = view->AddComponent<PageView>();
        pager->_onPageChange = [this](int page) { heard.push_back(page); };
        Step();
    }
    // One drag of `dx` pixels, released, then time for the glide.
    void Swipe(float dx) {
        BeginDrag();
        DragTo({dx, 0});
        EndDrag();
        Step(kFrame);
        Step(kFrame);
    }
    float X() const { return content->anchoredPosition().x; }

    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    PageView* pager = nullptr;
    std::vector<int> heard;
};

}  // namespace

TEST_F(PageViewTest, AReleaseSnapsTowardTheNearestPageButAtMostOnePageAway) {
    // The scroll range is 1000 - 200 = 800, so 120 pixels are 0.15: 0.1 away from page 1 and 0.15
    // from page 0.
    Swipe(-120);  // released at 0.15: page 1 is nearest
    EXPECT_EQ(pager->pagePositions(), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_NEAR(X(), -200, 0.5f);
    EXPECT_FALSE(pager->isGliding());

    // Starting at x -200, this reaches -760, and 760 / 800 = 0.95.
    Swipe(-560);  // released at 0.95, nearest page 4: one step only
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(pager->currentPageIndex(), 2);
    EXPECT_NEAR(X(), -400, 0.5f);
}

TEST_F(PageViewTest, ATieGoesToTheLowerPageAndSensitivityThrowsTheRelease) {
    struct Case {
        float sensitivity;
        int page;
    };
    // The first case falls back to page 0, so the second starts from the same place and only the
    // sensitivity differs.
    for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.sensitivity);
        pager->_sensitivity = c.sensitivity;
        Swipe(-100);  // let go at 0.125, halfway between pages 0 and 1
        EXPECT_EQ(pager->currentPageIndex(), c.page);
        EXPECT_NEAR(X(), -200.0f * c.page, 0.5f);
    }
    EXPECT_EQ(heard, std::vector<int>{1});
}

TEST_F(PageViewTest, ResetToTopReportsPageZeroAtOnceAndGlidesThereInAQuarterSecond) {
    // This drag is needed to fill the page positions; without it the jumps below would do nothing.
    Swipe(-120);
    heard.clear();
    pager->jumpToPage(3);
    EXPECT_EQ(heard, std::vector<int>{3});
    EXPECT_NEAR(X(), -600, 0.5f);
    pager->jumpToPage(3);  // the current page: no report
    pager->jumpToPage(5);  // outside the list
    pager->jumpToPage(-1);
    EXPECT_EQ(heard, std::vector<int>{3});

    pager->ResetToTop();
    EXPECT_EQ(heard, (std::vector<int>{3, 0}));
    // Half of the quarter second covers half of the way from -600 to 0.
    Step(0.125);
    EXPECT_NEAR(X(), -300, 0.5f);
    Step(0.125);
    EXPECT_NEAR(X(), 0, 0.5f);
    EXPECT_FALSE(pager->isGliding());
}

TEST_F(PageViewTest, BeforeTheFirstDragThereAreNoPagesToJumpTo) {
    pager->jumpToPage(2);
    pager->ResetToTop();
    Step();
    EXPECT_TRUE(heard.empty());
    EXPECT_FLOAT_EQ(X(), 0);
    EXPECT_TRUE(pager->pagePositions().empty());
}

TEST_F(PageViewTest, AContentThatLostPagesKeepsTheCurrentPageInsideTheList) {
    Swipe(-120);
    pager->jumpToPage(4);
    heard.clear();
    // Removing from the end keeps the remaining child indices valid.
    for (int i = 4; i >= 3; --i) Object::DestroyImmediate(content->GetChild(i)->gameObject());
    Swipe(-10);
    // The content is still 1000 wide, so page 1 stays at 0.25, but the last page sits at 1, not at
    // 400 / 800 = 0.5. The current page 4 no longer exists and becomes 2, which is reported as a
    // change.
    EXPECT_EQ(pager->pagePositions(), (std::vector<float>{0, 0.25f, 1}));
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_EQ(pager->currentPageIndex(), 2);
}
