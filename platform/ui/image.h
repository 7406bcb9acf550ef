// Images show a sprite (or, without one, a plain rectangle in their colour).
//   - Simple: the sprite over the rectangle; with preserveAspect, the largest box of the
//     sprite's proportions inside the rectangle, placed by the pivot.
//   - Sliced: nine parts; the sprite's border keeps its size (scaled down when the rectangle is
//     smaller than the border) and the middle stretches. Without a border, as Simple.
//   - Tiled: the sprite repeated at its own size from the lower-left corner, the last tiles cut.
//   - Filled: the part `fillAmount` of the sprite, grown from `fillOrigin` by `fillMethod`:
//     horizontally (origin 0 left, 1 right), vertically (0 bottom, 1 top), or by an angle around
//     a corner (Radial90: 0 lower left, 1 upper left, 2 upper right, 3 lower right), the middle of
//     an edge (Radial180: 0 bottom, 1 left, 2 top, 3 right) or the centre (Radial360: 0 bottom,
//     1 right, 2 top, 3 left), clockwise unless told otherwise.
// With alphaHitTestMinimumThreshold above 0, a point hits only where the sprite's alpha is at
// least the threshold (the texture must keep its pixels; one that does not counts as opaque and
// is logged once).
#pragma once

#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

namespace engine::ui {

class Image : public MaskableGraphic, public ILayoutElement, public ICanvasRaycastFilter {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    const char* TypeName() const override { return "Image"; }

    Sprite* sprite() const { return _sprite.Get(); }
    void SetSprite(Sprite* s);
    // Shown in place of the sprite when set.
    Sprite* overrideSprite() const;
    void SetOverrideSprite(Sprite* s);
    Type type() const { return _type; }
    void SetType(Type t);
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool v);
    bool fillCenter() const { return _fillCenter; }
    void SetFillCenter(bool v);
    FillMethod fillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod m);
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float v);  // clamped to [0, 1]
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool v);
    int fillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin);
    float alphaHitTestMinimumThreshold() const { return _alphaThreshold; }
    void SetAlphaHitTestMinimumThreshold(float v) { _alphaThreshold = v; }

    // The sprite's pixels per unit over the canvas's reference pixels per unit.
    float pixelsPerUnit() const;
    Texture* mainTexture() const override;
    // Sizes the rectangle to the sprite (its pixels over pixelsPerUnit), anchors together.
    void SetNativeSize() override;

    // Layout: only the preferred sizes differ from a layout element's defaults.
    float preferredWidth() const override;
    float preferredHeight() const override;

    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Ref<Sprite> _sprite, _override;
    Type _type = Type::Simple;
    bool _preserveAspect = false, _fillCenter = true, _fillClockwise = true;
    FillMethod _fillMethod = FillMethod::Radial360;
    float _fillAmount = 1, _alphaThreshold = 0;
    int _fillOrigin = 0;
    mutable bool _unreadableLogged = false;

    void GenerateSimple(VertexHelper& vh, Sprite* s) const;
    void GenerateSliced(VertexHelper& vh, Sprite* s) const;
    void GenerateTiled(VertexHelper& vh, Sprite* s) const;
    void GenerateFilled(VertexHelper& vh, Sprite* s) const;
    void GenerateRadial(VertexHelper& vh, Rect r, Vector4 uv, Color32 c) const;
};

// A graphic that shows a texture, or the part of it that uvRect names.
class RawImage : public MaskableGraphic {
public:
    const char* TypeName() const override { return "RawImage"; }
    Texture* texture() const { return _texture.Get(); }
    void SetTexture(Texture* t);
    Rect uvRect() const { return _uvRect; }
    void SetUVRect(Rect r);
    Texture* mainTexture() const override;
    void SetNativeSize() override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Ref<Texture> _texture;
    Rect _uvRect{0, 0, 1, 1};
};

}  // namespace engine::ui
