/*
 * Shows a long list through a few child objects by moving those that leave the view to the other
 * end and telling them their new item. SetMaxItemCount comes first: it records the starting
 * layout, sets how many slots are active and fills the index array. Scroll events then reach
 * OnScrollValueChanged, whose handlers rotate slots and grow or shrink the content's leading
 * padding to stand for the items scrolled past. Jumps set the same state directly.
 * mFirstItemIndex, mActiveChildrenList, the extents and the padding describe one position and must
 * change together.
 */
#include "ui/infinite_scroll_view.h"

#include <algorithm>
#include <typeinfo>

#include "engine/game_object.h"
#include "ui/layout_rebuilder.h"

using engine::Vector2;
using engine::ui::RectTransform;
namespace ui = engine::ui;

namespace {
RectTransform* AsRect(engine::Transform* t) { return dynamic_cast<RectTransform*>(t); }
float Height(const RectTransform* r) { return r ? r->rect().height : 0.0f; }
float Width(const RectTransform* r) { return r ? r->rect().width : 0.0f; }
}  // namespace

// The handles are stored only when scroll area, content, layout and size fitter are all present;
// otherwise Usable stays false and the methods that test it do nothing.
void InfiniteScrollView::Awake() {
    auto* scroll = GetComponent<ui::ScrollRect>();
    RectTransform* content = scroll ? scroll->content() : nullptr;
    if (!content) return;
    auto* layout = content->gameObject()->GetComponent<ui::LayoutGroup>();
    auto* fitter = content->gameObject()->GetComponent<ui::ContentSizeFitter>();
    if (!layout || !fitter) return;
    mScrollRect = scroll;
    mContentTran = content;
    mLayoutGroup = layout;
    mContentSizeFitter = fitter;

    // By the exact kind: a layout of a kind derived from these lays out by rules of its own.
    const std::type_info& kind = typeid(*layout);
    if (kind == typeid(ui::GridLayoutGroup)) {
        auto* grid = static_cast<ui::GridLayoutGroup*>(layout);
        mGridLayoutGroup = grid;
        mLayoutGroupType = LayoutGroupType::Grid;
        auto corner = grid->startCorner();
        // Starting from a right corner reverses the order in which children serve as slots, so
        // slot 0 is the last child.
        mCornerReverse = corner == ui::GridLayoutGroup::Corner::UpperRight ||
                         corner == ui::GridLayoutGroup::Corner::LowerRight;
        content->SetPivot({0, 1});
    } else if (kind == typeid(ui::HorizontalLayoutGroup)) {
        mHorizontalLayoutGroup = static_cast<ui::HorizontalLayoutGroup*>(layout);
        mLayoutGroupType = LayoutGroupType::Horizontal;
        RectTransform* viewport = scroll->viewport();
        bool centred = viewport && viewport->gameObject()->GetComponent<ui::HorizontalLayoutGroup>();
        content->SetPivot(centred ? Vector2{0.5f, 0.5f} : Vector2{0, content->pivot().y});
    } else if (kind == typeid(ui::VerticalLayoutGroup)) {
        mVerticalLayoutGroup = static_cast<ui::VerticalLayoutGroup*>(layout);
        mLayoutGroupType = LayoutGroupType::Vertical;
        content->SetPivot({content->pivot().x, 1});
    } else {
        mLayoutGroupType = LayoutGroupType::None;
    }

    // The scroll area may outlive this component: the listener holds a weak handle and is
    // taken off again when this component goes.
    engine::Ref<InfiniteScrollView> self(this);
    _valueChangedListener = scroll->onValueChanged().AddListener([self](Vector2) {
        if (InfiniteScrollView* view = self.Get()) view->OnScrollValueChanged();
    });
}

void InfiniteScrollView::OnDestroy() {
    if (ui::ScrollRect* scroll = mScrollRect.Get()) scroll->onValueChanged().RemoveListener(_valueChangedListener);
}

bool InfiniteScrollView::Usable() const {
    return mScrollRect && mContentTran && mLayoutGroup && mContentSizeFitter;
}

// Records the layout as it stands before any scrolling. It must run before the first StoreExtent,
// because later padding includes the items scrolled past and would spoil resets and length
// calculations.
void InfiniteScrollView::Init() {
    if (!Usable()) return;
    RectTransform* content = mContentTran.Get();
    ResetInfo& r = mResetInfo;
    r.contentSizeDelta = content->sizeDelta();
    r.contentAnchoredPosition = content->anchoredPosition();
    r.padding = mLayoutGroup->padding();
    switch (mLayoutGroupType) {
    case LayoutGroupType::Grid:
        r.spacingX = mGridLayoutGroup->spacing().x;
        r.spacingY = mGridLayoutGroup->spacing().y;
        mExtentX = static_cast<float>(r.padding.left);
        mExtentY = static_cast<float>(r.padding.top);
        break;
    case LayoutGroupType::Horizontal:
        mExtentX = static_cast<float>(r.padding.left);
        r.spacingX = mHorizontalLayoutGroup->spacing();
        break;
    case LayoutGroupType::Vertical:
        mExtentY = static_cast<float>(r.padding.top);
        r.spacingY = mVerticalLayoutGroup->spacing();
        break;
    case LayoutGroupType::None:
        break;
    }
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    r.viewPortanchoredPosition = mScrollRect->viewRect()->anchoredPosition();
    mIsInit = true;
}

// Fixes the slot order once, from the children present at the first call; children added later get
// no slot.
void InfiniteScrollView::TakeSlots() {
    if (_slotsTaken || !Usable()) return;
    _slotsTaken = true;
    RectTransform* content = mContentTran.Get();
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    auto& items = mResetInfo.itemList;
    items.clear();
    for (int i = 0; i < content->childCount(); ++i) items.emplace_back(AsRect(content->GetChild(i)));
    if (mCornerReverse) std::reverse(items.begin(), items.end());
    mChildCount = content->childCount();
    if (!items.empty())
        if (RectTransform* first = items.front().Get()) mResetInfo.itemSizeDelta = first->sizeDelta();
}

RectTransform* InfiniteScrollView::Slot(int s) const {
    const auto& items = mResetInfo.itemList;
    return s >= 0 && s < static_cast<int>(items.size()) ? items[s].Get() : nullptr;
}

void InfiniteScrollView::CallSlot(int s, int oneBased) {
    if (s < 0 || s >= static_cast<int>(mActionList.size()) || !mActionList[s]) return;
    // A copy: the callback may clear or replace the list while it runs.
    SlotAction action = mActionList[s];
    action(oneBased);
}

// Calls back only when the slot's item really changes. The array holds one-based numbers, so data
// index 7 is stored and reported as 8.
void InfiniteScrollView::NotifySlot(int s, int dataIndex) {
    if (s < 0 || s >= static_cast<int>(itemCurrIndexArr.size())) return;
    if (itemCurrIndexArr[s] == dataIndex + 1) return;
    itemCurrIndexArr[s] = dataIndex + 1;
    CallSlot(s, dataIndex + 1);
}

// With 10 children, going from 3 active slots to a count of 7 turns on slots 3 to 6; going back to
// 4 hides slots 4 to 9 and resets to the first item.
void InfiniteScrollView::SetMaxItemCount(int count) {
    if (!Usable()) return;
    if (!mIsInit) Init();
    RectTransform* content = mContentTran.Get();
    mChildCount = content->childCount();
    // -1 marks that no count has been applied yet; all children then start as active.
    if (mActiveItemCount == -1) mActiveItemCount = mChildCount;
    if (count < 0) return;
    if (!_indicesMade) {
        _indicesMade = true;
        itemCurrIndexArr.resize(mChildCount);
        for (int s = 0; s < mChildCount; ++s) itemCurrIndexArr[s] = mCornerReverse ? mChildCount - s : s + 1;
    }
    // Growing keeps the scroll position. When all children are active and count is no smaller than
    // their number, neither branch runs and only the limit changes.
    if (mActiveItemCount < count && mActiveItemCount != mChildCount) {
        TakeSlots();
        int shown = std::min(count, mChildCount);
        for (int s = mActiveItemCount; s < shown; ++s)
            if (RectTransform* slot = Slot(s)) {
                slot->gameObject()->SetActive(true);
                slot->SetSiblingIndex(s);
            }
        mActiveItemCount = shown;
    } else if (count <= mActiveItemCount && count < mChildCount) {
        TakeSlots();
        for (int s = count; s < mChildCount; ++s)
            if (RectTransform* slot = Slot(s)) slot->gameObject()->SetActive(false);
        mActiveItemCount = count;
        mFirstItemIndex = 0;
        _Reset(count);
    }
    mActiveChildrenList.clear();
    for (int i = 0; i < mActiveItemCount && i < content->childCount(); ++i) {
        RectTransform* child = AsRect(content->GetChild(i));
        if (!child) continue;
        if (mCornerReverse) mActiveChildrenList.insert(mActiveChildrenList.begin(), child);
        else mActiveChildrenList.emplace_back(child);
    }
    mMaxItemCount = count;
}

// Expects one call per child, in child order. Once the list is full the next call starts a new
// round: with 5 slots the sixth registration clears the five before it.
void InfiniteScrollView::RegiseterSlotIndexChange(SlotAction action) {
    RectTransform* content = mContentTran.Get();
    int slots = std::max(mChildCount, content ? content->childCount() : 0);
    if (static_cast<int>(mActionList.size()) >= slots) mActionList.clear();
    // Inserted at the front, so the first child's callback ends at the last slot, matching the
    // reversed slot order.
    if (mCornerReverse) mActionList.insert(mActionList.begin(), std::move(action));
    else mActionList.push_back(std::move(action));
}

void InfiniteScrollView::ResetSV() {
    if (!Usable()) return;
    // Without the record the reset would put zeros into the author's padding and content.
    if (!mIsInit) Init();
    _Reset(mActiveItemCount);
}

// Puts the first count slots back on items 1 to count and restores the recorded layout. Callbacks
// run even where the number is unchanged, unlike NotifySlot. Slots from count on are not hidden
// here; SetMaxItemCount does that beforehand.
void InfiniteScrollView::_Reset(int count) {
    if (!Usable()) return;
    TakeSlots();
    mActiveChildrenList.clear();
    const ResetInfo& r = mResetInfo;
    RectTransform* previous = nullptr;
    for (int s = 0; s < mChildCount; ++s) {
        RectTransform* slot = Slot(s);
        if (slot) {
            slot->SetSiblingIndex(s);
            // Each slot goes below the previous live one: with height 50, spacing 10 and zero
            // padding, y runs 0, -60, -120.
            Vector2 at = previous ? Vector2{previous->anchoredPosition().x,
                                            previous->anchoredPosition().y - Height(previous) - r.spacingY}
                                  : Vector2{static_cast<float>(r.padding.left), static_cast<float>(r.padding.top)};
            slot->SetAnchoredPosition(at);
            previous = slot;
        }
        if (s < static_cast<int>(itemCurrIndexArr.size())) itemCurrIndexArr[s] = s + 1;
        if (s < count) {
            if (slot) {
                mActiveChildrenList.emplace_back(slot);
                slot->gameObject()->SetActive(true);
            }
            CallSlot(s, s + 1);
        }
    }
    if (!Usable()) return;  // a slot callback may have taken the scroll area away
    mLayoutGroup->SetPadding(r.padding);
    mContentTran->SetAnchoredPosition(r.contentAnchoredPosition);
    mContentTran->SetSizeDelta(r.contentSizeDelta);
    mExtentX = static_cast<float>(r.padding.left);
    mExtentY = static_cast<float>(r.padding.top);
    mScrollRect->StopMovement();
    mFirstItemIndex = 0;
}

// Repeats each active slot's callback with the number it already holds, a call that NotifySlot
// would suppress.
void InfiniteScrollView::Refresh() {
    int active = std::min(mActiveItemCount, static_cast<int>(itemCurrIndexArr.size()));
    for (int s = 0; s < active; ++s) CallSlot(s, itemCurrIndexArr[s]);
    TakeSlots();
}

void InfiniteScrollView::ForceRebuildLayoutImmediate() {
    if (RectTransform* content = mContentTran.Get()) ui::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
}

// ---- Scrolling ----

RectTransform* InfiniteScrollView::FirstActive() const {
    return mActiveChildrenList.empty() ? nullptr : mActiveChildrenList.front().Get();
}

// Moves the front slot to the end and gives it the item one full set of slots later. With 5 active
// slots and first item 7, slot 7 % 5 = 2 goes from item 7 to item 12, its callback gets 13, and
// the first item becomes 8. Null tells the caller that no live slot was available.
RectTransform* InfiniteScrollView::MoveForward(bool grid) {
    if (mActiveChildrenList.empty() || mActiveItemCount <= 0) return nullptr;
    engine::Ref<RectTransform> ref = mActiveChildrenList.front();
    mActiveChildrenList.erase(mActiveChildrenList.begin());
    mActiveChildrenList.push_back(ref);
    RectTransform* slot = ref.Get();
    if (!slot) return nullptr;  // destroyed by a callback of this pass
    if (grid && mCornerReverse) slot->SetAsFirstSibling();
    else slot->SetAsLastSibling();
    int dataIndex = mFirstItemIndex + mChildCount;
    // A grid's last line may be short: a slot past the end is hidden, on either axis, so that
    // no script is handed a data index beyond the list.
    if (grid && dataIndex >= mMaxItemCount) slot->gameObject()->SetActive(false);
    else NotifySlot(mFirstItemIndex % mActiveItemCount, dataIndex);
    ++mFirstItemIndex;
    return slot;
}

// Undoes one MoveForward: from first item 8, slot 7 % 5 = 2 takes item 7 again. It refuses at
// first item 0, so the index never turns negative.
RectTransform* InfiniteScrollView::MoveBack(bool grid) {
    if (mActiveChildrenList.empty() || mActiveItemCount <= 0 || mFirstItemIndex <= 0) return nullptr;
    engine::Ref<RectTransform> ref = mActiveChildrenList.back();
    mActiveChildrenList.pop_back();
    mActiveChildrenList.insert(mActiveChildrenList.begin(), ref);
    RectTransform* slot = ref.Get();
    if (!slot) return nullptr;
    if (grid && mCornerReverse) slot->SetAsLastSibling();
    else slot->SetAsFirstSibling();
    --mFirstItemIndex;
    // MoveForward may have hidden this slot without renumbering it; its array entry then still
    // names the returning item, and NotifySlot stays silent.
    if (grid) slot->gameObject()->SetActive(true);
    NotifySlot(mFirstItemIndex % mActiveItemCount, mFirstItemIndex);
    return slot;
}

// Turns the extent into leading padding, so the layout leaves room for the items scrolled past.
// The float extent stays the master value; only the stored padding is cut to an integer, so
// fractions are not lost from step to step.
void InfiniteScrollView::StoreExtent(Axis axis) {
    ui::RectOffset p = mLayoutGroup->padding();
    if (axis == Axis::X) p.left = static_cast<int>(mExtentX);
    else p.top = static_cast<int>(mExtentY);
    mLayoutGroup->SetPadding(p);
}

// Reports the end once per arrival. With size 1000, position 985 and bottom padding 20 the rest is
// 15, so the callback runs; it does not run again until LeaveBottomCheck clears the flag.
void InfiniteScrollView::BottomCheck() {
    float rest = mContentTran->sizeDelta().y - mContentTran->anchoredPosition().y;
    if (mIsInBottom || rest > static_cast<float>(mLayoutGroup->padding().bottom)) return;
    mIsInBottom = true;
    if (mEnterBottomUA) {
        BottomAction action = mEnterBottomUA;
        action();
    }
}

void InfiniteScrollView::LeaveBottomCheck() {
    float rest = mContentTran->sizeDelta().y - mContentTran->anchoredPosition().y;
    if (mIsInBottom && rest > static_cast<float>(mLayoutGroup->padding().bottom)) mIsInBottom = false;
}

// At least 1, because callers divide by it and use it as a loop count.
int InfiniteScrollView::GridLine() const {
    ui::GridLayoutGroup* grid = mGridLayoutGroup.Get();
    return grid ? std::max(1, grid->constraintCount()) : 1;
}

float InfiniteScrollView::ViewLength(Axis axis) const {
    Vector2 size = mScrollRect->rectTransform()->sizeDelta();
    const Vector2& view = mResetInfo.viewPortanchoredPosition;
    return axis == Axis::X ? view.x + size.x : view.y + size.y;
}

bool InfiniteScrollView::TrailingClamp(Axis axis) {
    TakeSlots();
    // The whole length of the list, counted in lines of the grid.
    int line = GridLine();
    // Rounds up: 11 items in lines of 3 need 4 lines.
    int lines = (mMaxItemCount + line - 1) / line;
    Vector2 position = mContentTran->anchoredPosition();
    float view = ViewLength(axis);
    const auto [step, gap, p0, p1] = RunOf(axis);
    // 4 lines with step 110, gap 10 and no padding give 430; a view of 300 then stops at y 130, or
    // at x -130. A list shorter than the view goes to 0.
    float total = lines * step - gap + p0 + p1;
    if (axis == Axis::Y) {
        if (view + position.y <= total) return false;
        position.y = total <= view ? 0 : total - view;
    } else {
        if (view - position.x <= total) return false;
        position.x = total <= view ? 0 : view - total;
    }
    mContentTran->SetAnchoredPosition(position);
    mScrollRect->StopMovement();
    return true;
}

// Positive y velocity brings later items in. The first slot moves once it and its spacing have
// left the view: with height 100, spacing 10 and no padding, position 250 moves two slots, since
// 250 and 140 exceed 110 but 30 does not.
void InfiniteScrollView::HandleVertical(Vector2 velocity) {
    float spacing = mResetInfo.spacingY;
    if (velocity.y > 0) {
        BottomCheck();
        while (mFirstItemIndex + mChildCount < mMaxItemCount) {
            float over = mContentTran->anchoredPosition().y - static_cast<float>(mLayoutGroup->padding().top);
            if (!(over > Height(FirstActive()) + spacing)) break;
            RectTransform* moved = MoveForward(false);
            if (!moved) break;
            // The padding must grow before the next test, which reads it; otherwise the loop would
            // move slots up to the list's end.
            mExtentY += Height(moved) + spacing;
            StoreExtent(Axis::Y);
        }
    } else if (velocity.y < 0) {
        LeaveBottomCheck();
        while (mFirstItemIndex > 0 &&
               mContentTran->anchoredPosition().y - static_cast<float>(mLayoutGroup->padding().top) < 0) {
            RectTransform* moved = MoveBack(false);
            if (!moved) break;
            mExtentY -= Height(moved) + spacing;
            StoreExtent(Axis::Y);
        }
    }
}

// The content moves left here, so x is negative while the extent is positive: x -250 with width
// 100, spacing 10 and no padding moves two slots, as -250 and -140 lie below -100 and -30 does
// not.
void InfiniteScrollView::HandleHorizontal(Vector2 velocity) {
    float spacing = mResetInfo.spacingX;
    if (velocity.x < 0) {
        if (mFirstItemIndex + mChildCount >= mMaxItemCount) return;
        while (mFirstItemIndex + mChildCount < mMaxItemCount &&
               mContentTran->anchoredPosition().x + mExtentX < -Width(FirstActive())) {
            RectTransform* moved = MoveForward(false);
            if (!moved) break;
            mExtentX += Width(moved) + spacing;
            StoreExtent(Axis::X);
        }
    } else if (velocity.x > 0) {
        if (mFirstItemIndex == 0) return;
        while (mFirstItemIndex > 0 && mContentTran->anchoredPosition().x + mExtentX > 0) {
            RectTransform* moved = MoveBack(false);
            if (!moved) break;
            mExtentX -= Width(moved) + spacing;
            StoreExtent(Axis::X);
        }
    }
}

// Returns false when the pass is finished, either clamped to an edge or with nothing left to move;
// the caller then skips the vertical pass. A zero x velocity returns true.
bool InfiniteScrollView::HandleGridX(Vector2 velocity) {
    float spacing = mResetInfo.spacingX;
    int line = GridLine();
    if (velocity.x < 0) {
        if (!mEdgeDragable && mFirstItemIndex >= mMaxItemCount - mActiveItemCount && TrailingClamp(Axis::X)) return false;
        if (mFirstItemIndex + mChildCount >= mMaxItemCount) return false;
        // Bounded by the count in the loop too: a long fling would otherwise move lines past
        // the end of the list.
        while (mFirstItemIndex + mChildCount < mMaxItemCount &&
               mContentTran->anchoredPosition().x + mExtentX < -Width(FirstActive())) {
            // A whole line moves per step, even if its last cells have no item (MoveForward hides
            // them), so the extent grows by exactly one column.
            for (int i = 0; i < line; ++i)
                if (!MoveForward(true)) break;
            mExtentX += Width(FirstActive()) + spacing;
            StoreExtent(Axis::X);
        }
    } else if (velocity.x > 0) {
        if (!mEdgeDragable && mContentTran->anchoredPosition().x > 0) {
            mContentTran->SetAnchoredPosition({0, mContentTran->anchoredPosition().y});
            mScrollRect->StopMovement();
            return false;
        }
        if (mFirstItemIndex == 0) return false;
        while (mFirstItemIndex > 0 && mContentTran->anchoredPosition().x + mExtentX > 0) {
            for (int i = 0; i < line && mFirstItemIndex > 0; ++i) MoveBack(true);
            mExtentX -= Width(FirstActive()) + spacing;
            StoreExtent(Axis::X);
        }
    }
    return true;
}

// Same scheme as HandleGridX, with y growing as the list advances. With 10 items, 6 slots and
// lines of 3, a step from first item 3 reaches items 9, 10 and 11; only 9 is shown, and first item
// 6 then ends the loop.
bool InfiniteScrollView::HandleGridY(Vector2 velocity) {
    float spacing = mResetInfo.spacingY;
    int line = GridLine();
    if (velocity.y > 0) {
        BottomCheck();
        if (!mEdgeDragable && mFirstItemIndex >= mMaxItemCount - mActiveItemCount && TrailingClamp(Axis::Y)) return false;
        if (mFirstItemIndex + mChildCount >= mMaxItemCount) return false;
        while (mFirstItemIndex + mChildCount < mMaxItemCount &&
               mContentTran->anchoredPosition().y - mExtentY > Height(FirstActive())) {
            for (int i = 0; i < line; ++i)
                if (!MoveForward(true)) break;
            mExtentY += Height(FirstActive()) + spacing;
            StoreExtent(Axis::Y);
        }
    } else if (velocity.y < 0) {
        if (!mEdgeDragable && mContentTran->anchoredPosition().y < 0) {
            mContentTran->SetAnchoredPosition({mContentTran->anchoredPosition().x, 0});
            mScrollRect->StopMovement();
            return false;
        }
        if (mFirstItemIndex == 0) return false;
        LeaveBottomCheck();
        while (mFirstItemIndex > 0 && mContentTran->anchoredPosition().y - mExtentY < 0) {
            for (int i = 0; i < line && mFirstItemIndex > 0; ++i) MoveBack(true);
            mExtentY -= Height(FirstActive()) + spacing;
            StoreExtent(Axis::Y);
        }
    }
    return true;
}

void InfiniteScrollView::OnScrollValueChanged() {
    if (!Usable()) return;
    if (!mIsInit) Init();
    // Before the first count there are no active slots to move (the count reads -1).
    if (mActiveItemCount <= 0 || mChildCount <= 0) return;
    // Slots destroyed since the last event would measure as zero and upset the distance tests, so
    // they go first.
    std::erase_if(mActiveChildrenList, [](const engine::Ref<RectTransform>& r) { return !r; });
    Vector2 velocity = mScrollRect->velocity();
    switch (mLayoutGroupType) {
    case LayoutGroupType::Vertical:
        HandleVertical(velocity);
        break;
    case LayoutGroupType::Horizontal:
        HandleHorizontal(velocity);
        break;
    case LayoutGroupType::Grid:
        if (HandleGridX(velocity)) HandleGridY(velocity);
        break;
    case LayoutGroupType::None:
        break;
    }
}

// ---- Jumps ----

void InfiniteScrollView::ShowRange(int first, bool putLast) {
    // Pairs items with slots by modulo: with 5 active slots and first 7, slots 2, 3, 4, 0, 1 take
    // items 7 to 11, the same pairing that MoveForward and MoveBack reach step by step.
    mFirstItemIndex = first;
    mActiveChildrenList.clear();
    for (int d = first; d < first + mActiveItemCount; ++d) {
        int s = d % mChildCount;
        if (RectTransform* slot = Slot(s)) {
            if (!putLast) slot->SetSiblingIndex(d - first);
            else if (mCornerReverse) slot->SetAsFirstSibling();
            else slot->SetAsLastSibling();
            mActiveChildrenList.emplace_back(slot);
        }
        NotifySlot(s, d);
    }
}

// Step is one item plus its gap, so n items take n * step - gap plus the paddings: 3 items of 100
// with gap 10 take 320. The paddings are the recorded ones, because the live leading padding also
// stands for scrolled-past items.
InfiniteScrollView::Run InfiniteScrollView::RunOf(Axis axis) const {
    const ResetInfo& r = mResetInfo;
    if (axis == Axis::X)
        return {r.itemSizeDelta.x + r.spacingX, r.spacingX, static_cast<float>(r.padding.left),
                static_cast<float>(r.padding.right)};
    return {r.itemSizeDelta.y + r.spacingY, r.spacingY, static_cast<float>(r.padding.top),
            static_cast<float>(r.padding.bottom)};
}

void InfiniteScrollView::ShowItemInTop(int index) { ShowItemAtStart(index, Axis::Y); }

void InfiniteScrollView::ShowItemInLeft(int index) { ShowItemAtStart(index, Axis::X); }

// Index counts from 0. With 20 items, 5 slots, step 110, gap 10, no padding and a view of 400,
// index 7 gives first item 7, a content length of 1310 and a scroll distance of 770.
void InfiniteScrollView::ShowItemAtStart(int index, Axis axis) {
    if (!Usable()) return;
    if (!mIsInit) Init();
    mScrollRect->StopMovement();
    TakeSlots();
    if (mActiveItemCount <= 0 || mChildCount <= 0) return;
    const bool x = axis == Axis::X;
    const int n = mMaxItemCount, a = mActiveItemCount;
    const auto [step, gap, p0, p1] = RunOf(axis);
    float view = ViewLength(axis);
    float total = n * step - gap + p0 + p1;
    if (total < view) return;
    // Restarted from the recorded padding, since a jump does not build on the earlier scroll
    // position.
    mExtentX = static_cast<float>(mResetInfo.padding.left);
    mExtentY = static_cast<float>(mResetInfo.padding.top);
    int k = std::clamp(index, 0, n);
    float edge = k * step + p0;
    int first = k;
    // True when the slots would run past the last item: index 18 falls back to first item 15, so
    // the slots cover items 15 to 19.
    if (total < edge + a * step - gap + p1) {
        first = std::max(0, n - a);
        float shift = 0;
        int over = k - (n - a);
        if (over > 0) {
            // g is how far the items from k to the end exceed the view. Index 16 leaves 430
            // against 400, so the end position 1790 is pulled back by 30 to 1760, where item 16
            // starts; index 18 leaves 210 and stays at 1790.
            float g = (a - over) * step - gap + p1 - view;
            if (g > 0) shift = -g;
        }
        edge = total - view + shift;
    }
    Vector2 size = mContentTran->sizeDelta();
    float length = (first + a) * step - gap + p0 + p1;
    mContentTran->SetSizeDelta(x ? Vector2{length, size.y} : Vector2{size.x, length});
    ShowRange(first, x);
    // Slot callbacks ran in ShowRange and may have destroyed the scroll area or content.
    if (!Usable()) return;
    // The content moves left to bring later items in, and up.
    Vector2 at = mContentTran->anchoredPosition();
    mContentTran->SetAnchoredPosition(x ? Vector2{-edge, at.y} : Vector2{at.x, edge});
    (x ? mExtentX : mExtentY) += first * step + p0;
    StoreExtent(axis);
}

// With the numbers used for ShowItemAtStart, index 12 gives first item 8, height 1420 and position
// 1020, so item 12 ends at the bottom of the view.
void InfiniteScrollView::ShowItemInBottom(int index) {
    if (!Usable()) return;
    if (!mIsInit) Init();
    mScrollRect->StopMovement();
    TakeSlots();
    if (mActiveItemCount <= 0 || mChildCount <= 0 || mMaxItemCount <= 0) return;
    const int n = mMaxItemCount, a = mActiveItemCount;
    const auto [step, gap, p0, p1] = RunOf(Axis::Y);
    float view = ViewLength(Axis::Y);
    float total = n * step - gap + p0 + p1;
    // Nothing moves when the view already holds all active slots or is longer than the whole list.
    if (view >= a * step - gap + p0 + p1 || total < view) return;
    mExtentX = static_cast<float>(mResetInfo.padding.left);
    mExtentY = p0;
    // Past the last item would show slots beyond the list.
    int j = std::clamp(index, 0, n - 1) + 1 - a;
    // Index 2 would need first item -2; the slots start at 0 instead and the position moves by
    // -220, so item 2 rather than item 4 ends at the bottom.
    float shift = j < 0 ? j * step : 0;
    int first = std::max(0, std::min(j, n));
    float height = (first + a) * step - gap + p0 + p1;
    mContentTran->SetSizeDelta({mContentTran->sizeDelta().x, height});
    ShowRange(first, false);
    if (!Usable()) return;
    mContentTran->SetAnchoredPosition({mContentTran->anchoredPosition().x, shift + height - view});
    mExtentY += first * step + p0;
    StoreExtent(Axis::Y);
}
