#include "ui/page_view.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

using engine::ui::RectTransform;

float PageView::HiddenWidth() const {
    engine::ui::ScrollRect* scroll = _rect.Get();
    RectTransform* content = scroll ? scroll->content() : nullptr;
    auto* own = dynamic_cast<RectTransform*>(transform());
    if (!content || !own) return 0;
    return content->rect().width - own->rect().width;
}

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
    if (n == 1) return;  // one child is one page
    float hidden = HiddenWidth();
    for (int i = 1; i <= n - 2; ++i) {
        // A content no wider than the view cannot scroll: its pages are spread evenly instead,
        // so that each still has a position of its own.
        float p = hidden > 0 ? i * own->rect().width / hidden : static_cast<float>(i) / static_cast<float>(n - 1);
        _posList.push_back(std::clamp(p, 0.0f, 1.0f));
    }
    _posList.push_back(1);
}

bool PageView::SetCurrentPage(int page) {
    if (page == _currentPageIndex) return false;
    _currentPageIndex = page;
    return true;
}

void PageView::Report(bool changed) {
    if (!changed || !_onPageChange) return;
    // The script may destroy the view from its callback: the callback is called through a copy,
    // and it is the last thing the view does.
    EventDelegates::EventIntDelegate callback = _onPageChange;
    callback(_currentPageIndex);
}

void PageView::OnBeginDrag(engine::ui::PointerEventData&) {
    _rect = GetComponent<engine::ui::ScrollRect>();
    RebuildPages();
    _isDraging = true;
    if (engine::ui::ScrollRect* scroll = _rect.Get()) _startDragHorizontal = scroll->horizontalNormalizedPosition();
    // A content that lost pages may have taken the current one with it.
    bool changed = false;
    if (!_posList.empty()) changed = SetCurrentPage(std::min(_currentPageIndex, static_cast<int>(_posList.size()) - 1));
    Report(changed);
}

void PageView::OnEndDrag(engine::ui::PointerEventData&) {
    engine::ui::ScrollRect* scroll = _rect.Get();
    if (_posList.empty() || !scroll) return;
    // A content that cannot scroll always comes to rest at its start, wherever it was let go.
    float p = HiddenWidth() > 0 ? scroll->horizontalNormalizedPosition() : 0.0f;
    p += (p - _startDragHorizontal) * _sensitivity;
    p = std::max(std::min(p, 1.0f), 0.0f);
    int nearest = 0;
    for (int i = 1; i < static_cast<int>(_posList.size()); ++i)
        if (std::fabs(_posList[i] - p) < std::fabs(_posList[nearest] - p)) nearest = i;
    int current = std::clamp(_currentPageIndex, 0, static_cast<int>(_posList.size()) - 1);
    int page = nearest > current ? current + 1 : nearest < current ? current - 1 : current;
    const bool changed = SetCurrentPage(page);
    _targetHorizontal = _posList[page];
    _isDraging = false;
    _startTime = 0;
    _stopMove = false;
    Report(changed);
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
    // A glide under way would carry the view off the page it is told it is on.
    _targetHorizontal = _posList[index];
    _stopMove = true;
    Report(SetCurrentPage(index));
}

void PageView::ResetToTop() {
    if (_posList.empty()) return;
    const bool changed = SetCurrentPage(0);
    _targetHorizontal = 0;
    _isDraging = false;
    _startTime = 0;
    _stopMove = false;
    Report(changed);
}
