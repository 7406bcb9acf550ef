// The immediate-mode overlay: labels and buttons drawn by components' OnGUI, each frame anew, on
// top of everything. Nothing is rasterised; every pass records what it drew, so that tests (and
// tools) can read the labels and press the buttons.
//
// Coordinates are overlay pixels from the upper-left corner of the screen, y downwards. A button
// is pressed when a pointer goes down inside it and comes up inside it (both may happen in one
// frame); Button returns true in the pass of that release. The automatic layout (gui::layout)
// places items one below the other from the upper-left corner through the whole pass: a label
// is its text's width plus 4 by its font size plus 6, a button its text's width plus 12 by its
// font size plus 10, with 4 pixels between items. Text is measured by the text layout service's
// metric.
//
//   void OnGUI() override {
//       engine::gui::Label({0, Screen::height() - 50.0f, 100, 50}, "FPS: 30", _style);
//       if (engine::gui::layout::Button("Clear")) _entries.clear();
//   }
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/ui/text_anchor.h"

namespace engine::gui {

constexpr int kDefaultFontSize = 12;

struct GUIStyle {
    int fontSize = 0;                  // 0: kDefaultFontSize
    Color textColor = Color::white();  // the text's own colour
    bool background = false;           // whether a box is drawn behind the text
    ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
    bool wordWrap = false;
};

// The styles that calls without a style use.
struct GUISkin {
    GUIStyle label;
    GUIStyle button{0, Color::white(), true, ui::TextAnchor::MiddleCenter, false};
};
GUISkin& skin();

// The tint of everything drawn after; contentColor tints text, backgroundColor boxes.
Color color();
void SetColor(Color c);
Color contentColor();
void SetContentColor(Color c);
Color backgroundColor();
void SetBackgroundColor(Color c);

void Label(Rect position, std::string_view text);
void Label(Rect position, std::string_view text, const GUIStyle& style);
bool Button(Rect position, std::string_view text);
bool Button(Rect position, std::string_view text, const GUIStyle& style);

namespace layout {
void Label(std::string_view text);
void Label(std::string_view text, const GUIStyle& style);
bool Button(std::string_view text);
bool Button(std::string_view text, const GUIStyle& style);
void Space(float pixels);
}  // namespace layout

// One thing a pass drew.
struct DrawItem {
    enum class Kind { Label, Button };
    Kind kind;
    Rect rect;
    std::string text;
    int fontSize;
    Color color;  // the overlay tint when drawn
    Color contentColor;
    Color textColor;  // the style's text colour
    Color effectiveTextColor() const;
    bool pressed = false;  // a button pressed in this pass
};

class Recorder {
public:
    // What the pass of the current frame drew (after the frame: the last pass); empty when
    // nothing drew in it.
    static std::vector<DrawItem> Items();
    // The first item with exactly that text in the current pass, or null.
    static const DrawItem* Find(std::string_view text);
    static std::vector<std::string> Labels();
};

}  // namespace engine::gui
