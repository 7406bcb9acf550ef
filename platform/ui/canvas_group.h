// A canvas group: settings for everything below an object at once. Its alpha multiplies the
// alpha of the graphics below; `interactable` false makes the controls below not interactable;
// `blocksRaycasts` false lets raycasts pass through the graphics below. The values combine with
// those of the groups above unless `ignoreParentGroups`.
#pragma once

#include "platform/ui/graphic.h"

namespace engine::ui {

class CanvasGroup : public UIBehaviour, public ICanvasRaycastFilter {
public:
    const char* TypeName() const override { return "CanvasGroup"; }

    float alpha() const { return _alpha; }
    void SetAlpha(float a);  // clamped to [0, 1]
    bool interactable() const { return _interactable; }
    void SetInteractable(bool v);
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool v);
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool v);

    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;

    // The combined interactable flag in effect for an object. (The combined alpha is worked out
    // by the canvas's draw walk, which passes it down the hierarchy.)
    static bool EffectiveInteractable(const GameObject* go);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _alpha = 1;
    bool _interactable = true, _blocksRaycasts = true, _ignoreParentGroups = false;
    void Changed();
};

}  // namespace engine::ui
