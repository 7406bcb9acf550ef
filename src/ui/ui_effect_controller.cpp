/*
 * Writes the world rectangle of the nearest active RectMask2D into the materials of the renderers
 * collected in Awake. A new parent leads to ChangeMaterialMask, through LateUpdate or the parent
 * callback, and other code can call it directly. It compares the rectangle with the last one
 * applied and remembers each material it changes, so that OnDestroy can destroy them.
 */
#include "ui/ui_effect_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/render/shader.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"

// The order must match the values array in ChangeMaterialMask, which pairs the two by index.
const std::vector<std::string> UIEffectController::s_ShaderPropertys = {"_MinX", "_MinY", "_MaxX", "_MaxY"};
std::unordered_map<std::string, int> UIEffectController::s_ShaderPropertyToID;

namespace {
// The nearest mask that clips: one switched off, or on an inactive object, clips nothing.
engine::ui::RectMask2D* NearestMask(engine::Transform* from) {
    // The walk starts at the object itself, so a mask on the effect's own object wins over one
    // further up.
    for (engine::Transform* t = from; t; t = t->parent())
        for (auto* mask : t->gameObject()->GetComponents<engine::ui::RectMask2D>())
            if (mask->IsActive()) return mask;
    return nullptr;
}
}  // namespace

void UIEffectController::Awake() {
    if (s_ShaderPropertyToID.empty())
        for (const auto& name : s_ShaderPropertys) s_ShaderPropertyToID[name] = engine::Shader::PropertyToID(name);
    for (auto* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) m_Renderers.emplace_back(r);
    // Recording the parent here means the first LateUpdate sees no change. Awake applies no
    // rectangle itself.
    _lastParent = transform()->parent();
}

void UIEffectController::LateUpdate() {
    // Compares only the direct parent. A mask that moves or resizes is not noticed here and needs
    // a call to ChangeMaterialMask.
    if (transform()->parent() == _lastParent) return;
    _lastParent = transform()->parent();
    ChangeMaterialMask();
}

void UIEffectController::ChangeMaterialMask() {
    float minX = -10, minY = -10, maxX = 10, maxY = 10;
    if (engine::ui::RectMask2D* mask = NearestMask(transform()))
        if (engine::ui::RectTransform* rect = mask->rectTransform()) {
            auto corners = rect->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
            minX = corners[0].x, minY = corners[0].y;
            maxX = corners[2].x, maxY = corners[2].y;
        }
    // The comparison is with the last applied rectangle, not the last one seen, so small drifts
    // add up: with steps of 0.0004 on one side, the third reaches 0.0012 and is applied.
    if (std::fabs(minX - m_MinX) < m_CompareEps && std::fabs(minY - m_MinY) < m_CompareEps &&
        std::fabs(maxX - m_MaxX) < m_CompareEps && std::fabs(maxY - m_MaxY) < m_CompareEps)
        return;
    m_MinX = minX, m_MinY = minY, m_MaxX = maxX, m_MaxY = maxY;
    const float values[4] = {minX, minY, maxX, maxY};
    for (auto& ref : m_Renderers) {
        engine::Renderer* renderer = ref.Get();
        engine::Material* shared = renderer ? renderer->sharedMaterial() : nullptr;
        if (!shared) continue;
        // Tested on the shared material before material() is asked for the renderer's own copy, so
        // a renderer whose shader lacks one of the four properties gets no copy.
        bool clippable = std::all_of(s_ShaderPropertys.begin(), s_ShaderPropertys.end(), [&](const std::string& n) {
            return shared->HasProperty(s_ShaderPropertyToID[n]);
        });
        if (!clippable) continue;
        engine::Material* own = renderer->material();
        if (!own) continue;
        for (size_t i = 0; i < s_ShaderPropertys.size(); ++i)
            own->SetFloat(s_ShaderPropertyToID[s_ShaderPropertys[i]], values[i]);
        // Each copy once: the list would otherwise grow with every change of the rectangle.
        if (std::find(m_Materials.begin(), m_Materials.end(), own) == m_Materials.end()) m_Materials.emplace_back(own);
    }
}

void UIEffectController::OnDestroy() {
    for (auto& ref : m_Materials)
        if (engine::Material* m = ref.Get()) engine::Object::DestroyImmediate(m);
    m_Materials.clear();
}
