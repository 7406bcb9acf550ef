// Layout groups place their children. The children they lay out are the active child rectangles
// that do not ignore layout, in sibling order. Each group reports, as a layout element, the size
// it needs for them, and sets their anchors to its upper-left corner with positions and sizes
// from its padding, spacing and child alignment.
#pragma once

#include <vector>

#include "platform/ui/layout.h"
#include "platform/ui/text_anchor.h"

namespace engine::ui {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
public:
    RectOffset padding() const { return _padding; }
    void SetPadding(RectOffset p);
    TextAnchor childAlignment() const { return _alignment; }
    void SetChildAlignment(TextAnchor a);

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return _totalMin[0]; }
    float preferredWidth() const override { return _totalPreferred[0]; }
    float flexibleWidth() const override { return _totalFlexible[0]; }
    float minHeight() const override { return _totalMin[1]; }
    float preferredHeight() const override { return _totalPreferred[1]; }
    float flexibleHeight() const override { return _totalFlexible[1]; }

    const std::vector<RectTransform*>& rectChildren() const { return _children; }

protected:
    bool needsRectTransform() const override { return true; }
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void OnTransformChildrenChanged() override { SetDirty(); }

    // Marks the layout for rebuilding; during a rebuild, for the next pass.
    void SetDirty();
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetTotalMinSize(int axis) const { return _totalMin[axis]; }
    float GetTotalPreferredSize(int axis) const { return _totalPreferred[axis]; }
    float GetTotalFlexibleSize(int axis) const { return _totalFlexible[axis]; }
    // Where content of that size starts along an axis, by padding and alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    void SetChildAlongAxis(RectTransform* child, int axis, float pos) const;
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const;
    void SetChildAlongAxisWithScale(RectTransform* child, int axis, float pos, float scale) const;
    void SetChildAlongAxisWithScale(RectTransform* child, int axis, float pos, float size, float scale) const;

private:
    RectOffset _padding;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    std::vector<RectTransform*> _children;
    float _totalMin[2] = {0, 0}, _totalPreferred[2] = {0, 0}, _totalFlexible[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return _spacing; }
    void SetSpacing(float s);
    bool childForceExpandWidth() const { return _expandW; }
    void SetChildForceExpandWidth(bool v);
    bool childForceExpandHeight() const { return _expandH; }
    void SetChildForceExpandHeight(bool v);
    bool childControlWidth() const { return _controlW; }
    void SetChildControlWidth(bool v);
    bool childControlHeight() const { return _controlH; }
    void SetChildControlHeight(bool v);
    bool childScaleWidth() const { return _scaleW; }
    void SetChildScaleWidth(bool v);
    bool childScaleHeight() const { return _scaleH; }
    void SetChildScaleHeight(bool v);
    // Lays the children out last to first.
    bool reverseArrangement() const { return _reverse; }
    void SetReverseArrangement(bool v);

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    float _spacing = 0;
    bool _expandW = true, _expandH = true, _controlW = true, _controlH = true, _scaleW = false, _scaleH = false;
    bool _reverse = false;
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                       float& flexible) const;
};

// Children side by side, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    const char* TypeName() const override { return "HorizontalLayoutGroup"; }
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

// Children one below the other, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    const char* TypeName() const override { return "VerticalLayoutGroup"; }
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

// Children in cells of one size, filled along the start axis from the start corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    const char* TypeName() const override { return "GridLayoutGroup"; }
    Corner startCorner() const { return _corner; }
    void SetStartCorner(Corner c);
    Axis startAxis() const { return _axis; }
    void SetStartAxis(Axis a);
    Vector2 cellSize() const { return _cell; }
    void SetCellSize(Vector2 s);
    Vector2 spacing() const { return _spacing; }
    void SetSpacing(Vector2 s);
    Constraint constraint() const { return _constraint; }
    void SetConstraint(Constraint c);
    int constraintCount() const { return _count; }
    void SetConstraintCount(int n);  // at least 1

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    Corner _corner = Corner::UpperLeft;
    Axis _axis = Axis::Horizontal;
    Vector2 _cell{100, 100}, _spacing;
    Constraint _constraint = Constraint::Flexible;
    int _count = 2;
    void SetCellsAlongAxis(int axis);
};

// Sizes its own rectangle to the minimum or preferred size of what is on it (a layout group, a
// text), axis by axis.
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    const char* TypeName() const override { return "ContentSizeFitter"; }
    FitMode horizontalFit() const { return _h; }
    void SetHorizontalFit(FitMode m);
    FitMode verticalFit() const { return _v; }
    void SetVerticalFit(FitMode m);
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

protected:
    bool needsRectTransform() const override { return true; }
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnRectTransformDimensionsChange() override { SetDirty(); }

private:
    FitMode _h = FitMode::Unconstrained, _v = FitMode::Unconstrained;
    void Fit(int axis);
    void SetDirty();
};

}  // namespace engine::ui
