/*
 * Ties each descriptor class to its kind name through one template, which gives the bundle layer a
 * callback that builds the object from an asset's name and fields.
 */
#include "assets/desc_kinds.h"

#include "assets/audio_desc.h"
#include "assets/material_desc.h"
#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/shader_desc.h"
#include "assets/shader_rule_desc.h"
#include "assets/ui_atlas_desc.h"
#include "assets/ui_prefab_desc.h"
#include "platform/bundles/asset_kinds.h"

namespace GameClient {

namespace {
template <class T>
void Register(const char* typeName) {
    // A name that already has a kind keeps it, whoever registered it, so repeated calls add
    // nothing.
    if (engine::AssetKinds::Find(typeName)) return;
    // The lambda captures nothing: T is fixed per instantiation, so each kind gets its own
    // factory.
    engine::AssetKinds::Register({typeName, false, [](const engine::AssetData& a) -> std::shared_ptr<engine::Object> {
                                      return T::FromFields(std::string(a.name), a.fields);
                                  }});
}
}  // namespace

void RegisterDescriptorKinds() {
    Register<UIAtlasDesc>("UIAtlasDesc");
    Register<UIPrefabDesc>("UIPrefabDesc");
    Register<ModelPrefabDesc>("ModelPrefabDesc");
    Register<ParticleDesc>("ParticleDesc");
    Register<ShaderDesc>("ShaderDesc");
    Register<AudioDesc>("AudioDesc");
    Register<MaterialDesc>("MaterialDesc");
    Register<ShaderRuleDesc>("ShaderRuleDesc");
}

}  // namespace GameClient
