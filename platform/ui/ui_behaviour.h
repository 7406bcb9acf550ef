// The base of the UI layer's components. Besides the life cycle of every component, a UI
// behaviour hears of changes that the layout, graphics and masks must follow: its rectangle's
// size, its object's parent, its object's children, and the canvas groups above it.
#pragma once

#include "platform/engine/component.h"

namespace engine::ui {

class RectTransform;

class UIBehaviour : public MonoBehaviour {
public:
    const char* TypeName() const override { return "UIBehaviour"; }
    // Active in the hierarchy and enabled.
    bool IsActive() const { return isActiveAndEnabled(); }
    RectTransform* rectTransform() const;

protected:
    friend class RectTransform;
    friend class CanvasGroup;
    // Components that lay out or draw need a rectangle: when this says so, adding the
    // component turns the object's plain transform into a RectTransform first.
    virtual bool needsRectTransform() const { return false; }
    void OnAttached() override;
    // The rectangle of this object changed (size or place around the pivot).
    virtual void OnRectTransformDimensionsChange() {}
    // This object, or one above it, got a new parent.
    virtual void OnTransformParentChanged() {}
    // A child of this object came, went or moved among its siblings.
    virtual void OnTransformChildrenChanged() {}
    // A canvas group on this object or above it changed.
    virtual void OnCanvasGroupChanged() {}
};

}  // namespace engine::ui
