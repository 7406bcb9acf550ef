/*
 * Draws overlay labels and buttons by adding records to one shared State. Drawing calls enter
 * through Pass, whose first call in a frame drops the previous frame's items and restarts the
 * button ids and layout position. A button tests the pointers at the moment of its call, then
 * records itself with the result. Ids follow call order, so a button must keep its place among the
 * buttons between the press and the release.
 */
#include "platform/ui/gui.h"

#include <cmath>

#include "platform/engine/application.h"
#include "platform/engine/instance_set.h"
#include "platform/engine/time.h"
#include "platform/ui/input_source.h"
#include "platform/ui/text_generator.h"
#include "platform/ui/utf.h"

namespace engine::gui {

namespace {
constexpr float kItemGap = 4;

// Skin, tints and hot outlive a pass; items, controls and layoutY start anew with each one.
struct State {
    GUISkin skin;
    Color color = Color::white(), content = Color::white(), background = Color::white();
    std::vector<DrawItem> items;
    int frame = -1;
    int controls = 0;  // control ids handed out in this pass
    int hot = 0;       // the button the pointer went down on, across frames
    float layoutY = 0;
};
State& S() { return InstanceSet::Get<State>(); }

// Starts a new pass at the first call of a frame.
State& Pass() {
    State& s = S();
    int frame = Time::frameCount();
    if (s.frame != frame) {
        s.frame = frame;
        s.items.clear();
        s.controls = 0;
        s.layoutY = 0;
    }
    return s;
}

int FontSize(const GUIStyle& st) { return st.fontSize > 0 ? st.fontSize : kDefaultFontSize; }

// Gives the width of the widest line, 0 for empty text; a newline ends a line and adds no width.
float TextWidth(std::string_view text, int fontSize) {
    float w = 0, line = 0;
    for (char16_t c : ui::Utf8ToUtf16(text)) {
        if (c == u'\n') {
            w = std::max(w, line);
            line = 0;
            continue;
        }
        line += ui::TextGenerator::Advance(c, static_cast<float>(fontSize));
    }
    return std::max(w, line);
}

// Tints and font size are stored as they stand now, so a later SetColor does not alter items
// already drawn.
void Record(DrawItem::Kind kind, Rect r, std::string_view text, const GUIStyle& st, bool pressed) {
    State& s = Pass();
    s.items.push_back({kind, r, std::string(text), FontSize(st), s.color, s.content, st.textColor, pressed});
}

// The right and lower edges are outside, so rectangles that touch share no point.
bool Inside(Rect r, Vector2 guiPoint) {
    return guiPoint.x >= r.x && guiPoint.x < r.x + r.width && guiPoint.y >= r.y && guiPoint.y < r.y + r.height;
}

// The button logic: a press inside makes it hot; a release inside while hot presses it.
bool ButtonPressed(int id, Rect r) {
    State& s = S();
    bool pressed = false;
    float height = static_cast<float>(Screen::height());
    for (const ui::PointerState& p : ui::Input::source().Frame().pointers) {
        // Pointer y runs upwards from the bottom: on a screen 600 high, y 590 becomes 10 here.
        Vector2 g{p.position.x, height - p.position.y};
        if (p.pressed && Inside(r, g)) s.hot = id;
        // Any release ends the hot state, but only one inside counts as a press.
        if (p.released && s.hot == id) {
            pressed = Inside(r, g);
            s.hot = 0;
        }
    }
    return pressed;
}
}  // namespace

Color DrawItem::effectiveTextColor() const {
    return {textColor.r * color.r * contentColor.r, textColor.g * color.g * contentColor.g,
            textColor.b * color.b * contentColor.b, textColor.a * color.a * contentColor.a};
}

GUISkin& skin() { return S().skin; }
Color color() { return S().color; }
void SetColor(Color c) { S().color = c; }
Color contentColor() { return S().content; }
void SetContentColor(Color c) { S().content = c; }
Color backgroundColor() { return S().background; }
void SetBackgroundColor(Color c) { S().background = c; }

void Label(Rect position, std::string_view text) { Label(position, text, S().skin.label); }

void Label(Rect position, std::string_view text, const GUIStyle& style) {
    Record(DrawItem::Kind::Label, position, text, style, false);
}

bool Button(Rect position, std::string_view text) { return Button(position, text, S().skin.button); }

bool Button(Rect position, std::string_view text, const GUIStyle& style) {
    State& s = Pass();
    // Ids start at 1, which leaves 0 to mean that no button is hot.
    int id = ++s.controls;
    bool pressed = ButtonPressed(id, position);
    Record(DrawItem::Kind::Button, position, text, style, pressed);
    return pressed;
}

namespace layout {

namespace {
// Two one-line labels at font size 12 are 18 high, so they land at y 0 and y 22.
Rect Next(float width, float height) {
    State& s = Pass();
    Rect r{0, s.layoutY, width, height};
    s.layoutY += height + kItemGap;
    return r;
}
}  // namespace

void Label(std::string_view text) { Label(text, S().skin.label); }

void Label(std::string_view text, const GUIStyle& style) {
    int size = FontSize(style);
    gui::Label(Next(TextWidth(text, size) + 4, static_cast<float>(size + 6)), text, style);
}

bool Button(std::string_view text) { return Button(text, S().skin.button); }

bool Button(std::string_view text, const GUIStyle& style) {
    int size = FontSize(style);
    return gui::Button(Next(TextWidth(text, size) + 12, static_cast<float>(size + 10)), text, style);
}

// Going through Pass matters when this is the frame's first call: the reset must come before the
// addition.
void Space(float pixels) { Pass().layoutY += pixels; }

}  // namespace layout

std::vector<DrawItem> Recorder::Items() {
    // Uses S, not Pass, so that reading never clears the items.
    State& s = S();
    if (s.frame != Time::frameCount()) return {};
    return s.items;
}

// The pointer leads into the live list, so use it before the next drawing call, which may move or
// clear the items.
const DrawItem* Recorder::Find(std::string_view text) {
    State& s = S();
    if (s.frame != Time::frameCount()) return nullptr;
    for (const auto& i : s.items)
        if (i.text == text) return &i;
    return nullptr;
}

std::vector<std::string> Recorder::Labels() {
    std::vector<std::string> out;
    for (const auto& i : Items())
        if (i.kind == DrawItem::Kind::Label) out.push_back(i.text);
    return out;
}

}  // namespace engine::gui
