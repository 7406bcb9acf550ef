#include "ui/scroll_view.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/layout_rebuilder.h"

using engine::ui::RectTransform;
namespace ui = engine::ui;

void ScrollView::Awake() {
    mLayoutGroup = gameObject()->GetComponentInChildren<ui::LayoutGroup>();
    // The event belongs to this component, so the handler cannot outlive it.
    onValueChanged().AddListener([this](engine::Vector2) { OnContentMoved(); });
}

ui::RectOffset ScrollView::Padding() const {
    ui::LayoutGroup* layout = mLayoutGroup.Get();
    return layout ? layout->padding() : ui::RectOffset{};
}

void ScrollView::Call(const EdgeAction& action) {
    if (!action) return;
    EdgeAction copy = action;  // the callback may register another one while it runs
    copy();
}

bool ScrollView::IsInTop() const {
    RectTransform* c = content();
    return c && c->anchoredPosition().y <= static_cast<float>(Padding().top);
}

// With a size delta of 500 and a bottom padding of 20, this holds from y = 480 on.
bool ScrollView::IsInBottom() const {
    RectTransform* c = content();
    return c && c->sizeDelta().y - c->anchoredPosition().y <= static_cast<float>(Padding().bottom);
}

void ScrollView::OnContentMoved() {
    RectTransform* c = content();
    if (!c) return;
    ui::RectOffset padding = Padding();
    float y = c->anchoredPosition().y;
    float rest = c->sizeDelta().y - y;
    // Falling y heads for the top, so only leaving the bottom or entering the top is looked for;
    // rising y is the reverse. Each flag is set before its callback runs, so the callback sees the
    // new state.
    if (velocity().y <= 0) {
        if (mIsInBottom && rest > static_cast<float>(padding.bottom)) {
            mIsInBottom = false;
            Call(mExitBottomUA);
        } else if (!mIsInTop && y <= static_cast<float>(padding.top)) {
            mIsInTop = true;
            Call(mEnterTopUA);
        }
    } else {
        if (!mIsInBottom && rest <= static_cast<float>(padding.bottom)) {
            mIsInBottom = true;
            Call(mEnterBottomUA);
        } else if (mIsInTop && y > static_cast<float>(padding.top)) {
            mIsInTop = false;
            Call(mExitTopUA);
        }
    }
}

void ScrollView::ScrollToTop() {
    StopMovement();
    if (RectTransform* c = content()) c->SetAnchoredPosition({c->anchoredPosition().x, 0});
}

void ScrollView::ScrollToBottom() {
    StopMovement();
    RectTransform* c = content();
    if (!c) return;
    float end = c->sizeDelta().y - static_cast<float>(Padding().bottom);
    // Content shorter than the padding has no end to scroll to: it stays put and no edge is
    // reported.
    if (end < 0) return;
    c->SetAnchoredPosition({c->anchoredPosition().x, end});
    bool top = IsInTop();
    if (mIsInTop != top) {
        bool was = mIsInTop;
        mIsInTop = top;
        Call(was ? mExitTopUA : mEnterTopUA);
    }
    // Measured only after the top callback has run, so a move made there is taken into account.
    bool bottom = IsInBottom();
    if (mIsInBottom != bottom) {
        bool was = mIsInBottom;
        mIsInBottom = bottom;
        Call(was ? mExitBottomUA : mEnterBottomUA);
    }
}

void ScrollView::ShowItemInTop(int index) {
    RectTransform* c = content();
    if (!c || c->childCount() == 0) return;
    int k = std::clamp(index - 1, 0, c->childCount() - 1);
    auto* child = dynamic_cast<RectTransform*>(c->GetChild(k));
    if (!child) return;
    // Distance from the content's top to the child's top edge, for children anchored at that top:
    // anchored y -250, pivot 0.5 and height 100 give 250 - 50 = 200.
    float top = -child->anchoredPosition().y - (1 - child->pivot().y) * child->sizeDelta().y;
    float y = std::min(c->sizeDelta().y, top);
    c->SetAnchoredPosition({c->anchoredPosition().x, y});
    mIsInTop = k == 0;
    mIsInBottom = c->sizeDelta().y - y < static_cast<float>(Padding().bottom);
}

void ScrollView::ShowItemInBottom(int index) {
    RectTransform* c = content();
    RectTransform* view = viewRect();
    if (!c || !view || c->childCount() == 0) return;
    int k = std::clamp(index - 1, 0, c->childCount() - 1);
    auto* child = dynamic_cast<RectTransform*>(c->GetChild(k));
    if (!child) return;
    float bottom = child->pivot().y * child->sizeDelta().y - child->anchoredPosition().y;
    float length = rectTransform()->sizeDelta().y - view->anchoredPosition().y + 0.5f * view->sizeDelta().y;
    // Below this length nothing scrolls and the edge states stay as they are. A bottom of 300
    // against a length of 240 gives y = 60.
    if (bottom < length) return;
    float y = bottom - length;
    c->SetAnchoredPosition({c->anchoredPosition().x, y});
    mIsInTop = y < static_cast<float>(Padding().top);
    mIsInBottom = k == c->childCount() - 1;
}

void ScrollView::RebuildLayout() {
    if (RectTransform* c = content()) ui::LayoutRebuilder::ForceRebuildLayoutImmediate(c);
    mResetDrag = true;
}

void ScrollView::OnDrag(ui::PointerEventData& eventData) {
    if (mResetDrag && eventData.button == ui::InputButton::Left && IsActive()) {
        // The content moved under the finger: take the pointer and the content anew.
        OnBeginDrag(eventData);
        // Cleared after one use; otherwise each drag step would restart the drag and the content
        // would not follow the pointer.
        mResetDrag = false;
    }
    ScrollRect::OnDrag(eventData);
}
