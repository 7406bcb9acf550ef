#include "platform/lua/class.h"
#include "ui/post_effector.h"

namespace GameClient {

void BindPostEffector(lua_State* L) {
    using P = PostEffector;
    scriptbind::Class<P>(L, "PostEffector")
        .Method("SetPreRenderCallback", &P::SetPreRenderCallback)
        .Method("SetRenderImageCallback", &P::SetRenderImageCallback);
}

}  // namespace GameClient
