#include "lua/class.h"
#include "ui/transform_extension.h"

namespace GameClient {

void BindTransformExtensionMedia(lua_State* L) {
    using X = TransformExtension;
    using T = engine::Transform;
    luabind::Class<T>(L)
        .Method("SetSprite", luabind::Overload<void (*)(T*, const std::string&, const std::string&)>(&X::SetSprite))
        .Method("SetSprite",
                luabind::Overload<void (*)(T*, const std::string&, const std::string&, bool)>(&X::SetSprite))
        .Method("SetPercent", &X::SetPercent)
        .Method("SetText", &X::SetText)
        .Method("SetMainMaterial", &X::SetMainMaterial);
}

}  // namespace GameClient
