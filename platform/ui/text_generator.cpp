/*
 * Turns a string and its settings into positioned quads, cursor positions and lines. Populate
 * skips the work when nothing changed; otherwise Layout parses the mark-up, asks the font for the
 * glyphs, breaks the lines, measures them, cuts off those that do not fit and emits the geometry
 * from top to bottom. Parsing yields exactly one item per UTF-16 code unit, so item, character and
 * quad indices all equal the text index, and lines are mere index ranges. Measuring must precede
 * emission, because alignment depends on each line's width and on the height of the kept block.
 */
#include "ui/text_generator.h"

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
    char16_t c;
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

// "#ff8000" gives 255, 128, 0 with alpha 255, since the alpha byte keeps its preset unless eight
// digits are given. Names match in lower case only, while hex digits may be either case. No result
// makes the whole tag plain text.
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
        {"aqua", {0, 255, 255, 255}},     {"black", {0, 0, 0, 255}},        {"blue", {0, 0, 255, 255}},
        {"brown", {165, 42, 42, 255}},    {"cyan", {0, 255, 255, 255}},     {"darkblue", {0, 0, 160, 255}},
        {"fuchsia", {255, 0, 255, 255}},  {"green", {0, 128, 0, 255}},      {"grey", {128, 128, 128, 255}},
        {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},    {"magenta", {255, 0, 255, 255}},
        {"maroon", {128, 0, 0, 255}},     {"navy", {0, 0, 128, 255}},       {"olive", {128, 128, 0, 255}},
        {"orange", {255, 165, 0, 255}},   {"purple", {128, 0, 128, 255}},   {"red", {255, 0, 0, 255}},
        {"silver", {192, 192, 192, 255}}, {"teal", {0, 128, 128, 255}},     {"white", {255, 255, 255, 255}},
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

// Applies one tag (the text between < and >) to the state. False when it is not a tag.
bool ApplyTag(std::string_view tag, MarkupState& st, float scale, float currentSize, std::optional<QuadBox>& quad) {
    // Each refusal in this function comes before any change to the state or to the placeholder, so
    // the parser can go on after false as if the tag had never been tried.
    if (tag == "b") return ++st.bold, true;
    if (tag == "i") return ++st.italic, true;
    // The comma makes the result true even when the count drops to 0; with nothing open, the test
    // on the left gives false and the count never goes negative.
    if (tag == "/b") return st.bold > 0 && (--st.bold, true);
    if (tag == "/i") return st.italic > 0 && (--st.italic, true);
    if (tag == "/color") return !st.colors.empty() && (st.colors.pop_back(), true);
    if (tag == "/size") return !st.sizes.empty() && (st.sizes.pop_back(), true);
    if (tag == "/material") return st.material > 0 && (--st.material, true);
    if (tag.starts_with("color=")) {
        auto c = ParseColor(tag.substr(6));
        if (!c) return false;
        st.colors.push_back(*c);
        return true;
    }
    if (tag.starts_with("size=")) {
        auto v = Number(tag.substr(5));
        if (!v || *v <= 0) return false;
        // Scaled here to match the base size, which is also in layout pixels: size=30 at scale 2
        // stores 60.
        st.sizes.push_back(*v * scale);
        return true;
    }
    if (tag.starts_with("material=")) {
        auto v = Number(tag.substr(9));
        if (!v || *v < 0) return false;
        ++st.material;
        return true;
    }
    if (tag.starts_with("quad")) {
        std::string_view rest = tag.substr(4);
        // Accepts the self-closing form. The blank that may stand before the slash is skipped in
        // the loop.
        if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
        if (!rest.empty() && rest.front() != ' ') return false;
        // Without a size the placeholder takes the text size in effect, already scaled. The width
        // is a ratio to the height: size=20 width=1.5 at scale 2 gives a box 40 high and 60 wide.
        float size = currentSize, width = 1;
        while (!rest.empty()) {
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            if (rest.empty()) break;
            size_t sp = rest.find(' ');
            std::string_view attr = rest.substr(0, sp);
            rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp);
            size_t eq = attr.find('=');
            if (eq == std::string_view::npos) return false;
            std::string_view key = attr.substr(0, eq);
            auto v = Number(attr.substr(eq + 1));
            // Holds for the keys without effect on the box too: a value that is not a number, like
            // an unknown key, turns the whole tag into plain text.
            if (!v) return false;
            if (key == "size") size = *v * scale;
            else if (key == "width") width = *v;
            else if (key != "height" && key != "x" && key != "y" && key != "material") return false;
        }
        if (size < 0 || width < 0) return false;
        quad = QuadBox{size, size * width};
        return true;
    }
    return false;
}

// Reads left to right, keeping the mark-up state, and gives each code unit the size and colour in
// effect there. Tag characters stay in the list to keep the indices aligned with the text.
std::vector<Item> Parse(std::u16string_view text, const TextGenerationSettings& s) {
    std::vector<Item> items;
    items.reserve(text.size());
    const size_t n = text.size();
    float base = s.fontSize * s.scaleFactor;
    Color32 baseColor = Color32::FromColor(s.color);
    MarkupState st;
    // The next '>' and '<' from each position, so that every '<' is judged in constant time
    // plus the length of its own tag: the whole parse stays linear.
    std::vector<uint32_t> nextGt, nextLt;
    if (s.richText) {
        // The value n means there is none further on; the extra last entry lets the backward loop
        // and lookups at i + 1 read one past the text.
        nextGt.assign(n + 1, static_cast<uint32_t>(n));
        nextLt.assign(n + 1, static_cast<uint32_t>(n));
        for (size_t i = n; i-- > 0;) {
            nextGt[i] = text[i] == u'>' ? static_cast<uint32_t>(i) : nextGt[i + 1];
            nextLt[i] = text[i] == u'<' ? static_cast<uint32_t>(i) : nextLt[i + 1];
        }
    }
    size_t i = 0;
    while (i < n) {
        char16_t c = text[i];
        if (s.richText && c == u'<' && i + 1 < n) {
            size_t end = nextGt[i + 1];
            // A second < before the > rules the first one out: in "a<b<i>" the < at 1 is plain
            // text and the one at 3 opens the tag. The length is measured from < to >, so at most
            // 255 code units lie between them.
            if (end < n && nextLt[i + 1] > end && end - i <= kMaxTagLength) {
                std::string tag = Narrow(text.substr(i + 1, end - i - 1));
                std::optional<QuadBox> quad;
                // Taken before the tag applies, so a size tag's own characters count towards the
                // line height with the old size, while their colour is the new one.
                float sizeBefore = st.size(base);
                if (!tag.empty() && ApplyTag(tag, st, s.scaleFactor, sizeBefore, quad)) {
                    Color32 col = st.color(baseColor);
                    for (size_t k = i; k <= end; ++k) {
                        Item it{Kind::Tag, text[k], 0, sizeBefore, 0, col};
                        if (k == i && quad) {
                            it.kind = Kind::Quad;
                            it.advance = quad->width;
                            it.quadH = quad->height;
                        }
                        items.push_back(it);
                    }
                    i = end + 1;
                    continue;
                }
            }
        }
        // Also reached by a < that opens no valid tag: only that one character is taken as a
        // glyph, and the text after it is read normally.
        float size = st.size(base);
        Kind kind = c == u'\n' ? Kind::LineFeed : (c == u' ' || c == u'\t') ? Kind::Space : Kind::Glyph;
        items.push_back({kind, c, kind == Kind::LineFeed ? 0.0f : Advance(c, size), size, 0, st.color(baseColor)});
        ++i;
    }
    return items;
}

// The ink width runs from the line's start to its last glyph or placeholder. Leading and inner
// spaces count, trailing ones do not.
struct Line {
    size_t begin, end;  // items [begin, end)
    float inkWidth = 0;
    float ascent = 0, descent = 0;
};

// Greedy, in one pass. The lines cover all items without gaps, and there is always at least one:
// empty text gives one empty line, and "a\n" gives [0,2) and [2,2). A line feed belongs to the
// line it ends.
std::vector<Line> BreakLines(const std::vector<Item>& items, const TextGenerationSettings& s) {
    std::vector<Line> lines;
    // A width of zero or less turns wrapping off rather than putting each character on its own
    // line.
    bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap && s.generationExtents.x > 0;
    // The small tolerance keeps a word that fits exactly from wrapping through rounding.
    float limit = s.generationExtents.x * s.scaleFactor + 1e-3f;
    size_t begin = 0;
    float width = 0;
    bool hasInk = false;
    size_t breakAt = 0;  // the first item of a word that may start the next line; 0: none
    for (size_t idx = 0; idx < items.size(); ++idx) {
        const Item& it = items[idx];
        if (it.kind == Kind::LineFeed) {
            lines.push_back({begin, idx + 1});
            begin = idx + 1, width = 0, hasInk = false, breakAt = 0;
            continue;
        }
        // Tags neither add width nor offer a break, so in "aa <b>bb" the tag moves down with the
        // word after it.
        if (it.kind == Kind::Tag) continue;
        // Spaces never start a new line themselves; they may run past the width and stay at the
        // end of their line.
        if (it.kind == Kind::Space) {
            width += it.advance;
            breakAt = idx + 1;
            continue;
        }
        bool wide = it.kind == Kind::Glyph && IsWide(it.c);
        if (wide && idx > begin) breakAt = idx;  // wide characters break on either side
        // Requiring ink first means each line takes at least one glyph however narrow the
        // rectangle is, so no empty lines arise. Example: width 30, advance 5, "aaa bbb". The last
        // b would reach 35, so the line ends at 4, after the space, and the two b's already passed
        // are measured again as 10 before the third makes it 15.
        if (wrap && hasInk && width + it.advance > limit) {
            size_t next = breakAt > begin ? breakAt : idx;
            lines.push_back({begin, next});
            begin = next;
            width = 0;
            for (size_t k = begin; k < idx; ++k) width += items[k].advance;
            hasInk = width > 0;
            breakAt = 0;
        }
        width += it.advance;
        hasInk = true;
        if (wide) breakAt = idx + 1;
    }
    lines.push_back({begin, items.size()});
    return lines;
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

// Clears the old results first, so a missing font leaves everything empty. With a font there is
// always at least the end position and its undrawn quad, even if no line fits.
void TextGenerator::Layout(std::u16string_view text, const TextGenerationSettings& s) {
    _verts.clear();
    _chars.clear();
    _lines.clear();
    _extents = {};
    if (!s.font) return;

    std::vector<Item> items = Parse(text, s);
    // The glyphs go into the font's texture, size by size.
    std::map<int, std::u16string> bySize;
    for (const Item& it : items)
        if (it.kind == Kind::Glyph) bySize[static_cast<int>(std::lround(it.size))].push_back(it.c);
    // One request per whole pixel size, so sizes 20 and 20.4 share one; the boxes keep the exact
    // size. Spaces are not requested, and glyphs on lines cut off below still are.
    for (auto& [size, chars] : bySize) s.font->RequestCharactersInTexture(chars, size, s.fontStyle);

    std::vector<Line> lines = BreakLines(items, s);
    float base = s.fontSize * s.scaleFactor;
    for (Line& l : lines) {
        float width = 0;
        // Stands only for a line without items, such as the one after a final line feed.
        l.ascent = kAscent * base;
        l.descent = kDescent * base;
        bool any = false;
        for (size_t k = l.begin; k < l.end; ++k) {
            const Item& it = items[k];
            if (!any) {  // the line's own sizes replace the base ones
                l.ascent = 0, l.descent = 0, any = true;
            }
            // A placeholder stands on the descent, so only the rest of its height is ascent: 40
            // high at text size 20 gives 36 above the baseline and 4 below, a line of 40.
            l.ascent = std::max(l.ascent, it.kind == Kind::Quad ? it.quadH - kDescent * it.size : kAscent * it.size);
            l.descent = std::max(l.descent, kDescent * it.size);
            width += it.advance;
            if (it.kind == Kind::Glyph || it.kind == Kind::Quad) l.inkWidth = width;
        }
    }

    // Lines that do not fit the height entirely are cut off when truncating.
    float spacing = s.lineSpacing;
    bool truncate = s.verticalOverflow == VerticalWrapMode::Truncate;
    float limit = s.generationExtents.y * s.scaleFactor + 1e-3f;
    size_t kept = 0;
    float height = 0, used = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        float h = lines[k].ascent + lines[k].descent;
        // Spacing counts between lines but not after the last. With lines of 10 and spacing 1.5
        // the totals are 10, 25 and 40, so a height of 30 keeps two lines and the block is 25
        // tall.
        float total = used + h;
        if (truncate && total > limit) break;
        height = total;
        used += h * spacing;
        kept = k + 1;
    }
    lines.resize(kept);

    float W = s.generationExtents.x * s.scaleFactor, H = s.generationExtents.y * s.scaleFactor;
    float left = -s.pivot.x * W, top = (1 - s.pivot.y) * H;
    // The free height is shared out by the anchor. With H 100, a centred pivot and a block of 20,
    // middle gives 50 - 80 * 0.5 = 10, so the block spans 10 to -10. A block taller than the
    // rectangle makes the share negative, and a middle anchor then overflows equally at both ends.
    float blockTop = top - (H - height) * (1 - AnchorY(s.textAnchor));
    float ax = AnchorX(s.textAnchor);

    auto degenerate = [this](float x, float y, Color32 c) {
        UIVertex v;
        v.position = {x, y, 0};
        v.color = c;
        for (int k = 0; k < 4; ++k) _verts.push_back(v);
    };
    auto box = [this](float x0, float y0, float x1, float y1, Color32 c) {
        UIVertex v;
        v.color = c;
        v.position = {x0, y0, 0}, v.uv0 = {0, 1}, _verts.push_back(v);
        v.position = {x1, y0, 0}, v.uv0 = {1, 1}, _verts.push_back(v);
        v.position = {x1, y1, 0}, v.uv0 = {1, 0}, _verts.push_back(v);
        v.position = {x0, y1, 0}, v.uv0 = {0, 0}, _verts.push_back(v);
    };

    size_t laidOut = lines.empty() ? 0 : lines.back().end;
    _verts.reserve((laidOut + 1) * 4);
    _chars.reserve(laidOut + 1);
    // These end values hold when no line was kept; the end cursor then sits at the anchor's place
    // across the width.
    float lineTop = blockTop, endX = left + W * ax, endTop = blockTop, endBase = blockTop;
    float minX = 0, maxX = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        // Aligned by ink width, so trailing spaces hang out past the right edge instead of pushing
        // right-aligned text inwards.
        float x = left + (W - l.inkWidth) * ax;
        float baseline = lineTop - l.ascent;
        if (li == 0 || x < minX) minX = x;
        if (li == 0 || x + l.inkWidth > maxX) maxX = x + l.inkWidth;
        _lines.push_back({static_cast<int>(l.begin), static_cast<int>(std::lround(l.ascent + l.descent)), lineTop, 0});
        for (size_t k = l.begin; k < l.end; ++k) {
            const Item& it = items[k];
            _chars.push_back({{x, lineTop}, it.advance});
            switch (it.kind) {
                case Kind::Glyph:
                case Kind::Space:
                    box(x, baseline + kAscent * it.size, x + it.advance, baseline - kDescent * it.size, it.color);
                    break;
                case Kind::Quad: {
                    // The box's top meets the line's top when the placeholder is the tallest item
                    // and no larger text deepens the descent.
                    float bottom = baseline - kDescent * it.size;
                    box(x, bottom + it.quadH, x + it.advance, bottom, it.color);
                    break;
                }
                case Kind::Tag:
                case Kind::LineFeed:
                    degenerate(x, baseline, it.color);
                    break;
            }
            x += it.advance;
        }
        endX = x, endTop = lineTop, endBase = baseline;
        // y grows upwards, so the next line lies lower.
        lineTop -= (l.ascent + l.descent) * spacing;
    }
    // One past the end: the cursor after the last character, and a quad that is not drawn.
    _chars.push_back({{endX, endTop}, 0});
    degenerate(endX, endBase, Color32{0, 0, 0, 0});
    // The rectangle starts at its lower left corner. With no line kept it stays zero.
    if (!lines.empty()) _extents = {minX, blockTop - height, maxX - minX, height};
}

}  // namespace engine::ui
