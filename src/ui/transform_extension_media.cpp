// Images, text, materials, animators, particles and audio.
#include "assets/asset_manager.h"
#include "ui/material_controller.h"
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup.h"

void TransformExtension::SetSprite(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName) {
    SetSprite(t, bundlePath, spriteName, false);
}

void TransformExtension::SetSprite(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName,
                                   bool withNativeSize) {
    engine::Transform& self = TransformLookup::Require(t, "SetSprite");
    auto& assets = GameClient::AssetManager::Instance();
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

void TransformExtension::SetPercent(engine::Transform* t, float value) {
    if (engine::ui::Image* image = TransformLookup::Image(TransformLookup::Require(t, "SetPercent")))
        image->SetFillAmount(value);
}

void TransformExtension::SetText(engine::Transform* t, const std::string& str) {
    engine::Transform& self = TransformLookup::Require(t, "SetText");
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

void TransformExtension::SetMainMaterial(engine::Transform* t, engine::Material* material) {
    engine::GameObject* go = TransformLookup::Require(t, "SetMainMaterial").gameObject();
    auto* controller = go->GetComponent<MaterialController>();
    if (!controller) controller = go->AddComponent<MaterialController>();
    controller->SetMainMaterial(material);
}
