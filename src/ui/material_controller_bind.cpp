/*
 * Exposes the controller to Lua scripts by binding each script name to the C++ method that does
 * the work.
 */
#include "platform/lua/class.h"
#include "ui/material_controller.h"

namespace GameClient {

void BindMaterialController(lua_State* L) {
    using M = MaterialController;
    // The strings are what scripts call, so changing one breaks its callers even though the C++
    // still builds. The accessors for tools, such as CurrentIndex, are not bound.
    scriptbind::Class<M>(L, "MaterialController")
        .StaticField("MaxMaterialNum", &M::MaxMaterialNum)
        .Method("SetCommonMaterial", &M::SetCommonMaterial)
        .Method("SetMainMaterial", &M::SetMainMaterial)
        .Method("ClearAllMaterial", &M::ClearAllMaterial)
        .Method("SetCommonMaterialColor", &M::SetCommonMaterialColor)
        .Method("SetCommonMaterialFloat", &M::SetCommonMaterialFloat)
        .Method("SetCommonMaterialInt", &M::SetCommonMaterialInt)
        .Method("SetCommonMaterialTexture", &M::SetCommonMaterialTexture)
        .Method("DoCommonMaterialColor", &M::DoCommonMaterialColor)
        .Method("DoCommonMaterialFloat", &M::DoCommonMaterialFloat)
        .Method("DoCommonMaterialInt", &M::DoCommonMaterialInt);
}

}  // namespace GameClient
