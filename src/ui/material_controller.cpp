/*
 * Decides which material each renderer slot shows and hands the renderer the result. One list
 * holds the entries; the name map and the current-index array refer to it by position, so the
 * three must change together. Changes run in two steps: Show or ShowBest records the choice for a
 * slot, then Refresh sends the choices to the renderer. Attaching fills the list with the
 * renderer's own materials, SetCommonMaterial appends pooled ones behind them, and ReleaseAll
 * gives everything up at the end.
 */
#include "ui/material_controller.h"

#include "platform/engine/log.h"
#include "platform/tween/shortcuts.h"
#include "ui/material_manager.h"

using engine::Material;

void MaterialController::OnAttached() {
    // Set up when added, not at Awake: an object that is not active yet (a model being built)
    // must already answer SetMainMaterial.
    if (!_initialized) {
        _initialized = true;
        _renderer = GetComponent<engine::Renderer>();
        std::vector<Material*> own;
        if (engine::Renderer* r = _renderer.Get()) own = r->materials();
        for (int slot = 0; slot < MaxMaterialNum; ++slot) {
            Material* m = static_cast<size_t>(slot) < own.size() ? own[static_cast<size_t>(slot)] : nullptr;
            if (!m) {
                Show(slot, nullptr);
                continue;
            }
            // _index is the position the entry is about to take, not its slot: with materials in
            // slots 0 and 2 only, the second entry gets slot 2 and index 1.
            MaterialInfo info;
            info._material = m;
            info._isEnable = true;
            info._isOrigin = true;
            info._slot = slot;
            info._index = static_cast<int>(_materialInfoList.size());
            _materialInfoList.push_back(info);
            Show(slot, &_materialInfoList.back());
        }
        _mainMaterial = _curMaterials[0];
        Refresh();
    }
    MonoBehaviour::OnAttached();
}

// Records what the slot shows without touching the renderer; callers follow with Refresh. A null
// info leaves index -1 and an empty reference, which Refresh leaves out.
void MaterialController::Show(int slot, const MaterialInfo* info) {
    auto s = static_cast<size_t>(slot);
    _curMaterialIndexs[s] = info ? info->_index : -1;
    _curMaterials[s] = info ? info->_material : engine::Ref<Material>();
}

// Scans the list for the slot's winner. The strict comparison keeps the earlier entry on a tie:
// enabled priorities 0, 5, 5 yield the first 5. The pointer goes into the list and holds only
// until the list changes; with nothing enabled it is null.
const MaterialController::MaterialInfo* MaterialController::BestOf(int slot) const {
    const MaterialInfo* best = nullptr;
    for (const MaterialInfo& info : _materialInfoList)
        if (info._isEnable && info._slot == slot && (!best || info._priority > best->_priority)) best = &info;
    return best;
}

void MaterialController::ShowBest(int slot) { Show(slot, BestOf(slot)); }

// Packs the shown materials without gaps: slots 0 and 2 filled give an array of two, so a
// material's place there can differ from its slot number.
void MaterialController::Refresh() {
    engine::Renderer* r = _renderer.Get();
    if (!r) return;
    size_t count = 0;
    for (auto& m : _curMaterials) count += m ? 1 : 0;
    if (count == 0) {
        _useMaterials.reset();
        r->SetMaterials({});
        return;
    }
    if (!_useMaterials || _useMaterials->size() != count) _useMaterials.emplace(count);
    size_t i = 0;
    for (auto& m : _curMaterials)
        if (Material* shown = m.Get()) (*_useMaterials)[i++] = shown;
    r->SetMaterials(*_useMaterials);
}

void MaterialController::SetCommonMaterial(const std::string& name, bool enable) {
    auto found = _materialInfoMap.find(name);
    if (found == _materialInfoMap.end()) {
        if (!enable) return;
        auto& manager = GameClient::MaterialManager::GetInstance();
        int priority = 0, slot = 0;
        Material* m = manager.CreateMaterial(name, priority, slot);
        if (!m) return;
        if (slot < 0 || slot >= MaxMaterialNum) {
            engine::Debug::LogError("[MaterialController:SetCommonMaterial]: " + name + " claims material slot " +
                                    std::to_string(slot) + "; a renderer has slots 0 to 2");
            manager.FreeMaterial(m);
            return;
        }
        manager.ApplyRule(m, _mainMaterial.Get());
        MaterialInfo info;
        info._material = m;
        // _isEnable stays false here, because the enabling branch below returns at once for an
        // entry already enabled and would never show it.
        info._isCommon = true;
        info._priority = priority;
        info._slot = slot;
        info._index = static_cast<int>(_materialInfoList.size());
        _materialInfoList.push_back(info);
        found = _materialInfoMap.emplace(name, info._index).first;
    }
    // Taken after the push_back above, which may move the list's elements.
    MaterialInfo& info = _materialInfoList[static_cast<size_t>(found->second)];
    auto slot = static_cast<size_t>(info._slot);
    if (enable) {
        if (info._isEnable) return;
        info._isEnable = true;
        int shown = _curMaterialIndexs[slot];
        // Only a strictly higher priority keeps its place: against a shown 5, a new 5 takes the
        // slot, while a new 4 stays enabled but hidden until ShowBest picks it. What the renderer
        // shows is then unchanged, so Refresh is skipped.
        if (shown >= 0 && _materialInfoList[static_cast<size_t>(shown)]._priority > info._priority) return;
        Show(info._slot, &info);
    } else {
        if (!info._isEnable) return;
        info._isEnable = false;
        if (_curMaterialIndexs[slot] != info._index) return;
        ShowBest(info._slot);
    }
    Refresh();
}

void MaterialController::SetMainMaterial(Material* material) {
    if (!engine::Object::IsAlive(material)) {
        engine::Debug::LogError("[MaterialController:SetMainMaterial]: the material is null");
        return;
    }
    if (!_mainMaterial) {
        engine::Object::Destroy(material);
        engine::Debug::LogWarning("[MaterialController:SetMainMaterial]: Main Material Not Exist!");
        return;
    }
    if (_mainMaterial == material) return;
    engine::Object::Destroy(_mainMaterial.Get());
    // A main material exists only if slot 0 had one at attach, and that entry was pushed first, so
    // front() is slot 0's origin. ClearAllMaterial keeps the origins in order, which preserves
    // this.
    MaterialInfo& first = _materialInfoList.front();
    first._material = material;
    // With a common material covering slot 0, only the entry changes; the new main material
    // appears once ShowBest picks the entry again.
    if (_curMaterialIndexs[0] == first._index) _curMaterials[0] = material;
    _mainMaterial = material;
    auto& manager = GameClient::MaterialManager::GetInstance();
    for (size_t i = 1; i < _materialInfoList.size(); ++i)
        manager.ApplyRule(_materialInfoList[i]._material.Get(), material);
    Refresh();
}

void MaterialController::ClearAllMaterial(bool destroy) {
    if (destroy) {
        std::vector<MaterialInfo> kept;
        for (MaterialInfo& info : _materialInfoList) {
            if (info._isOrigin) {
                info._index = static_cast<int>(kept.size());
                kept.push_back(info);
            } else {
                GameClient::MaterialManager::DestroyMaterial(info._material.Get());
            }
        }
        _materialInfoList = std::move(kept);
        // The names map to positions in the old list, so they go with it; the next enabling of a
        // name asks the manager for a material again.
        _materialInfoMap.clear();
    } else {
        for (MaterialInfo& info : _materialInfoList)
            if (!info._isOrigin) info._isEnable = false;
    }
    for (int slot = 0; slot < MaxMaterialNum; ++slot) ShowBest(slot);
    Refresh();
}

// Finds the entry whether or not it is enabled, so properties can be set while the material is
// hidden.
Material* MaterialController::Common(const std::string& name) const {
    auto it = _materialInfoMap.find(name);
    return it == _materialInfoMap.end() ? nullptr : _materialInfoList[static_cast<size_t>(it->second)]._material.Get();
}

void MaterialController::SetCommonMaterialColor(const std::string& name, int id, float r, float g, float b, float a) {
    if (Material* m = Common(name)) m->SetColor(id, engine::Color{r, g, b, a});
}

void MaterialController::SetCommonMaterialFloat(const std::string& name, int id, float value) {
    if (Material* m = Common(name)) m->SetFloat(id, value);
}

void MaterialController::SetCommonMaterialInt(const std::string& name, int id, int value) {
    if (Material* m = Common(name)) m->SetInt(id, value);
}

void MaterialController::SetCommonMaterialTexture(const std::string& name, int id, engine::Texture* texture) {
    if (Material* m = Common(name)) m->SetTexture(id, texture);
}

void MaterialController::DoCommonMaterialColor(const std::string& name, int id, float duration, float r, float g,
                                               float b, float a, float tr, float tg, float tb, float ta) {
    Material* m = Common(name);
    if (!m) return;
    m->SetColor(id, engine::Color{r, g, b, a});
    engine::tween::DOColor(m, engine::Color{tr, tg, tb, ta}, id, duration);
}

void MaterialController::DoCommonMaterialFloat(const std::string& name, int id, float duration, float value,
                                               float target) {
    Material* m = Common(name);
    if (!m) return;
    m->SetFloat(id, value);
    engine::tween::DOFloat(m, target, id, duration);
}

void MaterialController::DoCommonMaterialInt(const std::string& name, int id, float duration, int value, int target) {
    Material* m = Common(name);
    if (!m) return;
    m->SetInt(id, value);
    engine::tween::DOInt(m, target, id, duration);
}

void MaterialController::ReleaseAll() {
    auto& manager = GameClient::MaterialManager::GetInstance();
    for (MaterialInfo& info : _materialInfoList) {
        if (info._isCommon)
            manager.FreeMaterial(info._material.Get());
        else
            GameClient::MaterialManager::DestroyMaterial(info._material.Get());
    }
    // Emptied together, so no name is left pointing at an entry that is gone.
    _materialInfoList.clear();
    _materialInfoMap.clear();
}

void MaterialController::OnObjectDestroyed() {
    // Here rather than in OnDestroy, which a controller that never woke does not get: its
    // pooled materials must go back all the same.
    ReleaseAll();
    MonoBehaviour::OnObjectDestroyed();
}
