#include <map>
#include <optional>
#include <string>

#include "platform/lua/class.h"
#include "script/sdk_helper.h"

namespace GameClient {

void BindSdkHelper(lua_State* L) {
    using S = SdkHelper;
    scriptbind::Class<S>(L, "GameClient.SdkHelper")
        .Singleton()
        .Function("GetInstance", [] { return &S::GetInstance(); })
        .Method("GetSdkTag", &S::GetSdkTag)
        .Method("GetDitchID", &S::GetDitchID)
        .Method("DoSdkEvent", &S::DoSdkEvent)
        .Method("CallIOSSdkFunc", &S::CallIOSSdkFunc)
        .Method("CallSdkShowMenu", &S::CallSdkShowMenu)
        .Method("CallSetUID", &S::CallSetUID)
        .Method("CallSetRoleInfo", &S::CallSetRoleInfo)
        .Method("CallSdkSendData", &S::CallSdkSendData)
        .Method("CallSdkPay", &S::CallSdkPay)
        .Method("CommonSendData6", &S::CommonSendData6)
        .Hidden({"GetPermissionGranted", "SetPermissionGranted", "SetDitchID", "OnSdkEvent", "Start", "Update"});
}

void BindSdkEvent(lua_State* L) {
    using E = SdkHelper::SdkEvent;
    scriptbind::Class<E>(L, "GameClient.SdkHelper.SdkEvent")
        .Constructor<>()
        .Field("_event", &E::_event)
        .Property("_params", [](E* e) -> std::optional<std::map<std::string, std::string>> {
            if (!e->_params) return std::nullopt;
            std::map<std::string, std::string> out;
            for (const auto& [k, v] : *e->_params) out.emplace(k, v);
            return out;
        });
}

}  // namespace GameClient
