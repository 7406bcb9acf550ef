// An image whose alpha comes from a separate texture (atlases packed as an opaque colour
// texture plus an alpha texture). The alpha texture goes to the canvas renderer beside the
// main texture at each material update.
#pragma once

#include "platform/render/texture.h"
#include "platform/ui/image.h"

class ImageEtc : public engine::ui::Image {
public:
    const char* TypeName() const override { return "ImageEtc"; }

    // Stores the texture, or the engine's black texture when none is given, and marks the
    // material dirty so that the next material update applies it.
    void SetAlphaTexture(engine::Texture* texture);
    engine::Texture* alphaTexture() const { return _alphaTexture.Get(); }

protected:
    // Nothing while the component is not active; else one material (the one for rendering),
    // the main texture and the alpha texture.
    void UpdateMaterial() override;

private:
    engine::Ref<engine::Texture> _alphaTexture;
};
