/*
 * Turns a string and its font settings into quads, and keeps texts up to date when a font rebuilds
 * its texture. Setters mark the text dirty, and OnPopulateMesh later generates the vertices and
 * scales them from pixels to canvas units. The tracker maps each font to the texts using it and
 * holds one listener for all of them. Tracking follows the enabled state, so each TrackText needs
 * an UntrackText with the same font.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_update_registry.h"
#include "platform/ui/set_if_changed.h"
#include "platform/ui/utf.h"

namespace engine::ui {

// --- font tracker ---

namespace {
// The font pointer serves only as a lookup key here and is not dereferenced. A listener of 0 means
// none is registered.
struct Tracker {
    std::map<Font*, std::vector<Ref<Text>>> texts;
    uint64_t listener = 0;
};
Tracker& T() {
    static Tracker t;
    return t;
}

void RebuildForFont(Font* f) {
    auto& t = T();
    auto it = t.texts.find(f);
    if (it == t.texts.end()) return;
    // Loops over a copy, since a text's reaction may track or untrack texts and so change the
    // stored list.
    for (auto& ref : std::vector(it->second))
        if (Text* text = ref.Get()) text->FontTextureChanged();
}
}  // namespace

// Reads the font from the text, so the new font must be stored before this call. A text already
// listed is not added again.
void FontUpdateTracker::TrackText(Text* text) {
    Font* f = text->font();
    if (!f) return;
    auto& t = T();
    if (t.texts.empty() && t.listener == 0) t.listener = Font::AddTextureRebuiltListener(RebuildForFont);
    auto& list = t.texts[f];
    std::erase_if(list, [](const Ref<Text>& r) { return !r; });
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

void FontUpdateTracker::UntrackText(Text* text, Font* font) {
    auto& t = T();
    auto it = t.texts.find(font);
    if (it == t.texts.end()) return;
    std::erase_if(it->second, [text](const Ref<Text>& r) { return !r || r.Get() == text; });
    // Empty font entries are erased so that an empty map means no text is left, which is the
    // signal to remove the listener.
    if (it->second.empty()) t.texts.erase(it);
    if (t.texts.empty() && t.listener != 0) {
        Font::RemoveTextureRebuiltListener(t.listener);
        t.listener = 0;
    }
}

size_t FontUpdateTracker::trackedCount() {
    size_t n = 0;
    for (auto& [f, list] : T().texts) n += list.size();
    return n;
}

// --- text ---

std::string Text::text() const { return Utf16ToUtf8(_text); }

void Text::SetText(std::string_view utf8) { SetText16(Utf8ToUtf16(utf8)); }

void Text::SetText16(std::u16string text) {
    if (SetIfChanged(_text, std::move(text))) Changed();
}

// These settings affect both the drawn quads and the preferred size, so both are marked.
void Text::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetFont(Font* f) {
    if (_font.Get() == f) return;
    if (_tracked) {
        // The old font's entry must go before the new font is stored and tracked. An inactive text
        // stays untracked until OnEnable.
        FontUpdateTracker::UntrackText(this, _trackedFont);
        _tracked = false;
    }
    _font = f;
    if (IsActive() && f) {
        FontUpdateTracker::TrackText(this);
        _trackedFont = f;
        _tracked = true;
    }
    SetAllDirty();
}

void Text::SetFontSize(int v) {
    if (SetIfChanged(_fontSize, v)) Changed();
}

void Text::SetFontStyle(FontStyle v) {
    if (SetIfChanged(_fontStyle, v)) Changed();
}

void Text::SetLineSpacing(float v) {
    if (SetIfChanged(_lineSpacing, v)) Changed();
}

void Text::SetSupportRichText(bool v) {
    if (SetIfChanged(_richText, v)) Changed();
}

void Text::SetAlignment(TextAnchor v) {
    if (SetIfChanged(_alignment, v)) Changed();
}

void Text::SetAlignByGeometry(bool v) {
    if (SetIfChanged(_alignByGeometry, v)) Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode v) {
    if (SetIfChanged(_hOverflow, v)) Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode v) {
    if (SetIfChanged(_vOverflow, v)) Changed();
}

// Gives the generator's pixels per canvas unit. Dynamic fonts follow the canvas scale; a fixed
// font is generated at its base size and scaled afterwards, so base size 32 shown at 16 gives 2
// and halves the positions.
float Text::pixelsPerUnit() const {
    Canvas* c = canvas();
    if (!c) return 1;
    Font* f = font();
    if (!f || f->dynamic()) return c->scaleFactor();
    if (_fontSize <= 0 || f->baseSize() <= 0) return 1;
    return static_cast<float>(f->baseSize()) / static_cast<float>(_fontSize);
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s;
    s.generationExtents = extents;
    Font* f = font();
    s.font = f;
    s.fontSize = (f && !f->dynamic()) ? f->baseSize() : _fontSize;
    s.scaleFactor = pixelsPerUnit();
    s.color = color();
    s.pivot = rectTransform() ? rectTransform()->pivot() : Vector2{0.5f, 0.5f};
    s.richText = _richText;
    s.lineSpacing = _lineSpacing;
    s.fontStyle = _fontStyle;
    s.textAnchor = _alignment;
    s.alignByGeometry = _alignByGeometry;
    s.updateBounds = false;
    s.horizontalOverflow = _hOverflow;
    s.verticalOverflow = _vOverflow;
    s.generateOutOfBounds = true;
    return s;
}

// The font's own texture comes first because the glyphs are drawn from it.
Texture* Text::mainTexture() const {
    if (Font* f = font())
        if (Material* m = f->material())
            if (Texture* t = m->mainTexture()) return t;
    if (Material* m = material())
        if (Texture* t = m->mainTexture()) return t;
    return Graphic::mainTexture();
}

float Text::preferredWidth() const {
    return _layoutGenerator.GetPreferredWidth(_text, GetGenerationSettings({0, 0})) / pixelsPerUnit();
}

float Text::preferredHeight() const {
    // Height depends on where lines wrap, so the current width is passed, whereas preferredWidth
    // passes none. The separate layout generator keeps measuring from replacing the vertices held
    // for drawing.
    return _layoutGenerator.GetPreferredHeight(_text, GetGenerationSettings({GetPixelAdjustedRect().width, 0})) /
           pixelsPerUnit();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    if (!font()) return;
    // A texture rebuild raised during generation would come back through FontTextureChanged and
    // discard the work in progress, so it is ignored until the mesh is done.
    _ignoreFontRebuilt = true;
    Rect r = rectTransform()->rect();
    TextGenerationSettings settings = GetGenerationSettings({r.width, r.height});
    _generator.Populate(_text, settings);
    const auto& verts = _generator.verts();
    float unitsPerPixel = 1 / pixelsPerUnit();
    // The subtraction is done on a signed value: an empty result gives -4 and the loop does not
    // run. Twelve vertices give 8, which is two quads.
    int count = static_cast<int>(verts.size()) - 4;  // the trailing quad is not drawn
    // Snap the text as a whole to screen pixels by its alignment's reference point.
    Rect pr = GetPixelAdjustedRect();
    Vector2 ref{pr.x + pr.width * AnchorX(_alignment), pr.y + pr.height * AnchorY(_alignment)};
    // One offset is shared by all vertices, so glyph spacing is unchanged. It is in canvas units
    // and is therefore added after the scaling.
    Vector2 offset = PixelAdjustPoint(ref) - ref;
    std::array<UIVertex, 4> quad;
    for (int i = 0; i < count; ++i) {
        UIVertex v = verts[i];
        v.position = v.position * unitsPerPixel;
        v.position.x += offset.x;
        v.position.y += offset.y;
        quad[i & 3] = v;
        if ((i & 3) == 3) vh.AddUIVertexQuad(quad);
    }
    _ignoreFontRebuilt = false;
}

void Text::OnEnable() {
    MaskableGraphic::OnEnable();
    // The font texture may have changed while this text was untracked, so earlier vertices cannot
    // be reused.
    _generator.Invalidate();
    if (Font* f = font(); f && !_tracked) {
        FontUpdateTracker::TrackText(this);
        _trackedFont = f;
        _tracked = true;
    }
}

void Text::OnDisable() {
    if (_tracked) {
        FontUpdateTracker::UntrackText(this, _trackedFont);
        _tracked = false;
    }
    MaskableGraphic::OnDisable();
}

void Text::FontTextureChanged() {
    if (IsDestroyed() || _ignoreFontRebuilt) return;
    // Invalidation comes before the active check, so an inactive text also drops its old vertices.
    // During a rebuild pass the geometry is redone at once instead of being marked for later.
    _generator.Invalidate();
    if (!IsActive()) return;
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

}  // namespace engine::ui
