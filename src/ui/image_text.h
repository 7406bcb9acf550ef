// A UI image that draws its text as a row of atlas sprites: for every code unit c of the text, the
// sprite named prefix + c of the atlas descriptor "ui_atlas_desc" in the atlas bundle. A code unit
// without such a sprite draws nothing and takes no room.
//
// The atlas is looked up, never loaded: a bundle that is not loaded yet gives no atlas, and then
// no quads and a preferred size of zero. It is resolved when the component is created and when a
// different bundle path is written; nothing else looks it up again.
//
// Geometry. Each glyph is a quad of its sprite's size in texture pixels, each side rounded to
// the nearest integer (halfway to even); the next glyph starts at the rounded right edge plus the
// spacing. The row is placed in the rectangle by the alignment (0 to 8: upper, middle, lower by
// left, centre, right; any other value places it as 6, lower left), measured by the preferred
// size, which sums the unrounded sprite widths plus one spacing per drawn glyph.
//
// Main thread only: the scratch vertex and texture coordinate are shared by every instance.
#pragma once

#include <string>
#include <string_view>

#include "assets/ui_atlas_desc.h"
#include "platform/ui/image.h"

class ImageText : public engine::ui::Image {
public:
    static engine::Vector3 Vertex;
    static engine::Vector2 UV;

    const char* TypeName() const override { return "ImageText"; }

    // The atlas in use; writing it stores it and refreshes nothing.
    UIAtlasDesc* atlasDesc() const { return _atlasDesc.Get(); }
    void SetAtlasDesc(UIAtlasDesc* atlas) { _atlasDesc = atlas; }

    const std::string& prefix() const { return _prefix; }
    void SetPrefix(std::string prefix);
    std::string text() const;
    void SetText(std::string_view utf8);
    const std::u16string& text16() const { return _text; }
    void SetText16(std::u16string text);
    float spacing() const { return _spacing; }
    void SetSpacing(float spacing);
    int alignment() const { return _alignment; }
    void SetAlignment(int alignment);
    // Centres every glyph vertically on the row's base line. Marks nothing for rebuilding.
    bool middleHeight() const { return _middleHeight; }
    void SetMiddleHeight(bool v) { _middleHeight = v; }

    // Resolves the atlas and its two textures for the current bundle path. A new atlas marks the
    // material for refreshing only: the quads take it at the next mesh rebuild that something
    // else causes.
    void RefreshAtlas();

    // The glyph rectangle (x0, y0, x1, y1) of a sprite drawn from `start`: its size in texture
    // pixels, each side rounded; no sprite gives an empty rectangle at `start`.
    static engine::Vector4 GetDrawingDimensions(const engine::Sprite* sprite, engine::Vector2 start);
    // The start of the glyph row in local coordinates, from the alignment and the preferred size.
    void CalcStartPos(engine::Vector2& pos) const;

    // The atlas's main texture when an atlas is set (none when it has none); without an atlas,
    // the material's main texture, else the UI layer's white texture.
    engine::Texture* mainTexture() const override;
    float preferredWidth() const override;
    float preferredHeight() const override;

    // The bundle that holds the atlas. Writing a different path stores it and resolves the atlas.
    virtual const std::string& atlasBundlePath() const { return _atlasBundlePath; }
    virtual void SetAtlasBundlePath(std::string path);

    std::string atlasAssetName = "ui_atlas_desc";

protected:
    void Awake() override;
    void OnPopulateMesh(engine::ui::VertexHelper& vh) override;
    // The image's own refresh, then the atlas textures into the canvas renderer's texture and
    // alpha-texture slots.
    void UpdateMaterial() override;

private:
    std::string _atlasBundlePath;
    engine::Ref<UIAtlasDesc> _atlasDesc;
    engine::Ref<engine::Texture2D> _mainTexture;
    engine::Ref<engine::Texture2D> _alphaTexture;
    std::string _prefix;
    std::u16string _text;
    float _spacing = 0;
    int _alignment = 6;
    bool _middleHeight = false;

    void Changed();
    // Both preferred sides from one walk of the text.
    engine::Vector2 PreferredSize() const;
};
