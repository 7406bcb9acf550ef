// Clips the effects inside a scrolling UI area to the rectangle of the nearest rectangular
// clipping mask above them. The effect shaders (assets) discard what lies outside the world
// rectangle given by the material properties "_MinX", "_MinY", "_MaxX" and "_MaxY"; this
// component sets them on each renderer's own material copy, for every renderer on its object
// and below it (inactive ones included) found when it wakes.
//
// The rectangle is recomputed by ChangeMaterialMask and whenever the object's parent changes.
// Without a mask it is (-10, -10) to (10, 10). A change of less than m_CompareEps on every side
// changes nothing, so a component that never finds a mask never touches its materials. The
// material copies it changed are its own: it destroys them when it is destroyed.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/transform.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_behaviour.h"

class UIEffectController : public engine::ui::UIBehaviour {
public:
    // "_MinX", "_MinY", "_MaxX", "_MaxY", in this order.
    static const std::vector<std::string> s_ShaderPropertys;

    const char* TypeName() const override { return "UIEffectController"; }

    void ChangeMaterialMask();

    // The rectangle last applied, in world coordinates: min x, min y, max x, max y.
    engine::Vector4 clipRect() const { return {m_MinX, m_MinY, m_MaxX, m_MaxY}; }
    size_t changedMaterialCount() const { return m_Materials.size(); }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override { ChangeMaterialMask(); }

private:
    // Names to the engine's property ids, made by the first component that wakes.
    static std::unordered_map<std::string, int> s_ShaderPropertyToID;

    std::vector<engine::Ref<engine::Renderer>> m_Renderers;
    std::vector<engine::Ref<engine::Material>> m_Materials;
    float m_MinX = -10, m_MinY = -10, m_MaxX = 10, m_MaxY = 10;
    float m_CompareEps = 0.001f;

    // The UI layer tells of new parents only below UI rectangles; a plain transform of its own
    // is watched here.
    engine::Transform* _lastParent = nullptr;
};
