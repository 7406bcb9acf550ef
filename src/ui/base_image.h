// A reduced image graphic: a sprite (or an override sprite shown in its place) over one quad of
// the rectangle, without the engine image's kinds of filling. It is the base of graphics that
// build their own mesh from a sprite (CircleImage). As a layout element it asks for the
// sprite's size; as a raycast filter it takes every point of its rectangle.
#pragma once

#include "platform/engine/object.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

class BaseImage : public engine::ui::MaskableGraphic,
                  public engine::ui::ILayoutElement,
                  public engine::ui::ICanvasRaycastFilter {
public:
    const char* TypeName() const override { return "BaseImage"; }

    engine::Sprite* sprite() const { return m_Sprite.Get(); }
    // Marks the whole graphic dirty when the sprite is a different one.
    void SetSprite(engine::Sprite* value);
    // The override sprite when one is set, else the sprite.
    engine::Sprite* overrideSprite() const;
    void SetOverrideSprite(engine::Sprite* value);

    // The texture of overrideSprite, or the engine's white texture without one.
    engine::Texture* mainTexture() const override;
    // The sprite's pixels per unit (100 without a sprite) over the canvas's reference pixels
    // per unit (100 without a canvas).
    float pixelsPerUnit() const;

    // Serialisation callbacks: nothing is kept apart from the two sprite fields.
    virtual void OnBeforeSerialize() {}
    virtual void OnAfterDeserialize() {}

    // Layout: only the preferred sizes differ from a layout element's defaults.
    // overrideSprite's width over pixelsPerUnit; 0 without a sprite.
    float preferredWidth() const override;
    float preferredHeight() const override;

    bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) const override;

protected:
    engine::Ref<engine::Sprite> m_Sprite;
    engine::Ref<engine::Sprite> m_OverrideSprite;
};
