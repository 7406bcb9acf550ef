/*
 * Moves a content rectangle behind a viewport in answer to drags, the wheel and set positions.
 * UpdateBounds expresses both rectangles in the viewport's local space, and CalculateOffset tells
 * from those cached bounds how far a move would leave the content out of place, so bounds must be
 * refreshed before it is used. Drag and wheel handlers set the position at once, while LateUpdate
 * runs the spring and the inertia, measures the drag's speed and raises the change event. All of
 * them share _velocity, the cached bounds and the values saved by UpdatePrevData.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_update_registry.h"

namespace engine::ui {

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far the content may visibly go past its edge for a given pull. The result grows ever more
// slowly and stays below viewSize: a pull of 100 on a view of 200 gives (1 - 1 / 1.275) * 200,
// about 43. The sign follows the pull.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize == 0) return 0;
    return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target`, as the engine's SmoothDamp.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // True when the step reached or passed the target from either side. The value then snaps to
    // the target and the velocity becomes 0, so the spring does not swing back. The division needs
    // a dt above zero, which LateUpdate checks.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
    RectTransform* v = _viewport.Get();
    return v ? v : rectTransform();
}

void ScrollRect::OnEnable() {
    _velocity = {};
    _dragging = false;
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = _content.Get();
    RectTransform* view = viewRect();
    if (!c || !view) return {};
    // The bounds start inside out, so the first corner replaces both ends. Taking all four corners
    // gives an upright box even when the content is rotated against the view.
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vector3 w : c->GetWorldCorners()) {
        Vector3 p = view->InverseTransformPoint(w);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    Rect vr = view ? view->rect() : Rect{};
    _viewBounds = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
    RectTransform* c = _content.Get();
    if (!c) {
        _contentBounds = {};
        return;
    }
    auto adjust = [this, c](Bounds& content) {
        // Content smaller than the view counts as the view's size, grown away from its pivot.
        Vector2 size = content.size(), centre = content.center();
        Vector2 excess = _viewBounds.size() - size;
        for (int a = 0; a < 2; ++a)
            if (At(excess, a) > 0) {
                // Example: a view from -50 to 50 and content from 10 to 50 with pivot y = 1. The
                // excess is 60, the centre goes from 30 to 30 - 60 * 0.5 = 0, and the result spans
                // -50 to 50 with the top edge kept.
                At(centre, a) -= At(excess, a) * ((a == 0 ? c->pivot().x : c->pivot().y) - 0.5f);
                At(size, a) = a == 0 ? _viewBounds.size().x : _viewBounds.size().y;
            }
        content = {centre - size * 0.5f, centre + size * 0.5f};
    };
    _contentBounds = ContentBounds();
    adjust(_contentBounds);
    if (_movement == MovementType::Clamped) {
        Vector2 delta;
        for (int a = 0; a < 2; ++a) {
            float vmin = a == 0 ? _viewBounds.min.x : _viewBounds.min.y,
                  vmax = a == 0 ? _viewBounds.max.x : _viewBounds.max.y;
            float cmin = a == 0 ? _contentBounds.min.x : _contentBounds.min.y,
                  cmax = a == 0 ? _contentBounds.max.x : _contentBounds.max.y;
            // Closes a gap at one end without opening one at the other. For a view from 0 to 100
            // and content from -150 to 50, the shift is min(150, 50) = 50, giving -100 to 100.
            // Only the cached bounds move here, not the content's transform.
            if (vmax > cmax)
                At(delta, a) = std::min(vmin - cmin, vmax - cmax);
            else if (vmin < cmin)
                At(delta, a) = std::max(vmin - cmin, vmax - cmax);
        }
        if (delta.x * delta.x + delta.y * delta.y > 1e-12f) {
            if (!_horizontal) delta.x = 0;
            if (!_vertical) delta.y = 0;
            _contentBounds.min = _contentBounds.min + delta;
            _contentBounds.max = _contentBounds.max + delta;
        }
    }
}

// The correction to add after moving the content by delta so that it covers the view again; zero
// when it already does. With a view from 0 to 100, content from 0 to 300 and a delta of 20, the
// left edge would stand at 20, so the offset is -20. Gaps up to 0.001 are ignored, which keeps
// rounding from starting the spring.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (_movement == MovementType::Unrestricted) return offset;
    Vector2 min = _contentBounds.min, max = _contentBounds.max;
    if (_horizontal) {
        min.x += delta.x, max.x += delta.x;
        float maxOffset = _viewBounds.max.x - max.x, minOffset = _viewBounds.min.x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (_vertical) {
        min.y += delta.y, max.y += delta.y;
        float maxOffset = _viewBounds.max.y - max.y, minOffset = _viewBounds.min.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = _content.Get();
    if (!c) return;
    // An axis that does not scroll keeps its present value, whatever the caller worked out for it.
    if (!_horizontal) position.x = c->anchoredPosition().x;
    if (!_vertical) position.y = c->anchoredPosition().y;
    if (position == c->anchoredPosition()) return;
    c->SetAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    // Pressing on moving content stops it, even if no drag follows.
    if (eventData.button == InputButton::Left) _velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsActive() || !_content) return;
    UpdateBounds();
    // The pointer is kept in the viewport's space, which does not move with the content. If the
    // conversion fails the start stays at zero.
    _pointerStart = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                             eventData.pressEventCamera(), _pointerStart);
    _contentStart = _content->anchoredPosition();
    _dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left) _dragging = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!_dragging || eventData.button != InputButton::Left || !IsActive() || !_content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                                  eventData.pressEventCamera(), local))
        return;
    UpdateBounds();
    // Measured from the start of the drag rather than from the last event, so rounding does not
    // add up and the content stays under the pointer.
    Vector2 position = _contentStart + (local - _pointerStart);
    Vector2 offset = CalculateOffset(position - _content->anchoredPosition());
    position = position + offset;
    if (_movement == MovementType::Elastic) {
        // The full correction was just added, and this gives part of it back. Dragged 100 past the
        // edge of a view of 200, the offset is -100 and the rubber part about -43, so the content
        // stands 43 past the edge.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, _viewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, _viewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActive() || !_content) return;
    UpdateBounds();
    Vector2 delta = data.scrollDelta;
    delta.y *= -1;  // the wheel's down is positive; the UI's up is
    if (_vertical && !_horizontal) {
        // With a single scrolling axis, the stronger wheel direction drives it: x = 3 against y =
        // -1 scrolls vertically by 3.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (_horizontal && !_vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // Stays set until the end of the next LateUpdate, where it softens the spring.
    if (data.IsScrolling()) _scrolling = true;
    Vector2 position = _content->anchoredPosition() + delta * _sensitivity;
    // Other modes may pass the edge here; in Elastic mode LateUpdate brings the content back.
    if (_movement == MovementType::Clamped)
        position = position + CalculateOffset(position - _content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = _content.Get();
    if (!c) return;
    // A waiting layout could still resize the content, so it is run before measuring. During an
    // update this is skipped, to avoid starting another from within it.
    if (CanvasUpdateRegistry::IsLayoutQueued(c) && !CanvasUpdateRegistry::IsPerformingUpdate())
        Canvas::ForceUpdateCanvases();
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (dt > 0 && !_dragging && (offset != Vector2{} || _velocity != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // Each axis is handled alone, so one can spring back while the other still glides. The
            // spring takes precedence over inertia.
            if (_movement == MovementType::Elastic && At(offset, a) != 0) {
                float speed = At(_velocity, a);
                float smooth = _scrolling ? _elasticity * 3 : _elasticity;
                float cur = a == 0 ? c->anchoredPosition().x : c->anchoredPosition().y;
                At(position, a) = SmoothDamp(cur, cur + At(offset, a), speed, smooth, dt);
                // Speeds below one unit per second count as rest; otherwise the movement would
                // trail on in invisible steps.
                if (std::fabs(speed) < 1) speed = 0;
                At(_velocity, a) = speed;
            } else if (_inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: a rate
                // of 0.25 leaves half the speed after half a second, however many frames that
                // took.
                At(_velocity, a) *= std::pow(_deceleration, dt);
                if (std::fabs(At(_velocity, a)) < 1) At(_velocity, a) = 0;
                At(position, a) += At(_velocity, a) * dt;
            } else {
                At(_velocity, a) = 0;
            }
        }
        if (_movement == MovementType::Clamped) position = position + CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (_dragging && _inertia && dt > 0) {
        Vector2 fresh = (c->anchoredPosition() - _prevPosition) * (1 / dt);
        // Blends the measured speed in over several frames, so one jerky frame does not decide the
        // throw. At dt = 0.02 it counts for 0.2, and from 0.1 seconds upward it replaces the old
        // speed.
        float k = std::min(dt * 10, 1.0f);
        _velocity = _velocity + (fresh - _velocity) * k;
    }
    if (!(_viewBounds == _prevView) || !(_contentBounds == _prevContent) || c->anchoredPosition() != _prevPosition) {
        _onValueChanged.Invoke(normalizedPosition());
        // Saved after the listeners have run, so the stored position includes a move they made
        // themselves.
        UpdatePrevData();
    }
    _scrolling = false;
}

void ScrollRect::UpdatePrevData() {
    if (RectTransform* c = _content.Get()) _prevPosition = c->anchoredPosition();
    _prevView = _viewBounds;
    _prevContent = _contentBounds;
}

float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    float cs = _contentBounds.size().x, vs = _viewBounds.size().x;
    // With nothing to scroll, the fraction below would divide by almost zero, so the answer is one
    // end or the other.
    if (cs <= vs || std::fabs(cs - vs) < 1e-4f) return _viewBounds.min.x > _contentBounds.min.x ? 1.0f : 0.0f;
    // The hidden part before the view over all that is hidden: a view from 0 to 100 and content
    // from -50 to 250 give 50 / 200 = 0.25.
    return (_viewBounds.min.x - _contentBounds.min.x) / (cs - vs);
}

// The same on y, where 0 shows the bottom of the content and 1 the top.
float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    float cs = _contentBounds.size().y, vs = _viewBounds.size().y;
    if (cs <= vs || std::fabs(cs - vs) < 1e-4f) return _viewBounds.min.y > _contentBounds.min.y ? 1.0f : 0.0f;
    return (_viewBounds.min.y - _contentBounds.min.y) / (cs - vs);
}

Vector2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPositionOnAxis(v.x, 0);
    SetNormalizedPositionOnAxis(v.y, 1);
}

void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    RectTransform* c = _content.Get();
    if (!c) return;
    if (CanvasUpdateRegistry::IsLayoutQueued(c) && !CanvasUpdateRegistry::IsPerformingUpdate())
        Canvas::ForceUpdateCanvases();
    UpdateBounds();
    float hidden =
        axis == 0 ? _contentBounds.size().x - _viewBounds.size().x : _contentBounds.size().y - _viewBounds.size().y;
    // The inverse of the getters: value 0.25 with 200 hidden and a view starting at 0 puts the
    // content's lower edge at -50. The value is not limited to 0 to 1.
    float contentMin = (axis == 0 ? _viewBounds.min.x : _viewBounds.min.y) - value * hidden;
    Vector2 ap = c->anchoredPosition();
    // Bounds are in view space and the position is relative to the anchors, so only the difference
    // between wanted and present edge is carried over.
    float target = At(ap, axis) + contentMin - (axis == 0 ? _contentBounds.min.x : _contentBounds.min.y);
    if (std::fabs(At(ap, axis) - target) > 0.01f) {
        At(ap, axis) = target;
        c->SetAnchoredPosition(ap);
        // Leftover speed would carry the content away from the position just set.
        At(_velocity, axis) = 0;
        UpdateBounds();
    }
}

}  // namespace engine::ui
