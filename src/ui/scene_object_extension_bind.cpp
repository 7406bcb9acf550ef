#include "platform/lua/class.h"
#include "ui/scene_object_extension.h"

namespace GameClient {

void BindSceneObjectExtension(lua_State* L) {
    using X = SceneObjectExtension;
    using G = engine::GameObject;
    // A parent given as a transform is bound first: nil, which fits both, means the scene root.
    scriptbind::Class<G>(L)
        .MethodWithErrorResult("SetParent", scriptbind::Overload<void (*)(G*, engine::Transform*, bool)>(&X::SetParent))
        .MethodWithErrorResult("SetParent", scriptbind::Overload<void (*)(G*, G*, bool)>(&X::SetParent))
        .MethodWithErrorResult("Reset", &X::Reset)
        .MethodWithErrorResult("SetPosition", &X::SetPosition)
        .MethodWithErrorResult("SetScale", &X::SetScale)
        .MethodWithErrorResult("SetRotation", &X::SetRotation)
        .MethodWithErrorResult("SetMaterial", &X::SetMaterial)
        .MethodWithErrorResult("SetLayer", scriptbind::Overload<int (*)(G*, int)>(&X::SetLayer))
        .MethodWithErrorResult("SetLayer", scriptbind::Overload<void (*)(G*, int, bool)>(&X::SetLayer));
}

}  // namespace GameClient
