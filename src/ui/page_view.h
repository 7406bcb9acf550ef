// A horizontal pager on top of the engine's scroll area on the same object. A released drag
// snaps to the page nearest to where it was let go (thrown on by _sensitivity times the dragged
// distance), at most one page away from the current one, with a short glide; the script hears
// the new 0-based page index at the release.
//
// Pages are normalized horizontal positions: 0 for the first, 1 for the last and i × w / (W - w)
// between, W being the content's width and w the page view's own; one child is the single page
// 0, and a content no wider than the view (which cannot scroll, and always rests at its start)
// has page i at i / (n - 1). The list is made at a drag begin whenever the content's child count
// differs from its length, and a current page that the list lost is moved to its last page and
// reported; until then (or with a content without children) jumps, resets and releases are
// ignored.
//
// The script hears of a new page last, once the view is in its new state: a callback may destroy
// the view. Main thread only.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/event_interfaces.h"
#include "platform/ui/scroll_rect.h"
#include "ui/event_delegates.h"

class PageView : public engine::MonoBehaviour,
                 public engine::ui::IBeginDragHandler,
                 public engine::ui::IEndDragHandler {
public:
    const char* TypeName() const override { return "PageView"; }

    // Moves to the page at once and ends a glide under way, so the view rests on the page it
    // reports; a new page is reported.
    void jumpToPage(int index);
    // Makes page 0 current (reported when it was not) and glides to the start.
    void ResetToTop();

    void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
    void OnEndDrag(engine::ui::PointerEventData& eventData) override;

    int currentPageIndex() const { return _currentPageIndex; }
    const std::vector<float>& pagePositions() const { return _posList; }
    float targetHorizontal() const { return _targetHorizontal; }
    bool isDragging() const { return _isDraging; }
    bool isGliding() const { return !_isDraging && !_stopMove; }

    // Called with the new 0-based page index.
    EventDelegates::EventIntDelegate _onPageChange;
    // Glide speed: the glide takes 1 / _smooting seconds.
    float _smooting = 4;
    // How far a release is thrown beyond the drag, as a multiple of the dragged distance.
    float _sensitivity = 0;

protected:
    void Update() override;

private:
    engine::Ref<engine::ui::ScrollRect> _rect;
    float _targetHorizontal = 0;
    bool _isDraging = false;
    std::vector<float> _posList;
    int _currentPageIndex = 0;
    bool _stopMove = true;
    float _startTime = 0;
    float _startDragHorizontal = 0;

    void RebuildPages();
    // The content's width beyond the view's: 0 or less when it cannot scroll.
    float HiddenWidth() const;
    // True when the page is new.
    bool SetCurrentPage(int page);
    // Tells the script of the current page when it changed; the last step of every caller.
    void Report(bool changed);
};
