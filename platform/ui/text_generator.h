// The text layout service: lays a text out in a rectangle and gives its glyph quads, character
// cursor positions and lines.
//
// Sizes. The extents are the rectangle in local units; the layout works in layout pixels, the
// extents and sizes times the settings' scale factor, and so are its vertices.
//
// The metric. Every font has the same deterministic metric scaled by the pixel size s (the font
// size times the settings' scale factor, or a size tag's value times it): a code unit below
// U+2E80 advances 0.5 s, one from U+2E80 on (CJK, full-width) 1.0 s, each half of a surrogate pair
// 0.5 s, a tab 2 s, a line feed nothing. A glyph box reaches 0.8 s above the baseline and 0.2 s
// below it. A line is as tall as the largest ascent plus the largest descent on it; lines follow
// one another at that height times the line spacing.
//
// The vertex contract. `verts()` holds four vertices per laid-out code unit of the text, in text
// order, corners top-left, top-right, bottom-right, bottom-left, in layout pixels relative to the
// rectangle's pivot; then four more at the end of the text that are not drawn. Code unit k of the
// text is quad k (characters cut off by vertical truncation are not laid out, nor are those after
// them). Visible glyphs and spaces have their box; rich-text tag characters and line feeds have
// degenerate quads (all four corners at the cursor on the baseline). The image placeholder tag
// <quad size=S width=W/> reserves a box S high (in font units) and S x W wide, standing on the
// line's descent, as the quad of the tag's first character; its other characters are degenerate.
// `characters()` has one cursor position per laid-out code unit (x its left edge, y the top of its
// line) and one more one past the end; `lines()` one entry per line.
//
// Rich text (when enabled): <b>, <i>, <color=#rrggbb>, <color=#rrggbbaa>, <color=name>,
// <size=N>, <material=N> and their closing tags, and <quad .../>. The colour tag sets the vertex
// colour of the glyphs inside it; the size tag their size. A tag applies until its closing tag
// (which closes the innermost open tag of its name) or the end of the text; a closing tag with
// nothing to close, and anything else between < and >, is plain text. Parsing is linear in the
// length of the text.
//
// Wrapping (horizontal Wrap with a width): lines break before a word that would reach beyond the
// width, after the spaces that end the previous word; a word longer than a line breaks between
// characters. Vertical Truncate keeps only the lines that fit the height entirely.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/font.h"
#include "platform/ui/text_anchor.h"
#include "platform/ui/vertex_helper.h"

namespace engine::ui {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextGenerationSettings {
    Font* font = nullptr;
    Color color = Color::white();
    int fontSize = 14;
    float lineSpacing = 1;
    bool richText = true;
    float scaleFactor = 1;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    bool updateBounds = false;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    Vector2 generationExtents;
    Vector2 pivot{0.5f, 0.5f};
    bool generateOutOfBounds = false;
    bool operator==(const TextGenerationSettings&) const = default;
};

struct UICharInfo {
    Vector2 cursorPos;  // left edge, top of the line
    float charWidth = 0;
};

struct UILineInfo {
    int startCharIdx = 0;
    int height = 0;  // ascent plus descent, rounded
    float topY = 0;
    float leading = 0;
};

class TextGenerator {
public:
    // Lays the text out; the same text and settings as last time change nothing. False, with
    // nothing laid out, when the settings have no font.
    bool Populate(std::u16string_view text, const TextGenerationSettings& settings);
    // Forgets the last layout, so the next Populate lays out again (the font's glyphs moved).
    void Invalidate();

    // The width of the longest line, laid out without wrapping.
    float GetPreferredWidth(std::u16string_view text, TextGenerationSettings settings);
    // The height of the whole text at the settings' width, without truncation.
    float GetPreferredHeight(std::u16string_view text, TextGenerationSettings settings);

    const std::vector<UIVertex>& verts() const { return _verts; }
    const std::vector<UICharInfo>& characters() const { return _chars; }
    const std::vector<UILineInfo>& lines() const { return _lines; }
    int vertexCount() const { return static_cast<int>(_verts.size()); }
    int characterCount() const { return static_cast<int>(_chars.size()); }
    // The characters laid out, without the end position.
    int characterCountVisible() const { return _chars.empty() ? 0 : static_cast<int>(_chars.size()) - 1; }
    int lineCount() const { return static_cast<int>(_lines.size()); }
    // The box around the laid-out text, in layout pixels relative to the pivot.
    Rect rectExtents() const { return _extents; }

    // The metric's advance of one code unit at a pixel size.
    static float Advance(char16_t c, float size);

private:
    std::u16string _text;
    TextGenerationSettings _settings;
    bool _valid = false;
    std::vector<UIVertex> _verts;
    std::vector<UICharInfo> _chars;
    std::vector<UILineInfo> _lines;
    Rect _extents;
    void Layout(std::u16string_view text, const TextGenerationSettings& settings);
};

}  // namespace engine::ui
