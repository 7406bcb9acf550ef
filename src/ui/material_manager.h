// The pool of shared effect materials (an outline, a highlight, a tint). CreateMaterial hands out
// a copy of a template material of the material descriptor with the priority and material slot
// the descriptor gives it; FreeMaterial takes a copy back into the pool of its name (copies keep
// their template's name), where the next CreateMaterial of that name finds it again (last in,
// first out). The shader rules say which properties a copy takes over from the renderer's main
// material (ApplyRule) and which are reset when it goes back (ClearRule).
//
// Pools exist only for the names the material descriptor lists; pooled materials live for the
// rest of the process. Scripts call Start once, with the two descriptors loaded as assets; a
// later Start takes the new descriptors and keeps the pools made so far.
//
// FreeMaterial refuses, with an error in the log, what must not enter a pool: a material that
// is already in it (a second free would hand one material to two renderers) and a template or
// other bundle asset (handing it out would let a renderer change the asset itself).
//
// Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "assets/material_desc.h"
#include "assets/shader_rule_desc.h"
#include "core/singleton.h"
#include "platform/render/shader.h"

struct lua_State;

namespace GameClient {

class MaterialManager : public Singleton<MaterialManager> {
public:
    using Singleton::GetInstance;
    MaterialManager() = default;

    // Keeps the descriptors (either may be none), builds their maps and makes an empty pool for
    // every template name.
    void Start(MaterialDesc* materialDesc, ShaderRuleDesc* shaderRuleDesc);
    // A copy of the named template, from the pool when it holds one; none without a descriptor
    // or for a name it does not list. priority and slot come from the descriptor, else 0.
    engine::Material* CreateMaterial(const std::string& name, int& priority, int& slot);
    // Back into the pool of its name, its tweens killed and its rule's properties reset; a
    // material no pool takes is destroyed (DestroyMaterial). None: nothing.
    void FreeMaterial(engine::Material* material);
    // Kills the material's tweens, then destroys it (at the end of the frame).
    static void DestroyMaterial(engine::Material* material);
    // The rule descriptor's ApplyRule and ClearRule; nothing without one.
    void ApplyRule(engine::Material* material, engine::Material* parent);
    void ClearRule(engine::Material* material);

    // Materials waiting in the pool of a name (the debug report).
    size_t PooledCount(const std::string& name) const;

private:
    engine::Ref<MaterialDesc> _materialDesc;
    engine::Ref<ShaderRuleDesc> _shaderRuleDesc;
    std::unordered_map<std::string, std::vector<engine::Ref<engine::Material>>> _materialPool;
};

// The script view, "GameClient.MaterialManager".
void BindMaterialManager(lua_State* L);

}  // namespace GameClient
