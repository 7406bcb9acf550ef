// The UI text graphic. Its text is kept as UTF-16 code units (lengths, indices and mark-up
// positions count code units); the UTF-8 accessors convert at the border. The mesh is the text
// layout service's quads for the text laid out in the rectangle, scaled from layout pixels to
// local units (divided by pixelsPerUnit), without the trailing undrawn quad.
//
// While a text is enabled it listens for its font's glyph texture being rebuilt; the glyphs then
// moved, and the text lays out again (at once when the canvas pass is rebuilding, else at the
// next pass).
#pragma once

#include <string>
#include <string_view>

#include "platform/render/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/text_generator.h"

namespace engine::ui {

class Text : public MaskableGraphic, public ILayoutElement {
public:
    const char* TypeName() const override { return "Text"; }

    std::string text() const;
    virtual void SetText(std::string_view utf8);
    const std::u16string& text16() const { return _text; }
    virtual void SetText16(std::u16string text);

    Font* font() const { return _font.Get(); }
    void SetFont(Font* f);
    int fontSize() const { return _fontSize; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return _fontStyle; }
    void SetFontStyle(FontStyle s);
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float s);
    bool supportRichText() const { return _richText; }
    void SetSupportRichText(bool v);
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a);
    bool alignByGeometry() const { return _alignByGeometry; }
    void SetAlignByGeometry(bool v);
    HorizontalWrapMode horizontalOverflow() const { return _hOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return _vOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m);

    // The layout of the last mesh build, and the one that measures preferred sizes.
    TextGenerator& cachedTextGenerator() { return _generator; }
    TextGenerator& cachedTextGeneratorForLayout() { return _layoutGenerator; }
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    // Layout pixels per local unit: the canvas's scale factor for a dynamic font.
    float pixelsPerUnit() const;

    Texture* mainTexture() const override;
    void FontTextureChanged();

    // Layout: only the preferred sizes differ from a layout element's defaults.
    float preferredWidth() const override;
    float preferredHeight() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    void OnEnable() override;
    void OnDisable() override;
    // Stores the text and marks nothing: for subclasses that decide themselves what a change of
    // their text rebuilds.
    void StoreText16(std::u16string text) { _text = std::move(text); }
    // Subclasses that lay out themselves turn the rebuilt-font notice off meanwhile.
    void SetFontTextureRebuiltCallbackDisabled(bool v) { _ignoreFontRebuilt = v; }
    bool fontTextureRebuiltCallbackDisabled() const { return _ignoreFontRebuilt; }

private:
    std::u16string _text;
    Ref<Font> _font;
    int _fontSize = 14;
    FontStyle _fontStyle = FontStyle::Normal;
    float _lineSpacing = 1;
    bool _richText = true, _alignByGeometry = false;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode _hOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _vOverflow = VerticalWrapMode::Truncate;
    mutable TextGenerator _generator, _layoutGenerator;
    bool _ignoreFontRebuilt = false;
    bool _tracked = false;
    Font* _trackedFont = nullptr;  // the tracker's key; never followed
    void Changed();
};

// Texts by font, for the rebuilt-font notices. It listens to the fonts' process-wide event
// exactly while it tracks at least one text.
class FontUpdateTracker {
public:
    static void TrackText(Text* t);
    // `font` is the one the text was tracked under (it may be gone by now).
    static void UntrackText(Text* t, Font* font);
    static size_t trackedCount();
};

}  // namespace engine::ui
