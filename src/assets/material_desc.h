// The shared effect materials (an outline, a highlight, a tint) that renderers can show on top
// of their own: each template material with the priority it claims a material slot with, and
// the slot it is shown in. Items are looked up by their template material's name.
//
// Fields of the asset kind "MaterialDesc":
//
//   {"materials": [{"material": {"asset": "mat_outline"}, "priority": 10, "slot": 1}, ...]}
//
// "priority" and "slot" default to 0. An item whose material does not resolve stays in the list
// and is left out of the map. Names are unique; where one repeats, the first item wins.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bundles/fields.h"
#include "platform/engine/object.h"
#include "platform/render/shader.h"

class MaterialDesc final : public engine::Object {
public:
    struct MaterialItem {
        engine::Ref<engine::Material> _material;
        int _priority = 0;  // higher wins a slot
        int _slot = 0;      // the renderer material slot the copy is shown in
    };

    MaterialDesc(std::string name, std::vector<MaterialItem> items)
        : Object(std::move(name)), _materialList(std::move(items)) {}
    const char* TypeName() const override { return "MaterialDesc"; }
    static std::shared_ptr<MaterialDesc> FromFields(std::string name, const engine::Fields& fields);

    // Builds the map once.
    void Init();
    // The item of that template name (Init runs first when it has not); none when absent.
    const MaterialItem* GetMaterialItem(const std::string& name);
    int GetMaterialCount() const { return static_cast<int>(_materialList.size()); }
    // None unless 0 <= index < GetMaterialCount().
    const MaterialItem* GetMaterialItemByIndex(int index) const;

private:
    std::vector<MaterialItem> _materialList;
    std::optional<std::unordered_map<std::string, size_t>> _materialMap;  // item index by name
};
