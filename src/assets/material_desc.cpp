/*
 * Reads material items from an asset's fields and finds them by template name or by position. The
 * map holds positions in the list, which does not change after construction, so returned pointers
 * last as long as the descriptor.
 */
#include "assets/material_desc.h"

std::shared_ptr<MaterialDesc> MaterialDesc::FromFields(std::string name, const engine::Fields& f) {
    f.OnlyKeys({"materials"});
    std::vector<MaterialItem> items;
    for (const engine::Fields& m : f.List("materials")) {
        m.OnlyKeys({"material", "priority", "slot"});
        items.push_back({engine::Ref<engine::Material>(m.Reference<engine::Material>("material")), m.Int("priority", 0),
                         m.Int("slot", 0)});
    }
    return std::make_shared<MaterialDesc>(std::move(name), std::move(items));
}

void MaterialDesc::Init() {
    // An existing map marks the work as done, even when it is empty.
    if (_materialMap) return;
    _materialMap.emplace();
    // Items named A, A give A the index 0; the second is reachable by index only.
    for (size_t i = 0; i < _materialList.size(); ++i)
        if (engine::Material* m = _materialList[i]._material.Get()) _materialMap->emplace(m->name(), i);
}

const MaterialDesc::MaterialItem* MaterialDesc::GetMaterialItem(const std::string& name) {
    Init();
    auto it = _materialMap->find(name);
    return it == _materialMap->end() ? nullptr : &_materialList[it->second];
}

const MaterialDesc::MaterialItem* MaterialDesc::GetMaterialItemByIndex(int index) const {
    if (index < 0 || index >= GetMaterialCount()) return nullptr;
    return &_materialList[static_cast<size_t>(index)];
}
