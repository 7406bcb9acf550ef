// Pointer listeners, list, scroll and page views.
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/ui/layout_group.h"
#include "platform/ui/layout_rebuilder.h"
#include "ui/no_drawing_ray_cast.h"
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup_controls.h"
#include "ui/transform_extension_lookup_graphics.h"
#include "ui/transform_extension_lookup_listeners.h"
#include "ui/transform_extension_lookup_physics.h"
#include "ui/transform_extension_lookup_views.h"

using TransformLookup::Require;

// The operations hand the scripts' handlers straight to the listeners' fields: one form each.
static_assert(std::is_same_v<EventDelegates::EventVoidDelegate, ClickEventTriggerListener::EventVoidDelegate>);
// std::is_same_v asks for the identical type, not a convertible one, so a changed delegate
// signature on either side stops the build here instead of adding a silent conversion at the
// assignments below.
static_assert(std::is_same_v<EventDelegates::EventIntDelegate, ClickEventTriggerListener::EventIntDelegate>);
static_assert(std::is_same_v<EventDelegates::EventPosDelegate, ClickEventTriggerListener::EventPosDelegate>);
static_assert(std::is_same_v<EventDelegates::EventStringDelegate, ClickEventTriggerListener::EventStringDelegate>);
static_assert(std::is_same_v<EventDelegates::EventPosDelegate, DragEventTriggerListener::EventPosDelegate>);

namespace {

// Gives a UI rectangle without a graphic an invisible one, so that UI raycasts find it. A plain
// 3D transform gets none: a graphic would swap its transform for a UI rectangle, and every
// handle to the old one (scripts', follow targets', tweens') would die. A 3D object is hit
// through its collider instead.
engine::Transform& MakeHitTestable(engine::Transform& t) {
    // A rectangle that already has a graphic keeps it, so a visible image is not joined by a
    // second, invisible graphic.
    if (TransformLookup::Rect(t) && !TransformLookup::Graphic(t)) t.gameObject()->AddComponent<NoDrawingRayCast>();
    return t;
}

// Require runs before anything is added, so a dead transform raises the error with no component
// created. The click and long-press operations come through here; the touch, drag and collider
// ones call Get directly and so add no graphic.
ClickEventTriggerListener* HitTestableListener(engine::Transform* t, const char* operation) {
    return ClickEventTriggerListener::Get(&MakeHitTestable(Require(t, operation)));
}

// A 1-based position from a script as the list view's 0-based index; the list view clamps it.
int ZeroBased(int index) { return index == INT_MIN ? INT_MIN : index - 1; }

// Hangs the item under a scroll area's content at a sibling position (negative: last). A
// scroll area without a content leaves the item where it is rather than at the scene root.
void PlaceUnder(engine::ui::RectTransform* content, engine::Transform& item, int index) {
    // The parent is set first because a sibling index counts among the children of the current
    // parent. The index is used as given, without the shift of ZeroBased: 0 makes the item the
    // first child, 2 the third, and -1 leaves it where SetParent put it.
    if (!content) return;
    item.SetParent(content, false);
    if (index >= 0) item.SetSiblingIndex(index);
}

}  // namespace

// ---- Pointer listeners ----

void TransformExtension::AddClickEventListener(engine::Transform* t, const EventPosDelegate& action) {
    // Assignment replaces the handler, so an object has one click handler at a time and a second
    // call drops the first.
    HitTestableListener(t, "AddClickEventListener")->_onClick = action;
}

// Both transforms are checked before anything changes. When the source has no graphic, no listener
// or no click handler, t keeps whatever handler it had. The copy is taken once: a handler set on
// the source later does not reach t.
void TransformExtension::CopyClickEventListener(engine::Transform* t, engine::Transform* target) {
    Require(t, "CopyClickEventListener");
    engine::Transform& from = Require(target, "TransformExtension.CopyClickEventListener", "the target");
    // A source that is clicked through a collider and has no graphic ends here, even if its
    // listener holds a handler.
    if (!TransformLookup::Graphic(from)) return;
    ClickEventTriggerListener* listener = TransformLookup::ClickListener(from);
    if (!listener || !listener->_onClick) return;
    // A copy of the handler: both objects call the same script function.
    EventPosDelegate handler = listener->_onClick;
    // Going through the add operation also gives t an invisible graphic if it is a UI rectangle
    // without one.
    AddClickEventListener(t, handler);
}

// Empties the click field only. The listener component stays, and with it the long-press and touch
// handlers it holds. An object without a listener is left alone; none is created just to be
// cleared.
void TransformExtension::RemoveClickEventListener(engine::Transform* t) {
    if (auto* listener = TransformLookup::ClickListener(Require(t, "RemoveClickEventListener")))
        listener->_onClick = {};
}

// The long-press handler has its own field on the listener type that also holds the click, so
// setting one leaves the other in place.
void TransformExtension::AddLongPressEventListener(engine::Transform* t, const EventIntDelegate& action) {
    HitTestableListener(t, "AddLongPressEventListener")->_onLongPress = action;
}

void TransformExtension::RemoveLongPressEventListener(engine::Transform* t) {
    if (auto* listener = TransformLookup::ClickListener(Require(t, "RemoveLongPressEventListener")))
        listener->_onLongPress = {};
}

// Independent of the long-press handler: each of the two is set and removed on its own.
void TransformExtension::AddLongPressEndEventListener(engine::Transform* t, const EventVoidDelegate& action) {
    HitTestableListener(t, "AddLongPressEndEventListener")->_onLongPressEnd = action;
}

void TransformExtension::RemoveLongPressEndEventListener(engine::Transform* t) {
    if (auto* listener = TransformLookup::ClickListener(Require(t, "RemoveLongPressEndEventListener")))
        listener->_onLongPressEnd = {};
}

// Unlike the click, this adds no invisible graphic: a UI rectangle needs a graphic of its own, or
// one from an earlier click or long-press call, for UI raycasts to find it. The same holds for the
// touch-up, touch-move and drag operations.
void TransformExtension::AddTouchDownListener(engine::Transform* t, const EventPosDelegate& action) {
    ClickEventTriggerListener::Get(&Require(t, "AddTouchDownListener"))->_onTouchDown = action;
}

void TransformExtension::AddTouchUpListener(engine::Transform* t, const EventPosDelegate& action) {
    ClickEventTriggerListener::Get(&Require(t, "AddTouchUpListener"))->_onTouchUp = action;
}

void TransformExtension::AddTouchMoveListener(engine::Transform* t, const EventPosDelegate& action) {
    ClickEventTriggerListener::Get(&Require(t, "AddTouchMoveListener"))->_onMove = action;
}

// Drag handlers live on a listener type separate from the click one, so removing a click handler
// or the click listener does not affect them.
void TransformExtension::AddDragBeginListener(engine::Transform* t, const DragPosDelegate& action) {
    DragEventTriggerListener::Get(&Require(t, "AddDragBeginListener"))->_onDragBegin = action;
}

void TransformExtension::AddDragEndListener(engine::Transform* t, const DragPosDelegate& action) {
    DragEventTriggerListener::Get(&Require(t, "AddDragEndListener"))->_onDragEnd = action;
}

void TransformExtension::AddDragListener(engine::Transform* t, const DragPosDelegate& action) {
    DragEventTriggerListener::Get(&Require(t, "AddDragListener"))->_onDrag = action;
}

// Switches whichever of the four components t's own object has and creates none. It acts on what
// is there at the time of the call: a listener or graphic added later is not reached, so call it
// after the handlers are registered.
void TransformExtension::SetTouchEnabled(engine::Transform* t, bool val) {
    engine::Transform& self = Require(t, "SetTouchEnabled");
    if (auto* control = TransformLookup::Selectable(self)) control->SetInteractable(val);
    if (auto* graphic = TransformLookup::Graphic(self)) graphic->SetRaycastTarget(val);
    if (auto* listener = TransformLookup::ClickListener(self)) listener->SetTouchEnabled(val);
    if (auto* listener = TransformLookup::DragListener(self)) listener->SetTouchEnabled(val);
}

// Has no effect until a click listener exists, and the value is not remembered for one added
// later.
void TransformExtension::SetPassEventEnabled(engine::Transform* t, bool val) {
    if (auto* listener = TransformLookup::ClickListener(Require(t, "SetPassEventEnabled")))
        listener->PassEventEnabled(val);
}

void TransformExtension::AddSphereClickEventListener(engine::Transform* t, float r, const EventPosDelegate& action) {
    engine::Transform& self = Require(t, "AddSphereClickEventListener");
    // The negated comparison also catches NaN, for which every ordered comparison is false; a
    // plain r < 0 would let it through. A radius of 0 passes. The check stands before the collider
    // is added, so a refused radius leaves the object unchanged.
    if (!(r >= 0) || std::isinf(r))
        throw std::invalid_argument("TransformExtension.AddSphereClickEventListener: the radius " + std::to_string(r) +
                                    " is not a number of 0 or more");
    auto* sphere = TransformLookup::GetOrAdd<engine::SphereCollider>(self);
    // The centre is raised by the radius so that the sphere rests on the object's origin: with r =
    // 2 the centre is (0, 2, 0) and the sphere spans local y from 0 to 4. A sphere collider
    // already on the object is reused and gets these values.
    sphere->SetCenter({0, r, 0});
    sphere->SetRadius(r);
    ClickEventTriggerListener::Get(&self)->_onClick = action;
}

void TransformExtension::AddBoxClickEventListener(engine::Transform* t, const EventPosDelegate& action) {
    engine::Transform& self = Require(t, "AddBoxClickEventListener");
    // An existing box collider is kept with its size and centre; a new one keeps the values it is
    // created with, as nothing here sets them.
    TransformLookup::GetOrAdd<engine::BoxCollider>(self);
    ClickEventTriggerListener::Get(&self)->_onClick = action;
}

// Destroys the collider the look-up finds, whether or not a click operation added it. Destroying
// the listener, rather than clearing one field, drops its long-press and touch handlers too.
void TransformExtension::RemoveColliderClickEventListener(engine::Transform* t) {
    engine::Transform& self = Require(t, "RemoveColliderClickEventListener");
    if (auto* collider = TransformLookup::Collider(self)) engine::Object::Destroy(collider);
    if (auto* listener = TransformLookup::ClickListener(self)) engine::Object::Destroy(listener);
}

// ---- Recycling list view and the engine's scroll area ----

void TransformExtension::InitSV(engine::Transform* t) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "InitSV"))) view->Init();
}

// The three look-ups are independent, so an object with several of these components goes through
// each matching step. The item is checked only where it is placed: for an object with just the
// recycling list, itemTransform and index are ignored and the list is only reset.
void TransformExtension::InsertScrollViewItem(engine::Transform* t, engine::Transform* itemTransform, int index) {
    static constexpr const char* kOperation = "TransformExtension.InsertScrollViewItem";
    engine::Transform& self = Require(t, "InsertScrollViewItem");
    if (auto* area = TransformLookup::ScrollRect(self))
        PlaceUnder(area->content(), Require(itemTransform, kOperation, "the item"), index);
    if (auto* view = TransformLookup::ScrollView(self))
        PlaceUnder(view->content(), Require(itemTransform, kOperation, "the item"), index);
    if (auto* list = TransformLookup::InfiniteScrollView(self)) list->ResetInButtom();
}

// A negative count becomes 0: -3 gives 0, while 12 stays 12.
void TransformExtension::SetScrollViewItemCount(engine::Transform* t, int itemCount) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "SetScrollViewItemCount")))
        view->SetMaxItemCount(std::max(0, itemCount));
}

void TransformExtension::AddScrollViewEventListener(engine::Transform* t, const EventIntDelegate& action) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "AddScrollViewEventListener"))) {
        // Clearing first makes a repeated registration replace the earlier handler instead of
        // calling both. It removes every listener added to valueChange, not just the one set here.
        view->valueChange.RemoveAllListeners();
        // The handler is captured by value because the lambda outlives this call, while action is
        // only a reference to the caller's argument.
        view->valueChange.AddListener([action](int value) { action(value); });
    }
}

// Gives 0 when the object has no list view, so a caller can't tell that case from a count of 0.
int TransformExtension::GetSVItemCountPerPage(engine::Transform* t) {
    auto* view = TransformLookup::InfiniteScrollView(Require(t, "GetSVItemCountPerPage"));
    return view ? view->GetItemCountPerPage() : 0;
}

// The index is returned as the view reports it, with no shift, whereas the ShowItemIn operations
// subtract 1 from what they are given.
int TransformExtension::GetSVFirstItemIndex(engine::Transform* t) {
    auto* view = TransformLookup::InfiniteScrollView(Require(t, "GetSVFirstItemIndex"));
    return view ? view->GetFirstItemIndex() : 0;
}

// The data index reaches the handler unshifted. As above, the lambda holds its own copy of the
// handler.
void TransformExtension::RegisterSVIndexChange(engine::Transform* t, const EventIntDelegate& action) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "RegisterSVIndexChange")))
        view->RegiseterSlotIndexChange([action](int dataIndex) { action(dataIndex); });
}

void TransformExtension::ClearSVIndexChange(engine::Transform* t) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "ClearSVIndexChange")))
        view->ClearIndexChangeAction();
}

void TransformExtension::ResetSV(engine::Transform* t) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "ResetSV"))) view->ResetSV();
}

void TransformExtension::RefreshSV(engine::Transform* t) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "RefreshSV"))) view->Refresh();
}

// Position 1 is passed on as 0 and 5 as 4; a position of 0 becomes -1 and is left to the list view
// to clamp.
void TransformExtension::ShowItemInTop(engine::Transform* t, int index) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "ShowItemInTop")))
        view->ShowItemInTop(ZeroBased(index));
}

void TransformExtension::ShowItemInBottom(engine::Transform* t, int index) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "ShowItemInBottom")))
        view->ShowItemInBottom(ZeroBased(index));
}

void TransformExtension::ShowItemInLeft(engine::Transform* t, int index) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "ShowItemInLeft")))
        view->ShowItemInLeft(ZeroBased(index));
}

// Works on the engine's scroll area, not the recycling list: the grid is looked for on the
// content's own object. If the area, its content or the grid is absent, nothing changes.
void TransformExtension::SetSVGridCellSize(engine::Transform* t, float w, float h) {
    auto* area = TransformLookup::ScrollRect(Require(t, "SetSVGridCellSize"));
    engine::ui::RectTransform* content = area ? area->content() : nullptr;
    if (!content) return;
    if (auto* grid = TransformLookup::First<engine::ui::GridLayoutGroup>(*content)) grid->SetCellSize({w, h});
}

void TransformExtension::SetEdgeDragable(engine::Transform* t, bool value) {
    if (auto* view = TransformLookup::InfiniteScrollView(Require(t, "SetEdgeDragable"))) view->SetEdgeDragable(value);
}

// A plain 3D transform raises an error here, where most operations on views quietly ignore an
// object without the component they need.
void TransformExtension::RebuildLayoutImmediate(engine::Transform* t) {
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(
        &TransformLookup::RequireRect(t, "RebuildLayoutImmediate"));
}

// ---- Scroll view with edge events ----
// The top edge and the exit from the bottom are not offered to scripts: these do nothing.

void TransformExtension::ScrollToTop(engine::Transform* t) { Require(t, "ScrollToTop"); }

void TransformExtension::RegiseterEnterTopEvent(engine::Transform* t, const EventVoidDelegate&) {
    Require(t, "RegiseterEnterTopEvent");
}

void TransformExtension::RegiseterExitTopEvent(engine::Transform* t, const EventVoidDelegate&) {
    Require(t, "RegiseterExitTopEvent");
}

void TransformExtension::RegiseterExitBottomEvent(engine::Transform* t, const EventVoidDelegate&) {
    Require(t, "RegiseterExitBottomEvent");
}

// Only checks the transform; no layout is rebuilt. RebuildLayoutImmediate is the operation that
// does so.
void TransformExtension::RebuildSVLayout(engine::Transform* t) { Require(t, "RebuildSVLayout"); }

// Acts on the scroll view with edge events only; an object that has just the recycling list is not
// scrolled.
void TransformExtension::ScrollToBottom(engine::Transform* t) {
    if (auto* view = TransformLookup::ScrollView(Require(t, "ScrollToBottom"))) view->ScrollToBottom();
}

// Registers with both kinds of view if both are present. On the scroll view the assignment
// replaces the earlier handler. Each lambda keeps its own copy of the handler, since it is called
// after this function has returned.
void TransformExtension::RegiseterEnterBottomEvent(engine::Transform* t, const EventVoidDelegate& action) {
    engine::Transform& self = Require(t, "RegiseterEnterBottomEvent");
    if (auto* view = TransformLookup::ScrollView(self)) view->mEnterBottomUA = [action] { action(); };
    if (auto* list = TransformLookup::InfiniteScrollView(self)) list->RegiseterEnterBottomEvent([action] { action(); });
}

// False also when there is no scroll view, so false alone does not mean that the content can be
// scrolled further.
bool TransformExtension::IsSVInBottom(engine::Transform* t) {
    auto* view = TransformLookup::ScrollView(Require(t, "IsSVInBottom"));
    return view && view->IsInBottom();
}

// ---- Page view ----

void TransformExtension::SetPageChangeCallback(engine::Transform* t, const EventIntDelegate& callback) {
    // One callback per page view: a new one replaces the last.
    if (auto* view = TransformLookup::PageView(Require(t, "SetPageChangeCallback"))) view->_onPageChange = callback;
}

void TransformExtension::ResetPageViewToBeginIndex(engine::Transform* t) {
    if (auto* view = TransformLookup::PageView(Require(t, "ResetPageViewToBeginIndex"))) view->ResetToTop();
}
