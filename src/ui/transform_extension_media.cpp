// Images, text, materials, animators, particles and audio.
#include <unordered_map>

#include "assets/asset_manager.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/mesh_effect.h"
#include "ui/async_image_download.h"
#include "ui/image_etc.h"
#include "ui/text_gradient.h"
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup_controllers.h"
#include "ui/transform_extension_lookup_controls.h"
#include "ui/transform_extension_lookup_emoji_text.h"
#include "ui/transform_extension_lookup_glyphs.h"
#include "ui/transform_extension_lookup_graphics.h"
#include "ui/transform_extension_lookup_scene.h"

using TransformLookup::Require;

namespace {

// An integer from a script as one of the values 0 to `last` of an enumeration.
template <class E>
E EnumArgument(int value, E last, const char* operation, const char* what) {
    // Both ends are checked before the cast, since a cast alone would let through numbers that no
    // enumerator stands for. This relies on the enumerators running from 0 to last without gaps.
    // If one is added after last, callers must pass the new highest value or it will be refused.
    if (value < 0 || value > static_cast<int>(last))
        throw std::invalid_argument(std::string("TransformExtension.") + operation + ": " + what + " " +
                                    std::to_string(value) + " is not one of 0 to " +
                                    std::to_string(static_cast<int>(last)));
    return static_cast<E>(value);
}

// Alpha is fixed at 255, so outline and gradient colours set through this file cannot be
// transparent.
engine::Color Opaque(uint8_t r, uint8_t g, uint8_t b) { return engine::Color32{r, g, b, 255}.ToColor(); }

// The sprite over the whole of a streaming file's texture, pivot (0, 0): one per file, made at
// the first call and reused by every later one, so that scripts that set the same file again
// and again make nothing new. When the file has been read again (a new texture), the sprite of
// the old texture is released and a new one made.
engine::Sprite* WholeSprite(const std::string& assetPath, engine::Texture2D* texture) {
    static std::unordered_map<std::string, engine::Ref<engine::Sprite>> made;
    engine::Ref<engine::Sprite>& kept = made[assetPath];
    if (engine::Sprite* sprite = kept.Get()) {
        if (sprite->texture() == texture) return sprite;
        engine::Object::Destroy(sprite);
    }
    engine::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    auto* sprite = engine::Object::New<engine::Sprite>(texture->name(), texture, whole, engine::Vector2{0, 0});
    kept = sprite;
    return sprite;
}

// The renderer's own material (made from its shared one on first use), when it has one.
engine::Material* OwnMaterial(engine::Transform& t) {
    // Null means either no renderer or a renderer without a material, and callers treat both
    // alike. Because the call may create the material, even a mere test for null can give the
    // renderer its own copy.
    engine::Renderer* renderer = TransformLookup::Renderer(t);
    return renderer ? renderer->material() : nullptr;
}

// What a material tween reads and writes: one property of a renderer's own material. The
// renderer is held weakly: once it is gone the tween (bound to it) is killed, and until then a
// step that finds no material changes nothing.
struct MaterialPropertyAdapter {
    // Get returns null once the renderer is gone, which is why it is asked again at each use and
    // no plain pointer is kept.
    engine::Ref<engine::Renderer> renderer;
    int id = 0;
    // The material is fetched anew on each step, so a material exchanged while the tween runs is
    // the one that gets written from then on.
    engine::Material* material() const {
        engine::Renderer* r = renderer.Get();
        return r ? r->material() : nullptr;
    }
};

}  // namespace

// ---- Images ----

void TransformExtension::SetSprite(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName) {
    SetSprite(t, bundlePath, spriteName, false);
}

void TransformExtension::SetSprite(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName,
                                   bool withNativeSize) {
    engine::Transform& self = Require(t, "SetSprite");
    auto& assets = GameClient::AssetManager::GetInstance();
    if (engine::ui::Image* image = TransformLookup::Image(self)) {
        if (engine::Sprite* sprite = assets.GetSprite(bundlePath, spriteName)) {
            image->SetSprite(sprite);
            if (withNativeSize) image->SetNativeSize();
            // An image that takes its alpha from a separate page gets that page too (none when
            // the atlas has no alpha page for the sprite's texture).
            if (auto* etc = dynamic_cast<ImageEtc*>(image)) {
                engine::Texture2D* page = sprite->texture();
                etc->SetAlphaTexture(page ? assets.GetAlphaTexture(bundlePath, page->name()) : nullptr);
            }
        }
    }
    if (CircleImage* circle = TransformLookup::CircleImage(self)) {
        if (engine::Sprite* sprite = assets.GetSprite(bundlePath, spriteName)) circle->SetSprite(sprite);
    }
}

// Only an Image is asked. An object whose picture is a CircleImage gives null, although SetSprite
// can set that one.
engine::Sprite* TransformExtension::GetSprite(engine::Transform* t) {
    engine::ui::Image* image = TransformLookup::Image(Require(t, "GetSprite"));
    return image ? image->sprite() : nullptr;
}

void TransformExtension::SetSpriteWithStreamingAsset(engine::Transform* t, const std::string& assetPath) {
    SetSpriteWithStreamingAsset(t, assetPath, false);
}

void TransformExtension::SetSpriteWithStreamingAsset(engine::Transform* t, const std::string& assetPath,
                                                     bool withNativeSize) {
    engine::ui::Image* image = TransformLookup::Image(Require(t, "SetSpriteWithStreamingAsset"));
    if (!image) return;
    auto& assets = GameClient::AssetManager::GetInstance();
    engine::Texture2D* texture = assets.GetTexture2D_StreamingAsset(assetPath);
    if (!texture) return;
    image->SetSprite(WholeSprite(assetPath, texture));
    image->SetMaterial(assets.GetMaterial("default.ab", "mat_ui_default"));
    if (withNativeSize) image->SetNativeSize();
}

void TransformExtension::SetImageType(engine::Transform* t, int imageType) {
    engine::ui::Image* image = TransformLookup::Image(Require(t, "SetImageType"));
    // The number is checked before the image is tested, so a wrong type raises an error even on an
    // object without an image.
    auto type = EnumArgument(imageType, engine::ui::Image::Type::Filled, "SetImageType", "image type");
    if (image) image->SetType(type);
}

void TransformExtension::SetImageByFilePathSync(engine::Transform* t, const std::string& path, bool is_abs_path) {
    engine::Transform& self = Require(t, "SetImageByFilePathSync");
    auto& cache = GameClient::AsyncImageDownload::GetInstance();
    auto load = [&] {
        if (is_abs_path)
            cache.SetAsyncImageLocal(path, &self);
        else
            cache.SetAsyncImageHttpOrLocal(path, &self);
    };
    if (TransformLookup::Image(self)) load();
    if (TransformLookup::CircleImage(self)) load();
}

void TransformExtension::SetPercent(engine::Transform* t, float value) {
    // The value is passed on without clamping here.
    if (engine::ui::Image* image = TransformLookup::Image(Require(t, "SetPercent"))) image->SetFillAmount(value);
}

// ---- Text ----

void TransformExtension::SetText(engine::Transform* t, const std::string& str) {
    // The first match wins: a text, then an input field, and only without either of them the glyph
    // texts. An object with both a text and a field has its text changed, whereas GetText would
    // read the field.
    engine::Transform& self = Require(t, "SetText");
    if (engine::ui::Text* text = TransformLookup::Text(self)) {
        text->SetText(str);
        return;
    }
    if (engine::ui::InputField* field = TransformLookup::InputField(self)) {
        field->SetText(str);
        return;
    }
    // Else the glyph texts, each independently.
    if (::ImageText* glyphs = TransformLookup::ImageText(self)) glyphs->SetText(str);
    if (::ImgText* glyphs = TransformLookup::ImgText(self)) glyphs->SetText(str);
}

std::string TransformExtension::GetText(engine::Transform* t) {
    engine::Transform& self = Require(t, "GetText");
    // The field first: its text is what was typed, its label may show a placeholder.
    if (engine::ui::InputField* field = TransformLookup::InputField(self)) return field->text();
    if (engine::ui::Text* text = TransformLookup::Text(self)) return text->text();
    // The glyph texts are not asked, so an object that has only one of those gives an empty string
    // even after SetText.
    return {};
}

void TransformExtension::SetFontSize(engine::Transform* t, int sz) {
    if (engine::ui::Text* text = TransformLookup::Text(Require(t, "SetFontSize"))) text->SetFontSize(sz);
}

void TransformExtension::SetTextOutline(engine::Transform* t, uint8_t r, uint8_t g, uint8_t b) {
    engine::Transform& self = Require(t, "SetTextOutline");
    // The test comes before GetOrAdd, so that an object without a text does not gain an outline.
    // Later calls recolour the outline that is already there.
    if (!TransformLookup::Text(self)) return;
    TransformLookup::GetOrAdd<engine::ui::Outline>(self)->SetEffectColor(Opaque(r, g, b));
}

void TransformExtension::SetTextAlignment(engine::Transform* t, int ta) {
    engine::Transform& self = Require(t, "SetTextAlignment");
    // The check also guards the glyph text below, which receives the plain number instead of the
    // enumerator. Both therefore see only values from 0 to LowerRight.
    auto anchor = EnumArgument(ta, engine::ui::TextAnchor::LowerRight, "SetTextAlignment", "text anchor");
    if (engine::ui::Text* text = TransformLookup::Text(self)) text->SetAlignment(anchor);
    if (::ImageText* glyphs = TransformLookup::ImageText(self)) glyphs->SetAlignment(ta);
}

void TransformExtension::SetImageTextPrefix(engine::Transform* t, const std::string& new_prefix) {
    if (::ImageText* glyphs = TransformLookup::ImageText(Require(t, "SetImageTextPrefix")))
        glyphs->SetPrefix(new_prefix);
}

// Only the rich text has links, so a plain engine text is skipped. The delegate is copied into the
// lambda because it is called long after this function has returned.
void TransformExtension::AddClickHrefEventListener(engine::Transform* t, const EventIntDelegate& action) {
    if (::EmojiText* text = TransformLookup::EmojiText(Require(t, "AddClickHrefEventListener")))
        text->RegisterClickHref([action](int index) { action(index); });
}

void TransformExtension::SetTextGradient(engine::Transform* t, int dir, uint8_t sr, uint8_t sg, uint8_t sb, uint8_t dr,
                                         uint8_t dg, uint8_t db) {
    engine::Transform& self = Require(t, "SetTextGradient");
    auto direction = EnumArgument(dir, TextGradient::GradientDir::VER, "SetTextGradient", "gradient direction");
    if (!TransformLookup::Text(self)) return;
    auto* gradient = TransformLookup::GetOrAdd<TextGradient>(self);
    gradient->gradientDir = direction;
    gradient->colorSrc = Opaque(sr, sg, sb);
    gradient->colorDst = Opaque(dr, dg, db);
}

// Listeners add up here: two calls leave two handlers, and both run when editing ends. This
// differs from AddScrollViewEventListener, which clears the earlier ones.
void TransformExtension::AddInputEndEventListener(engine::Transform* t, const EventStringDelegate& action) {
    if (engine::ui::InputField* field = TransformLookup::InputField(Require(t, "AddInputEndEventListener")))
        field->onEndEdit().AddListener([action](const std::string& text) { action(text); });
}

void TransformExtension::SetAtlasBundlePath(engine::Transform* t, const std::string& path) {
    if (::ImgText* glyphs = TransformLookup::ImgText(Require(t, "SetAtlasBundlePath")))
        glyphs->AssignAtlasBundlePath(path);
}

// This serves the scene glyph text (ImgText) only. The prefix of the image one is set through
// SetImageTextPrefix.
void TransformExtension::SetPrefix(engine::Transform* t, const std::string& prefix) {
    if (::ImgText* glyphs = TransformLookup::ImgText(Require(t, "SetPrefix"))) glyphs->SetPrefix(prefix);
}

// ---- Materials ----

void TransformExtension::SetMaterial(engine::Transform* t, engine::Material* material) {
    // The shared material is assigned, not a copy. The SetRendererMaterial and DORendererMaterial
    // operations below work on the renderer's own material instead.
    if (engine::Renderer* renderer = TransformLookup::Renderer(Require(t, "SetMaterial")))
        renderer->SetSharedMaterial(material);
}

void TransformExtension::SetImageMaterial(engine::Transform* t, engine::Material* material) {
    if (engine::ui::Image* image = TransformLookup::Image(Require(t, "SetImageMaterial"))) image->SetMaterial(material);
}

void TransformExtension::SetTextMaterial(engine::Transform* t, engine::Material* material) {
    if (engine::ui::Text* text = TransformLookup::Text(Require(t, "SetTextMaterial"))) text->SetMaterial(material);
}

// This call and SetMainMaterial are the ones that add the controller, even when enable is false.
// The other common-material operations do nothing on an object that has none, so one of these two
// has to come first.
void TransformExtension::SetCommonMaterial(engine::Transform* t, const std::string& name, bool enable) {
    TransformLookup::GetOrAdd<::MaterialController>(Require(t, "SetCommonMaterial"))->SetCommonMaterial(name, enable);
}

void TransformExtension::SetCommonMaterialColor(engine::Transform* t, const std::string& name, int id, float r, float g,
                                                float b, float a) {
    if (auto* controller = TransformLookup::MaterialController(Require(t, "SetCommonMaterialColor")))
        controller->SetCommonMaterialColor(name, id, r, g, b, a);
}

void TransformExtension::SetCommonMaterialFloat(engine::Transform* t, const std::string& name, int id, float value) {
    if (auto* controller = TransformLookup::MaterialController(Require(t, "SetCommonMaterialFloat")))
        controller->SetCommonMaterialFloat(name, id, value);
}

void TransformExtension::SetCommonMaterialInt(engine::Transform* t, const std::string& name, int id, int value) {
    if (auto* controller = TransformLookup::MaterialController(Require(t, "SetCommonMaterialInt")))
        controller->SetCommonMaterialInt(name, id, value);
}

void TransformExtension::SetCommonMaterialTexture(engine::Transform* t, const std::string& name, int id,
                                                  engine::Texture* texture) {
    if (auto* controller = TransformLookup::MaterialController(Require(t, "SetCommonMaterialTexture")))
        controller->SetCommonMaterialTexture(name, id, texture);
}

// No tween is returned to the caller, unlike with DORendererMaterialColor, so a script cannot stop
// or chain it through this call.
void TransformExtension::DoCommonMaterialColor(engine::Transform* t, const std::string& name, int id, float dur,
                                               float r, float g, float b, float a, float tr, float tg, float tb,
                                               float ta) {
    if (auto* controller = TransformLookup::MaterialController(Require(t, "DoCommonMaterialColor")))
        controller->DoCommonMaterialColor(name, id, dur, r, g, b, a, tr, tg, tb, ta);
}

void TransformExtension::DoCommonMaterialFloat(engine::Transform* t, const std::string& name, int id, float dur,
                                               float value, float tvalue) {
    if (auto* controller = TransformLookup::MaterialController(Require(t, "DoCommonMaterialFloat")))
        controller->DoCommonMaterialFloat(name, id, dur, value, tvalue);
}

void TransformExtension::DoCommonMaterialInt(engine::Transform* t, const std::string& name, int id, float dur,
                                             int value, int tvalue) {
    if (auto* controller = TransformLookup::MaterialController(Require(t, "DoCommonMaterialInt")))
        controller->DoCommonMaterialInt(name, id, dur, value, tvalue);
}

void TransformExtension::SetMainMaterial(engine::Transform* t, engine::Material* material) {
    TransformLookup::GetOrAdd<::MaterialController>(Require(t, "SetMainMaterial"))->SetMainMaterial(material);
}

// No controller is created just to be cleared, so the call has no effect on an object without one.
void TransformExtension::ClearAllMaterial(engine::Transform* t, bool isDestroy) {
    if (auto* controller = TransformLookup::MaterialController(Require(t, "ClearAllMaterial")))
        controller->ClearAllMaterial(isDestroy);
}

// The change stays on this renderer, because its own material is written and not the shared one.
// The id is a shader property id of the kind that Shader::PropertyToID gives.
void TransformExtension::SetRendererMaterialFloat(engine::Transform* t, int id, float value) {
    if (engine::Material* material = OwnMaterial(Require(t, "SetRendererMaterialFloat"))) material->SetFloat(id, value);
}

void TransformExtension::SetRendererMaterialColor(engine::Transform* t, int id, float r, float g, float b, float a) {
    if (engine::Material* material = OwnMaterial(Require(t, "SetRendererMaterialColor")))
        material->SetColor(id, {r, g, b, a});
}

std::shared_ptr<engine::tween::Tweener<float>> TransformExtension::DORendererMaterialFloat(engine::Transform* t, int id,
                                                                                           float dur, float value,
                                                                                           float tvalue) {
    engine::Transform& self = Require(t, "DORendererMaterialFloat");
    engine::Material* material = OwnMaterial(self);
    if (!material) return nullptr;
    // The start value holds from now on, even if the tween never takes a step.
    material->SetFloat(id, value);
    auto adapter =
        std::make_shared<MaterialPropertyAdapter>(MaterialPropertyAdapter{TransformLookup::Renderer(self), id});
    auto tween = engine::tween::To<float>(
        [adapter] {
            engine::Material* m = adapter->material();
            return m ? m->GetFloat(adapter->id) : 0.0f;
        },
        [adapter](const float& v) {
            if (engine::Material* m = adapter->material()) m->SetFloat(adapter->id, v);
        },
        tvalue, dur);
    tween->SetTarget(adapter->renderer.Get());
    return tween;
}

std::shared_ptr<engine::tween::Tweener<engine::Color>> TransformExtension::DORendererMaterialColor(engine::Transform* t,
                                                                                                   int id, float dur,
                                                                                                   float r, float g,
                                                                                                   float b, float a) {
    engine::Transform& self = Require(t, "DORendererMaterialColor");
    if (!OwnMaterial(self)) return nullptr;
    auto adapter =
        std::make_shared<MaterialPropertyAdapter>(MaterialPropertyAdapter{TransformLookup::Renderer(self), id});
    auto tween = engine::tween::To<engine::Color>(
        [adapter] {
            engine::Material* m = adapter->material();
            return m ? m->GetColor(adapter->id) : engine::Color{};
        },
        [adapter](const engine::Color& v) {
            if (engine::Material* m = adapter->material()) m->SetColor(adapter->id, v);
        },
        engine::Color{r, g, b, a}, dur);
    tween->SetTarget(adapter->renderer.Get());
    return tween;
}

// ---- Animators ----

void TransformExtension::PlayAnimation(engine::Transform* t, int id, float speed, float duration) {
    engine::Animator* animator = TransformLookup::Animator(Require(t, "PlayAnimation"));
    if (!animator) return;
    animator->SetSpeed(speed);
    if (duration > 0)
        animator->CrossFadeInFixedTime(id, duration, -1, 0);
    else
        animator->Play(id, -1, engine::Animator::kNoStartTime);
}

void TransformExtension::ReplayAnimation(engine::Transform* t, int id, float speed, float duration) {
    engine::Animator* animator = TransformLookup::Animator(Require(t, "ReplayAnimation"));
    if (!animator) return;
    animator->SetSpeed(speed);
    if (duration > 0)
        animator->CrossFadeInFixedTime(id, duration, 0, 0);
    else
        animator->Play(id, 0, 0);
}

bool TransformExtension::IsAnimationEnd(engine::Transform* t) {
    engine::Animator* animator = TransformLookup::Animator(Require(t, "IsAnimationEnd"));
    // Only layer 0 is looked at. A normalized time of 1 means one full pass, so a looping state
    // counts as ended from its second pass on: 2.5 is halfway through the third. Without an
    // animator the answer is false, so code that waits for the end needs an animator to be there.
    return animator && animator->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1.0f;
}

// Passing false selects CullCompletely and does not bring back the mode that was set before.
void TransformExtension::SetAlwaysAnimate(engine::Transform* t, bool value) {
    if (engine::Animator* animator = TransformLookup::Animator(Require(t, "SetAlwaysAnimate")))
        animator->SetCullingMode(value ? engine::AnimatorCullingMode::AlwaysAnimate
                                       : engine::AnimatorCullingMode::CullCompletely);
}

void TransformExtension::SetAnimatorController(engine::Transform* t, engine::RuntimeAnimatorController* controller) {
    if (engine::Animator* animator = TransformLookup::Animator(Require(t, "SetAnimatorController")))
        animator->SetRuntimeAnimatorController(controller);
}

void TransformExtension::SetAnimatorEnabled(engine::Transform* t, bool isEnabled) {
    if (engine::Animator* animator = TransformLookup::Animator(Require(t, "SetAnimatorEnabled")))
        animator->SetEnabled(isEnabled);
}

// ---- Particles ----

void TransformExtension::PlayParticle(engine::Transform* t) {
    // Particles are driven through the EffectController on this very object. If it is missing,
    // this call and the two below do nothing.
    if (auto* effect = TransformLookup::EffectController(Require(t, "PlayParticle"))) effect->PlayParticle();
}

void TransformExtension::PauseParticle(engine::Transform* t) {
    if (auto* effect = TransformLookup::EffectController(Require(t, "PauseParticle"))) effect->PauseParticle();
}

void TransformExtension::ReplayParticle(engine::Transform* t) {
    if (auto* effect = TransformLookup::EffectController(Require(t, "ReplayParticle"))) effect->ReplayParticle();
}

// ---- Audio and mini-map ----

void TransformExtension::PlayAudio(engine::Transform* t, const std::string& bundleName, const std::string& assetName,
                                   float delayTime, bool isLoop) {
    engine::AudioSource* source = TransformLookup::AudioSource(Require(t, "PlayAudio"));
    if (!source) return;
    engine::AudioClip* clip = GameClient::AssetManager::GetInstance().GetAudioClip(bundleName, assetName);
    if (!clip) return;
    source->SetClip(clip);
    source->SetLoop(isLoop);
    source->PlayDelayed(delayTime);
}

void TransformExtension::StopAudio(engine::Transform* t) {
    if (engine::AudioSource* source = TransformLookup::AudioSource(Require(t, "StopAudio"))) {
        source->Stop();
        // Dropping the clip makes the source let go of the asset. After that GetAudioClipLength
        // gives 0 until the next PlayAudio.
        source->SetClip(nullptr);
    }
}

float TransformExtension::GetAudioClipLength(engine::Transform* t) {
    engine::AudioSource* source = TransformLookup::AudioSource(Require(t, "GetAudioClipLength"));
    // A missing source and a source without a clip both end in a length of 0.
    engine::AudioClip* clip = source ? source->clip() : nullptr;
    return clip ? clip->length() : 0.0f;
}

void TransformExtension::SetAudioVolume(engine::Transform* t, float volume) {
    if (engine::AudioSource* source = TransformLookup::AudioSource(Require(t, "SetAudioVolume")))
        source->SetVolume(volume);
}

bool TransformExtension::SetMiniMap(engine::Transform* t, const std::string& bundlePath,
                                    const std::string& spriteName) {
    engine::GameObject* go = Require(t, "SetMiniMap").gameObject();
    auto* renderer = go->GetComponent<engine::MeshRenderer>();
    auto* filter = go->GetComponent<engine::MeshFilter>();
    if (!renderer || !filter) return false;
    // The sprite's four corners go onto a quad's four vertices; any other mesh would be left
    // half mapped, so it is refused before anything changes.
    engine::Mesh* shape = filter->sharedMesh();
    if (!shape || shape->vertices.size() != 4) return false;
    engine::Material* material = renderer->material();
    engine::Mesh* mesh = filter->mesh();
    if (!material) return false;
    engine::Sprite* sprite = GameClient::AssetManager::GetInstance().GetSprite(bundlePath, spriteName);
    if (!sprite) return false;
    material->SetTexture(engine::Shader::PropertyToID("_MainTex"), sprite->texture());
    // The quad's vertices run the other way round from the sprite's corners.
    const auto& uv = sprite->uv();
    mesh->uv = {uv[3], uv[2], uv[1], uv[0]};
    return true;
}
