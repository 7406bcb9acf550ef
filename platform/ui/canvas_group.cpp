/*
 * Pushes a group's changed settings down the hierarchy and answers queries about them by looking
 * up it. Every setter stores its value only when it differs, then calls Changed, as enabling and
 * disabling do. Changed marks the cached drawing orders stale, so that alpha is combined again,
 * and notifies the behaviours below.
 */
#include "platform/ui/canvas_group.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas_update_registry.h"

namespace engine::ui {

void CanvasGroup::Changed() {
    CanvasUpdateRegistry::DrawingChanged();
    // The groups' settings reach every UI behaviour below (selectables read `interactable`).
    std::vector<Transform*> stack{transform()};
    // The walk includes the group's own object and inactive children.
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (auto* b : t->gameObject()->GetComponents<UIBehaviour>()) b->OnCanvasGroupChanged();
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
}

void CanvasGroup::OnEnable() { Changed(); }
void CanvasGroup::OnDisable() { Changed(); }

void CanvasGroup::SetAlpha(float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    if (a == _alpha) return;
    _alpha = a;
    Changed();
}

void CanvasGroup::SetInteractable(bool v) {
    if (v == _interactable) return;
    _interactable = v;
    Changed();
}

void CanvasGroup::SetBlocksRaycasts(bool v) {
    if (v == _blocksRaycasts) return;
    _blocksRaycasts = v;
    Changed();
}

void CanvasGroup::SetIgnoreParentGroups(bool v) {
    if (v == _ignoreParentGroups) return;
    _ignoreParentGroups = v;
    Changed();
}

// An inactive group lets the graphic be hit, whatever its flag says.
bool CanvasGroup::IsRaycastLocationValid(Vector2, const Camera*) const { return !IsActive() || _blocksRaycasts; }

bool CanvasGroup::EffectiveInteractable(const GameObject* go) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (auto* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->IsActive()) continue;
            // Tested before ignoreParentGroups: a group that ignores its parents can still switch
            // off its own controls.
            if (!g->_interactable) return false;
            if (g->_ignoreParentGroups) return true;
        }
    }
    return true;
}

}  // namespace engine::ui
