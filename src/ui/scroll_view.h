// A scroll area that tells when its content reaches or leaves the top and the bottom.
//
// It is the engine's standard scroll area (settings, drags, inertia, elasticity and the
// value-changed event behave as there) with edge callbacks on top. The edges are defined by the
// padding of the first layout group on its object or below it, taken when it wakes:
//   at the top     the content's anchored position y ≤ the top padding;
//   at the bottom  the content's size delta y minus its anchored position y ≤ the bottom
//                  padding (the content is anchored to stretch over the viewport's height, so
//                  its size delta is what does not fit).
// A new scroll view counts as being at both edges. Each change of the content's position raises
// at most one edge callback, chosen by the direction of the vertical velocity; jumps
// (ShowItemInTop, ShowItemInBottom) set the edge states without any callback.
//
// RebuildLayout lays the content out again at once and re-anchors a running drag at its next
// step, so that the content does not jump under the finger. Main thread only.
#pragma once

#include <functional>

#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_event.h"

class ScrollView : public engine::ui::ScrollRect {
public:
    using ScrollRectEvent = engine::ui::UIEvent<engine::Vector2>;
    using EdgeAction = std::function<void()>;

    const char* TypeName() const override { return "ScrollView"; }

    // Each replaces the callback before it; an empty one is skipped.
    void RegiseterEnterBottomEvent(EdgeAction action) { mEnterBottomUA = std::move(action); }
    void RegiseterExitBottomEvent(EdgeAction action) { mExitBottomUA = std::move(action); }
    void RegiseterEnterTopEvent(EdgeAction action) { mEnterTopUA = std::move(action); }
    void RegiseterExitTopEvent(EdgeAction action) { mExitTopUA = std::move(action); }

    // Where the content is now, by the rules above (false without a content).
    bool IsInTop() const;
    bool IsInBottom() const;
    // The edge states as last set (by the edge handler, ScrollToBottom and the jumps).
    bool isInTopState() const { return mIsInTop; }
    bool isInBottomState() const { return mIsInBottom; }

    // Stops and puts the content's anchored position y at 0; edge states stay as they are.
    void ScrollToTop();
    // Stops and moves to the end; then reports the top state's change, then the bottom's.
    void ScrollToBottom();
    // Brings the child at that 1-based position (clamped to the children) to the top, or its
    // bottom edge to the bottom of the view.
    void ShowItemInTop(int index);
    void ShowItemInBottom(int index);
    void RebuildLayout();

    void OnDrag(engine::ui::PointerEventData& eventData) override;

    EdgeAction mEnterBottomUA, mExitBottomUA, mEnterTopUA, mExitTopUA;

protected:
    void Awake() override;

private:
    engine::Ref<engine::ui::LayoutGroup> mLayoutGroup;
    bool mIsInTop = true;
    bool mIsInBottom = true;
    bool mResetDrag = false;

    // The layout's padding now; none without a layout group.
    engine::ui::RectOffset Padding() const;
    void OnContentMoved();
    static void Call(const EdgeAction& action);
};
