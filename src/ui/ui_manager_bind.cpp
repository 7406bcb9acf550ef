/*
 * Publishes UIManager to scripts as "GameClient.UIManager", with GetInstance handing out the
 * address of the singleton. ResolutionSize is registered with a getter alone, which returns a
 * copy, so changing that copy leaves the reference resolution as it is.
 */
#include "platform/lua/class.h"
#include "ui/ui_manager.h"

namespace GameClient {

void BindUIManager(lua_State* L) {
    using U = UIManager;
    scriptbind::Class<U>(L, "GameClient.UIManager")
        .Singleton()
        .Function("GetInstance", [] { return &U::GetInstance(); })
        .StaticProperty("ResolutionSize", [] { return U::ResolutionSize; })
        .Method("Start", &U::Start)
        .Method("GetCamera", &U::GetCamera)
        .Method("GetFullScreenUISize", &U::GetFullScreenUISize)
        .Method("GetUIScaleFactor", &U::GetUIScaleFactor)
        .Method("CreateLayout", &U::CreateLayout)
        .Method("AddToUIRoot", &U::AddToUIRoot)
        .Method("Raycast", &U::Raycast);
}

}  // namespace GameClient
