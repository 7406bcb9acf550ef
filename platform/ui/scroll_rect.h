// A scroll area: a content rectangle moved inside a viewport by drags and the scroll wheel. The
// content can only scroll along an axis where it is larger than the viewport. Movement past the
// edges is free (Unrestricted), pulled back by a spring (Elastic) or stopped (Clamped). After a
// drag the content keeps moving with its velocity, slowing by decelerationRate per second
// (inertia). Each LateUpdate in which the content or the bounds moved raises onValueChanged
// with the normalized position (0 at the left or bottom end, 1 at the right or top end).
//
// The operations below are virtual so that scroll areas with behaviour of their own can build
// on the standard one.
#pragma once

#include "platform/ui/event_interfaces.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_behaviour.h"
#include "platform/ui/ui_event.h"

namespace engine::ui {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    const char* TypeName() const override { return "ScrollRect"; }

    RectTransform* content() const { return _content.Get(); }
    void SetContent(RectTransform* c) { _content = c; }
    // The visible area; its own rectangle when none is set.
    RectTransform* viewport() const { return _viewport.Get(); }
    void SetViewport(RectTransform* v) { _viewport = v; }
    RectTransform* viewRect() const;
    bool horizontal() const { return _horizontal; }
    void SetHorizontal(bool v) { _horizontal = v; }
    bool vertical() const { return _vertical; }
    void SetVertical(bool v) { _vertical = v; }
    MovementType movementType() const { return _movement; }
    void SetMovementType(MovementType m) { _movement = m; }
    float elasticity() const { return _elasticity; }
    void SetElasticity(float v) { _elasticity = v; }
    bool inertia() const { return _inertia; }
    void SetInertia(bool v) { _inertia = v; }
    float decelerationRate() const { return _deceleration; }
    void SetDecelerationRate(float v) { _deceleration = v; }
    float scrollSensitivity() const { return _sensitivity; }
    void SetScrollSensitivity(float v) { _sensitivity = v; }

    Vector2 velocity() const { return _velocity; }
    void SetVelocity(Vector2 v) { _velocity = v; }
    virtual void StopMovement() { _velocity = {}; }
    bool dragging() const { return _dragging; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 1); }

    UIEvent<Vector2>& onValueChanged() { return _onValueChanged; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

protected:
    bool needsRectTransform() const override { return true; }
    void LateUpdate() override;
    void OnEnable() override;
    virtual void SetContentAnchoredPosition(Vector2 position);
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetNormalizedPositionOnAxis(float value, int axis);

    // Bounds in the viewport's space.
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
        bool operator==(const Bounds&) const = default;
    };
    Bounds _viewBounds, _contentBounds;

private:
    Ref<RectTransform> _content, _viewport;
    bool _horizontal = true, _vertical = true;
    MovementType _movement = MovementType::Elastic;
    float _elasticity = 0.1f, _deceleration = 0.135f, _sensitivity = 1;
    bool _inertia = true;
    Vector2 _velocity;
    bool _dragging = false, _scrolling = false;
    Vector2 _pointerStart, _contentStart;
    Vector2 _prevPosition;
    Bounds _prevView, _prevContent;
    UIEvent<Vector2> _onValueChanged;
    Bounds ContentBounds() const;
    void UpdatePrevData();
};

}  // namespace engine::ui
