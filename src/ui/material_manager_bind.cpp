#include "platform/lua/class.h"
#include "ui/material_manager.h"

namespace GameClient {

void BindMaterialManager(lua_State* L) {
    using M = MaterialManager;
    scriptbind::Class<M>(L, "GameClient.MaterialManager")
        .Singleton()
        .Function("GetInstance", [] { return &M::GetInstance(); })
        .Method("Start", &M::Start)
        // The priority and slot come back to the script as further results.
        .Method("CreateMaterial", &M::CreateMaterial)
        .Method("FreeMaterial", &M::FreeMaterial)
        .Method("ApplyRule", &M::ApplyRule)
        .Method("ClearRule", &M::ClearRule);
}

}  // namespace GameClient
