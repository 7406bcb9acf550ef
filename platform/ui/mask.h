// Masks clip the graphics below them to a rectangle. RectMask2D clips to its own rectangle (less
// its padding), the graphics on its object included; Mask clips to the rectangle of the graphic on
// its object, which is the mask's shape (a non-rectangular sprite's outline is not followed).
// Both also keep raycasts outside their rectangle from reaching what lies below them. Nested
// masks clip to the intersection.
#pragma once

#include "platform/ui/graphic.h"

namespace engine::ui {

class RectMask2D : public UIBehaviour, public ICanvasRaycastFilter {
public:
    const char* TypeName() const override { return "RectMask2D"; }
    // Insets from the left, bottom, right and top edges.
    Vector4 padding() const { return _padding; }
    void SetPadding(Vector4 p);
    // A rectangle less the padding.
    Rect PaddedRect(Rect r) const;
    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;

protected:
    bool needsRectTransform() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector4 _padding;
};

class Mask : public UIBehaviour, public ICanvasRaycastFilter {
public:
    const char* TypeName() const override { return "Mask"; }
    bool showMaskGraphic() const { return _showMaskGraphic; }
    void SetShowMaskGraphic(bool v) { _showMaskGraphic = v; }
    Graphic* graphic() const;
    // Active, with a graphic to mask by.
    bool MaskEnabled() const;
    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;

protected:
    bool needsRectTransform() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _showMaskGraphic = true;
};

}  // namespace engine::ui
