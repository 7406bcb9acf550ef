#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "drag_fixture.h"
#include "platform/ui/image.h"
#include "ui/infinite_scroll_view.h"

using namespace engine;
using namespace engine::ui;

namespace {

using Calls = std::vector<std::pair<int, int>>;  // (slot, 1-based data index)

struct ListViewTest : DragTest {
    // A view at the screen's centre (its top at y 510 for a height of 300) with a stretched
    // content of `count` slots laid out by `L`, sized by a fitter along the scroll axis.
    template <class L>
    L* MakeView(Vector2 viewSize, int count, Vector2 slotSize, bool vertical, Vector2 viewPos = {}) {
        view = MakeRect("view", canvas->transform(), viewSize, viewPos);
        itemSize = slotSize;
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->SetHorizontal(!vertical);
        scroll->SetVertical(vertical);
        auto* c = MakeRect("content", view->transform());
        content = RT(c);
        Stretch(content, {0.5f, 0.5f});
        auto* layout = c->AddComponent<L>();
        auto* fitter = c->AddComponent<ContentSizeFitter>();
        if (vertical)
            fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        else
            fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
        for (int i = 0; i < count; ++i) AddSlot();
        scroll->SetContent(content);
        return layout;
    }
    // One more slot, the last child of the content (as inserting an item at the end puts it).
    GameObject* AddSlot() {
        slots.push_back(MakeRect(("slot" + std::to_string(slots.size())).c_str(), content, itemSize));
        return slots.back();
    }
    // 200 x 300, slots 100 high with spacing 10.
    VerticalLayoutGroup* MakeVertical(int count, RectOffset padding = {}, Vector2 viewPos = {}) {
        auto* v = MakeView<VerticalLayoutGroup>({200, 300}, count, {200, 100}, true, viewPos);
        v->SetSpacing(10);
        v->SetChildControlHeight(false);
        v->SetChildForceExpandHeight(false);
        v->SetPadding(padding);
        Finish();
        return v;
    }
    // 300 x 100, slots 100 wide with spacing 10.
    void MakeHorizontal(int count) {
        auto* h = MakeView<HorizontalLayoutGroup>({300, 100}, count, {100, 100}, false);
        h->SetSpacing(10);
        h->SetChildControlWidth(false);
        h->SetChildForceExpandWidth(false);
        Finish();
    }
    // 300 x 300, three columns of 100 x 100 cells, rows 10 apart.
    GridLayoutGroup* MakeGrid(int count, GridLayoutGroup::Corner corner = GridLayoutGroup::Corner::UpperLeft) {
        auto* g = MakeView<GridLayoutGroup>({300, 300}, count, {100, 100}, true);
        g->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
        g->SetConstraintCount(3);
        g->SetSpacing({0, 10});
        g->SetStartCorner(corner);
        Finish();
        return g;
    }
    void Finish() {
        Step();
        list = view->AddComponent<InfiniteScrollView>();
    }
    // One callback per slot, in slot order, each logging its slot and what it was told, then
    // running `onTold` when set.
    void Listen() {
        for (size_t s = 0; s < slots.size(); ++s) ListenTo(s);
    }
    void ListenTo(size_t s) {
        list->RegiseterSlotIndexChange([this, s](int d) {
            calls.push_back({static_cast<int>(s), d});
            told[slots[s]] = d;
            if (onTold) onTold(static_cast<int>(s), d);
        });
    }
    // What the visible slots were last told, in their order on screen (top to bottom, or bottom
    // to top when `bottomUp`, then left to right); 0 for a slot never told.
    std::vector<int> Shown() const {
        std::vector<std::pair<Vector2, int>> at;
        for (GameObject* go : slots)
            if (go->activeInHierarchy()) {
                auto it = told.find(go);
                at.push_back({{Left(go), -Top(go)}, it == told.end() ? 0 : it->second});
            }
        // Places a fraction of a pixel apart are one line or one column.
        std::sort(at.begin(), at.end(), [this](const auto& a, const auto& b) {
            if (std::fabs(a.first.y - b.first.y) > 0.5f)
                return bottomUp ? a.first.y > b.first.y : a.first.y < b.first.y;
            return a.first.x < b.first.x - 0.5f;
        });
        std::vector<int> out;
        for (auto& [pos, d] : at) out.push_back(d);
        return out;
    }
    // Every slot's state, for a failure message.
    std::string Describe() const {
        std::string out = "first " + std::to_string(list->GetFirstItemIndex()) + ", in use " +
                          std::to_string(list->activeItemCount()) + " of " +
                          std::to_string(list->GetItemCountPerPage()) + ", count " +
                          std::to_string(list->maxItemCount()) + "\n";
        for (GameObject* go : slots) {
            auto it = told.find(go);
            out += go->name() + (go->activeSelf() ? " shown" : " hidden") + " sibling " +
                   std::to_string(RT(go)->GetSiblingIndex()) + " at " + std::to_string(Left(go)) + "," +
                   std::to_string(Top(go)) + " told " + std::to_string(it == told.end() ? 0 : it->second) + "\n";
        }
        return out;
    }
    // first + 1, first + 2, ... for `count` slots.
    std::vector<int> Rows(int count) const {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(list->GetFirstItemIndex() + i + 1);
        return out;
    }
    static Calls Sequence(int from, int to) {
        Calls out;
        for (int d = from; d <= to; ++d) out.push_back({d - from, d});
        return out;
    }
    int Padding(bool top = true) const {
        auto* layout = content->gameObject()->GetComponent<LayoutGroup>();
        return top ? layout->padding().top : layout->padding().left;
    }

    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    InfiniteScrollView* list = nullptr;
    std::vector<GameObject*> slots;
    Vector2 itemSize;
    Calls calls;
    std::map<GameObject*, int> told;
    std::function<void(int, int)> onTold;
    bool bottomUp = false;
};

}  // namespace

TEST_F(ListViewTest, AVerticalListRecyclesTheSlotThatLeavesTheTopAndKeepsTheRestInPlace) {
    MakeVertical(8);
    EXPECT_EQ(list->layoutGroupType(), InfiniteScrollView::LayoutGroupType::Vertical);
    // A pivot on the top edge makes the content grow downward when its height changes, so the
    // items at the top stay put.
    EXPECT_EQ(content->pivot().y, 1);
    list->SetMaxItemCount(100);
    Listen();
    list->ResetSV();
    Step();
    EXPECT_EQ(calls, Sequence(1, 8));
    // A page here means all eight slots, not the roughly three that fit in a view 300 high.
    EXPECT_EQ(list->GetItemCountPerPage(), 8);
    float slot1 = Top(slots[1]);

    // 150 up: the first item (100 high, 10 of spacing) has left the view.
    calls.clear();
    BeginDrag();
    DragTo({0, 150});
    // Item 9 is the first one without a slot, and it goes to the slot that just left: (9 - 1) % 8
    // = 0.
    EXPECT_EQ(calls, (Calls{{0, 9}}));
    EXPECT_EQ(list->GetFirstItemIndex(), 1);
    // The padding takes over exactly the 100 + 10 that slot 0 occupied. Without it the other slots
    // would jump up by 110 once slot 0 became the last sibling.
    EXPECT_EQ(Padding(), 110);
    EXPECT_EQ(RT(slots[0])->GetSiblingIndex(), 7);
    EXPECT_NEAR(Top(slots[1]), slot1 + 150, 1e-3);  // moved by the drag only

    // Within the same items nobody is called again; back past the start slot 0 shows 1 again.
    calls.clear();
    // DragTo takes the offset from where the drag began, so 120 after 150 moves back by 30. That
    // is still past 110, so item 1 stays out of view.
    DragTo({0, 120});
    EXPECT_TRUE(calls.empty());
    DragTo({0, 50});
    EXPECT_EQ(calls, (Calls{{0, 1}}));
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EXPECT_EQ(Padding(), 0);
    EXPECT_EQ(RT(slots[0])->GetSiblingIndex(), 0);
    EndDrag();

    // Refresh calls every active slot with what it shows, changed or not.
    calls.clear();
    list->Refresh();
    EXPECT_EQ(calls, Sequence(1, 8));
}

TEST_F(ListViewTest, ItemCountsBelowTheSlotCountHideTheRestAndNeverRecycle) {
    MakeVertical(8);
    Listen();
    struct Case {
        int count;
        Calls calls;
        int active;
    };
    // A slot shown again by a larger count is told its row.
    for (const Case& c : {Case{3, Sequence(1, 3), 3}, Case{0, {}, 0}, Case{-4, {}, 0}, Case{1, Sequence(1, 1), 1}}) {
        SCOPED_TRACE(c.count);
        calls.clear();
        list->SetMaxItemCount(c.count);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(list->activeItemCount(), c.active);
        for (int s = 0; s < 8; ++s) EXPECT_EQ(slots[s]->activeSelf(), s < c.active) << s;
        BeginDrag();
        DragTo({0, 200});
        DragTo({0, -100});
        EndDrag();
        for (int i = 0; i < 20; ++i) Step(kFrame);
        EXPECT_EQ(calls, c.calls);  // nothing recycled
        EXPECT_EQ(list->GetFirstItemIndex(), 0);
    }

    // Slot 5 scrolled to row 14, hidden by a count of 3, shown again by a count of 100: it is
    // told row 6, not left showing row 14.
    list->SetMaxItemCount(100);
    list->ResetSV();
    BeginDrag();
    DragTo({0, 900});
    EndDrag();
    ASSERT_GT(list->GetFirstItemIndex(), 5);
    list->SetMaxItemCount(3);
    calls.clear();
    list->SetMaxItemCount(100);
    EXPECT_EQ(calls, (Calls{{3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}}));
    Step();
    EXPECT_EQ(Shown(), Rows(8));
}

TEST_F(ListViewTest, TheBottomCallbackFiresOncePerArrival) {
    MakeVertical(8);
    list->SetMaxItemCount(10);
    list->ResetSV();
    int arrivals = 0;
    list->RegiseterEnterBottomEvent([&] { ++arrivals; });
    Step();
    BeginDrag();
    // Ten items are 10 * 110 - 10 = 1090 long, so a view of 300 meets the bottom at 790. The drags
    // to 800, 900 and 1000 all lie beyond it, yet count as one arrival.
    for (float y = 100; y <= 1000; y += 100) DragTo({0, y});
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(list->GetFirstItemIndex(), 2);  // the last two items came in, nothing beyond
    DragTo({0, 1050});
    EXPECT_EQ(arrivals, 1);

    DragTo({0, 600});  // up, away from the bottom
    EXPECT_FALSE(list->isInBottom());
    // Having left the bottom at 600, the list counts reaching it again as a new arrival.
    DragTo({0, 1000});
    EXPECT_EQ(arrivals, 2);

    // Clearing the state by hand lets the next move fire the callback again, although the list
    // never left the bottom. The same move to 1050 stayed silent earlier.
    list->ResetInButtom();
    DragTo({0, 1050});
    EXPECT_EQ(arrivals, 3);
    EndDrag();
}

TEST_F(ListViewTest, AHorizontalListGrowsItsLeftPaddingByTheRecycledSlot) {
    MakeHorizontal(6);
    list->SetMaxItemCount(20);
    Listen();
    list->ResetSV();
    Step();
    calls.clear();
    float slot1 = Left(slots[1]);
    BeginDrag();
    DragTo({-150, 0});
    // With six slots, item 7 lands in slot (7 - 1) % 6 = 0.
    EXPECT_EQ(calls, (Calls{{0, 7}}));
    EXPECT_EQ(Padding(false), 110);
    EXPECT_NEAR(Left(slots[1]), slot1 - 150, 1e-3);
    DragTo({-20, 0});
    // The log was not cleared in between, so it holds the way out and the way back.
    EXPECT_EQ(calls, (Calls{{0, 7}, {0, 1}}));
    EXPECT_EQ(Padding(false), 0);
    EndDrag();
}

TEST_F(ListViewTest, AGridMovesWholeLinesAndHidesSlotsPastTheEnd) {
    MakeGrid(12);
    list->SetMaxItemCount(14);
    Listen();
    list->ResetSV();
    Step();
    EXPECT_EQ(calls, Sequence(1, 12));
    calls.clear();
    BeginDrag();
    DragTo({0, 150});
    // The first row goes to the end: data 12 and 13 (1-based 13, 14); the third has no data.
    EXPECT_EQ(calls, (Calls{{0, 13}, {1, 14}}));
    EXPECT_FALSE(slots[2]->activeSelf());
    // The index counts items, not lines: one line of three has gone.
    EXPECT_EQ(list->GetFirstItemIndex(), 3);
    EXPECT_EQ(Padding(), 110);

    calls.clear();
    DragTo({0, 50});
    // On the way back the line is refilled from its last slot to its first, so slot 1 reports
    // before slot 0. Slot 2 was only hidden, so it reappears without a call.
    EXPECT_EQ(calls, (Calls{{1, 2}, {0, 1}}));  // slot 2 still shows data 2
    EXPECT_TRUE(slots[2]->activeSelf());
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EndDrag();
}

TEST_F(ListViewTest, WithoutEdgeDraggingAGridStopsAtItsFirstAndLastLine) {
    MakeGrid(12);
    list->SetMaxItemCount(14);
    list->ResetSV();
    list->SetEdgeDragable(false);
    Step();
    BeginDrag();
    // Pulling down on the first line must neither move the content nor leave a velocity that would
    // carry on after the release.
    DragTo({0, -50});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    EXPECT_EQ(scroll->velocity(), Vector2{});
    EndDrag();

    // Five lines of 110 less the last spacing make 540; the view shows 300 of them.
    BeginDrag();
    // Twelve slots are only four lines, 430 long, which would end the scroll at 130. This first
    // move brings in the fifth line, so the next one is stopped by the real end of the list.
    DragTo({0, 150});
    DragTo({0, 400});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 240);
    EndDrag();
}

TEST_F(ListViewTest, AGridWithAStartCornerOnTheRightCountsItsSlotsFromTheRight) {
    MakeGrid(6, GridLayoutGroup::Corner::UpperRight);
    EXPECT_TRUE(list->cornerReverse());
    list->SetMaxItemCount(20);
    // The count runs down from 6 to 1, where a grid starting on the left would run up from 1.
    EXPECT_EQ(list->slotDataIndices(), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    // Slot callbacks go in front: the one registered last belongs to slot 0.
    std::vector<int> heard;
    for (int k = 0; k < 6; ++k) list->RegiseterSlotIndexChange([&heard, k](int) { heard.push_back(k); });
    list->ResetSV();
    EXPECT_EQ(heard, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    // The slot created last heads the item list, because counting starts from the other end.
    EXPECT_EQ(list->resetInfo().itemList.front().Get(), RT(slots[5]));
}

TEST_F(ListViewTest, JumpsPutTheItemAtTheTopOrTheBottomAndClampTheIndex) {
    MakeVertical(8);
    list->SetMaxItemCount(100);
    Listen();
    list->ResetSV();
    Step();

    calls.clear();
    list->ShowItemInTop(50);
    // The step lets the layout place the slots before their edges are measured.
    Step();
    EXPECT_EQ(list->GetFirstItemIndex(), 50);
    EXPECT_NEAR(Top(slots[50 % 8]), Top(view), 1e-3);
    // Item 50 belongs to slot 50 % 8 = 2 and is reported as 51. All eight slots change their item,
    // so there are eight calls, beginning with the target's.
    EXPECT_EQ(calls.front(), (std::pair<int, int>{2, 51}));
    EXPECT_EQ(calls.size(), 8u);

    list->ShowItemInBottom(99);
    Step();
    // With item 99 in the last of eight slots, the first one holds 99 - 7 = 92. No first index can
    // be higher with 100 items.
    EXPECT_EQ(list->GetFirstItemIndex(), 92);
    EXPECT_NEAR(Bottom(slots[99 % 8]), Bottom(view), 1e-3);
    EXPECT_EQ(list->slotDataIndices()[3], 100);

    // Out of range: the first item, and the last.
    list->ShowItemInTop(-3);
    Step();
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EXPECT_NEAR(Top(slots[0]), Top(view), 1e-3);
    list->ShowItemInBottom(1000);
    Step();
    EXPECT_EQ(list->GetFirstItemIndex(), 92);
    // Slot data counts from 1, so 100 is the last item and a larger value would point past the
    // data.
    for (int d : list->slotDataIndices()) EXPECT_LE(d, 100);
}

TEST_F(ListViewTest, AJumpOnAListThatFitsInTheViewOnlyStopsTheMovement) {
    MakeVertical(8);
    // Two items take 2 * 110 - 10 = 210 of the 300 in view, so there is nowhere to scroll.
    list->SetMaxItemCount(2);
    Listen();
    list->ResetSV();
    Step();
    calls.clear();
    Vector2 before = content->anchoredPosition();
    // A running movement is set up first, so that the zero velocity below can only come from the
    // jumps.
    scroll->SetVelocity({0, 500});
    list->ShowItemInTop(1);
    list->ShowItemInBottom(1);
    EXPECT_EQ(scroll->velocity(), Vector2{});
    EXPECT_EQ(content->anchoredPosition(), before);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ListViewTest, ShowItemInLeftPutsTheItemAtTheLeftEdge) {
    MakeHorizontal(6);
    list->SetMaxItemCount(20);
    list->ResetSV();
    Step();
    list->ShowItemInLeft(5);
    Step();
    EXPECT_EQ(list->GetFirstItemIndex(), 5);
    // Five items of 110 lie to the left of item 5, and the content moves left by that much: -5 *
    // 110 = -550.
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -550);
    EXPECT_NEAR(Left(slots[5]), Left(view), 1e-3);
}

// Registering appends: entry s is slot s's whatever was registered before, even before the
// slots existed; a new set replaces the old one only after ClearIndexChangeAction.
TEST_F(ListViewTest, RegisteringAppendsEvenBeforeTheSlotsExistAndCallbacksMayClearIt) {
    MakeVertical(0);
    std::vector<std::string> heard;
    for (int round = 0; round < 3; ++round)
        for (int s = 0; s < 8; ++s)
            list->RegiseterSlotIndexChange([&heard, round, s](int d) {
                heard.push_back(std::to_string(round) + ":" + std::to_string(s) + "=" + std::to_string(d));
            });
    for (int s = 0; s < 8; ++s) AddSlot();
    list->SetMaxItemCount(100);
    list->ResetSV();
    ASSERT_EQ(heard.size(), 8u);
    EXPECT_EQ(heard.front(), "0:0=1");
    EXPECT_EQ(heard.back(), "0:7=8");

    heard.clear();
    list->ClearIndexChangeAction();
    for (int s = 0; s < 8; ++s)
        list->RegiseterSlotIndexChange(
            [&heard, s](int d) { heard.push_back("new:" + std::to_string(s) + "=" + std::to_string(d)); });
    list->ResetSV();
    EXPECT_EQ(heard.front(), "new:0=1");

    // A callback that drops every callback while it runs.
    list->ClearIndexChangeAction();
    int ran = 0;
    list->RegiseterSlotIndexChange([&](int) {
        ++ran;
        list->ClearIndexChangeAction();
    });
    list->ResetSV();
    list->Refresh();
    EXPECT_EQ(ran, 1);
}

TEST_F(ListViewTest, ADestroyedListViewLeavesTheScrollAreaAlone) {
    MakeVertical(8);
    list->SetMaxItemCount(100);
    Listen();
    list->ResetSV();
    EXPECT_EQ(scroll->onValueChanged().listenerCount(), 1u);
    Object::Destroy(list);
    // Destroy is given a step to take effect; by then the list view must have removed its listener
    // from the scroll area, which lives on.
    Step();
    EXPECT_EQ(scroll->onValueChanged().listenerCount(), 0u);
    calls.clear();
    BeginDrag();
    DragTo({0, 200});
    EndDrag();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ListViewTest, WithoutALayoutGroupOrFitterTheListViewIsInert) {
    view = MakeRect("view", canvas->transform(), {200, 300});
    scroll = view->AddComponent<ScrollRect>();
    auto* c = MakeRect("content", view->transform());
    c->AddComponent<VerticalLayoutGroup>();  // no size fitter
    for (int i = 0; i < 3; ++i) MakeRect("slot", RT(c));
    scroll->SetContent(RT(c));
    list = view->AddComponent<InfiniteScrollView>();
    // These calls must pass without effect: lacking a fitter, the list view never initialised and
    // never subscribed to the scroll area.
    list->SetMaxItemCount(10);
    list->ResetSV();
    list->ShowItemInTop(2);
    EXPECT_FALSE(list->isInit());
    EXPECT_EQ(list->GetItemCountPerPage(), 0);
    EXPECT_EQ(scroll->onValueChanged().listenerCount(), 0u);
}

// The slots are the snapshot's, taken again when the pool changes: a pool built after a first
// count of 0, or an item inserted while the list is scrolled, starts the list again with every
// slot told its row.
TEST_F(ListViewTest, APoolThatChangesAfterTheFirstCountIsTakenAgainAndEverySlotToldItsRow) {
    MakeVertical(0);
    list->SetMaxItemCount(0);
    for (int s = 0; s < 8; ++s) AddSlot();
    Listen();
    list->SetMaxItemCount(100);
    Step();
    EXPECT_EQ(list->GetItemCountPerPage(), 8);
    EXPECT_EQ(Shown(), Rows(8));
    BeginDrag();
    DragTo({0, 150});
    EXPECT_EQ(list->GetFirstItemIndex(), 1);
    EXPECT_EQ(Shown(), Rows(8));
    EndDrag();

    // A ninth item inserted at the end of the scrolled list.
    AddSlot();
    ListenTo(8);
    list->SetMaxItemCount(100);
    Step();
    EXPECT_EQ(list->GetItemCountPerPage(), 9);
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EXPECT_EQ(list->slotDataIndices().size(), 9u);
    EXPECT_EQ(Shown(), Rows(9));
    BeginDrag();
    DragTo({0, 260});
    EXPECT_EQ(list->GetFirstItemIndex(), 2);
    EXPECT_EQ(Shown(), Rows(9));
    EndDrag();
}

TEST_F(ListViewTest, ACountBelowWhatTheSlotsShowResetsEvenWhenItIsNotBelowTheSlotCount) {
    MakeVertical(8);
    list->SetMaxItemCount(100);
    Listen();
    list->ResetSV();
    list->ShowItemInBottom(99);
    Step();
    EXPECT_EQ(list->GetFirstItemIndex(), 92);
    calls.clear();
    list->SetMaxItemCount(95);  // 8 <= 95 < 92 + 8
    Step();
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EXPECT_EQ(calls, Sequence(1, 8));
    EXPECT_EQ(Shown(), Rows(8));
    for (int d : list->slotDataIndices()) EXPECT_LE(d, 95);
}

// The leading padding of a jump is the recorded one plus the rows before the first shown,
// once, as in the content size it sets.
TEST_F(ListViewTest, JumpsCountTheLeadingPaddingOnce) {
    MakeVertical(8, {0, 0, 20, 0});
    list->SetMaxItemCount(100);
    list->ResetSV();
    Step();
    list->ShowItemInTop(50);
    Step();
    EXPECT_EQ(Padding(), 20 + 50 * 110);
    EXPECT_NEAR(Top(slots[50 % 8]), Top(view), 1e-3);
    list->ShowItemInTop(0);
    Step();
    EXPECT_EQ(Padding(), 20);
    EXPECT_NEAR(Top(slots[0]), Top(view), 1e-3);
    list->ShowItemInBottom(60);
    Step();
    EXPECT_EQ(Padding(), 20 + list->GetFirstItemIndex() * 110);
    EXPECT_NEAR(Bottom(slots[60 % 8]), Bottom(view), 1e-3);
}

// A slot whose callback gives it the height of its new row: the padding grows by the height it
// had when it left the top, so the rows on screen do not move.
TEST_F(ListViewTest, ASlotResizedByItsCallbackLeavesTheRestOfTheListInPlace) {
    MakeVertical(8);
    list->SetMaxItemCount(100);
    Listen();
    onTold = [this](int s, int d) { RT(slots[s])->SetSizeDelta({200, d > 8 ? 50.0f : 100.0f}); };
    list->ResetSV();
    Step();
    const float slot1 = Top(slots[1]);
    BeginDrag();
    DragTo({0, 150});
    EXPECT_EQ(list->GetFirstItemIndex(), 1);
    EXPECT_EQ(Padding(), 110);
    EXPECT_NEAR(Top(slots[1]), slot1 + 150, 1e-3);
    DragTo({0, 50});  // back: slot 0 shows row 1 again, 100 high
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EXPECT_EQ(Padding(), 0);
    EndDrag();
}

// Without a viewport the view is the scroll area itself, wherever that sits on its canvas.
TEST_F(ListViewTest, WithoutAViewportTheViewStartsAtTheScrollAreasOwnOrigin) {
    MakeVertical(8, {}, {0, 100});
    ASSERT_EQ(scroll->viewport(), nullptr);
    list->SetMaxItemCount(100);
    list->ResetSV();
    Step();
    list->ShowItemInBottom(99);
    Step();
    EXPECT_EQ(list->GetFirstItemIndex(), 92);
    EXPECT_NEAR(Bottom(slots[99 % 8]), Bottom(view), 1e-3);
}

// A callback that lowers the count while the list scrolls resets it; the move that called it
// ends there and leaves no gap.
TEST_F(ListViewTest, ACountLoweredByASlotCallbackMidScrollEndsTheMove) {
    MakeVertical(8);
    list->SetMaxItemCount(100);
    Listen();
    list->ResetSV();
    Step();
    onTold = [this](int, int d) {
        if (d == 9) list->SetMaxItemCount(5);
    };
    BeginDrag();
    DragTo({0, 150});
    EndDrag();
    for (int f = 0; f < 10; ++f) Step(kFrame);
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EXPECT_EQ(list->activeItemCount(), 5);
    EXPECT_EQ(Padding(), 0);
    EXPECT_EQ(Shown(), Rows(5));
}

// Counts set from inside a slot callback at the edges the callback sees: a count that shuts out
// the very row being told, and a larger count while more slots are being shown.
TEST_F(ListViewTest, ACountSetByASlotCallbackCountsTheRowBeingToldAndTheSlotsShownSoFar) {
    MakeVertical(8);
    list->SetMaxItemCount(100);
    Listen();
    list->ResetSV();
    Step();
    onTold = [this](int, int d) {
        if (d == 9) list->SetMaxItemCount(8);  // row 9 is the one being told
    };
    BeginDrag();
    DragTo({0, 150});
    EndDrag();
    for (int f = 0; f < 10; ++f) Step(kFrame);
    EXPECT_EQ(list->maxItemCount(), 8);
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EXPECT_EQ(Shown(), Rows(8)) << Describe();

    // Showing more slots for a larger count, a callback sets a larger one still: every slot the
    // list counts as in use is shown and told its row.
    list->SetMaxItemCount(3);
    Step();
    onTold = [this](int, int d) {
        if (d == 5) list->SetMaxItemCount(50);
    };
    list->SetMaxItemCount(8);
    Step();
    EXPECT_EQ(list->maxItemCount(), 50);
    EXPECT_EQ(list->activeItemCount(), 8);
    EXPECT_EQ(Shown(), Rows(8)) << Describe();
}

// A list that loads more rows when its last one shows: the count a callback sets waits for the
// jump or the move that told it, so the slots stay in the order of their rows, and the list then
// moves on under the larger count.
TEST_F(ListViewTest, ACountRaisedByASlotCallbackWaitsForTheJumpOrMoveThatToldIt) {
    MakeHorizontal(6);
    list->SetMaxItemCount(20);
    Listen();
    list->ResetSV();
    Step();
    std::vector<int> countsSeen;
    onTold = [&](int, int d) {
        if (d != list->maxItemCount()) return;
        countsSeen.push_back(list->maxItemCount());
        list->SetMaxItemCount(list->maxItemCount() + 20);
        countsSeen.push_back(list->maxItemCount());  // still the count in use
    };
    list->ShowItemInLeft(15);  // rows 15 to 20: row 20 loads 20 more
    Step();
    EXPECT_EQ(countsSeen, (std::vector<int>{20, 20}));
    EXPECT_EQ(list->maxItemCount(), 40);
    EXPECT_EQ(list->GetFirstItemIndex(), 14);
    EXPECT_EQ(Shown(), Rows(6)) << Describe();

    // Dragged on to the end: row 40 loads more mid-move, and the move carries on past 40.
    BeginDrag();
    for (int i = 1; i <= 30; ++i) {
        DragTo({-150.0f * i, 0});
        ASSERT_EQ(Shown(), Rows(6)) << i << "\n" << Describe();
    }
    EndDrag();
    EXPECT_GE(list->maxItemCount(), 60);
    EXPECT_GT(list->GetFirstItemIndex() + 6, 40);
    EXPECT_EQ(Shown(), Rows(6)) << Describe();
}

// A grid jumps by whole lines: the item's line shows at the top or the bottom, its first row
// starts a line, and scrolling on from there keeps every row in its column.
TEST_F(ListViewTest, AGridJumpsByWholeLines) {
    MakeGrid(9);
    list->SetMaxItemCount(40);  // 14 lines, the last with one item
    Listen();
    list->ResetSV();
    Step();
    struct Case {
        bool top;
        int index, first;
    };
    // The last three lines start at item 33.
    for (const Case& c : {Case{true, 10, 9}, Case{true, 39, 33}, Case{false, 20, 12}, Case{false, 1, 0},
                          Case{true, 31, 30}, Case{false, 39, 33}}) {
        SCOPED_TRACE(testing::Message() << (c.top ? "top " : "bottom ") << c.index);
        if (c.top)
            list->ShowItemInTop(c.index);
        else
            list->ShowItemInBottom(c.index);
        Step();
        EXPECT_EQ(list->GetFirstItemIndex(), c.first);
        const std::vector<int> shown = Shown();
        EXPECT_EQ(shown, Rows(static_cast<int>(shown.size()))) << Describe();
        EXPECT_EQ(static_cast<int>(shown.size()), std::min(9, 40 - c.first));
        GameObject* item = slots[c.index % 9];
        if (c.top && c.first == c.index / 3 * 3) EXPECT_NEAR(Top(item), Top(view), 1e-3);
        if (!c.top && c.first > 0) EXPECT_NEAR(Bottom(item), Bottom(view), 1e-3);
        BeginDrag();
        DragTo({0, -130});
        DragTo({0, 60});
        EndDrag();
        for (int f = 0; f < 10; ++f) Step(kFrame);
        EXPECT_EQ(list->GetFirstItemIndex() % 3, 0);
        EXPECT_EQ(Shown(), Rows(static_cast<int>(Shown().size()))) << Describe();
    }
}

// From the right-hand start corner a jump lays the rows out as a reset does and as the line moves
// keep them: the list's rows in sibling order from the last place back, so that a line moved on
// to the end goes first among the siblings.
TEST_F(ListViewTest, AGridFromTheRightJumpsToTheLineOfItsItem) {
    MakeGrid(9, GridLayoutGroup::Corner::UpperRight);
    list->SetMaxItemCount(40);
    Listen();
    list->ResetSV();
    Step();
    list->ShowItemInTop(10);
    Step();
    EXPECT_EQ(list->GetFirstItemIndex(), 9);
    std::map<int, GameObject*> byRow;
    for (GameObject* go : slots) byRow[told[go]] = go;
    for (int row = 10; row <= 18; ++row) {
        GameObject* go = byRow[row];
        ASSERT_NE(go, nullptr) << row;
        const int place = 18 - row, line = place / 3, column = 2 - place % 3;
        EXPECT_EQ(RT(go)->GetSiblingIndex(), place) << row;
        EXPECT_NEAR(Top(go), Top(view) - line * 110, 1e-3) << row << "\n" << Describe();
        EXPECT_NEAR(Left(go), Left(view) + column * 100, 1e-3) << row;
    }
}

// A grid from the lower right lays its siblings out from the bottom: the list reads from the top
// left, and a line recycled by a drag goes to the bottom, the rows that stay keeping their places.
TEST_F(ListViewTest, AGridFromTheLowerRightRecyclesItsTopLineToTheBottom) {
    MakeGrid(12, GridLayoutGroup::Corner::LowerRight);
    list->SetMaxItemCount(30);
    Listen();
    list->ResetSV();
    Step();
    ASSERT_EQ(Shown(), Rows(12)) << Describe();
    std::map<int, float> before;  // row -> top within the content
    for (GameObject* go : slots) before[told[go]] = Top(go) - Top(content->gameObject());
    calls.clear();
    BeginDrag();
    DragTo({0, 150});
    EXPECT_EQ(list->GetFirstItemIndex(), 3);
    EXPECT_EQ(Shown(), Rows(12)) << Describe();
    for (GameObject* go : slots) {
        const int row = told[go];
        const float at = Top(go) - Top(content->gameObject());
        if (row <= 12)
            EXPECT_NEAR(at, before[row], 1e-3) << row << "\n" << Describe();
        else
            EXPECT_NEAR(at, before[row - 3] - 110, 1e-3) << row << "\n" << Describe();
    }
    EndDrag();
}

// A drag so far that the list loads more rows more often than one scroll event takes them in:
// the last count set is still the one in use once the event is done, none is left waiting.
TEST_F(ListViewTest, ACountRaisedOverAndOverInOneScrollIsInUseWhenItEnds) {
    MakeHorizontal(6);
    list->SetMaxItemCount(20);
    Listen();
    list->ResetSV();
    Step();
    int lastSet = 20;
    onTold = [&](int, int d) {
        if (d != list->maxItemCount()) return;
        lastSet = list->maxItemCount() + 1;
        list->SetMaxItemCount(lastSet);
    };
    scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
    scroll->SetVelocity({-110.0f * 200 / static_cast<float>(kFrame), 0});  // 200 rows in a frame
    Step(kFrame);
    EXPECT_GT(lastSet, 20 + 64);
    EXPECT_EQ(list->maxItemCount(), lastSet) << Describe();
    EXPECT_EQ(Shown(), Rows(6)) << Describe();
}

TEST_F(ListViewTest, BeforeTheFirstCountResetsAndJumpsDoNothing) {
    MakeVertical(8);
    Listen();
    scroll->SetVelocity({0, 200});
    list->ResetSV();
    list->ShowItemInTop(3);
    list->ShowItemInBottom(3);
    list->ShowItemInLeft(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(scroll->velocity(), (Vector2{0, 200}));
    // The pool is taken only with the count: a slot added meanwhile is one of them.
    AddSlot();
    ListenTo(8);
    list->SetMaxItemCount(100);
    list->ResetSV();
    EXPECT_EQ(calls, Sequence(1, 9));

    // An empty list has no item to jump to.
    list->SetMaxItemCount(0);
    scroll->SetVelocity({0, 200});
    list->ShowItemInTop(0);
    list->ShowItemInBottom(0);
    EXPECT_EQ(scroll->velocity(), (Vector2{0, 200}));
}

TEST_F(ListViewTest, AJumpPastTheEndIsAJumpToTheLastItem) {
    // Items taller than the view: the last one's top shows at the top.
    auto* v = MakeView<VerticalLayoutGroup>({200, 50}, 8, {200, 100}, true);
    v->SetSpacing(10);
    v->SetChildControlHeight(false);
    v->SetChildForceExpandHeight(false);
    Finish();
    list->SetMaxItemCount(100);
    list->ResetSV();
    Step();
    list->ShowItemInTop(99);
    Step();
    const Vector2 last = content->anchoredPosition();
    EXPECT_NEAR(Top(slots[99 % 8]), Top(view), 1e-3);
    list->ShowItemInTop(1000);
    Step();
    EXPECT_EQ(content->anchoredPosition(), last);
}

// Items of no height and no spacing give the padding nothing to grow by: scrolling moves no
// slot rather than running through the whole list.
TEST_F(ListViewTest, SlotsWithoutSizeAreNotRecycled) {
    auto* v = MakeView<VerticalLayoutGroup>({200, 300}, 8, {200, 0}, true);
    v->SetChildControlHeight(false);
    v->SetChildForceExpandHeight(false);
    Finish();
    list->SetMaxItemCount(100000);
    Listen();
    list->ResetSV();
    Step();
    calls.clear();
    BeginDrag();
    DragTo({0, 50});
    DragTo({0, 150});
    EXPECT_EQ(list->GetFirstItemIndex(), 0);
    EXPECT_TRUE(calls.empty());
    EndDrag();
}

// Random use of a list: counts up and down, items inserted, the view resized, jumps (by item in
// lists, by line in grids), resets and drags with their flings, for 10,000 steps; in the second form of each seed the
// slot callbacks also set counts now and then (a list that loads more rows when its last one shows, or drops some),
// mid-drag, mid-jump and mid-reset. After every step each visible slot was told the row its place on screen shows,
// every row lies within the list, and a list shows as many slots as it has rows for.
namespace {
struct ListViewRandomTest : ListViewTest,
                            testing::WithParamInterface<std::tuple<int, bool, GridLayoutGroup::Corner>> {};
}  // namespace

TEST_P(ListViewRandomTest, EveryVisibleSlotShowsTheRowOfItsPlace) {
    const auto [seed, countsFromCallbacks, corner] = GetParam();
    std::mt19937 rng(seed);
    auto roll = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto randomCount = [&] { return roll(0, 4) == 0 ? roll(0, 12) : roll(0, 300); };
    // Seeds by kind: vertical lists (the second with rows of their own heights), a horizontal
    // list and a grid from the corner given. A grid from the upper right lays the list out from
    // its last sibling place back, which its line moves keep: it reads from the bottom line up.
    const int kind = seed % 4;
    const bool grid = kind == 3, horizontal = kind == 2;
    bottomUp = grid && corner == GridLayoutGroup::Corner::UpperRight;
    if (grid)
        MakeGrid(9, corner);
    else if (horizontal)
        MakeHorizontal(6);
    else
        MakeVertical(8, {5, 0, 20, 15});
    int count = roll(0, 60);
    bool inCallback = false;
    onTold = [&](int s, int d) {
        if (kind == 1) RT(slots[s])->SetSizeDelta({200, 60.0f + (d * 37 % 5) * 20.0f});
        if (!countsFromCallbacks || inCallback || roll(0, 99) >= 3) return;
        inCallback = true;
        count = randomCount();
        list->SetMaxItemCount(count);
        inCallback = false;
    };
    list->SetMaxItemCount(count);
    Listen();
    list->ResetSV();
    Step();

    bool dragging = false;
    Vector2 at;
    for (int step = 0; step < 10000; ++step) {
        const int what = roll(0, 99);
        std::string did;
        if (dragging) {
            if (what < 75) {
                at = {horizontal ? at.x + roll(-160, 160) : 0.0f, horizontal ? 0.0f : at.y + roll(-160, 160)};
                DragTo(at);
                did = "drag";
            } else {
                EndDrag();
                dragging = false;
                did = "release";
            }
        } else if (what < 30) {
            BeginDrag();
            at = {};
            dragging = true;
            did = "press";
        } else if (what < 45) {
            count = randomCount();
            list->SetMaxItemCount(count);
            Step(kFrame);
            did = "count " + std::to_string(count);
        } else if (what < 47 && slots.size() < 14) {
            AddSlot();
            ListenTo(slots.size() - 1);
            list->SetMaxItemCount(count);
            Step(kFrame);
            did = "insert";
        } else if (what < 52) {
            Vector2 size = RT(view)->sizeDelta();
            (horizontal ? size.x : size.y) = static_cast<float>(roll(150, 450));
            RT(view)->SetSizeDelta(size);
            Step(kFrame);
            did = "resize";
        } else if (what < 62) {
            const int index = roll(-5, count + 5);
            if (horizontal)
                list->ShowItemInLeft(index);
            else if (what < 57)
                list->ShowItemInTop(index);
            else
                list->ShowItemInBottom(index);
            Step(kFrame);
            did = "jump " + std::to_string(index);
        } else if (what < 65) {
            list->ResetSV();
            Step(kFrame);
            did = "reset";
        } else {
            Step(kFrame);  // a fling runs on
            did = "frame";
        }

        SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step << ": " << did);
        const std::vector<int> shown = Shown();
        ASSERT_EQ(shown, Rows(static_cast<int>(shown.size()))) << Describe();
        ASSERT_EQ(list->maxItemCount(), count);
        for (int d : shown) ASSERT_TRUE(d >= 1 && d <= count) << d << " of " << count;
        const int slotsInUse = std::min(count, list->GetItemCountPerPage());
        if (grid)
            ASSERT_LE(static_cast<int>(shown.size()), slotsInUse);
        else
            ASSERT_EQ(static_cast<int>(shown.size()), slotsInUse);
        // A grid shows whole lines up to the list's last row: no cell of a line is left without
        // a slot while the list has a row for it (an inserted slot can make the pool a line and a
        // part).
        if (grid && count - list->GetFirstItemIndex() > static_cast<int>(shown.size()))
            ASSERT_EQ(shown.size() % 3, 0u) << Describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ListViewRandomTest,
                         testing::Combine(testing::Range(4, 16), testing::Bool(),
                                          testing::Values(GridLayoutGroup::Corner::UpperLeft)));
// Grid seeds (3 modulo 4) from the right-hand start corners.
INSTANTIATE_TEST_SUITE_P(CornersOnTheRight, ListViewRandomTest,
                         testing::Combine(testing::Values(19, 23, 27), testing::Bool(),
                                          testing::Values(GridLayoutGroup::Corner::UpperRight,
                                                          GridLayoutGroup::Corner::LowerRight)));
