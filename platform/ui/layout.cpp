#include "ui/layout.h"

#include <climits>
#include <functional>

#include "engine/game_object.h"
#include "ui/canvas_update_registry.h"
#include "ui/layout_rebuilder.h"

namespace engine::ui {

namespace {
bool Enabled(Component* c) {
    if (c->IsDestroyed()) return false;
    auto* b = dynamic_cast<Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
}

template <class I>
std::vector<I*> Active(const GameObject* go) {
    std::vector<I*> out;
    if (!go) return out;
    for (auto& c : go->components())
        if (auto* i = dynamic_cast<I*>(c.get()); i && Enabled(c.get())) out.push_back(i);
    return out;
}

float GetLayoutProperty(const RectTransform* rect, const std::function<float(const ILayoutElement*)>& property,
                        float defaultValue) {
    if (!rect) return 0;
    float value = defaultValue;
    int maxPriority = INT_MIN;
    for (ILayoutElement* e : Active<ILayoutElement>(rect->gameObject())) {
        int priority = e->layoutPriority();
        if (priority < maxPriority) continue;
        float v = property(e);
        if (v < 0) continue;  // no opinion
        if (priority > maxPriority) {
            value = v;
            maxPriority = priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

bool HasActiveController(const RectTransform* rect) { return !Active<ILayoutController>(rect->gameObject()).empty(); }
bool HasActiveGroup(const RectTransform* rect) { return !Active<ILayoutGroup>(rect->gameObject()).empty(); }

void PerformLayoutCalculation(RectTransform* rect, void (ILayoutElement::*step)()) {
    if (!rect || !rect->gameObject()->activeInHierarchy()) return;
    auto elements = Active<ILayoutElement>(rect->gameObject());
    // A subtree without layout elements or groups here has nothing to report upwards; layouts
    // deeper down are roots of their own.
    if (elements.empty() && !HasActiveGroup(rect)) return;
    for (int i = 0; i < rect->childCount(); ++i)
        PerformLayoutCalculation(dynamic_cast<RectTransform*>(rect->GetChild(i)), step);
    for (ILayoutElement* e : elements) (e->*step)();
}

void PerformLayoutControl(RectTransform* rect, void (ILayoutController::*step)()) {
    if (!rect || !rect->gameObject()->activeInHierarchy()) return;
    auto controllers = Active<ILayoutController>(rect->gameObject());
    if (controllers.empty()) return;
    // Controllers of their own rectangle first, then those that place the children by it.
    for (ILayoutController* c : controllers)
        if (dynamic_cast<ILayoutSelfController*>(c)) (c->*step)();
    for (ILayoutController* c : controllers)
        if (!dynamic_cast<ILayoutSelfController*>(c)) (c->*step)();
    for (int i = 0; i < rect->childCount(); ++i)
        PerformLayoutControl(dynamic_cast<RectTransform*>(rect->GetChild(i)), step);
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, [axis](const ILayoutElement* e) { return axis == 0 ? e->minWidth() : e->minHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    float min = GetMinSize(rect, axis);
    float pref = GetLayoutProperty(rect, [axis](const ILayoutElement* e) { return axis == 0 ? e->preferredWidth() : e->preferredHeight(); }, 0);
    return std::max(min, pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, [axis](const ILayoutElement* e) { return axis == 0 ? e->flexibleWidth() : e->flexibleHeight(); }, 0);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || rect->IsDestroyed() || !rect->gameObject()) return;
    RectTransform* root = rect;
    for (auto* p = dynamic_cast<RectTransform*>(rect->parent()); p; p = dynamic_cast<RectTransform*>(p->parent())) {
        if (!HasActiveGroup(p)) break;
        root = p;
    }
    if (root == rect && !HasActiveController(root)) return;
    CanvasUpdateRegistry::QueueLayout(root);
}

void LayoutRebuilder::Rebuild(RectTransform* root) {
    if (!root || root->IsDestroyed() || !root->gameObject()->activeInHierarchy()) return;
    PerformLayoutCalculation(root, &ILayoutElement::CalculateLayoutInputHorizontal);
    PerformLayoutControl(root, &ILayoutController::SetLayoutHorizontal);
    PerformLayoutCalculation(root, &ILayoutElement::CalculateLayoutInputVertical);
    PerformLayoutControl(root, &ILayoutController::SetLayoutVertical);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) { Rebuild(rect); }

// --- layout element ---

void LayoutElement::SetDirty() {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

#define LAYOUT_SETTER(Name, field)      \
    void LayoutElement::Name(float v) { \
        if (v == field) return;         \
        field = v;                      \
        SetDirty();                     \
    }
LAYOUT_SETTER(SetMinWidth, _minW)
LAYOUT_SETTER(SetMinHeight, _minH)
LAYOUT_SETTER(SetPreferredWidth, _prefW)
LAYOUT_SETTER(SetPreferredHeight, _prefH)
LAYOUT_SETTER(SetFlexibleWidth, _flexW)
LAYOUT_SETTER(SetFlexibleHeight, _flexH)
#undef LAYOUT_SETTER

void LayoutElement::SetIgnoreLayout(bool v) {
    if (v == _ignore) return;
    _ignore = v;
    SetDirty();
}

void LayoutElement::SetLayoutPriority(int p) {
    if (p == _priority) return;
    _priority = p;
    SetDirty();
}

}  // namespace engine::ui
