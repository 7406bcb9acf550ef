/*
 * Lays a text out as a row of atlas sprites and emits one quad per glyph found. The setters store
 * a value and mark the component dirty; the quads are made later, in OnPopulateMesh. RefreshAtlas
 * fills the atlas and texture references that measuring, drawing and UpdateMaterial read.
 * PreferredSize and OnPopulateMesh look glyphs up in the same way, so that the alignment measures
 * the glyphs that are drawn.
 */
#include "ui/image_text.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "ui/glyph_sprite.h"

using engine::Sprite;
using engine::Vector2;
using engine::Vector4;

engine::Vector3 ImageText::Vertex;
engine::Vector2 ImageText::UV;

// Text, prefix and spacing alter the preferred size as well as the quads, so the layout is marked
// along with the vertices.
void ImageText::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

void ImageText::SetPrefix(std::string prefix) {
    if (prefix == _prefix) return;
    _prefix = std::move(prefix);
    Changed();
}

std::string ImageText::text() const { return engine::ui::Utf16ToUtf8(_text); }

void ImageText::SetText(std::string_view utf8) { SetText16(engine::ui::Utf8ToUtf16(utf8)); }

void ImageText::SetText16(std::u16string text) {
    if (text == _text) return;
    _text = std::move(text);
    Changed();
}

void ImageText::SetSpacing(float spacing) {
    if (spacing == _spacing) return;
    _spacing = spacing;
    Changed();
}

void ImageText::SetAlignment(int alignment) {
    if (alignment == _alignment) return;
    _alignment = alignment;
    Changed();
}

void ImageText::SetAtlasBundlePath(std::string path) {
    // Writing the same path again does not retry an atlas that was not found before; that takes a
    // direct call of RefreshAtlas.
    if (path == _atlasBundlePath) return;
    _atlasBundlePath = std::move(path);
    RefreshAtlas();
}

void ImageText::Awake() {
    Image::Awake();
    RefreshAtlas();
}

void ImageText::RefreshAtlas() {
    // All three are dropped first, so that an early return below cannot leave textures of the
    // former atlas beside a new or missing one.
    _atlasDesc = nullptr;
    _mainTexture = nullptr;
    _alphaTexture = nullptr;
    if (_atlasBundlePath.empty()) return;
    UIAtlasDesc* atlas = GameClient::AssetManager::GetInstance().GetUIAtlasDesc(_atlasBundlePath, atlasAssetName);
    _atlasDesc = atlas;
    if (!atlas) return;
    engine::Texture2D* main = atlas->GetMainTexture();
    if (!main) return;
    _mainTexture = main;
    _alphaTexture = atlas->GetAlphaTexture(main->name());
    SetMaterialDirty();
}

engine::Texture* ImageText::mainTexture() const {
    if (_atlasDesc) return _mainTexture.Get();
    if (engine::Material* m = material())
        if (engine::Texture* t = m->mainTexture()) return t;
    return engine::Texture2D::whiteTexture();
}

void ImageText::UpdateMaterial() {
    Image::UpdateMaterial();
    // Set after the base refresh so that the atlas textures are the last ones written; without an
    // atlas both slots are given null.
    canvasRenderer().SetTexture(_mainTexture.Get());
    canvasRenderer().SetAlphaTexture(_alphaTexture.Get());
}

Vector2 ImageText::PreferredSize() const {
    UIAtlasDesc* atlas = _atlasDesc.Get();
    if (!atlas) return {0, 0};
    Vector2 size{0, 0};
    for (char16_t c : _text)
        if (Sprite* s = GlyphSprite(*atlas, _prefix, c)) {
            // The last glyph adds its spacing too: widths 10 and 12 with spacing 2 measure 26, not
            // 24. The height is that of the tallest glyph.
            size.x += s->rect().width + _spacing;
            size.y = std::max(size.y, s->rect().height);
        }
    return size;
}

float ImageText::preferredWidth() const { return PreferredSize().x; }

float ImageText::preferredHeight() const { return PreferredSize().y; }

Vector4 ImageText::GetDrawingDimensions(const Sprite* sprite, Vector2 start) {
    float w = sprite ? RoundHalfEven(sprite->rect().width) : 0;
    float h = sprite ? RoundHalfEven(sprite->rect().height) : 0;
    return {start.x, start.y, start.x + w, start.y + h};
}

void ImageText::CalcStartPos(Vector2& pos) const {
    engine::Rect r = GetPixelAdjustedRect();
    const Vector2 preferred = PreferredSize();  // one walk of the text for both sides
    float w = r.width, h = r.height, pw = preferred.x, ph = preferred.y;
    // With a rectangle 100 wide and a text measuring 26, centre starts at 37 and right at 74. A
    // text larger than the rectangle gives negative offsets and sticks out of it, as nothing is
    // clamped.
    float left = 0, centre = (w - pw) * 0.5f, right = w - pw;
    float upper = h - ph, middle = (h - ph) * 0.5f, lower = 0;
    switch (_alignment) {
        case 0: pos = {left, upper}; break;
        case 1: pos = {centre, upper}; break;
        case 2: pos = {right, upper}; break;
        case 3: pos = {left, middle}; break;
        case 4: pos = {centre, middle}; break;
        case 5: pos = {right, middle}; break;
        case 7: pos = {centre, lower}; break;
        case 8: pos = {right, lower}; break;
        default: pos = {left, lower}; break;  // 6, and every value out of range
    }
    // The offsets above count from the rectangle's lower left corner; adding that corner brings
    // them into local coordinates.
    pos = pos + Vector2{r.x, r.y};
}

void ImageText::OnPopulateMesh(engine::ui::VertexHelper& vh) {
    // Cleared before the early return, so that a text without atlas, prefix or characters leaves
    // no old quads.
    vh.Clear();
    UIAtlasDesc* atlas = _atlasDesc.Get();
    if (!atlas || _prefix.empty() || _text.empty()) return;
    Vector2 pos{0, 0};
    CalcStartPos(pos);
    const float baseY = pos.y;
    const engine::Color32 colour = engine::Color32::FromColor(color());
    int i = 0;
    for (char16_t c : _text) {
        Sprite* sprite = GlyphSprite(*atlas, _prefix, c);
        if (!sprite) continue;
        // Measured from baseY because pos.y takes over each glyph's own y below; using it here
        // would let centred glyphs sink one after another. With baseY 50, a glyph 20 high starts
        // at 40 and ends at 60.
        float y = _middleHeight ? baseY - 0.5f * sprite->rect().height : pos.y;
        Vector4 d = GetDrawingDimensions(sprite, {pos.x, y});
        pos = {d.z + _spacing, d.y};
        Vector4 uv = sprite->outerUV();
        // Lower left, upper left, upper right, lower right; each texture coordinate must stay
        // paired with its corner or the glyph is drawn flipped.
        const Vector2 corners[4][2] = {{{d.x, d.y}, {uv.x, uv.y}},
                                       {{d.x, d.w}, {uv.x, uv.w}},
                                       {{d.z, d.w}, {uv.z, uv.w}},
                                       {{d.z, d.y}, {uv.z, uv.y}}};
        for (const auto& [p, t] : corners) {
            Vertex = {p.x, p.y, 0};
            UV = t;
            vh.AddVert(Vertex, colour, UV);
        }
        vh.AddTriangle(i, i + 1, i + 2);
        vh.AddTriangle(i + 2, i + 3, i);
        // Counts only vertices really added: a skipped code unit must not advance it, or the later
        // triangles would point past their quads.
        i += 4;
    }
}
