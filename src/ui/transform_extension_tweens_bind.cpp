/*
 * Adds tween operations to the script class of engine::Transform. Its functions come from
 * TransformExtension, and AsTween wraps those whose result is a more specific tweener, so that
 * scripts get back the common tween type. DOAlphaF and KillTweener are bound directly, with the
 * results they declare.
 */
#include "platform/lua/class.h"
#include "ui/transform_extension.h"

namespace GameClient {

namespace {

using TweenPtr = std::shared_ptr<engine::tween::Tween>;

// A tween operation as scripts see it: its tween as the library's tween class, with all of its
// controls, whatever value it tweens.
template <class R, class... A>
auto AsTween(std::shared_ptr<R> (*operation)(A...)) {
    // The return converts shared_ptr<R> to TweenPtr, so R must derive from the tween class; both
    // pointers share ownership, and an empty result stays empty. Forwarding with A keeps reference
    // parameters as references and moves those taken by value.
    return [operation](A... args) -> TweenPtr { return operation(std::forward<A>(args)...); };
}

}  // namespace

void BindTransformExtensionTweens(lua_State* L) {
    using X = TransformExtension;
    using T = engine::Transform;
    using S = const std::string&;
    using Animation = std::shared_ptr<engine::tween::Tweener<float>>;
    // DOSpriteAnimation is registered twice under one name, with five and with three parameters.
    // Overload picks the signature, because the bare function name would be ambiguous.
    scriptbind::Class<T>(L)
        .MethodWithErrorResult("DOMove", AsTween(&X::DOMove))
        .MethodWithErrorResult("DOMoveDelta", AsTween(&X::DOMoveDelta))
        .MethodWithErrorResult("DOMoveUI", AsTween(&X::DOMoveUI))
        .MethodWithErrorResult("DOMoveDeltaUI", AsTween(&X::DOMoveDeltaUI))
        .MethodWithErrorResult("DORotateUI", AsTween(&X::DORotateUI))
        .MethodWithErrorResult("DORotate", AsTween(&X::DORotate))
        .MethodWithErrorResult("DOLookAt", AsTween(&X::DOLookAt))
        .MethodWithErrorResult("DOScaleUI", AsTween(&X::DOScaleUI))
        .MethodWithErrorResult("DOColor", AsTween(&X::DOColor))
        .MethodWithErrorResult("DOAlphaF", &X::DOAlphaF)
        .MethodWithErrorResult(
            "DOSpriteAnimation",
            AsTween(scriptbind::Overload<Animation (*)(T*, S, S, float, int)>(&X::DOSpriteAnimation)))
        .MethodWithErrorResult("DOSpriteAnimation",
                               AsTween(scriptbind::Overload<Animation (*)(T*, S, S)>(&X::DOSpriteAnimation)))
        .MethodWithErrorResult("KillTweener", &X::KillTweener);
}

}  // namespace GameClient
