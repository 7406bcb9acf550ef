/*
 * Reports mask changes to the canvas registry and decides whether a screen point may reach what
 * lies below a mask. The clipping itself is not done here.
 */
#include "platform/ui/mask.h"

#include "platform/engine/game_object.h"
#include "platform/ui/canvas_update_registry.h"

namespace engine::ui {

void RectMask2D::OnEnable() { CanvasUpdateRegistry::DrawingChanged(); }
void RectMask2D::OnDisable() { CanvasUpdateRegistry::DrawingChanged(); }

void RectMask2D::SetPadding(Vector4 p) {
    _padding = p;
    CanvasUpdateRegistry::DrawingChanged();
}

// Padding holds left, bottom, right and top in x, y, z and w. A width of 100 with left 10 and
// right 20 leaves 70, starting 10 further in.
Rect RectMask2D::PaddedRect(Rect r) const {
    return {r.x + _padding.x, r.y + _padding.y, r.width - _padding.x - _padding.z, r.height - _padding.y - _padding.w};
}

bool RectMask2D::IsRaycastLocationValid(Vector2 sp, const Camera* eventCamera) const {
    // An inactive mask blocks nothing.
    if (!IsActive()) return true;
    Vector2 local;
    // A point that cannot be mapped into the rectangle's plane counts as outside.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), sp, eventCamera, local))
        return false;
    return PaddedRect(rectTransform()->rect()).Contains(local);
}

void Mask::OnEnable() { CanvasUpdateRegistry::DrawingChanged(); }
void Mask::OnDisable() { CanvasUpdateRegistry::DrawingChanged(); }

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }

bool Mask::MaskEnabled() const { return IsActive() && graphic() != nullptr; }

bool Mask::IsRaycastLocationValid(Vector2 sp, const Camera* eventCamera) const {
    if (!IsActive()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), sp, eventCamera);
}

}  // namespace engine::ui
