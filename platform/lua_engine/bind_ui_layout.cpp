// The UI layer's layout: groups, the content size fitter, layout elements and rebuilds.
#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/ui/layout.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/layout_rebuilder.h"

namespace engine::script {

namespace {
using scriptbind::Class;
using namespace engine::ui;
}  // namespace

// Registers the layout bases before the groups built on them. It relies on earlier entries of the
// UI list for UIBehaviour and for the TextAnchor names that scripts use with childAlignment, which
// BindGraphics registers.
void BindLayout(lua_State* L) {
    // A plain class and not a component, so scripts make one with New and hand it to a group's
    // padding. The arguments go left, right, top, bottom: New(1, 2, 3, 4) has right 2 and top 3.
    Class<RectOffset>(L, "engine.ui.RectOffset")
        .Function("New",
                  [](int left, int right, int top, int bottom) {
                      return RectOffset{left, right, top, bottom};
                  })
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
    // Padding and childAlignment are bound once here and reach the horizontal, vertical and grid
    // groups through their base.
    ComponentClass<LayoutGroup, UIBehaviour>(L, "engine.ui.LayoutGroup")
        .Property("padding", &LayoutGroup::padding, &LayoutGroup::SetPadding)
        .Property("childAlignment", &LayoutGroup::childAlignment,
                  EnumSetter(&LayoutGroup::SetChildAlignment, TextAnchor::LowerRight, "text anchor"));
    using H = HorizontalOrVerticalLayoutGroup;
    // The shared base of the next two classes holds all their members, so a property added here
    // appears on both. It must stay above them.
    ComponentClass<H, LayoutGroup>(L, "engine.ui.HorizontalOrVerticalLayoutGroup")
        .Property("spacing", &H::spacing, &H::SetSpacing)
        .Property("childForceExpandWidth", &H::childForceExpandWidth, &H::SetChildForceExpandWidth)
        .Property("childForceExpandHeight", &H::childForceExpandHeight, &H::SetChildForceExpandHeight)
        .Property("childControlWidth", &H::childControlWidth, &H::SetChildControlWidth)
        .Property("childControlHeight", &H::childControlHeight, &H::SetChildControlHeight)
        .Property("childScaleWidth", &H::childScaleWidth, &H::SetChildScaleWidth)
        .Property("childScaleHeight", &H::childScaleHeight, &H::SetChildScaleHeight)
        .Property("reverseArrangement", &H::reverseArrangement, &H::SetReverseArrangement);
    // Adds no members, but the registration is still needed: it gives the class its own script
    // name, by which components are found and added.
    ComponentClass<HorizontalLayoutGroup, H>(L, "engine.ui.HorizontalLayoutGroup");
    ComponentClass<VerticalLayoutGroup, H>(L, "engine.ui.VerticalLayoutGroup");
    using G = GridLayoutGroup;
    // Derives from LayoutGroup directly, so it has none of the childControl or childForceExpand
    // flags and binds a spacing of its own. The last enumerators, LowerRight, Vertical and
    // FixedRowCount, are repeated in the EnumSetter calls and must follow any change to the
    // tables.
    ComponentClass<G, LayoutGroup>(L, "engine.ui.GridLayoutGroup")
        .Enum<G::Corner>("Corner", {{"UpperLeft", G::Corner::UpperLeft},
                                    {"UpperRight", G::Corner::UpperRight},
                                    {"LowerLeft", G::Corner::LowerLeft},
                                    {"LowerRight", G::Corner::LowerRight}})
        .Enum<G::Axis>("Axis", {{"Horizontal", G::Axis::Horizontal}, {"Vertical", G::Axis::Vertical}})
        .Enum<G::Constraint>("Constraint", {{"Flexible", G::Constraint::Flexible},
                                            {"FixedColumnCount", G::Constraint::FixedColumnCount},
                                            {"FixedRowCount", G::Constraint::FixedRowCount}})
        .Property("startCorner", &G::startCorner, EnumSetter(&G::SetStartCorner, G::Corner::LowerRight, "corner"))
        .Property("startAxis", &G::startAxis, EnumSetter(&G::SetStartAxis, G::Axis::Vertical, "axis"))
        .Property("cellSize", &G::cellSize, &G::SetCellSize)
        .Property("spacing", &G::spacing, &G::SetSpacing)
        .Property("constraint", &G::constraint,
                  EnumSetter(&G::SetConstraint, G::Constraint::FixedRowCount, "constraint"))
        .Property("constraintCount", &G::constraintCount, &G::SetConstraintCount);
    using F = ContentSizeFitter;
    // The two axes are set independently but share the one FitMode enum, so both setters name
    // PreferredSize as its last value.
    ComponentClass<F, UIBehaviour>(L, "engine.ui.ContentSizeFitter")
        .Enum<F::FitMode>("FitMode", {{"Unconstrained", F::FitMode::Unconstrained},
                                      {"MinSize", F::FitMode::MinSize},
                                      {"PreferredSize", F::FitMode::PreferredSize}})
        .Property("horizontalFit", &F::horizontalFit,
                  EnumSetter(&F::SetHorizontalFit, F::FitMode::PreferredSize, "fit mode"))
        .Property("verticalFit", &F::verticalFit,
                  EnumSetter(&F::SetVerticalFit, F::FitMode::PreferredSize, "fit mode"));
    using E = LayoutElement;
    // The setters are bound directly with no range check at this level, so numbers reach
    // LayoutElement as the script gave them, negative ones included.
    ComponentClass<E, UIBehaviour>(L, "engine.ui.LayoutElement")
        .Property("ignoreLayout", &E::ignoreLayout, &E::SetIgnoreLayout)
        .Property("minWidth", &E::minWidth, &E::SetMinWidth)
        .Property("minHeight", &E::minHeight, &E::SetMinHeight)
        .Property("preferredWidth", &E::preferredWidth, &E::SetPreferredWidth)
        .Property("preferredHeight", &E::preferredHeight, &E::SetPreferredHeight)
        .Property("flexibleWidth", &E::flexibleWidth, &E::SetFlexibleWidth)
        .Property("flexibleHeight", &E::flexibleHeight, &E::SetFlexibleHeight)
        .Property("layoutPriority", &E::layoutPriority, &E::SetLayoutPriority);
    // Only static functions are registered, so scripts need no instance. The lambdas take a
    // reference and pass its address on, which means the rebuilder is not handed a null pointer
    // from here; the binding layer has to resolve the argument to a RectTransform first.
    Class<LayoutRebuilder>(L, "engine.ui.LayoutRebuilder")
        .Function("MarkLayoutForRebuild", [](RectTransform& r) { LayoutRebuilder::MarkLayoutForRebuild(&r); })
        .Function("ForceRebuildLayoutImmediate",
                  [](RectTransform& r) { LayoutRebuilder::ForceRebuildLayoutImmediate(&r); });
    // Follows the same reference-to-pointer pattern, but with const, since these functions only
    // query the rectangle and return a number.
    Class<LayoutUtility>(L, "engine.ui.LayoutUtility")
        .Function("GetMinWidth", [](const RectTransform& r) { return LayoutUtility::GetMinWidth(&r); })
        .Function("GetMinHeight", [](const RectTransform& r) { return LayoutUtility::GetMinHeight(&r); })
        .Function("GetPreferredWidth", [](const RectTransform& r) { return LayoutUtility::GetPreferredWidth(&r); })
        .Function("GetPreferredHeight", [](const RectTransform& r) { return LayoutUtility::GetPreferredHeight(&r); });
}

}  // namespace engine::script
