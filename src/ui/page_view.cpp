/*
 * Turns a released drag into a glide to a neighbouring page. OnBeginDrag fetches the scroll area
 * and builds the page positions, OnEndDrag picks the page and sets the target, and Update moves
 * the scroll area until the glide ends. The scroll reference is set only at a drag begin, so
 * nothing moves before the first one.
 */
#include "ui/page_view.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"

using engine::ui::RectTransform;

void PageView::RebuildPages() {
    engine::ui::ScrollRect* scroll = _rect.Get();
    RectTransform* content = scroll ? scroll->content() : nullptr;
    auto* own = dynamic_cast<RectTransform*>(transform());
    if (!content || !own) return;
    int n = content->childCount();
    if (static_cast<int>(_posList.size()) == n) return;
    _posList.clear();
    if (n == 0) return;
    _posList.push_back(0);
    // The distance the content can scroll. With content 400 wide, a view 100 wide and 4 children
    // it is 300, and the positions become 0, 1/3, 2/3 and 1.
    float hidden = content->rect().width - own->rect().width;
    for (int i = 1; i <= n - 2; ++i) {
        // A content no wider than the view cannot scroll: its later pages all sit at the end.
        float p = hidden > 0 ? i * own->rect().width / hidden : 1.0f;
        _posList.push_back(std::clamp(p, 0.0f, 1.0f));
    }
    _posList.push_back(1);
}

void PageView::ChangePage(int page) {
    if (page == _currentPageIndex) return;
    // Stored before the callback, so the callback already sees the new page and asking for the
    // same page from inside it does not report again.
    _currentPageIndex = page;
    if (_onPageChange) _onPageChange(page);
}

void PageView::OnBeginDrag(engine::ui::PointerEventData&) {
    _rect = GetComponent<engine::ui::ScrollRect>();
    RebuildPages();
    _isDraging = true;
    if (engine::ui::ScrollRect* scroll = _rect.Get()) _startDragHorizontal = scroll->horizontalNormalizedPosition();
}

void PageView::OnEndDrag(engine::ui::PointerEventData&) {
    engine::ui::ScrollRect* scroll = _rect.Get();
    if (_posList.empty() || !scroll) return;
    float p = scroll->horizontalNormalizedPosition();
    // With a drag from 0.2 to 0.3 and a sensitivity of 1, the release counts as 0.4.
    p += (p - _startDragHorizontal) * _sensitivity;
    p = std::max(std::min(p, 1.0f), 0.0f);
    int nearest = 0;
    for (int i = 1; i < static_cast<int>(_posList.size()); ++i)
        if (std::fabs(_posList[i] - p) < std::fabs(_posList[nearest] - p)) nearest = i;
    // The content may have lost pages since the current one was chosen.
    int current = std::clamp(_currentPageIndex, 0, static_cast<int>(_posList.size()) - 1);
    // Limits the move to one page: from page 0 with page 3 nearest, it goes to page 1.
    int page = nearest > current ? current + 1 : nearest < current ? current - 1 : current;
    // Read before ChangePage runs the script's callback; the glide state is written after it, so
    // this release overrides any glide the callback started.
    float target = _posList[page];
    ChangePage(page);
    _targetHorizontal = target;
    _isDraging = false;
    _startTime = 0;
    _stopMove = false;
}

void PageView::Update() {
    if (_isDraging || _stopMove) return;
    engine::ui::ScrollRect* scroll = _rect.Get();
    if (!scroll) {
        _stopMove = true;
        return;
    }
    _startTime += engine::Time::deltaTime();
    float t = std::min(_startTime * _smooting, 1.0f);
    float from = scroll->horizontalNormalizedPosition();
    // Each step starts from the current position, not from where the glide began, so the movement
    // is eased. Once t reaches 1, after 0.25 seconds at a _smooting of 4, the step covers all that
    // remains.
    scroll->SetHorizontalNormalizedPosition(from + (_targetHorizontal - from) * t);
    if (t >= 1) _stopMove = true;
}

void PageView::jumpToPage(int index) {
    if (index < 0 || index >= static_cast<int>(_posList.size())) return;
    if (engine::ui::ScrollRect* scroll = _rect.Get()) scroll->SetHorizontalNormalizedPosition(_posList[index]);
    ChangePage(index);
}

void PageView::ResetToTop() {
    if (_posList.empty()) return;
    ChangePage(0);
    _targetHorizontal = 0;
    _isDraging = false;
    _startTime = 0;
    _stopMove = false;
}
