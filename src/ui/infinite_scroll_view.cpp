#include "ui/infinite_scroll_view.h"

#include <algorithm>
#include <typeinfo>

#include "platform/engine/game_object.h"
#include "platform/ui/layout_rebuilder.h"

using engine::Vector2;
using engine::ui::RectTransform;
namespace ui = engine::ui;

namespace {
RectTransform* AsRect(engine::Transform* t) { return dynamic_cast<RectTransform*>(t); }
float Height(const RectTransform* r) { return r ? r->rect().height : 0.0f; }
float Width(const RectTransform* r) { return r ? r->rect().width : 0.0f; }
}  // namespace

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
    // Without a viewport the view is the scroll area itself, at the origin of its own space.
    RectTransform* viewport = mScrollRect->viewport();
    r.viewPortanchoredPosition = viewport ? viewport->anchoredPosition() : Vector2{0, 0};
    mIsInit = true;
}

void InfiniteScrollView::TakeSlots() {
    if (!_slotsTaken) TakeSnapshot();
}

bool InfiniteScrollView::PoolChanged() const {
    RectTransform* content = mContentTran.Get();
    if (!_slotsTaken || !content) return true;
    if (content->childCount() != mChildCount) return true;
    for (const auto& slot : mResetInfo.itemList)
        if (slot && slot->parent() != content) return true;
    return false;
}

void InfiniteScrollView::TakeSnapshot() {
    if (!Usable()) return;
    _slotsTaken = true;
    RectTransform* content = mContentTran.Get();
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    // Slots already numbered keep their numbers, since the callbacks registered for them go by
    // number; children new to the pool come after them in sibling order, or before them for a
    // right-hand start corner, where a new registration goes in front too.
    auto& items = mResetInfo.itemList;
    std::vector<engine::Ref<RectTransform>> kept, added;
    for (const auto& slot : items)
        if (slot && slot->parent() == content) kept.push_back(slot);
    for (int i = 0; i < content->childCount(); ++i) {
        RectTransform* child = AsRect(content->GetChild(i));
        if (!child || std::none_of(kept.begin(), kept.end(), [child](const auto& k) { return k.Get() == child; }))
            added.emplace_back(child);
    }
    if (mCornerReverse) {
        std::reverse(added.begin(), added.end());
        added.insert(added.end(), kept.begin(), kept.end());
        items = std::move(added);
    } else {
        kept.insert(kept.end(), added.begin(), added.end());
        items = std::move(kept);
    }
    mChildCount = content->childCount();
    if (!items.empty())
        if (RectTransform* first = items.front().Get()) mResetInfo.itemSizeDelta = first->sizeDelta();
}

void InfiniteScrollView::ShowSlot(RectTransform* slot, bool shown) {
    if (!slot || slot->gameObject()->activeSelf() == shown) return;
    slot->gameObject()->SetActive(shown);
    // A slot that comes or goes changes what the layout places, which a plain rectangle does
    // not tell it.
    if (RectTransform* content = mContentTran.Get()) ui::LayoutRebuilder::MarkLayoutForRebuild(content);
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

void InfiniteScrollView::NotifySlot(int s, int dataIndex) {
    if (s < 0 || s >= static_cast<int>(itemCurrIndexArr.size())) return;
    if (itemCurrIndexArr[s] == dataIndex + 1) return;
    itemCurrIndexArr[s] = dataIndex + 1;
    CallSlot(s, dataIndex + 1);
}

void InfiniteScrollView::SetMaxItemCount(int count) {
    if (!Usable()) return;
    if (!mIsInit) Init();
    // The slots are the snapshot's, and C is its size: one count for the index array, the slot
    // list and the moves. A pool that changed since (an item inserted, or the pool built after a
    // first count of 0) is taken again here, with the array to match.
    const bool retaken = _slotsTaken && PoolChanged();
    if (count < 0) {
        if (mActiveItemCount == -1) {
            TakeSlots();
            mActiveItemCount = mChildCount;
        }
        return;
    }
    if (!_slotsTaken || retaken) TakeSnapshot();
    if (mActiveItemCount == -1) mActiveItemCount = mChildCount;
    if (!_indicesMade || retaken) NumberSlots();
    const uint64_t calls = ++_countCalls;
    const int shown = std::min(count, mChildCount);
    if (retaken) {
        RestartOnNewSlots(count, shown);
    } else if (mActiveItemCount < count && mActiveItemCount != mChildCount) {
        if (!ShowMoreSlots(count, shown, calls)) return;
    } else if (count < mChildCount ? count <= mActiveItemCount : count < mFirstItemIndex + mActiveItemCount) {
        BackToFirstItems(count, shown);
    }
    // A slot callback of the reset set another count: that call's list stands.
    if (_countCalls != calls) return;
    CollectActiveChildren();
    mMaxItemCount = count;
    if (mLayoutGroupType == LayoutGroupType::Grid) ShowGridRowsThatExist();
}

void InfiniteScrollView::NumberSlots() {
    _indicesMade = true;
    itemCurrIndexArr.resize(mChildCount);
    for (int s = 0; s < mChildCount; ++s) itemCurrIndexArr[s] = mCornerReverse ? mChildCount - s : s + 1;
}

void InfiniteScrollView::RestartOnNewSlots(int count, int shown) {
    // Slots numbered anew cannot keep the rows they showed: the list starts again from its
    // first items, with as many slots as the count takes.
    for (int s = 0; s < mChildCount; ++s) ShowSlot(Slot(s), s < shown);
    mActiveItemCount = shown;
    mMaxItemCount = count;
    _Reset(shown);
}

bool InfiniteScrollView::ShowMoreSlots(int count, int shown, uint64_t calls) {
    // Fewer slots were in use, so the list is at its first items and slot s shows row s;
    // a slot shown again still holds whatever it showed before it was hidden, so it is told.
    // A jump may have put the slots in use after the hidden ones: every slot in use goes to
    // the sibling place of its number, in order, ahead of the rest.
    // The count in use grows slot by slot, so that a callback that sets another count finds
    // the slots shown so far and no more: that count then shows or hides the rest itself.
    const int from = std::max(mActiveItemCount, 0);
    mMaxItemCount = count;
    for (int s = 0; s < shown; ++s)
        if (RectTransform* slot = Slot(s)) slot->SetSiblingIndex(s);
    const uint64_t resets = _resets;
    for (int s = from; s < shown; ++s) {
        ShowSlot(Slot(s), true);
        mActiveItemCount = s + 1;
        if (s < static_cast<int>(itemCurrIndexArr.size())) itemCurrIndexArr[s] = s + 1;
        CallSlot(s, s + 1);
        if (_resets != resets || _countCalls != calls) return false;  // the callback changed the list
    }
    return true;
}

void InfiniteScrollView::BackToFirstItems(int count, int shown) {
    // Fewer items than slots, or fewer than the slots show now (shrunk while scrolled near
    // the end): back to the first items, so that no slot shows a row past the new end.
    for (int s = shown; s < mChildCount; ++s) ShowSlot(Slot(s), false);
    mActiveItemCount = shown;
    mFirstItemIndex = 0;
    mMaxItemCount = count;
    _Reset(shown);
}

void InfiniteScrollView::CollectActiveChildren() {
    RectTransform* content = mContentTran.Get();
    mActiveChildrenList.clear();
    for (int i = 0; i < mActiveItemCount && i < content->childCount(); ++i) {
        RectTransform* child = AsRect(content->GetChild(i));
        if (!child) continue;
        if (mCornerReverse) mActiveChildrenList.insert(mActiveChildrenList.begin(), child);
        else mActiveChildrenList.emplace_back(child);
    }
}

void InfiniteScrollView::ShowGridRowsThatExist() {
    // A grid hides the slots of its last line that lie past the end; a larger count gives them
    // rows again, which they are told.
    const uint64_t resets = _resets;
    for (size_t i = 0; i < mActiveChildrenList.size() && _resets == resets; ++i) {
        RectTransform* slot = mActiveChildrenList[i].Get();
        const int d = mFirstItemIndex + static_cast<int>(i);
        if (!slot || slot->gameObject()->activeSelf() || d >= mMaxItemCount || mChildCount <= 0) continue;
        ShowSlot(slot, true);
        const int s = d % mChildCount;
        if (s < static_cast<int>(itemCurrIndexArr.size())) itemCurrIndexArr[s] = d + 1;
        CallSlot(s, d + 1);
    }
}

void InfiniteScrollView::RegiseterSlotIndexChange(SlotAction action) {
    if (mCornerReverse) mActionList.insert(mActionList.begin(), std::move(action));
    else mActionList.push_back(std::move(action));
}

void InfiniteScrollView::ResetSV() {
    // Before the first count there is nothing to reset to, and the snapshot must wait for the
    // pool.
    if (!Usable() || mActiveItemCount < 0) return;
    _Reset(mActiveItemCount);
}

bool InfiniteScrollView::_Reset(int count) {
    if (!Usable()) return true;
    const uint64_t mine = ++_resets;
    TakeSlots();
    mActiveChildrenList.clear();
    const ResetInfo& r = mResetInfo;
    RectTransform* previous = nullptr;
    for (int s = 0; s < mChildCount; ++s) {
        RectTransform* slot = Slot(s);
        if (slot) {
            slot->SetSiblingIndex(s);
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
                ShowSlot(slot, true);
            }
            CallSlot(s, s + 1);
            if (_resets != mine) return false;  // the callback reset the list again: that stands
        }
    }
    if (!Usable()) return true;  // a slot callback may have taken the scroll area away
    mLayoutGroup->SetPadding(r.padding);
    mContentTran->SetAnchoredPosition(r.contentAnchoredPosition);
    mContentTran->SetSizeDelta(r.contentSizeDelta);
    mExtentX = static_cast<float>(r.padding.left);
    mExtentY = static_cast<float>(r.padding.top);
    mScrollRect->StopMovement();
    mFirstItemIndex = 0;
    return true;
}

void InfiniteScrollView::Refresh() {
    const uint64_t resets = _resets;
    int active = std::min(mActiveItemCount, static_cast<int>(itemCurrIndexArr.size()));
    for (int s = 0; s < active && _resets == resets; ++s) CallSlot(s, itemCurrIndexArr[s]);
    TakeSlots();
}

void InfiniteScrollView::ForceRebuildLayoutImmediate() {
    if (RectTransform* content = mContentTran.Get()) ui::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
}

// ---- Scrolling ----

RectTransform* InfiniteScrollView::FirstActive() const {
    return mActiveChildrenList.empty() ? nullptr : mActiveChildrenList.front().Get();
}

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
    // The first row moves on before the slot is told, so that a callback that lowers the count
    // judges the rows the slots show after this move, the told one among them.
    const int s = mFirstItemIndex % mActiveItemCount;
    ++mFirstItemIndex;
    const uint64_t resets = _resets;
    if (grid && dataIndex >= mMaxItemCount) ShowSlot(slot, false);
    else NotifySlot(s, dataIndex);
    if (_resets != resets) return nullptr;  // the callback reset the list: this move is over
    return slot;
}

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
    if (grid) ShowSlot(slot, true);
    const uint64_t resets = _resets;
    NotifySlot(mFirstItemIndex % mActiveItemCount, mFirstItemIndex);
    return _resets == resets ? slot : nullptr;
}

void InfiniteScrollView::StoreExtent(Axis axis) {
    ui::RectOffset p = mLayoutGroup->padding();
    if (axis == Axis::X) p.left = static_cast<int>(mExtentX);
    else p.top = static_cast<int>(mExtentY);
    mLayoutGroup->SetPadding(p);
}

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
    int lines = (mMaxItemCount + line - 1) / line;
    Vector2 position = mContentTran->anchoredPosition();
    float view = ViewLength(axis);
    const auto [step, gap, p0, p1] = RunOf(axis);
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

// Every move forward below adds the size the moved slot had when it left the start edge, before
// its callback could resize it for its new row; a move back takes the size it has after its
// callback, since that is the room it now takes at the start. Either way the padding is the sum
// over the rows before the first, and the rows on screen stay where they are. A slot size plus
// spacing of 0 or less cannot advance the padding, so such an axis is not handled at all.

void InfiniteScrollView::HandleVertical(Vector2 velocity) {
    float spacing = mResetInfo.spacingY;
    if (!(Height(FirstActive()) + spacing > 0)) return;
    const uint64_t resets = _resets;
    if (velocity.y > 0) {
        BottomCheck();
        while (_resets == resets && mFirstItemIndex + mChildCount < mMaxItemCount) {
            float over = mContentTran->anchoredPosition().y - static_cast<float>(mLayoutGroup->padding().top);
            const float size = Height(FirstActive());
            if (!(over > size + spacing)) break;
            if (!MoveForward(false)) break;
            mExtentY += size + spacing;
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

void InfiniteScrollView::HandleHorizontal(Vector2 velocity) {
    float spacing = mResetInfo.spacingX;
    if (!(Width(FirstActive()) + spacing > 0)) return;
    if (velocity.x < 0) {
        if (mFirstItemIndex + mChildCount >= mMaxItemCount) return;
        while (mFirstItemIndex + mChildCount < mMaxItemCount &&
               mContentTran->anchoredPosition().x + mExtentX < -Width(FirstActive())) {
            const float size = Width(FirstActive());
            if (!MoveForward(false)) break;
            mExtentX += size + spacing;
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

bool InfiniteScrollView::MoveLine(bool forward) {
    const int line = GridLine();
    for (int i = 0; i < line; ++i) {
        if (!forward && mFirstItemIndex <= 0) break;  // a line move back stops at data index 0
        if (!(forward ? MoveForward(true) : MoveBack(true))) return false;
    }
    return true;
}

bool InfiniteScrollView::HandleGridX(Vector2 velocity) {
    float spacing = mResetInfo.spacingX;
    if (!(Width(FirstActive()) + spacing > 0)) return true;
    if (velocity.x < 0) {
        if (!mEdgeDragable && mFirstItemIndex >= mMaxItemCount - mActiveItemCount && TrailingClamp(Axis::X)) return false;
        if (mFirstItemIndex + mChildCount >= mMaxItemCount) return false;
        // Bounded by the count in the loop too: a long fling would otherwise move lines past
        // the end of the list.
        while (mFirstItemIndex + mChildCount < mMaxItemCount &&
               mContentTran->anchoredPosition().x + mExtentX < -Width(FirstActive())) {
            if (!MoveLine(true)) return false;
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
            if (!MoveLine(false)) return false;
            mExtentX -= Width(FirstActive()) + spacing;
            StoreExtent(Axis::X);
        }
    }
    return true;
}

bool InfiniteScrollView::HandleGridY(Vector2 velocity) {
    float spacing = mResetInfo.spacingY;
    if (!(Height(FirstActive()) + spacing > 0)) return true;
    const uint64_t resets = _resets;
    if (velocity.y > 0) {
        BottomCheck();
        if (_resets != resets) return false;
        if (!mEdgeDragable && mFirstItemIndex >= mMaxItemCount - mActiveItemCount && TrailingClamp(Axis::Y)) return false;
        if (mFirstItemIndex + mChildCount >= mMaxItemCount) return false;
        while (mFirstItemIndex + mChildCount < mMaxItemCount &&
               mContentTran->anchoredPosition().y - mExtentY > Height(FirstActive())) {
            if (!MoveLine(true)) return false;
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
            if (!MoveLine(false)) return false;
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
    std::erase_if(mActiveChildrenList, [](const engine::Ref<RectTransform>& r) { return !r; });
    if (mActiveChildrenList.empty()) return;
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

bool InfiniteScrollView::ShowRange(int first, bool putLast) {
    const uint64_t resets = _resets;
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
        if (_resets != resets) return false;  // the callback reset the list: the jump is over
    }
    return true;
}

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

bool InfiniteScrollView::CanJump() const {
    // Before the first count there is no list to jump in, and an empty one has no item.
    return Usable() && mActiveItemCount >= 0 && mMaxItemCount > 0;
}

void InfiniteScrollView::ShowItemAtStart(int index, Axis axis) {
    if (!CanJump()) return;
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
    mExtentX = static_cast<float>(mResetInfo.padding.left);
    mExtentY = static_cast<float>(mResetInfo.padding.top);
    int k = std::clamp(index, 0, n - 1);
    float edge = k * step + p0;
    int first = k;
    if (total < edge + a * step - gap + p1) {
        first = std::max(0, n - a);
        float shift = 0;
        int over = k - (n - a);
        if (over > 0) {
            float g = (a - over) * step - gap + p1 - view;
            if (g > 0) shift = -g;
        }
        edge = total - view + shift;
    }
    Vector2 size = mContentTran->sizeDelta();
    float length = (first + a) * step - gap + p0 + p1;
    mContentTran->SetSizeDelta(x ? Vector2{length, size.y} : Vector2{size.x, length});
    if (!ShowRange(first, x) || !Usable()) return;
    // The content moves left to bring later items in, and up.
    Vector2 at = mContentTran->anchoredPosition();
    mContentTran->SetAnchoredPosition(x ? Vector2{-edge, at.y} : Vector2{at.x, edge});
    // The extent starts at the leading padding: the rows before the first are added to it, as
    // in the content size above.
    (x ? mExtentX : mExtentY) += first * step;
    StoreExtent(axis);
}

void InfiniteScrollView::ShowItemInBottom(int index) {
    if (!CanJump()) return;
    if (!mIsInit) Init();
    mScrollRect->StopMovement();
    TakeSlots();
    if (mActiveItemCount <= 0 || mChildCount <= 0 || mMaxItemCount <= 0) return;
    const int n = mMaxItemCount, a = mActiveItemCount;
    const auto [step, gap, p0, p1] = RunOf(Axis::Y);
    float view = ViewLength(Axis::Y);
    float total = n * step - gap + p0 + p1;
    if (view >= a * step - gap + p0 + p1 || total < view) return;
    mExtentX = static_cast<float>(mResetInfo.padding.left);
    mExtentY = p0;
    // Past the last item would show slots beyond the list.
    int j = std::clamp(index, 0, n - 1) + 1 - a;
    float shift = j < 0 ? j * step : 0;
    int first = std::max(0, std::min(j, n));
    float height = (first + a) * step - gap + p0 + p1;
    mContentTran->SetSizeDelta({mContentTran->sizeDelta().x, height});
    if (!ShowRange(first, false) || !Usable()) return;
    mContentTran->SetAnchoredPosition({mContentTran->anchoredPosition().x, shift + height - view});
    mExtentY += first * step;
    StoreExtent(Axis::Y);
}
