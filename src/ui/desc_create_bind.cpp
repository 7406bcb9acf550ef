/*
 * Adds object-creating methods of three asset descriptors to their Lua classes; Class gets no name
 * here, so each binder relies on its class having been registered under a name beforehand.
 */
#include "ui/desc_create_bind.h"
#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/ui_prefab_desc.h"
#include "platform/lua/class.h"

namespace GameClient {

void BindUIPrefabDescCreation(lua_State* L) {
    scriptbind::Class<UIPrefabDesc>(L).Method("CreateUIObj", &UIPrefabDesc::CreateUIObj);
}

void BindModelPrefabDescCreation(lua_State* L) {
    scriptbind::Class<ModelPrefabDesc>(L)
        .Method("CreateModelObj", &ModelPrefabDesc::CreateModelObj)
        .Method("ChangeAvatar", &ModelPrefabDesc::ChangeAvatar);
}

void BindParticleDescCreation(lua_State* L) {
    scriptbind::Class<ParticleDesc>(L).Method("CreateParticleObj", &ParticleDesc::CreateParticleObj);
}

}  // namespace GameClient
