#include <string>
#include <vector>

#include "drag_fixture.h"
#include "platform/ui/image.h"
#include "ui/page_view.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct PageViewTest : DragTest {
    // A 200 x 100 pager at the screen's centre over a content of five 200-wide pages: page k
    // sits at the normalized position k / 4, with the content's anchored x at -200 k.
    void SetUp() override {
        DragTest::SetUp();
        Build();
    }
    void Build() {
        view = MakeRect("pager", canvas->transform(), {200, 100});
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->SetVertical(false);
        scroll->SetMovementType(ScrollRect::MovementType::Clamped);
        scroll->SetInertia(false);
        auto* c = MakeRect("content", view->transform(), {1000, 100});
        content = RT(c);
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

TEST_F(PageViewTest, AContentThatLostPagesClampsTheCurrentPageAtTheDragBeginAndSaysSo) {
    Swipe(-120);
    pager->jumpToPage(4);
    heard.clear();
    for (int i = 4; i >= 3; --i) Object::DestroyImmediate(content->GetChild(i)->gameObject());
    BeginDrag();
    EXPECT_EQ(pager->pagePositions(), (std::vector<float>{0, 0.25f, 1}));
    EXPECT_EQ(pager->currentPageIndex(), 2);
    EXPECT_EQ(heard, std::vector<int>{2});  // at once, not at the release
    DragTo({-10, 0});
    EndDrag();
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_EQ(pager->currentPageIndex(), 2);
}

TEST_F(PageViewTest, OneChildIsOnePageAndAContentNoWiderThanTheViewStaysOnItsFirstPage) {
    struct Case {
        const char* name;
        int children;
        float width;
        std::vector<float> pages;
    };
    const Case cases[] = {
        {"one child", 1, 1000, {0}},
        {"three pages in the view's width", 3, 200, {0, 0.5f, 1}},
        {"two pages narrower than the view", 2, 150, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        while (content->childCount() > c.children) Object::DestroyImmediate(content->GetChild(0)->gameObject());
        while (content->childCount() < c.children) MakeRect("page", content, {200, 100});
        content->SetSizeDelta({c.width, 100});
        content->SetAnchoredPosition({0, 0});
        Step();
        for (float dx : {-600.0f, -150.0f, 60.0f}) {
            Swipe(dx);
            EXPECT_EQ(pager->pagePositions(), c.pages);
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(pager->currentPageIndex(), 0);
            EXPECT_NEAR(X(), 0, 0.5f);
        }
    }
}

TEST_F(PageViewTest, AJumpDuringAGlideEndsTheGlideOnThePageItReports) {
    Swipe(-120);
    heard.clear();
    BeginDrag();
    DragTo({-60, 0});
    EndDrag();  // gliding back toward page 1
    ASSERT_TRUE(pager->isGliding());
    pager->jumpToPage(3);
    EXPECT_EQ(heard, std::vector<int>{3});
    EXPECT_FALSE(pager->isGliding());
    for (int f = 0; f < 5; ++f) Step(kFrame);
    EXPECT_EQ(pager->currentPageIndex(), 3);
    EXPECT_NEAR(X(), -600, 0.5f);
}

TEST_F(PageViewTest, TheScriptHearsOfAPageLastWithTheViewAlreadyInItsNewState) {
    // What the view says about itself while the script is told.
    std::vector<std::string> seen;
    pager->_onPageChange = [&](int page) {
        seen.push_back(std::to_string(page) + (pager->isGliding() ? " gliding to " : " resting, target ") +
                       std::to_string(pager->targetHorizontal()));
    };
    Swipe(-120);
    pager->jumpToPage(3);
    pager->ResetToTop();
    EXPECT_EQ(seen, (std::vector<std::string>{"1 gliding to 0.250000", "3 resting, target 0.750000",
                                              "0 gliding to 0.000000"}));

    // A script that destroys the view when it hears of a page: nothing touches the view afterwards.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GameObject* doomed = view;
        Ref<GameObject> held(doomed);
        if (i > 0) Swipe(-120);  // a page list to jump in, and a page to reset from
        pager->_onPageChange = [doomed](int) { Object::DestroyImmediate(doomed); };
        if (i == 0) Swipe(-120);
        if (i == 1) pager->jumpToPage(2);
        if (i == 2) pager->ResetToTop();
        ASSERT_FALSE(held);
        Build();  // a new pager for the next way in
    }
}
