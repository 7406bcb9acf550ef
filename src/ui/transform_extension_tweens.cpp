// Tweens of scene objects. A transform's own position and scale go through the tween library's
// shortcuts; every other tween reads and writes its property through an adapter: the getter and
// setter below, holding the component they change by a weak handle. A tween is bound to what it
// changes, so the library kills it when that goes; a step that finds nothing to change (no
// component from the start) changes nothing.
#include <algorithm>
#include <cmath>

#include "assets/asset_manager.h"
#include "platform/engine/log.h"
#include "platform/tween/shortcuts.h"
#include "ui/image_etc.h"
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup_canvas.h"
#include "ui/transform_extension_lookup_glyphs.h"
#include "ui/transform_extension_lookup_graphics.h"

using TransformLookup::Require;
namespace tw = engine::tween;

namespace {

// Starts a value tween through an adapter and binds it to what it changes, when there is one.
template <class V, class Get, class Set>
std::shared_ptr<tw::Tweener<V>> Start(engine::Object* changes, Get get, Set set, V end, float duration) {
    auto tween = tw::To<V>(std::move(get), std::move(set), end, duration);
    if (changes) tween->SetTarget(changes);
    return tween;
}

// A tween of the anchored position of a UI rectangle, or of nothing without one.
std::shared_ptr<tw::Tweener<engine::Vector2>> MoveAnchored(engine::ui::RectTransform* rect, engine::Vector2 end,
                                                           float duration) {
    engine::Ref<engine::ui::RectTransform> target(rect);
    return Start<engine::Vector2>(
        rect, [target] { return target ? target->anchoredPosition() : engine::Vector2{}; },
        [target](const engine::Vector2& v) {
            if (target) target->SetAnchoredPosition(v);
        },
        end, duration);
}

// A tween of a colour whose alpha is the only channel that changes (the fade of DOAlphaF).
template <class C>
std::shared_ptr<tw::Tweener<engine::Color>> FadeColor(C& component, float alpha, float duration) {
    engine::Ref<C> target(&component);
    engine::Color end = component.color();
    end.a = alpha;
    return Start<engine::Color>(
        &component, [target] { return target ? target->color() : engine::Color{}; },
        [target](const engine::Color& v) {
            if (!target) return;
            engine::Color c = target->color();
            c.a = v.a;
            target->SetColor(c);
        },
        end, duration);
}

// The frames of a sprite animation and the image that shows them.
struct SpriteAnimation {
    float value = 0;
    std::vector<engine::Ref<engine::Sprite>> frames;
    engine::Ref<engine::ui::Image> image;

    // The frame of progress v: v / (1 / count) truncated, within the frames (v = 1, the end of
    // a pass, shows the last frame; an ease that leaves [0, 1] shows the first or the last).
    size_t FrameAt(float v) const {
        float index = std::floor(v / (1.0f / static_cast<float>(frames.size())));
        size_t last = frames.size() - 1;
        if (!(index > 0)) return 0;
        return index >= static_cast<float>(last) ? last : static_cast<size_t>(index);
    }
    void Show(float v) {
        value = v;
        engine::ui::Image* target = image.Get();
        if (!target || frames.empty()) return;
        // A frame whose bundle was unloaded meanwhile is skipped rather than blanking the image.
        engine::Sprite* sprite = frames[FrameAt(v)].Get();
        if (!sprite || target->sprite() == sprite) return;
        target->SetSprite(sprite);
        target->SetNativeSize();
    }
};

}  // namespace

std::shared_ptr<tw::Tweener<engine::Vector3>> TransformExtension::DOMove(engine::Transform* target, float x, float y,
                                                                         float z, float duration, bool) {
    return tw::DOLocalMove(&Require(target, "DOMove"), {x, y, z}, duration);
}

std::shared_ptr<tw::Tweener<engine::Vector3>> TransformExtension::DOMoveDelta(engine::Transform* target, float x,
                                                                              float y, float z, float duration, bool) {
    engine::Transform& self = Require(target, "DOMoveDelta");
    // The end is fixed now: moving the transform meanwhile does not move the end.
    return tw::DOLocalMove(&self, self.localPosition() + engine::Vector3{x, y, z}, duration);
}

std::shared_ptr<tw::Tweener<engine::Vector2>> TransformExtension::DOMoveUI(engine::Transform* target, float x, float y,
                                                                           float duration, bool snapping) {
    auto tween = MoveAnchored(TransformLookup::Rect(Require(target, "DOMoveUI")), {x, y}, duration);
    if (snapping) tween->SetEase(tw::Ease::Linear);
    return tween;
}

std::shared_ptr<tw::Tweener<engine::Vector2>> TransformExtension::DOMoveDeltaUI(engine::Transform* target, float x,
                                                                                float y, float duration, bool) {
    engine::ui::RectTransform& rect = TransformLookup::RequireRect(target, "DOMoveDeltaUI");
    return MoveAnchored(&rect, rect.anchoredPosition() + engine::Vector2{x, y}, duration);
}

std::shared_ptr<tw::RotationTweener> TransformExtension::DORotateUI(engine::Transform* target, float val,
                                                                    float duration) {
    return tw::DOLocalRotate(&Require(target, "DORotateUI"), {0, 0, val}, duration, tw::RotateMode::FastBeyond360);
}

std::shared_ptr<tw::RotationTweener> TransformExtension::DORotate(engine::Transform* target, float x, float y, float z,
                                                                  float duration) {
    return tw::DOLocalRotate(&Require(target, "DORotate"), {x, y, z}, duration, tw::RotateMode::Fast);
}

std::shared_ptr<tw::RotationTweener> TransformExtension::DOLookAt(engine::Transform* target, float x, float y, float z,
                                                                  float duration) {
    return tw::DOLookAt(&Require(target, "DOLookAt"), {x, y, z}, duration, tw::AxisConstraint::None,
                        engine::Vector3::up());
}

std::shared_ptr<tw::Tweener<engine::Vector3>> TransformExtension::DOScaleUI(engine::Transform* target, float x, float y,
                                                                            float duration, bool) {
    engine::ui::RectTransform& rect = TransformLookup::RequireRect(target, "DOScaleUI");
    return tw::DOScale(&rect, engine::Vector3{x, y, rect.localScale().z}, duration);
}

std::shared_ptr<tw::Tweener<engine::Color>> TransformExtension::DOColor(engine::Transform* target, uint8_t r, uint8_t g,
                                                                        uint8_t b, float duration, bool) {
    engine::ui::Graphic* graphic = TransformLookup::Graphic(Require(target, "DOColor"));
    engine::Ref<engine::ui::Graphic> held(graphic);
    return Start<engine::Color>(
        graphic, [held] { return held ? held->color() : engine::Color{}; },
        [held](const engine::Color& v) {
            if (!held) return;
            // Red, green and blue pass through bytes; the alpha stays the graphic's, as a byte.
            engine::Color32 bytes = engine::Color32::FromColor(v);
            bytes.a = engine::Color32::FromColor(held->color()).a;
            held->SetColor(bytes.ToColor());
        },
        engine::Color32{r, g, b, 255}.ToColor(), duration);
}

std::shared_ptr<tw::Tween> TransformExtension::DOAlphaF(engine::Transform* target, float a, float duration, bool) {
    engine::Transform& self = Require(target, "DOAlphaF");
    if (engine::ui::CanvasGroup* group = TransformLookup::CanvasGroup(self)) {
        engine::Ref<engine::ui::CanvasGroup> held(group);
        return Start<float>(
            group, [held] { return held ? held->alpha() : 0.0f; },
            [held](const float& v) {
                if (held) held->SetAlpha(v);
            },
            a, duration);
    }
    if (engine::ui::Graphic* graphic = TransformLookup::Graphic(self)) return FadeColor(*graphic, a, duration);
    if (::ImgText* glyphs = TransformLookup::ImgText(self)) return FadeColor(*glyphs, a, duration);
    return nullptr;
}

std::shared_ptr<tw::Tweener<float>> TransformExtension::DOSpriteAnimation(engine::Transform* t,
                                                                          const std::string& bundleName,
                                                                          const std::string& aniName) {
    return DOSpriteAnimation(t, bundleName, aniName, 1, 1);
}

std::shared_ptr<tw::Tweener<float>> TransformExtension::DOSpriteAnimation(engine::Transform* t,
                                                                          const std::string& bundleName,
                                                                          const std::string& aniName, float speed,
                                                                          int times) {
    engine::Transform& self = Require(t, "DOSpriteAnimation");
    // A pass lasts count × 0.125 / speed seconds: only a speed above 0 gives a duration. Scripts
    // chain on the result, so another speed gets the idle tween rather than none.
    const bool playable = speed > 0 && !std::isinf(speed);
    if (!playable)
        engine::Debug::LogWarning("[TransformExtension.DOSpriteAnimation]: the speed " + std::to_string(speed) +
                                  " of " + aniName + " is not a number above 0; the animation does not play");
    auto animation = std::make_shared<SpriteAnimation>();
    engine::ui::Image* image = playable ? TransformLookup::Image(self) : nullptr;
    UIAtlasDesc* desc =
        image ? GameClient::AssetManager::GetInstance().GetUIAtlasDesc(bundleName, "ui_atlas_desc") : nullptr;
    const UIAtlasDesc::SpriteList* frames = desc ? desc->GetAnimationSprites(aniName) : nullptr;
    auto get = [animation] { return animation->value; };
    if (!frames || frames->empty()) {
        // Nothing to animate: the script still gets a tween, of a second, that shows nothing.
        auto idle = Start<float>(
            nullptr, get, [animation](const float& v) { animation->value = v; }, 1.0f, 1.0f);
        idle->SetEase(tw::Ease::Linear).SetLoops(times);
        return idle;
    }
    animation->frames = *frames;
    animation->image = image;
    if (auto* etc = dynamic_cast<ImageEtc*>(image)) {
        engine::Sprite* first = animation->frames.front().Get();
        engine::Texture2D* page = first ? first->texture() : nullptr;
        etc->SetAlphaTexture(page ? desc->GetAlphaTexture(page->name()) : nullptr);
    }
    float duration = static_cast<float>(animation->frames.size()) * 0.125f / speed;
    auto tween = Start<float>(
        image, get, [animation](const float& v) { animation->Show(v); }, 1.0f, duration);
    tween->SetEase(tw::Ease::Linear).SetLoops(times);
    return tween;
}

void TransformExtension::KillTweener(engine::Transform*, const std::shared_ptr<tw::Tween>& tweener, bool is_complate) {
    if (!tweener) throw std::invalid_argument("TransformExtension.KillTweener: the tween is null");
    tweener->Kill(is_complate);
}
