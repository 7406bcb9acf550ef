#include "ui/infinite_scroll_view.h"

#include <algorithm>
#include <typeinfo>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/ui/layout_rebuilder.h"

using engine::Vector2;
using engine::ui::RectTransform;
namespace ui = engine::ui;

namespace {
RectTransform* AsRect(engine::Transform* t) { return dynamic_cast<RectTransform*>(t); }
float Height(const RectTransform* r) { return r ? r->rect().height : 0.0f; }
float Width(const RectTransform* r) { return r ? r->rect().width : 0.0f; }
// Held counts applied in a row at the end of one operation, each set by a callback that the
// previous one called: beyond this the callbacks are taken to set counts for ever.
constexpr int kHeldCountRounds = 64;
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
        mCornerReverse =
            corner == ui::GridLayoutGroup::Corner::UpperRight || corner == ui::GridLayoutGroup::Corner::LowerRight;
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

bool InfiniteScrollView::Usable() const { return mScrollRect && mContentTran && mLayoutGroup && mContentSizeFitter; }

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
        case LayoutGroupType::None: break;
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
    if (content->childCount() != _childrenSeen) return true;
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
    _childrenSeen = content->childCount();
    // A grid moves whole lines: a slot past the pool's last whole line would leave a cell of the
    // line after it without a slot, so it sits out, hidden, until the pool changes again. It
    // keeps its place in the list of slots, so that the slot callbacks, which go by that place,
    // still find their slots when it comes back.
    const int per = mLayoutGroupType == LayoutGroupType::Grid ? GridLine() : 1;
    const size_t whole = items.size() >= static_cast<size_t>(per) ? items.size() / per * per : items.size();
    for (size_t i = whole; i < items.size(); ++i) ShowSlot(items[i].Get(), false);
    mChildCount = static_cast<int>(whole);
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

void InfiniteScrollView::PlaceInOrder(int count, int first) {
    // Ascending sibling places, each taken once, so that no placement moves an earlier one.
    for (int j = 0; j < count; ++j) {
        const int d = first + (mCornerReverse ? count - 1 - j : j);
        if (RectTransform* slot = Slot(d % mChildCount)) slot->SetSiblingIndex(j);
    }
}

RectTransform* InfiniteScrollView::Slot(int s) const {
    const auto& items = mResetInfo.itemList;
    return s >= 0 && s < mChildCount && s < static_cast<int>(items.size()) ? items[s].Get() : nullptr;
}

void InfiniteScrollView::CallSlot(int s, int oneBased) {
    // A row at or past a held count is one the script has just taken out of its list: the slot
    // is passed over, and told its row once the count is applied, if it still shows one.
    const bool passed = _heldCount && *_heldCount >= 0 && oneBased > *_heldCount;
    if (s >= 0 && s < static_cast<int>(_untold.size())) _untold[s] = passed;
    if (passed) return;
    if (s < 0 || s >= static_cast<int>(mActionList.size()) || !mActionList[s]) return;
    // A copy: the callback may clear or replace the list while it runs.
    SlotAction action = mActionList[s];
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(_callbackDepth);
    action(oneBased);
}

void InfiniteScrollView::NotifySlot(int s, int dataIndex) {
    if (s < 0 || s >= static_cast<int>(itemCurrIndexArr.size())) return;
    const bool untold = s < static_cast<int>(_untold.size()) && _untold[s];
    if (itemCurrIndexArr[s] == dataIndex + 1 && !untold) return;
    itemCurrIndexArr[s] = dataIndex + 1;
    CallSlot(s, dataIndex + 1);
}

void InfiniteScrollView::SetMaxItemCount(int count) {
    if (!Usable()) return;
    // From inside a slot callback the list is in the middle of an operation: the count waits
    // for its end.
    if (_callbackDepth > 0) {
        _heldCount = count;
        return;
    }
    ApplyCount(count);
    ApplyHeldCount();
}

void InfiniteScrollView::ApplyHeldCount() {
    if (_callbackDepth > 0) return;
    for (int round = 0; round < kHeldCountRounds; ++round) {
        if (!_heldCount) return;
        const int count = *_heldCount;
        _heldCount.reset();
        ApplyCount(count);
        TellUntold();
    }
    if (_heldCount) {
        engine::Debug::LogWarning("[InfiniteScrollView.SetMaxItemCount]: slot callbacks kept setting the count; " +
                                  std::to_string(*_heldCount) + " is dropped and " + std::to_string(mMaxItemCount) +
                                  " stays");
        _heldCount.reset();
        TellUntold();
        _heldCount.reset();
    }
}

void InfiniteScrollView::TellUntold() {
    // The count applied did not reset the list (a reset tells every slot in use): the slots
    // passed over that still show a row within the list are told it now.
    for (int s = 0; s < static_cast<int>(_untold.size()) && s < static_cast<int>(itemCurrIndexArr.size()); ++s) {
        if (!_untold[s]) continue;
        RectTransform* slot = Slot(s);
        const int row = itemCurrIndexArr[s];
        if (!slot || !slot->gameObject()->activeSelf() || row < 1 || row > mMaxItemCount) continue;
        CallSlot(s, row);
    }
}

void InfiniteScrollView::ApplyCount(int count) {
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
    const int shown = std::min(count, mChildCount);
    if (retaken) {
        RestartOnNewSlots(count, shown);
    } else if (mActiveItemCount < count && mActiveItemCount != mChildCount) {
        ShowMoreSlots(count, shown);
    } else if (count < mChildCount ? count <= mActiveItemCount : count < mFirstItemIndex + mActiveItemCount) {
        BackToFirstItems(count, shown);
    }
    CollectActiveChildren();
    mMaxItemCount = count;
    if (mLayoutGroupType == LayoutGroupType::Grid) ShowGridRowsThatExist();
}

void InfiniteScrollView::NumberSlots() {
    _indicesMade = true;
    itemCurrIndexArr.resize(mChildCount);
    _untold.assign(mChildCount, 0);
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

void InfiniteScrollView::ShowMoreSlots(int count, int shown) {
    // Fewer slots were in use, so the list is at its first items and slot s shows row s;
    // a slot shown again still holds whatever it showed before it was hidden, so it is told.
    // A jump may have put the slots in use after the hidden ones: every slot in use goes to
    // the sibling place of its number, in order, ahead of the rest.
    // The count in use grows slot by slot, so that the slots in use are always the ones shown
    // so far: a callback's ResetSV starts the list again from there, which is where this puts
    // the list anyway, and the rest of the slots are still shown for the count.
    const int from = std::max(mActiveItemCount, 0);
    mMaxItemCount = count;
    PlaceInOrder(shown);
    for (int s = from; s < shown; ++s) {
        ShowSlot(Slot(s), true);
        mActiveItemCount = s + 1;
        if (s < static_cast<int>(itemCurrIndexArr.size())) itemCurrIndexArr[s] = s + 1;
        CallSlot(s, s + 1);
    }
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
    const auto& items = mResetInfo.itemList;
    const auto pool = items.begin() + std::min<size_t>(items.size(), std::max(mChildCount, 0));
    for (int i = 0; static_cast<int>(mActiveChildrenList.size()) < mActiveItemCount && i < content->childCount(); ++i) {
        RectTransform* child = AsRect(content->GetChild(i));
        // A slot sitting out of the pool is not one of the slots in use, wherever it is.
        if (!child || std::none_of(items.begin(), pool, [child](const auto& p) { return p.Get() == child; })) continue;
        if (mCornerReverse)
            mActiveChildrenList.insert(mActiveChildrenList.begin(), child);
        else
            mActiveChildrenList.emplace_back(child);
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
    if (mCornerReverse)
        mActionList.insert(mActionList.begin(), std::move(action));
    else
        mActionList.push_back(std::move(action));
}

void InfiniteScrollView::ResetSV() {
    // Before the first count there is nothing to reset to, and the snapshot must wait for the
    // pool.
    if (!Usable() || mActiveItemCount < 0) return;
    _Reset(mActiveItemCount);
    ApplyHeldCount();
}

bool InfiniteScrollView::_Reset(int count) {
    if (!Usable()) return true;
    const uint64_t mine = ++_resets;
    TakeSlots();
    mActiveChildrenList.clear();
    const ResetInfo& r = mResetInfo;
    RectTransform* previous = nullptr;
    // The slots in use take the first sibling places, in the order the moves keep them: from the
    // last place back for a right-hand start corner, whose moves put a slot that goes on to the
    // end of the list first among the siblings.
    PlaceInOrder(std::clamp(count, 0, mChildCount));
    for (int s = count; s < mChildCount; ++s)
        if (RectTransform* slot = Slot(s)) slot->SetSiblingIndex(s);
    for (int s = 0; s < mChildCount; ++s) {
        RectTransform* slot = Slot(s);
        if (slot) {
            Vector2 at = previous ? Vector2{previous->anchoredPosition().x,
                                            previous->anchoredPosition().y - Height(previous) - r.spacingY}
                                  : Vector2{static_cast<float>(r.padding.left), static_cast<float>(r.padding.top)};
            slot->SetAnchoredPosition(at);
            previous = slot;
        }
        if (s < static_cast<int>(itemCurrIndexArr.size())) itemCurrIndexArr[s] = s + 1;
        if (s < static_cast<int>(_untold.size())) _untold[s] = 0;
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
    // The places above stack the slots one below the other; the layout puts them in their cells
    // again, which it does not know to do when their sibling order did not change.
    ui::LayoutRebuilder::MarkLayoutForRebuild(mContentTran.Get());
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
    ApplyHeldCount();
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
    if (grid && mCornerReverse)
        slot->SetAsFirstSibling();
    else
        slot->SetAsLastSibling();
    int dataIndex = mFirstItemIndex + mChildCount;
    // A grid's last line may be short: a slot past the end is hidden, on either axis, so that
    // no script is handed a data index beyond the list.
    // The first row moves on before the slot is told, so that a callback that lowers the count
    // judges the rows the slots show after this move, the told one among them.
    const int s = mFirstItemIndex % mActiveItemCount;
    ++mFirstItemIndex;
    const uint64_t resets = _resets;
    if (grid && dataIndex >= mMaxItemCount)
        ShowSlot(slot, false);
    else
        NotifySlot(s, dataIndex);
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
    if (grid && mCornerReverse)
        slot->SetAsLastSibling();
    else
        slot->SetAsFirstSibling();
    --mFirstItemIndex;
    if (grid) ShowSlot(slot, true);
    const uint64_t resets = _resets;
    NotifySlot(mFirstItemIndex % mActiveItemCount, mFirstItemIndex);
    return _resets == resets ? slot : nullptr;
}

void InfiniteScrollView::StoreExtent(Axis axis) {
    ui::RectOffset p = mLayoutGroup->padding();
    if (axis == Axis::X)
        p.left = static_cast<int>(mExtentX);
    else
        p.top = static_cast<int>(mExtentY);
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
        if (!mEdgeDragable && mFirstItemIndex >= mMaxItemCount - mActiveItemCount && TrailingClamp(Axis::X))
            return false;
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
        if (!mEdgeDragable && mFirstItemIndex >= mMaxItemCount - mActiveItemCount && TrailingClamp(Axis::Y))
            return false;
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
    HandleScroll();
    // A count set by a slot callback on the way: once it is applied, the moves go on under it
    // (a larger count lets the list move on past the old end), unless it reset the list.
    for (int round = 0; round < kHeldCountRounds && _heldCount && _callbackDepth == 0; ++round) {
        const uint64_t resets = _resets;
        ApplyHeldCount();
        if (_resets != resets || !Usable()) return;
        HandleScroll();
    }
    // The count the last round's moves set is applied too, without moving on under it: the next
    // scroll does, and no count waits meanwhile.
    ApplyHeldCount();
}

void InfiniteScrollView::HandleScroll() {
    // Before the first count there are no active slots to move (the count reads -1).
    if (mActiveItemCount <= 0 || mChildCount <= 0) return;
    std::erase_if(mActiveChildrenList, [](const engine::Ref<RectTransform>& r) { return !r; });
    if (mActiveChildrenList.empty()) return;
    Vector2 velocity = mScrollRect->velocity();
    switch (mLayoutGroupType) {
        case LayoutGroupType::Vertical: HandleVertical(velocity); break;
        case LayoutGroupType::Horizontal: HandleHorizontal(velocity); break;
        case LayoutGroupType::Grid:
            if (HandleGridX(velocity)) HandleGridY(velocity);
            break;
        case LayoutGroupType::None: break;
    }
}

// ---- Jumps ----

bool InfiniteScrollView::ShowRange(int first, bool putLast) {
    const uint64_t resets = _resets;
    mFirstItemIndex = first;
    mActiveChildrenList.clear();
    if (mLayoutGroupType == LayoutGroupType::Grid) {
        // A grid starts a line at `first`: the slots take the sibling places of their rows in
        // order, as a reset puts them (from the last place back for a right-hand start corner,
        // as its moves keep them), those of rows past the end of a short last line are hidden,
        // and the rest are told their rows.
        const int a = mActiveItemCount;
        PlaceInOrder(a, first);
        for (int d = first; d < first + a; ++d) {
            const int s = d % mChildCount;
            RectTransform* slot = Slot(s);
            if (slot) mActiveChildrenList.emplace_back(slot);
            ShowSlot(slot, d < mMaxItemCount);
            if (d >= mMaxItemCount) continue;
            NotifySlot(s, d);
            if (_resets != resets) return false;
        }
        return true;
    }
    for (int d = first; d < first + mActiveItemCount; ++d) {
        int s = d % mChildCount;
        if (RectTransform* slot = Slot(s)) {
            if (!putLast)
                slot->SetSiblingIndex(d - first);
            else if (mCornerReverse)
                slot->SetAsFirstSibling();
            else
                slot->SetAsLastSibling();
            mActiveChildrenList.emplace_back(slot);
        }
        NotifySlot(s, d);
        if (_resets != resets) return false;  // the callback reset the list: the jump is over
    }
    return true;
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

void InfiniteScrollView::ShowItemInTop(int index) {
    ShowItemAtStart(index, Axis::Y);
    ApplyHeldCount();
}

void InfiniteScrollView::ShowItemInLeft(int index) {
    ShowItemAtStart(index, Axis::X);
    ApplyHeldCount();
}

bool InfiniteScrollView::CanJump() const {
    // Before the first count there is no list to jump in, and an empty one has no item.
    return Usable() && mActiveItemCount >= 0 && mMaxItemCount > 0;
}

InfiniteScrollView::Lines InfiniteScrollView::LinesOf() const {
    // A list jumps by item; a grid by whole lines, so that its first row starts a line as the
    // line moves of scrolling keep it.
    const int per = mLayoutGroupType == LayoutGroupType::Grid ? GridLine() : 1;
    return {per, (mMaxItemCount + per - 1) / per, (mActiveItemCount + per - 1) / per};
}

void InfiniteScrollView::ShowItemAtStart(int index, Axis axis) {
    if (!CanJump()) return;
    if (!mIsInit) Init();
    mScrollRect->StopMovement();
    TakeSlots();
    if (mActiveItemCount <= 0 || mChildCount <= 0) return;
    const bool x = axis == Axis::X;
    // In lines: n of the list, a of the slots in use, k the item's.
    const auto [per, n, a] = LinesOf();
    const auto [step, gap, p0, p1] = RunOf(axis);
    float view = ViewLength(axis);
    float total = n * step - gap + p0 + p1;
    if (total < view) return;
    mExtentX = static_cast<float>(mResetInfo.padding.left);
    mExtentY = static_cast<float>(mResetInfo.padding.top);
    int k = std::clamp(index, 0, mMaxItemCount - 1) / per;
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
    if (!ShowRange(first * per, x) || !Usable()) return;
    // The content moves left to bring later items in, and up.
    Vector2 at = mContentTran->anchoredPosition();
    mContentTran->SetAnchoredPosition(x ? Vector2{-edge, at.y} : Vector2{at.x, edge});
    // The extent starts at the leading padding: the lines before the first are added to it, as
    // in the content size above.
    (x ? mExtentX : mExtentY) += first * step;
    StoreExtent(axis);
}

void InfiniteScrollView::ShowItemInBottom(int index) {
    ShowItemAtEnd(index);
    ApplyHeldCount();
}

void InfiniteScrollView::ShowItemAtEnd(int index) {
    if (!CanJump()) return;
    if (!mIsInit) Init();
    mScrollRect->StopMovement();
    TakeSlots();
    if (mActiveItemCount <= 0 || mChildCount <= 0 || mMaxItemCount <= 0) return;
    const auto [per, n, a] = LinesOf();
    const auto [step, gap, p0, p1] = RunOf(Axis::Y);
    float view = ViewLength(Axis::Y);
    float total = n * step - gap + p0 + p1;
    if (view >= a * step - gap + p0 + p1 || total < view) return;
    mExtentX = static_cast<float>(mResetInfo.padding.left);
    mExtentY = p0;
    // Past the last item would show slots beyond the list.
    int j = std::clamp(index, 0, mMaxItemCount - 1) / per + 1 - a;
    float shift = j < 0 ? j * step : 0;
    int first = std::max(0, std::min(j, n));
    float height = (first + a) * step - gap + p0 + p1;
    mContentTran->SetSizeDelta({mContentTran->sizeDelta().x, height});
    if (!ShowRange(first * per, false) || !Usable()) return;
    mContentTran->SetAnchoredPosition({mContentTran->anchoredPosition().x, shift + height - view});
    mExtentY += first * step;
    StoreExtent(Axis::Y);
}
