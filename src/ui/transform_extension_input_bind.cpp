#include "lua/class.h"
#include "ui/transform_extension.h"

namespace GameClient {

void BindTransformExtensionInput(lua_State* L) {
    using X = TransformExtension;
    luabind::Class<engine::Transform>(L).Method("AddClickEventListener", &X::AddClickEventListener);
}

}  // namespace GameClient
