/*
 * Finds the components that take part in layout, settles which of their sizes count, and runs the
 * layout passes. MarkLayoutForRebuild climbs to the rectangle where layout has to start and queues
 * it; Rebuild then tabulates the roles of the active subtree and goes over it four times,
 * measuring and placing horizontally, then vertically. RolesOf reads that table through g_roles
 * while a rebuild runs, and otherwise classifies the object afresh on each call.
 */
#include "platform/ui/layout.h"

#include <climits>
#include <functional>
#include <unordered_map>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/set_if_changed.h"

namespace engine::ui {

namespace {
// A component that is not a Behaviour has no enabled state and counts as enabled until destroyed.
bool Enabled(Component* c) {
    if (c->IsDestroyed()) return false;
    auto* b = dynamic_cast<Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
}

// The layout roles of the active components of one object.
struct Roles {
    std::vector<ILayoutElement*> elements;
    std::vector<ILayoutController*> selfControllers, otherControllers;
    bool group = false, ignore = false;
};

void Classify(const GameObject* go, Roles& r) {
    r = {};
    if (!go) return;
    for (auto& c : go->components()) {
        // The transform is always first and takes no layout role: skip its casts.
        if (c.get() == go->transform() || !Enabled(c.get())) continue;
        if (auto* e = dynamic_cast<ILayoutElement*>(c.get())) r.elements.push_back(e);
        if (auto* k = dynamic_cast<ILayoutController*>(c.get())) {
            if (dynamic_cast<ILayoutSelfController*>(k))
                r.selfControllers.push_back(k);
            else
                r.otherControllers.push_back(k);
            if (dynamic_cast<ILayoutGroup*>(k)) r.group = true;
        }
        if (auto* i = dynamic_cast<ILayoutIgnorer*>(c.get()); i && i->ignoreLayout()) r.ignore = true;
    }
}

// During a rebuild the roles of the subtree are worked out once; components do not change
// while layout runs.
const std::unordered_map<const GameObject*, Roles>* g_roles = nullptr;

// Objects missing from the table, and all objects outside a rebuild, share one scratch entry. The
// reference returned for them holds only until the next such call, so read what is needed from it
// before asking about another object.
const Roles& RolesOf(const GameObject* go) {
    if (g_roles) {
        auto it = g_roles->find(go);
        if (it != g_roles->end()) return it->second;
    }
    static Roles scratch;
    Classify(go, scratch);
    return scratch;
}

enum class Size { Min, Preferred, Flexible };

float Property(const ILayoutElement* e, int axis, Size which) {
    switch (which) {
        case Size::Min: return axis == 0 ? e->minWidth() : e->minHeight();
        case Size::Preferred: return axis == 0 ? e->preferredWidth() : e->preferredHeight();
        case Size::Flexible: return axis == 0 ? e->flexibleWidth() : e->flexibleHeight();
    }
    return -1;
}

// An element without an opinion is skipped before its priority is recorded, so it cannot shut out
// a lower one. With a graphic of priority 0 reporting 120 and a LayoutElement of priority 1, a
// preferred width of -1 gives 120 and one of 80 gives 80. The order of the components does not
// matter.
float GetLayoutProperty(const RectTransform* rect, int axis, Size which, float defaultValue) {
    if (!rect) return 0;
    float value = defaultValue;
    int maxPriority = INT_MIN;
    for (ILayoutElement* e : RolesOf(rect->gameObject()).elements) {
        int priority = e->layoutPriority();
        if (priority < maxPriority) continue;
        float v = Property(e, axis, which);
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

void PerformLayoutCalculation(RectTransform* rect, void (ILayoutElement::*step)()) {
    // activeSelf is enough here: Rebuild has checked the root's ancestors, and the descent passes
    // through active objects only.
    if (!rect || !rect->gameObject()->activeSelf()) return;
    const Roles& roles = RolesOf(rect->gameObject());
    // A subtree without layout elements or groups here has nothing to report upwards; layouts
    // deeper down are roots of their own.
    if (roles.elements.empty() && !roles.group) return;
    // Children are measured before their parent, so that a group can add up sizes that are already
    // worked out.
    for (int i = 0; i < rect->childCount(); ++i)
        PerformLayoutCalculation(dynamic_cast<RectTransform*>(rect->GetChild(i)), step);
    for (ILayoutElement* e : std::vector(roles.elements)) (e->*step)();
}

// Runs from the parent down, the reverse of the measuring pass, so that a nested controller works
// with the rectangle its parent has just set. The descent ends at a rectangle without controllers.
void PerformLayoutControl(RectTransform* rect, void (ILayoutController::*step)()) {
    if (!rect || !rect->gameObject()->activeSelf()) return;
    const Roles& roles = RolesOf(rect->gameObject());
    if (roles.selfControllers.empty() && roles.otherControllers.empty()) return;
    // Controllers of their own rectangle first, then those that place the children by it.
    for (ILayoutController* c : std::vector(roles.selfControllers)) (c->*step)();
    for (ILayoutController* c : std::vector(roles.otherControllers)) (c->*step)();
    for (int i = 0; i < rect->childCount(); ++i)
        PerformLayoutControl(dynamic_cast<RectTransform*>(rect->GetChild(i)), step);
}
}  // namespace

bool LayoutUtility::IgnoresLayout(const GameObject* go) { return RolesOf(go).ignore; }

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis, Size::Min, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    // With a minimum of 100 and a preferred size of 60 the result is 100; without an opinion on
    // the preferred size it is the minimum.
    return std::max(GetMinSize(rect, axis), GetLayoutProperty(rect, axis, Size::Preferred, 0));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis, Size::Flexible, 0);
}

// The root is the outermost group in an unbroken chain of parents with active groups. For group A
// > group B > rect that is A; with a plain object between A and B the climb stops at B. If the
// parent has no group, rect is queued only when it has a controller of its own, as otherwise
// nothing would act on the change.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || rect->IsDestroyed() || !rect->gameObject()) return;
    RectTransform* root = rect;
    for (auto* p = dynamic_cast<RectTransform*>(rect->parent()); p; p = dynamic_cast<RectTransform*>(p->parent())) {
        if (!RolesOf(p->gameObject()).group) break;
        root = p;
    }
    if (root == rect) {
        const Roles& r = RolesOf(root->gameObject());
        if (r.selfControllers.empty() && r.otherControllers.empty()) return;
    }
    CanvasUpdateRegistry::QueueLayout(root);
}

void LayoutRebuilder::Rebuild(RectTransform* root) {
    if (!root || root->IsDestroyed() || !root->gameObject()->activeInHierarchy()) return;
    std::unordered_map<const GameObject*, Roles> roles;
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Skips the whole subtree, since its children are never pushed.
        if (!t->gameObject()->activeSelf()) continue;
        Classify(t->gameObject(), roles[t->gameObject()]);
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
    // A rebuild inside a rebuild (a forced one) brings its own table and puts the outer one back.
    auto* outer = g_roles;
    g_roles = &roles;
    PerformLayoutCalculation(root, &ILayoutElement::CalculateLayoutInputHorizontal);
    PerformLayoutControl(root, &ILayoutController::SetLayoutHorizontal);
    // Vertical measuring waits until the widths are set, because a height may depend on the width,
    // as with wrapped text.
    PerformLayoutCalculation(root, &ILayoutElement::CalculateLayoutInputVertical);
    PerformLayoutControl(root, &ILayoutController::SetLayoutVertical);
    // The table is a local of this call, so g_roles must not point to it after the return.
    g_roles = outer;
}

// Starts at rect itself, without the climb to an enclosing group or the queue that
// MarkLayoutForRebuild uses.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) { Rebuild(rect); }

// --- layout element ---

void LayoutElement::SetDirty() {
    // Also reached from the enable, disable and parent-change callbacks, where the object may be
    // inactive and has no layout to redo.
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// A negative size withdraws the opinion, here and in the other size setters, and leaves the choice
// to the object's other elements.
void LayoutElement::SetMinWidth(float v) {
    if (SetIfChanged(_minW, v)) SetDirty();
}

void LayoutElement::SetMinHeight(float v) {
    if (SetIfChanged(_minH, v)) SetDirty();
}

void LayoutElement::SetPreferredWidth(float v) {
    if (SetIfChanged(_prefW, v)) SetDirty();
}

void LayoutElement::SetPreferredHeight(float v) {
    if (SetIfChanged(_prefH, v)) SetDirty();
}

void LayoutElement::SetFlexibleWidth(float v) {
    if (SetIfChanged(_flexW, v)) SetDirty();
}

void LayoutElement::SetFlexibleHeight(float v) {
    if (SetIfChanged(_flexH, v)) SetDirty();
}

void LayoutElement::SetIgnoreLayout(bool v) {
    if (SetIfChanged(_ignore, v)) SetDirty();
}

// At priority 0 this element ties with those that keep the default, and the larger size wins: 50
// set here loses to a reported 80.
void LayoutElement::SetLayoutPriority(int p) {
    if (SetIfChanged(_priority, p)) SetDirty();
}

}  // namespace engine::ui
