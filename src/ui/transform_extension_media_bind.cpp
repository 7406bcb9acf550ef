#include "platform/lua/class.h"
#include "platform/render/assets.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "ui/transform_extension.h"

namespace GameClient {

void BindTransformExtensionMedia(lua_State* L) {
    using X = TransformExtension;
    using T = engine::Transform;
    using S = const std::string&;
    scriptbind::Class<T>(L)
        .MethodWithErrorResult("SetSprite", scriptbind::Overload<void (*)(T*, S, S)>(&X::SetSprite))
        .MethodWithErrorResult("SetSprite", scriptbind::Overload<void (*)(T*, S, S, bool)>(&X::SetSprite))
        .MethodWithErrorResult("GetSprite", &X::GetSprite)
        .MethodWithErrorResult("SetSpriteWithStreamingAsset",
                               scriptbind::Overload<void (*)(T*, S)>(&X::SetSpriteWithStreamingAsset))
        .MethodWithErrorResult("SetSpriteWithStreamingAsset",
                               scriptbind::Overload<void (*)(T*, S, bool)>(&X::SetSpriteWithStreamingAsset))
        .MethodWithErrorResult("SetImageType", &X::SetImageType)
        .MethodWithErrorResult("SetImageByFilePathSync", &X::SetImageByFilePathSync)
        .MethodWithErrorResult("SetPercent", &X::SetPercent)
        .MethodWithErrorResult("SetText", &X::SetText)
        .MethodWithErrorResult("GetText", &X::GetText)
        .MethodWithErrorResult("SetFontSize", &X::SetFontSize)
        .MethodWithErrorResult("SetTextOutline", &X::SetTextOutline)
        .MethodWithErrorResult("SetTextAlignment", &X::SetTextAlignment)
        .MethodWithErrorResult("SetImageTextPrefix", &X::SetImageTextPrefix)
        .MethodWithErrorResult("AddClickHrefEventListener", &X::AddClickHrefEventListener)
        .MethodWithErrorResult("SetTextGradient", &X::SetTextGradient)
        .MethodWithErrorResult("AddInputEndEventListener", &X::AddInputEndEventListener)
        .MethodWithErrorResult("SetAtlasBundlePath", &X::SetAtlasBundlePath)
        .MethodWithErrorResult("SetPrefix", &X::SetPrefix)
        .MethodWithErrorResult("SetMaterial", &X::SetMaterial)
        .MethodWithErrorResult("SetImageMaterial", &X::SetImageMaterial)
        .MethodWithErrorResult("SetTextMaterial", &X::SetTextMaterial)
        .MethodWithErrorResult("SetCommonMaterial", &X::SetCommonMaterial)
        .MethodWithErrorResult("SetCommonMaterialColor", &X::SetCommonMaterialColor)
        .MethodWithErrorResult("SetCommonMaterialFloat", &X::SetCommonMaterialFloat)
        .MethodWithErrorResult("SetCommonMaterialInt", &X::SetCommonMaterialInt)
        .MethodWithErrorResult("SetCommonMaterialTexture", &X::SetCommonMaterialTexture)
        .MethodWithErrorResult("DoCommonMaterialColor", &X::DoCommonMaterialColor)
        .MethodWithErrorResult("DoCommonMaterialFloat", &X::DoCommonMaterialFloat)
        .MethodWithErrorResult("DoCommonMaterialInt", &X::DoCommonMaterialInt)
        .MethodWithErrorResult("SetMainMaterial", &X::SetMainMaterial)
        .MethodWithErrorResult("ClearAllMaterial", &X::ClearAllMaterial)
        .MethodWithErrorResult("SetRendererMaterialFloat", &X::SetRendererMaterialFloat)
        .MethodWithErrorResult("SetRendererMaterialColor", &X::SetRendererMaterialColor)
        // Tweens reach scripts as the library's tween class, with all of its controls.
        .MethodWithErrorResult(
            "DORendererMaterialFloat",
            [](T* t, int id, float dur, float value, float tvalue) -> std::shared_ptr<engine::tween::Tween> {
                return X::DORendererMaterialFloat(t, id, dur, value, tvalue);
            })
        .MethodWithErrorResult(
            "DORendererMaterialColor",
            [](T* t, int id, float dur, float r, float g, float b, float a) -> std::shared_ptr<engine::tween::Tween> {
                return X::DORendererMaterialColor(t, id, dur, r, g, b, a);
            })
        .MethodWithErrorResult("PlayAnimation", &X::PlayAnimation)
        .MethodWithErrorResult("ReplayAnimation", &X::ReplayAnimation)
        .MethodWithErrorResult("IsAnimationEnd", &X::IsAnimationEnd)
        .MethodWithErrorResult("SetAlwaysAnimate", &X::SetAlwaysAnimate)
        .MethodWithErrorResult("SetAnimatorController", &X::SetAnimatorController)
        .MethodWithErrorResult("SetAnimatorEnabled", &X::SetAnimatorEnabled)
        .MethodWithErrorResult("PlayParticle", &X::PlayParticle)
        .MethodWithErrorResult("PauseParticle", &X::PauseParticle)
        .MethodWithErrorResult("ReplayParticle", &X::ReplayParticle)
        .MethodWithErrorResult("PlayAudio", &X::PlayAudio)
        .MethodWithErrorResult("StopAudio", &X::StopAudio)
        .MethodWithErrorResult("GetAudioClipLength", &X::GetAudioClipLength)
        .MethodWithErrorResult("SetAudioVolume", &X::SetAudioVolume)
        .MethodWithErrorResult("SetMiniMap", &X::SetMiniMap);
}

}  // namespace GameClient
