// A long list or grid of data items shown with a small, fixed pool of item objects (slots).
//
// It sits on the object of a scroll area whose content holds the pool: the content's children,
// laid out by a vertical, horizontal or grid layout group and sized by a content size fitter.
// While the user scrolls, slots that leave one end are moved to the other end, the layout's
// leading padding grows or shrinks by what was moved (so the remaining items stay where they
// are on screen), and the script is told which data item each slot now shows.
//
// Indices: data indices are 0-based inside; a slot callback receives the data index counted
// from 1. `GetFirstItemIndex` is the 0-based data index of the first active slot. The jump
// operations take a 0-based data index. Data index d is shown by slot d mod C, C being the
// number of slots: the content's children at the snapshot, taken on first use and taken again
// by the next SetMaxItemCount when the children have changed (an item inserted, a pool built
// after a first count of 0), which then starts the list again from its first items. A grid
// uses the slots of whole lines only: those past the last whole line stay hidden. A grid whose
// start corner is on the right keeps its slots in sibling order from the last place back (its
// line moves put a slot that goes on to the end first among the siblings), and resets and jumps
// lay the slots out the same way.
//
// A slot callback may change the list. A ResetSV it calls ends the move or jump that called it,
// and the reset's state stands. A count it sets is held until the outermost operation that
// called the callback (a count change, a reset, a refresh, a jump, a scroll change) has done its
// work, and is applied then, the latest count set winning; meanwhile no slot is told a row at or
// past the held count. A held count that shuts out rows the slots show resets the list; one that
// does not leaves the list where it is, tells the slots that were passed over, and a scroll
// change goes on moving under it. A count set from inside a slot callback is therefore never
// the count in use while that callback runs.
//
// Without a scroll area, a content, a layout group on it or a content size fitter on it, the
// component is inert: every operation does nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_event.h"

class InfiniteScrollView : public engine::MonoBehaviour {
public:
    // Raised by nobody here; scripts hang listeners on it through the list-view operations.
    using ScrollViewEvent = engine::ui::UIEvent<int>;
    // A slot callback: the 1-based data index the slot now shows.
    using SlotAction = std::function<void(int)>;
    using BottomAction = std::function<void()>;

    enum class LayoutGroupType { None = 0, Grid = 1, Horizontal = 2, Vertical = 3 };

    // The geometry recorded by Init (and, for the slots, by the snapshot).
    struct ResetInfo {
        float spacingX = 0, spacingY = 0;
        engine::Vector2 itemSizeDelta;  // the first slot's
        engine::Vector2 contentSizeDelta, contentAnchoredPosition;
        engine::Vector2 viewPortanchoredPosition;
        engine::ui::RectOffset padding;
        // The slots in order: the content's children, reversed for a right-hand start corner.
        std::vector<engine::Ref<engine::ui::RectTransform>> itemList;
    };

    const char* TypeName() const override { return "InfiniteScrollView"; }

    ScrollViewEvent valueChange;

    // Records the geometry; done on first need by SetMaxItemCount and by scrolling.
    void Init();
    // Sets the number of data items: hides the slots beyond it (and resets) or shows more.
    // A count below what the slots show now, after scrolling near the end, resets as well.
    // A negative count changes nothing beyond the set-up.
    void SetMaxItemCount(int count);
    // The number of slots.
    int GetItemCountPerPage() const { return mChildCount; }
    int GetFirstItemIndex() const { return mFirstItemIndex; }

    // Slot callbacks, one per slot in slot order: each registration appends one (front-inserted
    // for a right-hand start corner), whether or not the slots exist yet; entry s belongs to
    // slot s. ClearIndexChangeAction before registering a new set.
    void RegiseterSlotIndexChange(SlotAction action);
    void ClearIndexChangeAction() { mActionList.clear(); }

    // Back to the first items: every slot in sibling order, the active ones called with 1..A.
    // Nothing before the first SetMaxItemCount.
    void ResetSV();
    // Jumps so that the 0-based data item shows at the top, the bottom or the left end; an
    // index out of range is clamped to [0, N - 1]. A grid jumps by whole lines: the item's line
    // shows at that end. Nothing before the first SetMaxItemCount or
    // while the list is empty. The leading padding becomes the recorded one plus the rows
    // before the first shown, matching the content size the jump sets.
    void ShowItemInTop(int index);
    void ShowItemInBottom(int index);
    void ShowItemInLeft(int index);
    // Calls every active slot's callback with what it shows, changed or not.
    void Refresh();
    void ForceRebuildLayoutImmediate();

    // Called once per arrival at the bottom; ResetInButtom re-arms it.
    void RegiseterEnterBottomEvent(BottomAction action) { mEnterBottomUA = std::move(action); }
    void ResetInButtom() { mIsInBottom = false; }
    // Off: a grid cannot be dragged past its first or last line.
    void SetEdgeDragable(bool value) { mEdgeDragable = value; }

    // State, for the operations that read it.
    int maxItemCount() const { return mMaxItemCount; }
    int activeItemCount() const { return mActiveItemCount; }
    bool isInit() const { return mIsInit; }
    bool isInBottom() const { return mIsInBottom; }
    bool cornerReverse() const { return mCornerReverse; }
    LayoutGroupType layoutGroupType() const { return mLayoutGroupType; }
    const ResetInfo& resetInfo() const { return mResetInfo; }
    const std::vector<int>& slotDataIndices() const { return itemCurrIndexArr; }
    const std::vector<engine::Ref<engine::ui::RectTransform>>& activeChildren() const { return mActiveChildrenList; }
    float extentX() const { return mExtentX; }
    float extentY() const { return mExtentY; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int mFirstItemIndex = 0;
    int mMaxItemCount = 0;
    int mActiveItemCount = -1;
    engine::Ref<engine::ui::ScrollRect> mScrollRect;
    engine::Ref<engine::ui::RectTransform> mContentTran;
    engine::Ref<engine::ui::GridLayoutGroup> mGridLayoutGroup;
    engine::Ref<engine::ui::HorizontalLayoutGroup> mHorizontalLayoutGroup;
    engine::Ref<engine::ui::VerticalLayoutGroup> mVerticalLayoutGroup;
    engine::Ref<engine::ui::LayoutGroup> mLayoutGroup;
    engine::Ref<engine::ui::ContentSizeFitter> mContentSizeFitter;
    ResetInfo mResetInfo;
    LayoutGroupType mLayoutGroupType = LayoutGroupType::None;
    std::vector<engine::Ref<engine::ui::RectTransform>> mActiveChildrenList;
    std::vector<int> itemCurrIndexArr;
    int mChildCount = 0;
    // The content's child count when the slots were taken.
    int _childrenSeen = 0;
    float mExtentX = 0, mExtentY = 0;
    BottomAction mEnterBottomUA;
    bool mIsInBottom = false;
    bool mIsInit = false;
    bool mEdgeDragable = true;
    bool mCornerReverse = false;
    std::vector<SlotAction> mActionList;

    bool _indicesMade = false;
    bool _slotsTaken = false;
    uint64_t _valueChangedListener = 0;
    // The count of resets, so that an operation that calls slot callbacks can tell whether one
    // of them reset the list under it.
    uint64_t _resets = 0;
    // Slot callbacks running now (they nest when a callback resets the list).
    int _callbackDepth = 0;
    // The latest count set from inside a slot callback, not yet applied.
    std::optional<int> _heldCount;
    // Per slot: its row was passed over (not told) while a count was held.
    std::vector<char> _untold;

    enum class Axis { X, Y };
    // The list's run along one axis: one item and its spacing, the spacing, and the paddings
    // at the start and the end.
    struct Run {
        float step, gap, lead, trail;
    };

    bool Usable() const;
    // The snapshot of the slots: taken once by TakeSlots, again by TakeSnapshot.
    void TakeSlots();
    void TakeSnapshot();
    // Whether the content's children are no longer the snapshot's slots.
    bool PoolChanged() const;
    engine::ui::RectTransform* Slot(int s) const;
    // The slots of rows first to first + count - 1 (count at most the slots) in sibling places 0
    // to count - 1, in list order (reversed for a right-hand start corner).
    void PlaceInOrder(int count, int first = 0);
    // The steps of a count change. The index array's first numbering: slot s shows row s + 1,
    // counted from the other end when the corner is reversed.
    void NumberSlots();
    // A retaken pool shows the count's first rows from the start.
    void RestartOnNewSlots(int count, int shown);
    // More rows than the slots in use: the hidden slots up to `shown` come back and are told
    // their rows.
    void ShowMoreSlots(int count, int shown);
    // Fewer rows than shown: the slots past `shown` hide and the list starts again from its
    // first row.
    void BackToFirstItems(int count, int shown);
    // The active list: the content's first A children in sibling order, reversed with the corner.
    void CollectActiveChildren();
    void ShowGridRowsThatExist();
    // Shows or hides a slot's object; the content is laid out again when that changes.
    void ShowSlot(engine::ui::RectTransform* slot, bool shown);
    void NotifySlot(int s, int dataIndex);
    void CallSlot(int s, int oneBased);
    // SetMaxItemCount's work, outside slot callbacks.
    void ApplyCount(int count);
    // At the end of an outermost operation: applies the count held by slot callbacks (again,
    // while the callbacks it calls set more) and tells the slots passed over meanwhile.
    void ApplyHeldCount();
    void TellUntold();
    // One scroll change's moves.
    void HandleScroll();
    // False when a slot callback reset the list again meanwhile (that reset's state stands).
    bool _Reset(int count);
    void OnScrollValueChanged();
    void HandleVertical(engine::Vector2 velocity);
    void HandleHorizontal(engine::Vector2 velocity);
    bool HandleGridX(engine::Vector2 velocity);
    bool HandleGridY(engine::Vector2 velocity);
    // One line of the grid forward or back; false when the list was reset meanwhile or a slot
    // could not move.
    bool MoveLine(bool forward);
    engine::ui::RectTransform* MoveForward(bool grid);
    engine::ui::RectTransform* MoveBack(bool grid);
    engine::ui::RectTransform* FirstActive() const;
    void BottomCheck();
    void LeaveBottomCheck();
    bool TrailingClamp(Axis axis);
    void StoreExtent(Axis axis);
    int GridLine() const;
    float ViewLength(Axis axis) const;
    // False when a slot callback reset the list meanwhile.
    bool ShowRange(int first, bool putLast);
    bool CanJump() const;
    Run RunOf(Axis axis) const;
    // Top and left are one jump: the item's leading edge at the start of the view, or the end
    // of the list at the end of the view when the item is near it.
    void ShowItemAtStart(int index, Axis axis);
    // The jumps' units along the scroll axis: items per line (1 in a list), lines of the list
    // and lines the slots in use take.
    struct Lines {
        int per, count, active;
    };
    Lines LinesOf() const;
    void ShowItemAtEnd(int index);
};
