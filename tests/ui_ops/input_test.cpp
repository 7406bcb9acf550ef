// Pointer listeners, the list, scroll and page views.
#include <functional>
#include <string>
#include <vector>

#include "drag_fixture.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/physics.h"
#include "platform/ui/raycaster.h"
#include "platform/ui/selectable.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/drag_event_trigger_listener.h"
#include "ui/infinite_scroll_view.h"
#include "ui/no_drawing_ray_cast.h"
#include "ui/page_view.h"
#include "ui/scroll_view.h"
#include "ui/transform_extension.h"

using namespace engine;
using namespace engine::ui;
using X = TransformExtension;

namespace {

// Handlers push a tag into the log, and the tests compare the whole vector, so a missing call
// fails as surely as a repeated one.
struct ListenerTest : DragTest {
    // The object starts with nothing but its transform. Tests that prove "nothing was added" rely
    // on this: they expect a component count of 1 afterwards.
    GameObject* Plain(const char* name) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(canvas->transform(), false);
        return go;
    }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(ListenerTest, EachAddSetsItsFieldAndOnlyClickAndLongPressMakeTheObjectHitTestable) {
    using L = ClickEventTriggerListener;
    // The lambda is wrapped in the delegate type here so that the rows below can pass it straight
    // on. The tag is kept as a bare pointer, so it must be a string literal or something else that
    // outlives the listener. This test looks at the stored fields and does not fire the handlers.
    auto pos = [this](const char* tag) {
        return X::EventPosDelegate([this, tag](float, float) { log.push_back(tag); });
    };
    // A row ties one add operation to the listener field it has to fill. hitTestable says whether
    // the same call must also put a NoDrawingRayCast on a rect object.
    struct Case {
        const char* name;
        std::function<void(Transform*)> add;
        std::function<bool(L&)> isSet;
        bool hitTestable;
    };
    // The first three rows, long press end included, expect the hit-test graphic; the three touch
    // rows expect none. A new add operation needs its own row here.
    const std::vector<Case> cases = {
        {"click", [&](Transform* t) { X::AddClickEventListener(t, pos("click")); },
         [](L& l) { return bool(l._onClick); }, true},
        {"long press", [](Transform* t) { X::AddLongPressEventListener(t, [](int) {}); },
         [](L& l) { return bool(l._onLongPress); }, true},
        {"long press end", [](Transform* t) { X::AddLongPressEndEventListener(t, [] {}); },
         [](L& l) { return bool(l._onLongPressEnd); }, true},
        {"touch down", [&](Transform* t) { X::AddTouchDownListener(t, pos("down")); },
         [](L& l) { return bool(l._onTouchDown); }, false},
        {"touch up", [&](Transform* t) { X::AddTouchUpListener(t, pos("up")); },
         [](L& l) { return bool(l._onTouchUp); }, false},
        {"touch move", [&](Transform* t) { X::AddTouchMoveListener(t, pos("move")); },
         [](L& l) { return bool(l._onMove); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = MakeRect(c.name, canvas->transform());
        c.add(go->transform());
        c.add(go->transform());  // again: the same listener, the handler replaced
        // This has to stop the test on failure, because the next line dereferences the listener.
        ASSERT_EQ(go->GetComponents<L>().size(), 1u);
        EXPECT_TRUE(c.isSet(*go->GetComponent<L>()));
        // The add has run twice by now, so a count of 1 also shows that the second call did not
        // stack another graphic on the first.
        EXPECT_EQ(go->GetComponents<NoDrawingRayCast>().size(), c.hitTestable ? 1u : 0u);
        // A plain transform gets the listener and keeps its transform: no hit-test graphic.
        GameObject* plain = Plain(c.name);
        // The reference is taken before the add. Had the add swapped the transform for a rect
        // transform, the object would answer with a different pointer than the one held here.
        Ref<Transform> held(plain->transform());
        c.add(plain->transform());
        EXPECT_TRUE(c.isSet(*plain->GetComponent<L>()));
        EXPECT_EQ(plain->GetComponent<NoDrawingRayCast>(), nullptr);
        EXPECT_EQ(held.Get(), plain->transform());
    }

    // The drag handlers live in a component of their own, not in the click listener. Three adds on
    // one object must end up in the three fields of a single DragEventTriggerListener, again
    // without a hit-test graphic on a plain transform.
    GameObject* dragged = Plain("dragged");
    X::AddDragBeginListener(dragged->transform(), [](float, float) {});
    X::AddDragListener(dragged->transform(), [](float, float) {});
    X::AddDragEndListener(dragged->transform(), [](float, float) {});
    auto* drag = dragged->GetComponent<DragEventTriggerListener>();
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->_onDragBegin && drag->_onDrag && drag->_onDragEnd);
    EXPECT_EQ(dragged->GetComponent<NoDrawingRayCast>(), nullptr);
}

// This covers the path for objects outside the canvas: the camera's PhysicsRaycaster finds the box
// collider, and the click handler is reached from there. The add operations must therefore leave
// the transform as it is and add no UI graphic.
TEST_F(ListenerTest, AListenerOnA3DObjectKeepsEveryHandleToItsTransformAndIsHitThroughItsCollider) {
    auto* eye = GameObject::Create("eye");
    eye->AddComponent<Camera>();
    eye->AddComponent<PhysicsRaycaster>();
    GameObject* crate = GameObject::Create("crate");
    crate->transform()->SetPosition({0, 0, 5});
    crate->AddComponent<BoxCollider>();
    GameObject* follower = GameObject::Create("follower");
    // The follower holds on to the crate's transform from before the listeners are added, so it is
    // a second handle that would go stale if the transform were replaced.
    X::SetFollowTarget(follower->transform(), crate->transform());
    Ref<Transform> held(crate->transform());  // as a script holds it

    X::AddClickEventListener(crate->transform(), [this](float, float) { log.push_back("click"); });
    X::AddLongPressEventListener(crate->transform(), [](int) {});
    X::AddLongPressEndEventListener(crate->transform(), [] {});
    ASSERT_EQ(held.Get(), crate->transform());
    EXPECT_EQ(dynamic_cast<RectTransform*>(crate->transform()), nullptr);
    EXPECT_EQ(crate->GetComponent<NoDrawingRayCast>(), nullptr);
    // The crate is moved through the old handle. The follower arriving at z = 6 after the step
    // shows that the handle, the follower's target and the crate's transform are still one object.
    held->SetPosition({0, 0, 6});
    Step();
    EXPECT_EQ(follower->transform()->position(), (Vector3{0, 0, 6}));
    // This is the middle of the canvas. The crate has x = 0 and y = 0, straight ahead of the
    // camera, so moving it from z = 5 to z = 6 does not take it out of the click's way.
    Click({640, 360});
    EXPECT_EQ(log, std::vector<std::string>{"click"});
}

TEST_F(ListenerTest, RemovesClearTheirOwnFieldOnExistingListenersOnly) {
    GameObject* bare = Plain("bare");
    X::RemoveClickEventListener(bare->transform());
    X::RemoveLongPressEventListener(bare->transform());
    X::RemoveLongPressEndEventListener(bare->transform());
    X::SetPassEventEnabled(bare->transform(), true);
    // The count of 1 is the transform. The removes and SetPassEventEnabled look for a listener and
    // must not create one just to clear or set a field on it.
    EXPECT_EQ(bare->components().size(), 1u);

    GameObject* go = Plain("go");
    X::AddClickEventListener(go->transform(), [](float, float) {});
    X::AddLongPressEventListener(go->transform(), [](int) {});
    X::AddLongPressEndEventListener(go->transform(), [] {});
    X::AddTouchDownListener(go->transform(), [](float, float) {});
    // The pointer is used through all the removes below: they empty fields but leave the component
    // on the object, so handlers of other kinds survive.
    auto* l = go->GetComponent<ClickEventTriggerListener>();
    X::RemoveClickEventListener(go->transform());
    EXPECT_FALSE(l->_onClick);
    EXPECT_TRUE(l->_onLongPress && l->_onLongPressEnd && l->_onTouchDown);
    X::RemoveLongPressEventListener(go->transform());
    X::RemoveLongPressEndEventListener(go->transform());
    // Both fields must be empty for this to hold; the touch-down handler, which no call here
    // removes, must still be there.
    EXPECT_FALSE(l->_onLongPress || l->_onLongPressEnd);
    EXPECT_TRUE(l->_onTouchDown);
    X::SetPassEventEnabled(go->transform(), true);
    EXPECT_TRUE(l->_passEvent);
}

TEST_F(ListenerTest, CopyClickEventListenerSharesTheHandlerOfAClickableTarget) {
    // The two rects are 100 wide with their centres 400 apart, so a click on one cannot land on
    // the other.
    GameObject* source = MakeRect("source", canvas->transform(), {100, 100}, {-200, 0});
    GameObject* copy = MakeRect("copy", canvas->transform(), {100, 100}, {200, 0});
    // A target without a graphic, or without a click handler, gives nothing.
    source->AddComponent<ClickEventTriggerListener>()->_onClick = [this](float, float) { log.push_back("click"); };
    X::CopyClickEventListener(copy->transform(), source->transform());
    EXPECT_EQ(copy->GetComponent<ClickEventTriggerListener>(), nullptr);
    // The reverse case: this target has an image and a listener, but the listener's click field is
    // empty. The copy must not receive an empty listener from it.
    GameObject* silent = Target("silent", canvas->transform())->gameObject();
    silent->AddComponent<ClickEventTriggerListener>();
    X::CopyClickEventListener(copy->transform(), silent->transform());
    EXPECT_EQ(copy->GetComponent<ClickEventTriggerListener>(), nullptr);

    // The image is the one thing the source lacked, so the same call that did nothing above now
    // has to work.
    source->AddComponent<Image>();
    X::CopyClickEventListener(copy->transform(), source->transform());
    ASSERT_NE(copy->GetComponent<ClickEventTriggerListener>(), nullptr);
    // The copy rect had no graphic of its own, so it needs this one before a pointer can hit it.
    EXPECT_NE(copy->GetComponent<NoDrawingRayCast>(), nullptr);
    Step();
    // The canvas middle is at x = 640, so the source at -200 is hit at 440 and the copy at +200 is
    // hit at 840. Both clicks run the same handler and leave the same tag.
    Click({440, 360});
    Click({840, 360});
    EXPECT_EQ(log, (std::vector<std::string>{"click", "click"}));
}

TEST_F(ListenerTest, SetTouchEnabledSwitchesWhatExistsAndAddsNothing) {
    GameObject* bare = Plain("bare");
    X::SetTouchEnabled(bare->transform(), false);
    EXPECT_EQ(bare->components().size(), 1u);

    Image* image = Target("button", canvas->transform());
    GameObject* go = image->gameObject();
    // The object gets one of everything the switch is expected to reach: the button's interactable
    // flag, the image's raycast target, and the touch flags of the click and drag listeners.
    auto* button = go->AddComponent<Button>();
    X::AddClickEventListener(go->transform(), [this](float, float) { log.push_back("click"); });
    X::AddDragListener(go->transform(), [](float, float) {});
    Step();
    X::SetTouchEnabled(go->transform(), false);
    EXPECT_FALSE(button->interactable());
    EXPECT_FALSE(image->raycastTarget());
    EXPECT_FALSE(go->GetComponent<ClickEventTriggerListener>()->_touchEnabled);
    EXPECT_FALSE(go->GetComponent<DragEventTriggerListener>()->_touchEnabled);
    // The click while switched off must be lost, not kept for later: after switching on again, one
    // more click leaves exactly one entry in the log.
    Click({640, 360});
    EXPECT_TRUE(log.empty());
    X::SetTouchEnabled(go->transform(), true);
    Click({640, 360});
    EXPECT_EQ(log, std::vector<std::string>{"click"});
}

TEST_F(ListenerTest, ColliderClicks) {
    GameObject* ball = GameObject::Create("ball");
    X::AddSphereClickEventListener(ball->transform(), 2, [](float, float) {});
    // The second call must reuse the collider and overwrite its size. The centre is raised by the
    // radius, so radius 3 gives the centre (0, 3, 0) and the sphere's lowest point stays at the
    // object's origin.
    X::AddSphereClickEventListener(ball->transform(), 3, [](float, float) {});
    ASSERT_EQ(ball->GetComponents<SphereCollider>().size(), 1u);
    auto* sphere = ball->GetComponent<SphereCollider>();
    EXPECT_EQ(sphere->center(), (Vector3{0, 3, 0}));
    EXPECT_FLOAT_EQ(sphere->radius(), 3);
    EXPECT_TRUE(ball->GetComponent<ClickEventTriggerListener>()->_onClick);

    GameObject* crate = GameObject::Create("crate");
    X::AddBoxClickEventListener(crate->transform(), [](float, float) {});
    auto* box = crate->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), Vector3::one());
    // The box behaves differently from the sphere: a new box has size one, but a box that is
    // already there keeps its size, so (4, 4, 4) must survive the second add.
    box->SetSize({4, 4, 4});
    X::AddBoxClickEventListener(crate->transform(), [](float, float) {});
    EXPECT_EQ(crate->GetComponents<BoxCollider>().size(), 1u);
    EXPECT_EQ(box->size(), (Vector3{4, 4, 4}));

    // References are used because the removal destroys both components. A reference turns false
    // once its object is gone, while the raw box pointer must not be used after this point.
    Ref<Collider> collider(box);
    Ref<ClickEventTriggerListener> listener(crate->GetComponent<ClickEventTriggerListener>());
    X::RemoveColliderClickEventListener(crate->transform());
    Step();
    EXPECT_FALSE(collider);
    EXPECT_FALSE(listener);
    X::RemoveColliderClickEventListener(crate->transform());  // nothing left: nothing happens
}

namespace {

using Calls = std::vector<std::pair<int, int>>;  // (script function, 1-based data index)

// A 200 x 300 list of 8 slots 100 high (10 apart) laid out by a vertical layout on the content
// of a scroll area of kind A, as the list view expects.
struct ListOpsTest : DragTest {
    // The parameter lets the same list stand on the plain ScrollRect or on ScrollView. The slots
    // and the layout are built first, one step lets the layout place them, and the list view and
    // its item count come last.
    template <class A = ScrollRect>
    void Make(int items) {
        view = MakeRect("view", canvas->transform(), {200, 300});
        view->AddComponent<Image>();
        auto* area = view->AddComponent<A>();
        area->SetHorizontal(false);
        auto* c = MakeRect("content", view->transform());
        content = RT(c);
        Stretch(content, {0.5f, 1});
        auto* layout = c->AddComponent<VerticalLayoutGroup>();
        layout->SetSpacing(10);
        // With height control and forced expansion off, the slots keep their own 100. The fitter
        // then makes the content 8 * 100 + 7 * 10 = 870 high, against a view of 300.
        layout->SetChildControlHeight(false);
        layout->SetChildForceExpandHeight(false);
        c->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        for (int i = 0; i < 8; ++i) MakeRect(("slot" + std::to_string(i)).c_str(), content, {200, 100});
        area->SetContent(content);
        Step();
        list = view->AddComponent<InfiniteScrollView>();
        X::SetScrollViewItemCount(t(), items);
    }
    Transform* t() const { return view->transform(); }
    // One script function per slot, as scripts register them.
    void Listen() {
        // The order of registration decides the slot: the first function belongs to slot 0, the
        // next to slot 1. The number s is captured by value, so each handler reports the slot it
        // was registered for.
        for (int s = 0; s < 8; ++s) X::RegisterSVIndexChange(t(), [this, s](int d) { calls.push_back({s, d}); });
    }

    // These pointers are null until Make has run, so Make comes before Listen and before any use
    // of t().
    GameObject* view = nullptr;
    RectTransform* content = nullptr;
    InfiniteScrollView* list = nullptr;
    Calls calls;
};

}  // namespace

TEST_F(ListOpsTest, SlotHandlersHearOneBasedIndicesAndPositionsFromScriptsAreOneBased) {
    Make(100);
    Listen();
    X::ResetSV(t());
    // A reset tells each of the 8 slots its item once. Slot 1 shows the item with index 1, and its
    // handler hears 2.
    EXPECT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[1], (std::pair<int, int>{1, 2}));
    // This is the number of slots, not of items in sight: the view is 300 high and fits fewer than
    // three at 110 apiece. The first item index on the next line is zero-based, unlike the numbers
    // the handlers hear.
    EXPECT_EQ(X::GetSVItemCountPerPage(t()), 8);
    EXPECT_EQ(X::GetSVFirstItemIndex(t()), 0);

    // Slot 0 leaves the top and comes back at the bottom with item 9: only its own handler hears.
    calls.clear();
    BeginDrag();
    // Slots start 110 apart. A drag of 150 takes the first slot, which ends at 100, out of view,
    // but not the second, which ends at 210. The freed slot takes the item with index 8, heard as
    // 9.
    DragTo({0, 150});
    EXPECT_EQ(calls, (Calls{{0, 9}}));
    EXPECT_EQ(X::GetSVFirstItemIndex(t()), 1);
    EndDrag();

    X::ShowItemInTop(t(), 1);  // the first item: the list view's 0
    EXPECT_EQ(X::GetSVFirstItemIndex(t()), 0);
    // The one-based position 11 becomes index 10.
    X::ShowItemInTop(t(), 11);
    EXPECT_EQ(X::GetSVFirstItemIndex(t()), 10);
    // Going from one-based to zero-based means subtracting one, which would overflow at this
    // value, so the conversion is tested here along with the clamping.
    X::ShowItemInTop(t(), INT_MIN);  // far out of range: the view clamps it
    EXPECT_EQ(X::GetSVFirstItemIndex(t()), 0);

    calls.clear();
    // Nothing has moved, yet a refresh calls all the handlers again. After ClearSVIndexChange the
    // same refresh must reach none of them.
    X::RefreshSV(t());
    EXPECT_EQ(calls.size(), 8u);
    X::ClearSVIndexChange(t());
    calls.clear();
    X::RefreshSV(t());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ListOpsTest, CountsValueListenersAndSetUp) {
    Make(100);
    // A negative count is stored as 0.
    X::SetScrollViewItemCount(t(), -5);
    EXPECT_EQ(list->maxItemCount(), 0);
    X::InitSV(t());
    EXPECT_TRUE(list->isInit());

    std::vector<int> heard;
    // The three listeners answer 3 with -3, 3 and 30. Only 30 may be heard: each
    // AddScrollViewEventListener call replaces what was there, including a listener added directly
    // to the event.
    list->valueChange.AddListener([&](int v) { heard.push_back(-v); });
    X::AddScrollViewEventListener(t(), [&](int v) { heard.push_back(v); });
    X::AddScrollViewEventListener(t(), [&](int v) { heard.push_back(v * 10); });
    list->valueChange.Invoke(3);
    EXPECT_EQ(heard, std::vector<int>{30});
}

TEST_F(ListOpsTest, InsertedItemsGoUnderTheContentAtTheirSiblingPosition) {
    Make(10);
    GameObject* last = GameObject::Create("last");
    last->transform()->SetLocalPosition({1, 2, 3});
    // The index -1 means the end. The 8 slots hold the sibling positions 0 to 7, so the new item
    // gets 8.
    X::InsertScrollViewItem(t(), last->transform(), -1);
    EXPECT_EQ(last->transform()->parent(), content);
    EXPECT_EQ(last->transform()->GetSiblingIndex(), 8);
    GameObject* first = GameObject::Create("first");
    X::InsertScrollViewItem(t(), first->transform(), 0);
    EXPECT_EQ(first->transform()->GetSiblingIndex(), 0);
    EXPECT_THROW(X::InsertScrollViewItem(t(), nullptr, 0), std::invalid_argument);

    // Without a scroll area the item stays where it is.
    GameObject* plain = GameObject::Create("plain");
    GameObject* item = GameObject::Create("item");
    X::InsertScrollViewItem(plain->transform(), item->transform(), 0);
    EXPECT_EQ(item->transform()->parent(), nullptr);
}

TEST_F(ListOpsTest, TheGridCellSizeAndTheImmediateRebuild) {
    GameObject* area = MakeRect("grid view", canvas->transform(), {300, 300});
    auto* scroll = area->AddComponent<ScrollRect>();
    GameObject* c = MakeRect("cells", area->transform());
    auto* grid = c->AddComponent<GridLayoutGroup>();
    X::SetSVGridCellSize(area->transform(), 50, 60);  // no content yet: nothing
    EXPECT_NE(grid->cellSize(), (Vector2{50, 60}));
    scroll->SetContent(RT(c));
    X::SetSVGridCellSize(area->transform(), 50, 60);
    EXPECT_EQ(grid->cellSize(), (Vector2{50, 60}));

    GameObject* cell = MakeRect("cell", RT(c));
    // The cell takes its 50 x 60 within this call; no step is run between the rebuild and the
    // check.
    X::RebuildLayoutImmediate(c->transform());
    EXPECT_EQ(RT(cell)->sizeDelta(), (Vector2{50, 60}));

    // The shell's ScrollView is a scroll area too, but not the one this operation is for.
    GameObject* edges = MakeRect("edge view", canvas->transform(), {300, 300});
    GameObject* cells = MakeRect("cells", edges->transform());
    auto* itsGrid = cells->AddComponent<GridLayoutGroup>();
    edges->AddComponent<ScrollView>()->SetContent(RT(cells));
    const Vector2 before = itsGrid->cellSize();
    X::SetSVGridCellSize(edges->transform(), 50, 60);
    EXPECT_EQ(itsGrid->cellSize(), before);
}

TEST_F(ListOpsTest, ABottomHandlerRegistersWithTheScrollViewAndTheListViewAlike) {
    Make<ScrollView>(10);
    list->ResetSV();
    int arrivals = 0;
    X::RegiseterEnterBottomEvent(t(), [&] { ++arrivals; });
    auto* scroll = view->GetComponent<ScrollView>();
    ASSERT_TRUE(scroll->mEnterBottomUA);
    // Calling the field directly shows that the handler was stored in the scroll view, before any
    // dragging brings the list view into it.
    scroll->mEnterBottomUA();
    EXPECT_EQ(arrivals, 1);

    arrivals = 0;
    BeginDrag();
    // Ten items take 10 * 100 + 9 * 10 = 1090, so a view of 300 is at the end after 790. The drag
    // goes on to 1000, and the steps past the end must not fire the handler again.
    for (float y = 100; y <= 1000; y += 100) DragTo({0, y});
    EndDrag();
    EXPECT_EQ(arrivals, 2);  // once by each view
    EXPECT_TRUE(X::IsSVInBottom(t()));
}

// The position is noted first, and the handler fields are checked for being empty after
// registration. ScrollToBottom follows as the contrast, since it does move the view.
TEST_F(ListOpsTest, TheOperationsThatDoNothingLeaveTheViewsUnchanged) {
    Make<ScrollView>(10);
    auto* scroll = view->GetComponent<ScrollView>();
    Vector2 at = content->anchoredPosition();
    X::ScrollToTop(t());
    X::RegiseterEnterTopEvent(t(), [] {});
    X::RegiseterExitTopEvent(t(), [] {});
    X::RegiseterExitBottomEvent(t(), [] {});
    X::RebuildSVLayout(t());
    EXPECT_FALSE(scroll->mEnterTopUA || scroll->mExitTopUA || scroll->mExitBottomUA);
    EXPECT_EQ(content->anchoredPosition(), at);

    X::ScrollToBottom(t());
    EXPECT_TRUE(scroll->IsInBottom());
    // An object without a list gives false rather than an error.
    EXPECT_FALSE(X::IsSVInBottom(GameObject::Create("none")->transform()));
}

TEST_F(ListOpsTest, PageViewCallbacks) {
    GameObject* pager = MakeRect("pager", canvas->transform(), {200, 100});
    auto* scroll = pager->AddComponent<ScrollRect>();
    GameObject* c = MakeRect("pages", pager->transform(), {1000, 100});
    for (int i = 0; i < 5; ++i) MakeRect("page", RT(c), {200, 100});
    scroll->SetContent(RT(c));
    auto* pages = pager->AddComponent<PageView>();
    std::vector<int> heard;
    // The callback is in place before the page list is made, so the expected {3, 0} also shows
    // that making the list reports no page. The jump reports 3 and the reset reports 0.
    X::SetPageChangeCallback(pager->transform(), [&](int page) { heard.push_back(page); });
    PointerEventData drag(events);
    pages->OnBeginDrag(drag);  // makes the page list
    pages->jumpToPage(3);
    X::ResetPageViewToBeginIndex(pager->transform());
    EXPECT_EQ(pages->currentPageIndex(), 0);
    EXPECT_EQ(heard, (std::vector<int>{3, 0}));
}
