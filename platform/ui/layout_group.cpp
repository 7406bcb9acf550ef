/*
 * Works out how much room layout groups need, places their children, and fits a rectangle to its
 * content. The horizontal input step refills the shared child list, and each input step stores
 * minimum, preferred and flexible totals for its axis. The placing steps then read that list back,
 * and the row and column groups read the totals too. The order is therefore horizontal input,
 * horizontal placing, vertical input, vertical placing. Property setters request a rebuild only
 * when SetIfChanged reports a change. Axis 0 is x and axis 1 is y throughout.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/set_if_changed.h"

namespace engine::ui {

namespace {
// Returns a reference into the vector, so an assignment changes one axis and leaves the other as
// it was.
float& AxisRef(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
float At(Vector3 v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// --- layout group ---

void LayoutGroup::SetDirty() {
    if (!IsActive()) return;
    // During a rebuild the mark waits for the next pass (the queue takes it after the rebuild).
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::SetPadding(RectOffset p) {
    if (SetIfChanged(_padding, p)) SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor a) {
    if (SetIfChanged(_alignment, a)) SetDirty();
}

// Rebuilds the child list in sibling order. The vertical input step and both placing steps reuse
// this list without refreshing it, so this has to run first in a rebuild. The entries are plain
// pointers that the group does not own.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    _children.clear();
    RectTransform* rt = rectTransform();
    for (int i = 0; i < rt->childCount(); ++i) {
        auto* c = dynamic_cast<RectTransform*>(rt->GetChild(i));
        // The null test comes first because the other two dereference the cast result; a child
        // without a RectTransform is skipped here.
        if (!c || !c->gameObject()->activeInHierarchy() || LayoutUtility::IgnoresLayout(c->gameObject())) continue;
        _children.push_back(c);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    _totalMin[axis] = min;
    _totalPreferred[axis] = preferred;
    _totalFlexible[axis] = flexible;
}

// Reads the alignment value as a cell in a grid three wide: the remainder is the column, the
// quotient the row, and each step is worth half. Value 5 gives column 2 and row 1, so 1.0 on x and
// 0.5 on y.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(_alignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Adds to the leading padding the part of the free space that the alignment assigns. With width
// 200, padding 10 on both sides and content 100, the surplus is 80, so centred content starts at
// 10 + 40 = 50. Content that is too large makes the surplus negative, and any alignment but left
// or top then moves the start back past the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? _padding.horizontal() : _padding.vertical());
    Rect r = rectTransform()->rect();
    float available = axis == 0 ? r.width : r.height;
    float surplus = available - required;
    return (axis == 0 ? _padding.left : _padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) const {
    SetChildAlongAxisWithScale(child, axis, pos, 1.0f);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const {
    SetChildAlongAxisWithScale(child, axis, pos, size, 1.0f);
}

// Passes the child's present sizeDelta on as the size, so on this axis the child is moved but not
// resized.
void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* child, int axis, float pos, float scale) const {
    SetChildAlongAxisWithScale(child, axis, pos, At(child->sizeDelta(), axis), scale);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* child, int axis, float pos, float size, float scale) const {
    if (!child) return;
    // Anchored at the group's upper-left corner: x grows to the right, y downwards.
    child->SetAnchorMin({0, 1});
    child->SetAnchorMax({0, 1});
    // With both anchors on one point, sizeDelta is the size itself. The whole vector is read and
    // written back so that the other axis keeps its value.
    Vector2 sd = child->sizeDelta();
    AxisRef(sd, axis) = size;
    child->SetSizeDelta(sd);
    Vector2 ap = child->anchoredPosition();
    Vector2 pivot = child->pivot();
    // Turns the leading edge into a pivot position. With pos 10, size 100, pivot 0.5 and scale 1,
    // x becomes 60. On y the distance is taken from the top edge, hence 1 minus the pivot, and
    // negated because anchored y grows upwards: pos 10 and size 40 give -30.
    AxisRef(ap, axis) = axis == 0 ? pos + size * At(pivot, 0) * scale : -pos - size * (1 - At(pivot, 1)) * scale;
    child->SetAnchoredPosition(ap);
}

// --- horizontal and vertical ---

void HorizontalOrVerticalLayoutGroup::SetSpacing(float v) {
    if (SetIfChanged(_spacing, v)) SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool v) {
    if (SetIfChanged(_expandW, v)) SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool v) {
    if (SetIfChanged(_expandH, v)) SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool v) {
    if (SetIfChanged(_controlW, v)) SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool v) {
    if (SetIfChanged(_controlH, v)) SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildScaleWidth(bool v) {
    if (SetIfChanged(_scaleW, v)) SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetChildScaleHeight(bool v) {
    if (SetIfChanged(_scaleH, v)) SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetReverseArrangement(bool v) {
    if (SetIfChanged(_reverse, v)) SetDirty();
}

// Used by both the measuring and the placing step, so that the sizes handed out match the totals
// reported earlier.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
    // A child whose size is not controlled counts as rigid: its present size is both minimum and
    // preferred.
    if (!controlSize) {
        min = At(child->sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Forced expansion gives a child a share of the surplus even if it asks for none. For an
    // uncontrolled child this widens the cell around it, not the child.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Adds up the children's needs on one axis, or takes the largest on the axis across the
// arrangement, and stores the result for SetChildrenAlongAxis and for the parent's layout.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float pad = axis == 0 ? static_cast<float>(padding().horizontal()) : static_cast<float>(padding().vertical());
    bool controlSize = axis == 0 ? _controlW : _controlH;
    bool useScale = axis == 0 ? _scaleW : _scaleH;
    bool expand = axis == 0 ? _expandW : _expandH;
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    // True when the axis runs across the arrangement: y for a horizontal group, x for a vertical
    // one.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren()) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, expand, min, preferred, flexible);
        if (useScale) {
            float s = At(child->localScale(), axis);
            min *= s, preferred *= s, flexible *= s;
        }
        // Across the arrangement the children share the same room, so the neediest one decides.
        // Padding is added per child because the totals already start from it.
        if (alongOtherAxis) {
            totalMin = std::max(min + pad, totalMin);
            totalPreferred = std::max(preferred + pad, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + _spacing;
            totalPreferred += preferred + _spacing;
            totalFlexible += flexible;
        }
    }
    // Each child added one spacing, but there is one gap fewer than children. Preferred sizes 50
    // and 70 with spacing 10 and padding 20 give 20 + 60 + 80 - 10 = 150. An empty group has
    // nothing to take back and stays at its padding.
    if (!alongOtherAxis && !rectChildren().empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    // Keeps preferred from falling below minimum, which the interpolation in SetChildrenAlongAxis
    // relies on.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Places the children on one axis from the totals CalcAlongAxis stored for it. Across the
// arrangement each child is fitted on its own; along it, a running position moves from child to
// child.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    Rect r = rectTransform()->rect();
    float size = axis == 0 ? r.width : r.height;
    bool controlSize = axis == 0 ? _controlW : _controlH;
    bool useScale = axis == 0 ? _scaleW : _scaleH;
    bool expand = axis == 0 ? _expandW : _expandH;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    // Works on a copy, so that reversing does not disturb the sibling order in the shared list.
    std::vector<RectTransform*> children = rectChildren();
    if (_reverse) std::reverse(children.begin(), children.end());

    if (alongOtherAxis) {
        float inner =
            size - (axis == 0 ? static_cast<float>(padding().horizontal()) : static_cast<float>(padding().vertical()));
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, expand, min, preferred, flexible);
            float scale = useScale ? At(child->localScale(), axis) : 1.0f;
            // A child fills the inner room if it is flexible, and otherwise stops at its preferred
            // size. With size 200 and inner room 180, a child with minimum 20 and preferred 80
            // gets 80, or 180 once flexible. The minimum wins when the room is smaller, and the
            // inner max keeps the upper bound from dropping below the lower one, which std::clamp
            // requires.
            float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            float start = GetStartOffset(axis, required * scale);
            if (controlSize) {
                SetChildAlongAxisWithScale(child, axis, start, required, scale);
            } else {
                // The child keeps its own size and is aligned inside the cell it would have
                // filled.
                float offsetInCell = (required - At(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxisWithScale(child, axis, start + offsetInCell, scale);
            }
        }
        return;
    }

    float pos = axis == 0 ? padding().left : padding().top;
    float flexMultiplier = 0;
    // Room beyond the preferred total goes to flexible children in proportion. With size 300,
    // preferred 200 and total flexibility 2, the multiplier is 50, so a child of flexibility 1
    // grows by 50. If nobody is flexible, the whole row or column is aligned as one block; padding
    // is subtracted there because GetStartOffset adds it again.
    float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis,
                                 GetTotalPreferredSize(axis) - (axis == 0 ? static_cast<float>(padding().horizontal())
                                                                          : static_cast<float>(padding().vertical())));
        else if (GetTotalFlexibleSize(axis) > 0)
            flexMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    float lerp = 0;
    // Between the minimum and preferred totals, all children grow by the same fraction. Totals of
    // 100 and 200 in a size of 150 give 0.5, so a child with minimum 40 and preferred 80 gets 60.
    // Below the minimum the fraction is 0 and the children overflow. The test avoids dividing by
    // zero when both totals are equal.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        lerp = std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)), 0.0f,
                          1.0f);
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, expand, min, preferred, flexible);
        float scale = useScale ? At(child->localScale(), axis) : 1.0f;
        float childSize = min + (preferred - min) * lerp + flexible * flexMultiplier;
        if (controlSize) {
            SetChildAlongAxisWithScale(child, axis, pos, childSize, scale);
        } else {
            float offsetInCell = (childSize - At(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxisWithScale(child, axis, pos + offsetInCell, scale);
        }
        // childSize is unscaled, so the scale is applied here to advance by the room the child
        // really covers.
        pos += childSize * scale + _spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The base step has to come first, since the totals are summed over the list it refills.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// --- grid ---

void GridLayoutGroup::SetStartCorner(Corner v) {
    if (SetIfChanged(_corner, v)) SetDirty();
}

void GridLayoutGroup::SetStartAxis(Axis v) {
    if (SetIfChanged(_axis, v)) SetDirty();
}

void GridLayoutGroup::SetCellSize(Vector2 v) {
    if (SetIfChanged(_cell, v)) SetDirty();
}

void GridLayoutGroup::SetSpacing(Vector2 v) {
    if (SetIfChanged(_spacing, v)) SetDirty();
}

void GridLayoutGroup::SetConstraint(Constraint v) {
    if (SetIfChanged(_constraint, v)) SetDirty();
}

void GridLayoutGroup::SetConstraintCount(int n) {
    // The count is used as a divisor when rows or columns are derived, so it is kept at 1 or more.
    if (SetIfChanged(_count, std::max(n, 1))) SetDirty();
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int n = static_cast<int>(rectChildren().size());
    int minColumns, preferredColumns;
    // A fixed column count is reported in full, even if there are too few children to fill it.
    if (_constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = _count;
    } else if (_constraint == Constraint::FixedRowCount) {
        // The small subtraction keeps a rounding error from adding a column: 6 children in 3 rows
        // give 1.999, rounded up to 2, while 7 give 3.
        minColumns = preferredColumns = static_cast<int>(std::ceil(n / static_cast<float>(_count) - 0.001f));
    } else {
        minColumns = 1;
        // Prefers a roughly square grid: 7 children give a root of about 2.65, so 3 columns.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    float ph = static_cast<float>(padding().horizontal());
    // Each column counts one spacing and the last one is taken off again: 3 columns of 100 with
    // spacing 10 need 330 - 10 = 320 plus padding.
    SetLayoutInputForAxis(ph + (_cell.x + _spacing.x) * minColumns - _spacing.x,
                          ph + (_cell.x + _spacing.x) * preferredColumns - _spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int n = static_cast<int>(rectChildren().size());
    int minRows;
    if (_constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(_count) - 0.001f));
    } else if (_constraint == Constraint::FixedRowCount) {
        minRows = _count;
    } else {
        // The row count depends on the actual width, so the horizontal placing, including that of
        // the parents, must be finished before this step.
        float width = rectTransform()->rect().width;
        int cellsX = std::max(1, static_cast<int>(std::floor((width - padding().horizontal() + _spacing.x + 0.001f) /
                                                             (_cell.x + _spacing.x))));
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(cellsX)));
    }
    float space = padding().vertical() + (_cell.y + _spacing.y) * minRows - _spacing.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    int n = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes on the horizontal sweep; positions of both axes on the vertical one.
        for (RectTransform* c : children) {
            c->SetAnchorMin({0, 1});
            c->SetAnchorMax({0, 1});
            c->SetSizeDelta(_cell);
        }
        return;
    }
    Rect r = rectTransform()->rect();
    // Stands for an unlimited number of cells when a cell plus its spacing takes no room. It also
    // avoids a division by zero, and the clamps below bring it down to what the children need.
    constexpr int kMany = 1 << 30;
    int cellsX = 1, cellsY = 1;
    if (_constraint == Constraint::FixedColumnCount) {
        cellsX = _count;
        // Rounds up in whole numbers: 7 children in 3 columns take 2 full rows and one more.
        if (n > cellsX) cellsY = n / cellsX + (n % cellsX > 0 ? 1 : 0);
    } else if (_constraint == Constraint::FixedRowCount) {
        cellsY = _count;
        if (n > cellsY) cellsX = n / cellsY + (n % cellsY > 0 ? 1 : 0);
    } else {
        // Spacing is added to the width because the last cell has none after it, and 0.001 absorbs
        // rounding at an exact fit. Width 320 with cells of 100 and spacing 10 gives 330 / 110 =
        // 3. At least one column is kept however narrow the group is.
        cellsX =
            _cell.x + _spacing.x <= 0
                ? kMany
                : std::max(1, static_cast<int>(std::floor((r.width - padding().horizontal() + _spacing.x + 0.001f) /
                                                          (_cell.x + _spacing.x))));
        cellsY = _cell.y + _spacing.y <= 0
                     ? kMany
                     : std::max(1, static_cast<int>(std::floor((r.height - padding().vertical() + _spacing.y + 0.001f) /
                                                               (_cell.y + _spacing.y))));
    }
    // The remainder tells left from right and the quotient upper from lower, so this depends on
    // the Corner values: LowerRight is 3 and gives 1 and 1.
    int cornerX = static_cast<int>(_corner) % 2, cornerY = static_cast<int>(_corner) / 2;
    int perMainAxis, actualX, actualY;
    int nAtLeast1 = std::max(n, 1);
    // perMainAxis is where the filling wraps, while actualX and actualY count the cells in use.
    // Alignment and mirroring go by the latter, so 2 children in a row with room for 5 are centred
    // as a block of 2.
    if (_axis == Axis::Horizontal) {
        perMainAxis = cellsX;
        actualX = std::clamp(cellsX, 1, nAtLeast1);
        actualY = std::clamp(cellsY, 1, std::max(1, static_cast<int>(std::ceil(n / static_cast<float>(perMainAxis)))));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, nAtLeast1);
        actualX = std::clamp(cellsX, 1, std::max(1, static_cast<int>(std::ceil(n / static_cast<float>(perMainAxis)))));
    }
    Vector2 required{actualX * _cell.x + (actualX - 1) * _spacing.x, actualY * _cell.y + (actualY - 1) * _spacing.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (_axis == Axis::Horizontal) {
            // With 3 cells to a row, child 4 lands in column 1 of row 1.
            px = i % perMainAxis;
            py = i / perMainAxis;
        } else {
            px = i / perMainAxis;
            py = i % perMainAxis;
        }
        // Mirrors the index within the used cells, so filling starts at the far side: of 3
        // columns, column 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(children[i], 0, start.x + (_cell.x + _spacing.x) * px, _cell.x);
        SetChildAlongAxis(children[i], 1, start.y + (_cell.y + _spacing.y) * py, _cell.y);
    }
}

// --- content size fitter ---

void ContentSizeFitter::SetDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void ContentSizeFitter::SetHorizontalFit(FitMode m) {
    if (SetIfChanged(_h, m)) SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode m) {
    if (SetIfChanged(_v, m)) SetDirty();
}

// Sets one axis of the object's own rectangle from the minimum or preferred size measured on that
// same rectangle. An unconstrained axis is left untouched, so its size can be set elsewhere.
void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? _h : _v;
    if (mode == FitMode::Unconstrained) return;
    RectTransform* rt = rectTransform();
    float size =
        mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

}  // namespace engine::ui
