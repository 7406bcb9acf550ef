/*
 * Puts one material, the main texture and the stored alpha texture on the canvas renderer, setting
 * the material count before filling the slot.
 */
#include "ui/image_etc.h"

void ImageEtc::SetAlphaTexture(engine::Texture* texture) {
    _alphaTexture = texture ? texture : engine::Texture2D::blackTexture();
    SetMaterialDirty();
}

void ImageEtc::UpdateMaterial() {
    if (!IsActive()) return;
    engine::ui::CanvasRenderer& r = canvasRenderer();
    r.SetMaterialCount(1);
    r.SetMaterial(materialForRendering(), 0);
    r.SetTexture(mainTexture());
    r.SetAlphaTexture(_alphaTexture.Get());
}
