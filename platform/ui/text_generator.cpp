#include "platform/ui/text_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace engine::ui {

namespace {
// Fractions of the pixel size above and below the baseline. They add up to 1, so a line of one
// size is exactly that many pixels tall.
constexpr float kAscent = 0.8f, kDescent = 0.2f;
constexpr size_t kMaxTagLength = 256;

// Tag and LineFeed have no advance and draw nothing. Quad marks only the first character of a
// placeholder tag; the rest of that tag is Tag.
enum class Kind { Glyph, Space, LineFeed, Tag, Quad };

struct Item {
    Kind kind;
    char16_t unit;  // the code unit of the text
    float advance;
    float size;   // pixel size in effect
    float quadH;  // the box height of a placeholder
    Color32 color;
};

// Surrogate halves are left out so that each counts as narrow and a pair together advances one
// full size. It also keeps the line breaker from splitting between the halves as if they were two
// wide characters.
bool IsWide(char16_t c) { return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF); }

// At size 20 a Latin letter advances 10, a wide character 20 and a tab 40.
float Advance(char16_t c, float size) {
    if (c == u'\t') return 2 * size;
    return IsWide(c) ? size : 0.5f * size;
}

// Gives an empty string when a code unit is above 0x7E; the parser then treats the tag as plain
// text, just as it does <>.
std::string Narrow(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c > 0x7E) return {};  // tags are plain ASCII
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// The whole string must be a finite number: "12px", "inf" and an empty value are refused. Negative
// numbers pass, so callers check the range themselves.
std::optional<float> Number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color32> ParseColor(std::string_view v) {
    if (!v.empty() && v[0] == '#') {
        std::string_view h = v.substr(1);
        if (h.size() != 6 && h.size() != 8) return std::nullopt;
        uint8_t b[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < h.size(); i += 2) {
            int hi = HexDigit(h[i]), lo = HexDigit(h[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            b[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return Color32{b[0], b[1], b[2], b[3]};
    }
    static const std::map<std::string_view, Color32> names = {
        {"aqua", {0, 255, 255, 255}},        {"black", {0, 0, 0, 255}},      {"blue", {0, 0, 255, 255}},
        {"brown", {165, 42, 42, 255}},       {"cyan", {0, 255, 255, 255}},   {"darkblue", {0, 0, 160, 255}},
        {"fuchsia", {255, 0, 255, 255}},     {"green", {0, 128, 0, 255}},    {"grey", {128, 128, 128, 255}},
        {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},     {"magenta", {255, 0, 255, 255}},
        {"maroon", {128, 0, 0, 255}},        {"navy", {0, 0, 128, 255}},     {"olive", {128, 128, 0, 255}},
        {"orange", {255, 165, 0, 255}},      {"purple", {128, 0, 128, 255}}, {"red", {255, 0, 0, 255}},
        {"silver", {192, 192, 192, 255}},    {"teal", {0, 128, 128, 255}},   {"white", {255, 255, 255, 255}},
        {"yellow", {255, 255, 0, 255}}};
    auto it = names.find(v);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// The state of the mark-up while the text is read: one stack per tag name.
struct MarkupState {
    // Counts are enough for these three, as they only decide whether a closing tag has something
    // to close. Colours and sizes need their values back, hence the stacks. Each name is tracked
    // apart, so tags of different names may overlap without nesting.
    int bold = 0, italic = 0, material = 0;
    std::vector<Color32> colors;
    std::vector<float> sizes;
    Color32 color(Color32 base) const { return colors.empty() ? base : colors.back(); }
    float size(float base) const { return sizes.empty() ? base : sizes.back(); }
};

// Both in layout pixels, already scaled.
struct QuadBox {
    float height, width;
};

// The box of an image placeholder from the attributes after "quad" (with or without the closing
// '/'): size (in font units, the current size by default) and width (a multiple of the size, 1 by
// default); height, x, y and material are taken and have no effect. None when the attributes
// are not that.
std::optional<QuadBox> ParseQuad(std::string_view attributes, float scale, float currentSize) {
    if (!attributes.empty() && attributes.back() == '/') attributes.remove_suffix(1);
    if (!attributes.empty() && attributes.front() != ' ') return std::nullopt;
    float size = currentSize, width = 1;
    while (!attributes.empty()) {
        while (!attributes.empty() && attributes.front() == ' ') attributes.remove_prefix(1);
        if (attributes.empty()) break;
        const size_t space = attributes.find(' ');
        const std::string_view attribute = attributes.substr(0, space);
        attributes = space == std::string_view::npos ? std::string_view{} : attributes.substr(space);
        const size_t eq = attribute.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = attribute.substr(0, eq);
        const auto value = Number(attribute.substr(eq + 1));
        if (!value) return std::nullopt;
        if (key == "size")
            size = *value * scale;
        else if (key == "width")
            width = *value;
        else if (key != "height" && key != "x" && key != "y" && key != "material")
            return std::nullopt;
    }
    if (size < 0 || width < 0) return std::nullopt;
    return QuadBox{size, size * width};
}

// Applies one tag (the text between < and >) to the state. False when it is not a tag.
bool ApplyTag(std::string_view tag, MarkupState& markup, float scale, float currentSize, std::optional<QuadBox>& quad) {
    if (tag == "b") return ++markup.bold, true;
    if (tag == "i") return ++markup.italic, true;
    if (tag == "/b") return markup.bold > 0 && (--markup.bold, true);
    if (tag == "/i") return markup.italic > 0 && (--markup.italic, true);
    if (tag == "/color") return !markup.colors.empty() && (markup.colors.pop_back(), true);
    if (tag == "/size") return !markup.sizes.empty() && (markup.sizes.pop_back(), true);
    if (tag == "/material") return markup.material > 0 && (--markup.material, true);
    if (tag.starts_with("color=")) {
        const auto color = ParseColor(tag.substr(6));
        if (!color) return false;
        markup.colors.push_back(*color);
        return true;
    }
    if (tag.starts_with("size=")) {
        const auto value = Number(tag.substr(5));
        if (!value || *value <= 0) return false;
        markup.sizes.push_back(*value * scale);
        return true;
    }
    if (tag.starts_with("material=")) {
        const auto value = Number(tag.substr(9));
        if (!value || *value < 0) return false;
        ++markup.material;
        return true;
    }
    if (tag.starts_with("quad")) {
        quad = ParseQuad(tag.substr(4), scale, currentSize);
        return quad.has_value();
    }
    return false;
}

// For each place in the text, the next place of `mark` at or after it (the text's length when
// there is none).
std::vector<uint32_t> NextPlaces(std::u16string_view text, char16_t mark) {
    std::vector<uint32_t> next(text.size() + 1, static_cast<uint32_t>(text.size()));
    for (size_t i = text.size(); i-- > 0;) next[i] = text[i] == mark ? static_cast<uint32_t>(i) : next[i + 1];
    return next;
}

// The items of one applied tag, '<' to '>': its characters take no room, and the first one of a
// placeholder tag is the placeholder's box.
void PushTagItems(std::vector<Item>& items, std::u16string_view tag, float size, Color32 color,
                  const std::optional<QuadBox>& quad) {
    for (size_t k = 0; k < tag.size(); ++k) {
        Item item{Kind::Tag, tag[k], 0, size, 0, color};
        if (k == 0 && quad) {
            item.kind = Kind::Quad;
            item.advance = quad->width;
            item.quadH = quad->height;
        }
        items.push_back(item);
    }
}

// One item per code unit, with the size and colour the mark-up gives it.
std::vector<Item> Parse(std::u16string_view text, const TextGenerationSettings& settings) {
    std::vector<Item> items;
    items.reserve(text.size());
    const size_t length = text.size();
    const float baseSize = settings.fontSize * settings.scaleFactor;
    const Color32 baseColor = Color32::FromColor(settings.color);
    MarkupState markup;
    // The next '>' and '<' from each place, so that every '<' is judged in constant time plus the
    // length of its own tag: the whole parse stays linear.
    std::vector<uint32_t> nextGt, nextLt;
    if (settings.richText) nextGt = NextPlaces(text, u'>'), nextLt = NextPlaces(text, u'<');
    size_t i = 0;
    while (i < length) {
        const char16_t unit = text[i];
        if (settings.richText && unit == u'<' && i + 1 < length) {
            const size_t end = nextGt[i + 1];
            if (end < length && nextLt[i + 1] > end && end - i <= kMaxTagLength) {
                std::string tag = Narrow(text.substr(i + 1, end - i - 1));
                std::optional<QuadBox> quad;
                const float sizeBefore = markup.size(baseSize);
                if (!tag.empty() && ApplyTag(tag, markup, settings.scaleFactor, sizeBefore, quad)) {
                    PushTagItems(items, text.substr(i, end - i + 1), sizeBefore, markup.color(baseColor), quad);
                    i = end + 1;
                    continue;
                }
            }
        }
        const float size = markup.size(baseSize);
        const Kind kind = unit == u'\n' ? Kind::LineFeed : (unit == u' ' || unit == u'\t') ? Kind::Space : Kind::Glyph;
        items.push_back(
            {kind, unit, kind == Kind::LineFeed ? 0.0f : Advance(unit, size), size, 0, markup.color(baseColor)});
        ++i;
    }
    return items;
}

// The glyphs go into the font's texture, one request per pixel size.
void RequestGlyphs(const std::vector<Item>& items, const TextGenerationSettings& settings) {
    std::map<int, std::u16string> bySize;
    for (const Item& item : items)
        if (item.kind == Kind::Glyph) bySize[static_cast<int>(std::lround(item.size))].push_back(item.unit);
    for (auto& [size, units] : bySize) settings.font->RequestCharactersInTexture(units, size, settings.fontStyle);
}

// The ink width runs from the line's start to its last glyph or placeholder. Leading and inner
// spaces count, trailing ones do not.
struct Line {
    size_t begin, end;  // items [begin, end)
    float inkWidth = 0;
    float ascent = 0, descent = 0;
};

std::vector<Line> BreakLines(const std::vector<Item>& items, const TextGenerationSettings& settings) {
    std::vector<Line> lines;
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap && settings.generationExtents.x > 0;
    const float limit = settings.generationExtents.x * settings.scaleFactor + 1e-3f;
    size_t begin = 0;
    float width = 0;
    bool hasInk = false;
    size_t breakAt = 0;  // the first item of a word that may start the next line; 0: none
    for (size_t idx = 0; idx < items.size(); ++idx) {
        const Item& item = items[idx];
        if (item.kind == Kind::LineFeed) {
            lines.push_back({begin, idx + 1});
            begin = idx + 1, width = 0, hasInk = false, breakAt = 0;
            continue;
        }
        if (item.kind == Kind::Tag) continue;
        if (item.kind == Kind::Space) {
            width += item.advance;
            breakAt = idx + 1;
            continue;
        }
        const bool wide = item.kind == Kind::Glyph && IsWide(item.unit);
        if (wide && idx > begin) breakAt = idx;  // wide characters break on either side
        if (wrap && hasInk && width + item.advance > limit) {
            const size_t next = breakAt > begin ? breakAt : idx;
            lines.push_back({begin, next});
            begin = next;
            width = 0;
            for (size_t k = begin; k < idx; ++k) width += items[k].advance;
            hasInk = width > 0;
            breakAt = 0;
        }
        width += item.advance;
        hasInk = true;
        if (wide) breakAt = idx + 1;
    }
    lines.push_back({begin, items.size()});
    return lines;
}

// Each line's ascent and descent, the largest of its items (a placeholder's box stands on the
// descent), and its ink width, to the end of its last glyph or placeholder. A line without items
// has the base size's.
void MeasureLines(std::vector<Line>& lines, const std::vector<Item>& items, float baseSize) {
    for (Line& line : lines) {
        if (line.begin == line.end) {
            line.ascent = kAscent * baseSize;
            line.descent = kDescent * baseSize;
            continue;
        }
        float width = 0;
        for (size_t k = line.begin; k < line.end; ++k) {
            const Item& item = items[k];
            const float ascent = item.kind == Kind::Quad ? item.quadH - kDescent * item.size : kAscent * item.size;
            line.ascent = std::max(line.ascent, ascent);
            line.descent = std::max(line.descent, kDescent * item.size);
            width += item.advance;
            if (item.kind == Kind::Glyph || item.kind == Kind::Quad) line.inkWidth = width;
        }
    }
}

// Vertical truncation drops the lines that do not fit the height entirely, and those after them.
// Returns the height of the lines kept: each starts its line height times the spacing below the
// one before, and the last one ends its own height below its top.
float KeepLinesThatFit(std::vector<Line>& lines, const TextGenerationSettings& settings) {
    const bool truncate = settings.verticalOverflow == VerticalWrapMode::Truncate;
    const float limit = settings.generationExtents.y * settings.scaleFactor + 1e-3f;
    size_t kept = 0;
    float height = 0, nextTop = 0;
    for (; kept < lines.size(); ++kept) {
        const float lineHeight = lines[kept].ascent + lines[kept].descent;
        const float bottom = nextTop + lineHeight;
        if (truncate && bottom > limit) break;
        height = bottom;
        nextTop += lineHeight * settings.lineSpacing;
    }
    lines.resize(kept);
    return height;
}

// Where the block of lines sits in the rectangle, in layout pixels relative to the pivot.
struct BlockFrame {
    float left, width;  // the rectangle's left edge and width
    float top;          // the top of the first line
    float anchorX;      // where a line sits across the width: 0 left, 0.5 centre, 1 right
};

BlockFrame PlaceBlock(const TextGenerationSettings& settings, float blockHeight) {
    const float width = settings.generationExtents.x * settings.scaleFactor;
    const float height = settings.generationExtents.y * settings.scaleFactor;
    const float rectTop = (1 - settings.pivot.y) * height;
    return {-settings.pivot.x * width, width, rectTop - (height - blockHeight) * (1 - AnchorY(settings.textAnchor)),
            AnchorX(settings.textAnchor)};
}

// What the layout writes: the generator's vertices, cursor positions and line entries.
struct Output {
    std::vector<UIVertex>& verts;
    std::vector<UICharInfo>& chars;
    std::vector<UILineInfo>& lines;
};

// The four corners of a box, top-left first and clockwise.
void AddBox(std::vector<UIVertex>& verts, float x0, float y0, float x1, float y1, Color32 color) {
    UIVertex vertex;
    vertex.color = color;
    vertex.position = {x0, y0, 0}, vertex.uv0 = {0, 1}, verts.push_back(vertex);
    vertex.position = {x1, y0, 0}, vertex.uv0 = {1, 1}, verts.push_back(vertex);
    vertex.position = {x1, y1, 0}, vertex.uv0 = {1, 0}, verts.push_back(vertex);
    vertex.position = {x0, y1, 0}, vertex.uv0 = {0, 0}, verts.push_back(vertex);
}

// A quad that is not drawn: all four corners at one point.
void AddDegenerate(std::vector<UIVertex>& verts, float x, float y, Color32 color) {
    UIVertex vertex;
    vertex.position = {x, y, 0};
    vertex.color = color;
    for (int k = 0; k < 4; ++k) verts.push_back(vertex);
}

// The quads and cursor positions of one line's items, from `x` on. Returns the x after them.
float WriteLine(const std::vector<Item>& items, const Line& line, float x, float lineTop, Output& out) {
    const float baseline = lineTop - line.ascent;
    for (size_t k = line.begin; k < line.end; ++k) {
        const Item& item = items[k];
        out.chars.push_back({{x, lineTop}, item.advance});
        switch (item.kind) {
            case Kind::Glyph:
            case Kind::Space:
                AddBox(out.verts, x, baseline + kAscent * item.size, x + item.advance, baseline - kDescent * item.size,
                       item.color);
                break;
            case Kind::Quad: {
                const float bottom = baseline - kDescent * item.size;
                AddBox(out.verts, x, bottom + item.quadH, x + item.advance, bottom, item.color);
                break;
            }
            case Kind::Tag:
            case Kind::LineFeed: AddDegenerate(out.verts, x, baseline, item.color); break;
        }
        x += item.advance;
    }
    return x;
}

struct InkSpan {
    float left = 0, right = 0;
};

// The lines, each aligned across the block and one below the other at the line spacing, then the
// end of the text: the cursor after the last character and a quad that is not drawn. Returns the
// span of the lines' ink.
InkSpan WriteLines(const std::vector<Item>& items, const std::vector<Line>& lines, const BlockFrame& block,
                   float spacing, Output out) {
    const size_t laidOut = lines.empty() ? 0 : lines.back().end;
    out.verts.reserve((laidOut + 1) * 4);
    out.chars.reserve(laidOut + 1);
    InkSpan ink;
    float lineTop = block.top;
    float endX = block.left + block.width * block.anchorX, endTop = block.top, endBaseline = block.top;
    for (size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        const float x = block.left + (block.width - line.inkWidth) * block.anchorX;
        if (index == 0 || x < ink.left) ink.left = x;
        if (index == 0 || x + line.inkWidth > ink.right) ink.right = x + line.inkWidth;
        out.lines.push_back(
            {static_cast<int>(line.begin), static_cast<int>(std::lround(line.ascent + line.descent)), lineTop, 0});
        endX = WriteLine(items, line, x, lineTop, out);
        endTop = lineTop, endBaseline = lineTop - line.ascent;
        lineTop -= (line.ascent + line.descent) * spacing;
    }
    out.chars.push_back({{endX, endTop}, 0});
    AddDegenerate(out.verts, endX, endBaseline, Color32{0, 0, 0, 0});
    return ink;
}
}  // namespace

// The old quads stay readable until the next Populate; only the shortcut is turned off.
void TextGenerator::Invalidate() { _valid = false; }

// The qualified name reaches the free function above; a plain call would find this method again.
float TextGenerator::Advance(char16_t c, float size) { return c == u'\n' ? 0.0f : ui::Advance(c, size); }

bool TextGenerator::Populate(std::u16string_view text, const TextGenerationSettings& settings) {
    // The validity flag is tested first because a new generator's empty text and default settings
    // could otherwise match without any layout having run.
    if (_valid && settings == _settings && text == _text) return settings.font != nullptr;
    _text.assign(text);
    _settings = settings;
    _valid = true;
    Layout(text, settings);
    return settings.font != nullptr;
}

// Measuring goes through Populate and so replaces this generator's quads and remembered settings;
// use a separate generator when the drawn layout must survive. The result is in layout pixels and
// leaves out trailing spaces. Truncation is off as well, since it could drop the longest line.
float TextGenerator::GetPreferredWidth(std::u16string_view text, TextGenerationSettings settings) {
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(text, settings);
    return _extents.width;
}

// Keeps the caller's wrap mode and width, as these decide the number of lines. The result is in
// layout pixels, and empty text measures one line of the base size.
float TextGenerator::GetPreferredHeight(std::u16string_view text, TextGenerationSettings settings) {
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(text, settings);
    return _extents.height;
}

void TextGenerator::Layout(std::u16string_view text, const TextGenerationSettings& settings) {
    _verts.clear();
    _chars.clear();
    _lines.clear();
    _extents = {};
    if (!settings.font) return;

    const std::vector<Item> items = Parse(text, settings);
    RequestGlyphs(items, settings);
    std::vector<Line> lines = BreakLines(items, settings);
    MeasureLines(lines, items, settings.fontSize * settings.scaleFactor);
    const float height = KeepLinesThatFit(lines, settings);
    const BlockFrame block = PlaceBlock(settings, height);
    const InkSpan ink = WriteLines(items, lines, block, settings.lineSpacing, {_verts, _chars, _lines});
    if (!lines.empty()) _extents = {ink.left, block.top - height, ink.right - ink.left, height};
}

}  // namespace engine::ui
