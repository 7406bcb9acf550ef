// The layout system's roles. Layout elements report sizes (minimum, preferred, flexible per
// axis); layout controllers set sizes and positions: self controllers (content size fitters) their
// own rectangle, layout groups their children's. A size of -1 means "no opinion".
//
// Among the layout elements on one object, the one of highest priority that has an opinion on a
// size gives it; on equal priority the largest value wins. Graphics are elements of priority 0,
// LayoutElement components of priority 1.
#pragma once

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_behaviour.h"

namespace engine::ui {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return 0; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller of its children's rectangles.
class ILayoutGroup : public ILayoutController {};
// A controller of its own rectangle.
class ILayoutSelfController : public ILayoutController {};

// An element that can ask its layout group to leave it alone.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

// Sizes set by hand, over what the graphics report.
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    const char* TypeName() const override { return "LayoutElement"; }
    bool ignoreLayout() const override { return _ignore; }
    void SetIgnoreLayout(bool v);
    float minWidth() const override { return _minW; }
    void SetMinWidth(float v);
    float minHeight() const override { return _minH; }
    void SetMinHeight(float v);
    float preferredWidth() const override { return _prefW; }
    void SetPreferredWidth(float v);
    float preferredHeight() const override { return _prefH; }
    void SetPreferredHeight(float v);
    float flexibleWidth() const override { return _flexW; }
    void SetFlexibleWidth(float v);
    float flexibleHeight() const override { return _flexH; }
    void SetFlexibleHeight(float v);
    int layoutPriority() const override { return _priority; }
    void SetLayoutPriority(int p);

protected:
    bool needsRectTransform() const override { return true; }
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }

private:
    bool _ignore = false;
    float _minW = -1, _minH = -1, _prefW = -1, _prefH = -1, _flexW = -1, _flexH = -1;
    int _priority = 1;
    void SetDirty();
};

class LayoutUtility {
public:
    // axis 0: horizontal, 1: vertical.
    static float GetMinSize(const RectTransform* rect, int axis);
    // At least the minimum size.
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    // Whether an active component of the object asks its layout group to leave it alone.
    static bool IgnoresLayout(const GameObject* go);
    static float GetMinWidth(const RectTransform* r) { return GetMinSize(r, 0); }
    static float GetPreferredWidth(const RectTransform* r) { return GetPreferredSize(r, 0); }
    static float GetMinHeight(const RectTransform* r) { return GetMinSize(r, 1); }
    static float GetPreferredHeight(const RectTransform* r) { return GetPreferredSize(r, 1); }
};

}  // namespace engine::ui
