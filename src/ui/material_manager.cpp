/*
 * Lends out copies of template materials and keeps returned ones for reuse. Start creates the
 * pools that CreateMaterial draws from and FreeMaterial fills, so a copy freed under a name
 * without a pool is destroyed instead. A return runs in a fixed order: the refusals come first,
 * then tweens are stopped and rule properties cleared, and only then does the copy enter the pool.
 */
#include "ui/material_manager.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/tween/tween_manager.h"

namespace GameClient {

void MaterialManager::Start(MaterialDesc* materialDesc, ShaderRuleDesc* shaderRuleDesc) {
    _materialDesc = materialDesc;
    if (materialDesc) {
        materialDesc->Init();
        for (int i = 0; i < materialDesc->GetMaterialCount(); ++i) {
            const MaterialDesc::MaterialItem* item = materialDesc->GetMaterialItemByIndex(i);
            // try_emplace leaves an existing pool and its contents alone. The key is the
            // material's own name, the one FreeMaterial later looks up.
            if (engine::Material* m = item->_material.Get()) _materialPool.try_emplace(m->name());
        }
    }
    _shaderRuleDesc = shaderRuleDesc;
    if (shaderRuleDesc) shaderRuleDesc->Init();
}

engine::Material* MaterialManager::CreateMaterial(const std::string& name, int& priority, int& slot) {
    priority = 0;
    slot = 0;
    MaterialDesc* desc = _materialDesc.Get();
    const MaterialDesc::MaterialItem* item = desc ? desc->GetMaterialItem(name) : nullptr;
    engine::Material* source = item ? item->_material.Get() : nullptr;
    // The template must be alive even when the pool holds copies; on this path priority and slot
    // both stay 0.
    if (!source) return nullptr;
    priority = item->_priority;
    slot = item->_slot;
    // With copies A and B pooled and B destroyed since, B is popped and dropped, then A is handed
    // out; an emptied pool falls through to a new copy.
    if (auto it = _materialPool.find(name); it != _materialPool.end()) {
        auto& pool = it->second;
        // A pooled copy that someone destroyed meanwhile reads as none: skip it.
        while (!pool.empty()) {
            engine::Material* m = pool.back().Get();
            pool.pop_back();
            if (m) return m;
        }
    }
    return engine::Object::New<engine::Material>(*source);
}

void MaterialManager::FreeMaterial(engine::Material* material) {
    if (!engine::Object::IsAlive(material)) return;
    auto it = _materialPool.find(material->name());
    if (it == _materialPool.end()) {
        DestroyMaterial(material);
        return;
    }
    auto& pool = it->second;
    MaterialDesc* desc = _materialDesc.Get();
    const MaterialDesc::MaterialItem* item = desc ? desc->GetMaterialItem(material->name()) : nullptr;
    if (material->IsOwnedByBundle() || (item && item->_material == material)) {
        engine::Debug::LogError("[MaterialManager.FreeMaterial]: " + material->name() +
                                " is a template asset, not a copy; it stays out of the pool");
        return;
    }
    // Checked before the tweens are killed and the properties reset, so a refused material, which
    // may already wait in the pool, is left as it was.
    if (std::any_of(pool.begin(), pool.end(), [&](const engine::Ref<engine::Material>& m) { return m == material; })) {
        engine::Debug::LogError("[MaterialManager.FreeMaterial]: " + material->name() +
                                " is already in the pool; a second free is refused");
        return;
    }
    // A tween of its last user would go on writing into the next one's outline or tint.
    engine::tween::TweenManager::Kill(material);
    ClearRule(material);
    pool.emplace_back(material);
}

void MaterialManager::DestroyMaterial(engine::Material* material) {
    // The destroy waits for the end of the frame; the material's tweens must not run until then.
    engine::tween::TweenManager::Kill(material);
    engine::Object::Destroy(material);
}

void MaterialManager::ApplyRule(engine::Material* material, engine::Material* parent) {
    if (ShaderRuleDesc* rules = _shaderRuleDesc.Get()) rules->ApplyRule(material, parent);
}

void MaterialManager::ClearRule(engine::Material* material) {
    if (ShaderRuleDesc* rules = _shaderRuleDesc.Get()) rules->ClearRule(material);
}

size_t MaterialManager::PooledCount(const std::string& name) const {
    auto it = _materialPool.find(name);
    if (it == _materialPool.end()) return 0;
    // Dead references stay in the pool until CreateMaterial pops them, so this can be lower than
    // the pool's size: three entries with one destroyed count as 2.
    return static_cast<size_t>(
        std::count_if(it->second.begin(), it->second.end(),
                      [](const engine::Ref<engine::Material>& m) { return m.Get() != nullptr; }));
}

}  // namespace GameClient
