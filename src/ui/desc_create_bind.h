// The script view of the descriptors' creation operations: they join the descriptor classes
// that the asset layer's registrations name, so the registry runs each right after its class.
#pragma once

struct lua_State;

namespace GameClient {

void BindUIPrefabDescCreation(lua_State* L);     // UIPrefabDesc:CreateUIObj
void BindModelPrefabDescCreation(lua_State* L);  // ModelPrefabDesc:CreateModelObj, ChangeAvatar
void BindParticleDescCreation(lua_State* L);     // ParticleDesc:CreateParticleObj

}  // namespace GameClient
