/*
 * Decides which sprite the graphic shows and derives its texture and preferred size from that
 * choice. The setters write one of the two sprite fields and mark the graphic dirty on a change.
 * The getters work everything out anew on each call, so no derived value can go stale.
 */
#include "ui/base_image.h"

#include "platform/ui/canvas.h"
#include "ui/set_property_utility_ext.h"

void BaseImage::SetSprite(engine::Sprite* value) {
    if (SetPropertyUtilityExt::SetClass(m_Sprite, value)) SetAllDirty();
}

engine::Sprite* BaseImage::overrideSprite() const {
    if (engine::Sprite* s = m_OverrideSprite.Get()) return s;
    return m_Sprite.Get();
}

void BaseImage::SetOverrideSprite(engine::Sprite* value) {
    if (SetPropertyUtilityExt::SetClass(m_OverrideSprite, value)) SetAllDirty();
}

engine::Texture* BaseImage::mainTexture() const {
    if (engine::Sprite* s = overrideSprite())
        if (engine::Texture* t = s->texture()) return t;
    return engine::Texture2D::whiteTexture();
}

float BaseImage::pixelsPerUnit() const {
    // The scale comes from m_Sprite even while an override is shown. With a sprite of 50 pixels
    // per unit and a canvas reference of 100 the result is 0.5, so an override 200 pixels wide
    // asks for 200 / 0.5 = 400.
    engine::Sprite* s = m_Sprite.Get();
    float spritePixels = s ? s->pixelsPerUnit() : engine::Sprite::kDefaultPixelsPerUnit;
    engine::ui::Canvas* c = canvas();
    float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    // A canvas without a reference size counts as the default, as for the engine's image.
    return reference > 0 ? spritePixels / reference : spritePixels / 100.0f;
}

float BaseImage::preferredWidth() const {
    engine::Sprite* s = overrideSprite();
    return s ? s->rect().width / pixelsPerUnit() : 0;
}

float BaseImage::preferredHeight() const {
    engine::Sprite* s = overrideSprite();
    return s ? s->rect().height / pixelsPerUnit() : 0;
}

bool BaseImage::IsRaycastLocationValid(engine::Vector2, const engine::Camera*) const { return true; }
