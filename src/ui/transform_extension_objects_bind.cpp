#include "lua/class.h"
#include "ui/transform_extension.h"

namespace GameClient {

void BindTransformExtensionObjects(lua_State* L) {
    using X = TransformExtension;
    luabind::Class<engine::Transform>(L).Method("SetVisible", &X::SetVisible);
}

}  // namespace GameClient
