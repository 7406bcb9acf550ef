// The UI layer's rectangles and canvases.
#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"

namespace engine::script {

namespace {

using scriptbind::Class;
using namespace engine::ui;

// Copies the four corners into a vector, keeping the order of the array. Both corner methods
// return their result through it, so a script gets its own list and changing it does not move the
// rectangle.
std::vector<Vector3> Corners(const std::array<Vector3, 4>& corners) { return {corners.begin(), corners.end()}; }

}  // namespace

// Declares UIBehaviour as well as RectTransform. BindCanvas and the control bindings name
// UIBehaviour as their base, so IsActive and rectTransform are written once, here.
void BindRectTransform(lua_State* L) {
    // ComponentClass also registers the type under this name for GetComponent and AddComponent, so
    // the string serves both as the class path and as the component name.
    ComponentClass<UIBehaviour, MonoBehaviour>(L, "engine.ui.UIBehaviour")
        .Method("IsActive", &UIBehaviour::IsActive)
        .Property("rectTransform", &UIBehaviour::rectTransform);
    using R = RectTransform;
    // Transform is the base, so a rectangle also takes what is bound to Transform, such as the
    // tween shortcuts. Axis and Edge are declared inside the class, and the two sizing methods
    // below check their integers against the last member of each.
    ComponentClass<R, Transform>(L, "engine.ui.RectTransform")
        .Enum<R::Axis>("Axis", {{"Horizontal", R::Axis::Horizontal}, {"Vertical", R::Axis::Vertical}})
        .Enum<R::Edge>(
            "Edge",
            {{"Left", R::Edge::Left}, {"Right", R::Edge::Right}, {"Top", R::Edge::Top}, {"Bottom", R::Edge::Bottom}})
        .Property("anchorMin", &R::anchorMin, &R::SetAnchorMin)
        .Property("anchorMax", &R::anchorMax, &R::SetAnchorMax)
        .Property("pivot", &R::pivot, &R::SetPivot)
        .Property("sizeDelta", &R::sizeDelta, &R::SetSizeDelta)
        .Property("anchoredPosition", &R::anchoredPosition, &R::SetAnchoredPosition)
        .Property("anchoredPosition3D", &R::anchoredPosition3D, &R::SetAnchoredPosition3D)
        .Property("offsetMin", &R::offsetMin, &R::SetOffsetMin)
        .Property("offsetMax", &R::offsetMax, &R::SetOffsetMax)
        .Property("rect", &R::rect)
        .Method("GetLocalCorners", [](R* r) { return Corners(r->GetLocalCorners()); })
        .Method("GetWorldCorners", [](R* r) { return Corners(r->GetWorldCorners()); })
        .Method("SetSizeWithCurrentAnchors",
                [](R* r, lua_Integer axis, float size) {
                    // The axis is checked before the rectangle changes, so -1 raises and the size
                    // stays as it was. The size itself is passed on as given.
                    r->SetSizeWithCurrentAnchors(EnumArg(axis, R::Axis::Vertical, "axis"), size);
                })
        .Method("SetInsetAndSizeFromParentEdge", [](R* r, lua_Integer edge, float inset, float size) {
            // Bottom is the upper bound, so it must stay the last edge; one placed after it would
            // be refused.
            r->SetInsetAndSizeFromParentEdge(EnumArg(edge, R::Edge::Bottom, "edge"), inset, size);
        });
    // The camera is nil for an overlay canvas.
    Class<RectTransformUtility>(L, "engine.ui.RectTransformUtility")
        .Function("ScreenPointToLocalPointInRectangle",
                  [](const R& rect, Vector2 screen, const Camera* camera, Vector2& local) {
                      // The local point is an output: the call writes it through the reference,
                      // and the function's own result is returned beside it.
                      return RectTransformUtility::ScreenPointToLocalPointInRectangle(&rect, screen, camera, local);
                  })
        .Function("ScreenPointToWorldPointInRectangle",
                  [](const R& rect, Vector2 screen, const Camera* camera, Vector3& world) {
                      // Works like the function above, but the output is a Vector3.
                      return RectTransformUtility::ScreenPointToWorldPointInRectangle(&rect, screen, camera, world);
                  })
        .Function("RectangleContainsScreenPoint",
                  [](const R& rect, Vector2 screen, const Camera* camera) {
                      // This one has no output parameter; the result is the whole answer.
                      return RectTransformUtility::RectangleContainsScreenPoint(&rect, screen, camera);
                  })
        .Function("WorldToScreenPoint", &RectTransformUtility::WorldToScreenPoint);
}

// Declares the render modes, then the canvas, its scaler and the canvas group, all three as
// components based on UIBehaviour.
void BindCanvas(lua_State* L) {
    // Declared beside the classes as engine.ui.RenderMode, unlike the scaler's enumerations below,
    // which sit inside their class.
    scriptbind::Enum<RenderMode>(L, "engine.ui.RenderMode",
                                 {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                  {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                  {"WorldSpace", RenderMode::WorldSpace}});
    // The render mode goes through EnumSetter, so an integer outside 0 to WorldSpace raises before
    // SetRenderMode runs. isRootCanvas and rootCanvas are given a getter alone.
    // ForceUpdateCanvases belongs to the class and needs no canvas.
    ComponentClass<Canvas, UIBehaviour>(L, "engine.ui.Canvas")
        .Function("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases)
        .Property("renderMode", &Canvas::renderMode,
                  EnumSetter(&Canvas::SetRenderMode, RenderMode::WorldSpace, "render mode"))
        .Property("worldCamera", &Canvas::worldCamera, &Canvas::SetWorldCamera)
        .Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
        .Property("sortingLayerID", &Canvas::sortingLayerID, &Canvas::SetSortingLayerID)
        .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor)
        .Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::SetReferencePixelsPerUnit)
        .Property("pixelPerfect", &Canvas::pixelPerfect, &Canvas::SetPixelPerfect)
        .Property("isRootCanvas", &Canvas::isRootCanvas)
        .Property("rootCanvas", &Canvas::rootCanvas);
    using S = CanvasScaler;
    // Both enumerated properties use their last member as the bound, ConstantPhysicalSize and
    // Shrink. A mode added after either one needs a new entry in the table and a new bound in the
    // setter.
    ComponentClass<S, UIBehaviour>(L, "engine.ui.CanvasScaler")
        .Enum<S::ScaleMode>("ScaleMode", {{"ConstantPixelSize", S::ScaleMode::ConstantPixelSize},
                                          {"ScaleWithScreenSize", S::ScaleMode::ScaleWithScreenSize},
                                          {"ConstantPhysicalSize", S::ScaleMode::ConstantPhysicalSize}})
        .Enum<S::ScreenMatchMode>("ScreenMatchMode", {{"MatchWidthOrHeight", S::ScreenMatchMode::MatchWidthOrHeight},
                                                      {"Expand", S::ScreenMatchMode::Expand},
                                                      {"Shrink", S::ScreenMatchMode::Shrink}})
        .Property("uiScaleMode", &S::uiScaleMode,
                  EnumSetter(&S::SetUiScaleMode, S::ScaleMode::ConstantPhysicalSize, "scale mode"))
        .Property("referenceResolution", &S::referenceResolution, &S::SetReferenceResolution)
        .Property("screenMatchMode", &S::screenMatchMode,
                  EnumSetter(&S::SetScreenMatchMode, S::ScreenMatchMode::Shrink, "screen match mode"))
        .Property("matchWidthOrHeight", &S::matchWidthOrHeight, &S::SetMatchWidthOrHeight)
        .Property("scaleFactor", &S::scaleFactor, &S::SetScaleFactor)
        .Property("referencePixelsPerUnit", &S::referencePixelsPerUnit, &S::SetReferencePixelsPerUnit);
    // These properties go straight to the group's own getters and setters, with no check added on
    // the script side.
    ComponentClass<CanvasGroup, UIBehaviour>(L, "engine.ui.CanvasGroup")
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Property("interactable", &CanvasGroup::interactable, &CanvasGroup::SetInteractable)
        .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::SetIgnoreParentGroups);
}

}  // namespace engine::script
