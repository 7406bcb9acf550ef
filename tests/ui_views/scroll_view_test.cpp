#include <string>
#include <vector>

#include "drag_fixture.h"
#include "platform/ui/image.h"
#include "ui/scroll_view.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct ScrollViewTest : DragTest {
    // A 200 x 300 view at the screen's centre with a stretched viewport and a content of `count`
    // items 100 high, padded 10 at the top and 20 at the bottom: 1030 high, 730 more than the view.
    void Make(int count = 10) {
        view = MakeRect("view", canvas->transform(), {200, 300});
        view->AddComponent<Image>();
        auto* port = MakeRect("viewport", view->transform());
        Stretch(RT(port), {0.5f, 0.5f});
        auto* c = MakeRect("content", RT(port));
        content = RT(c);
        // The pivot is at the top, so y is 0 while the tops of content and viewport meet and grows
        // as the content moves up. sizeDelta().y is then the content's height beyond the
        // viewport's.
        Stretch(content, {0.5f, 1});
        layout = c->AddComponent<VerticalLayoutGroup>();
        layout->SetPadding({0, 0, 10, 20});
        // The items keep their own height of 100, and the fitter sizes the content from them and
        // the paddings.
        layout->SetChildControlHeight(false);
        layout->SetChildForceExpandHeight(false);
        c->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        for (int i = 0; i < count; ++i) MakeRect(("item" + std::to_string(i)).c_str(), content, {200, 100});
        scroll = view->AddComponent<ScrollView>();
        scroll->SetHorizontal(false);
        scroll->SetViewport(RT(port));
        scroll->SetContent(content);
        // Registered before the first Step, so the log also holds what the first layout reports.
        scroll->RegiseterEnterTopEvent([this] { log.push_back("enter top"); });
        scroll->RegiseterExitTopEvent([this] { log.push_back("exit top"); });
        scroll->RegiseterEnterBottomEvent([this] { log.push_back("enter bottom"); });
        scroll->RegiseterExitBottomEvent([this] { log.push_back("exit bottom"); });
        Step();
    }
    using Log = std::vector<std::string>;

    GameObject* view = nullptr;
    RectTransform* content = nullptr;
    VerticalLayoutGroup* layout = nullptr;
    ScrollView* scroll = nullptr;
    // Filled in the order the callbacks run. A second Make in the same test goes on writing to it.
    Log log;
};

}  // namespace

TEST_F(ScrollViewTest, ANewViewStartsAtBothEdges) {
    view = MakeRect("view", canvas->transform(), {200, 300});
    scroll = view->AddComponent<ScrollView>();
    // Both states are true before a layout has run, which is why a first layout of long content
    // reports a bottom exit but no top entry.
    EXPECT_TRUE(scroll->isInTopState());
    EXPECT_TRUE(scroll->isInBottomState());
}

TEST_F(ScrollViewTest, EdgeCallbacksFireOncePerArrival) {
    Make();
    // The first layout is a change at rest: a content longer than the view is not at its bottom.
    EXPECT_FLOAT_EQ(content->sizeDelta().y, 730);
    EXPECT_EQ(log, Log{"exit bottom"});
    EXPECT_TRUE(scroll->isInTopState());
    log.clear();

    BeginDrag();
    DragTo({0, 100});
    EXPECT_EQ(log, Log{"exit top"});
    // The bottom edge is 1030 - 300 - 20 = 710. 715 passes it and reports; 725 is still past it
    // and adds nothing.
    DragTo({0, 715});
    DragTo({0, 725});  // staying at the bottom
    EXPECT_EQ(log, (Log{"exit top", "enter bottom"}));

    DragTo({0, 500});
    EXPECT_EQ(log, (Log{"exit top", "enter bottom", "exit bottom"}));
    DragTo({0, 720});
    EXPECT_EQ(log, (Log{"exit top", "enter bottom", "exit bottom", "enter bottom"}));

    log.clear();
    DragTo({0, 300});
    // 5 lies within the top padding of 10, so the top is entered before the content reaches 0.
    DragTo({0, 5});
    EXPECT_EQ(log, (Log{"exit bottom", "enter top"}));
    EXPECT_TRUE(scroll->IsInTop());
    EndDrag();
}

TEST_F(ScrollViewTest, ScrollToBottomReportsTheTopChangeFirstThenTheBottomChange) {
    Make();
    EXPECT_EQ(log, Log{"exit bottom"});
    log.clear();

    // Leftover speed would carry the content on in the next Step, so the jump has to clear it.
    scroll->SetVelocity({0, -400});
    scroll->ScrollToBottom();
    EXPECT_EQ(log, (Log{"exit top", "enter bottom"}));
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 710);
    EXPECT_EQ(scroll->velocity(), Vector2{});
    EXPECT_TRUE(scroll->IsInBottom());
    Step();
    EXPECT_EQ(log, (Log{"exit top", "enter bottom"}));  // the move itself reports nothing more

    // ScrollToTop moves without reporting.
    log.clear();
    scroll->ScrollToTop();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    EXPECT_TRUE(log.empty());
    // The stored state is still the one ScrollToBottom left, although the content is back at 0.
    EXPECT_FALSE(scroll->isInTopState());
}

TEST_F(ScrollViewTest, ScrollToBottomOnContentShorterThanTheBottomPaddingDoesNothing) {
    Make(0);
    layout->SetPadding({0, 0, 0, 400});  // 400 high: 100 more than the view, less than 400
    Step();
    float before = content->anchoredPosition().y;
    // The bottom edge would be 400 - 300 - 400 = -300, before the start, so there is nowhere to
    // go. Any position from 0 on is past it, so no bottom exit is logged either.
    scroll->ScrollToBottom();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, before);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScrollViewTest, JumpsBringAChildIntoViewWithoutCallbacks) {
    Make();
    log.clear();
    struct Case {
        bool top;
        int index;
        float y;
        bool inTop, inBottom;
    };
    for (const Case& c :
         {Case{true, 3, 210, false, false}, Case{true, 0, 10, true, false}, Case{true, 99, 730, false, true},
          Case{false, 5, 210, false, false}, Case{false, 10, 710, false, true}}) {
        SCOPED_TRACE(std::to_string(c.top) + " " + std::to_string(c.index));
        if (c.top)
            scroll->ShowItemInTop(c.index);
        else
            scroll->ShowItemInBottom(c.index);
        EXPECT_FLOAT_EQ(content->anchoredPosition().y, c.y);
        EXPECT_EQ(scroll->isInTopState(), c.inTop);
        EXPECT_EQ(scroll->isInBottomState(), c.inBottom);
    }
    // A child already in view from the top: nothing moves.
    scroll->ShowItemInBottom(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 710);
    EXPECT_TRUE(log.empty());

    // Without children the jumps do nothing.
    Make(0);
    scroll->ShowItemInTop(1);
    scroll->ShowItemInBottom(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
}

TEST_F(ScrollViewTest, ARebuildDuringADragReanchorsItAtTheNextStep) {
    Make();
    BeginDrag();
    DragTo({0, 100});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 100);
    scroll->ShowItemInTop(3);  // the content moves under the finger
    // After the rebuild the drag needs a new starting point: the move to 110 takes it from the
    // content's 210, and the move to 130 then adds 20.
    scroll->RebuildLayout();
    DragTo({0, 110});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 210);  // no jump back to the finger
    DragTo({0, 130});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 230);
    EndDrag();
}

TEST_F(ScrollViewTest, WithoutALayoutGroupTheEdgesAreThePlainEnds) {
    view = MakeRect("view", canvas->transform(), {200, 300});
    view->AddComponent<Image>();
    auto* c = MakeRect("content", view->transform());
    content = RT(c);
    Stretch(content, {0.5f, 1});
    content->SetSizeDelta({0, 500});
    scroll = view->AddComponent<ScrollView>();
    scroll->SetContent(content);
    // Without a layout group no padding is taken off: the content is 800 high and 800 - 300 = 500.
    scroll->ScrollToBottom();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 500);
    EXPECT_TRUE(scroll->IsInBottom());
    EXPECT_FALSE(scroll->IsInTop());
}
