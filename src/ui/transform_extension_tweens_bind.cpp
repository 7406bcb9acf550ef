#include "lua/class.h"
#include "ui/transform_extension.h"

namespace GameClient {

void BindTransformExtensionTweens(lua_State* L) {
    using X = TransformExtension;
    luabind::Class<engine::Transform>(L).Method("DORotateUI", &X::DORotateUI);
}

}  // namespace GameClient
