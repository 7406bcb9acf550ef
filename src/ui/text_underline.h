// Link mark-up for a plain UI text on the same object: every <link color=#rrggbb>text</link>
// (the colour tag may span line feeds) becomes its bare text in the text itself, and a thin bar
// object in the link's colour is placed under it. A colour is read from its first six characters
// as three hexadecimal pairs; the alpha is always 1.
//
// The component acts on every change of its text's vertices while it is enabled: it takes the
// mark-up out (writing the shorter text back once), forces the canvas update so that the layout
// is current, and places the bars from the layout's cursor positions. Nested links come out one
// level at a time, up to kMaxLinkDepth levels; mark-up nested deeper stays as text. The text it
// wrote, laid out again, keeps its records and bars; a new text without link mark-up hides them.
// Records and bar objects ("underline0", "underline1", ...) are made on demand, reused by
// position and hidden, never destroyed, when a later text has fewer links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

class TextUnderline : public engine::MonoBehaviour {
public:
    // One link seen so far: its span in the displayed text [startIdx, endIdx), its colour, and its
    // bar (none until first placed). Only active records belong to the current text.
    struct UnderlineInfo {
        bool active = false;
        int startIdx = 0;
        int endIdx = 0;
        engine::Color color;
        engine::Ref<engine::GameObject> go;
    };

    const char* TypeName() const override { return "TextUnderline"; }

    // Link mark-up nested deeper than this many levels stays as text beyond them.
    static constexpr int kMaxLinkDepth = 8;

    // Vertical shift of every bar in layout pixels, and the bar height in local units.
    float offset = 0;
    float thick = 1;

    // PraseText, the forced update of all canvases, then RebuildUnderline; a call made while
    // one runs (by its own write-back or canvas update) does nothing.
    void OutOfDate();
    // Writes the text without link mark-up back into the text when that changes its length;
    // a new text without links hides the bars of the last one.
    void PraseText();
    // The input without link mark-up; the records of the links when there are any (with none,
    // the records stay as they are).
    std::u16string GetOutputText(const std::u16string& input);
    // Every record inactive, every bar hidden.
    void ResetUnderlines();
    // The colour of the first six characters, three hexadecimal pairs (each may have white space
    // around it); none when they are not that.
    static std::optional<engine::Color> HexToColor(std::u16string_view hex);
    // Places a bar under every active record, in order up to the first inactive one.
    void RebuildUnderline();

    const std::vector<UnderlineInfo>& underlineList() const { return _underlineList; }
    engine::ui::Text* text() const { return _text.Get(); }

protected:
    // Takes the text and its rectangle from its own object; the layout result is the text's own.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::ui::Text> _text;
    engine::Ref<engine::ui::RectTransform> _textRectTrans;
    std::u16string _textBuilder;
    std::vector<UnderlineInfo> _underlineList;
    uint64_t _callbackId = 0;
    bool _running = false;
    // The text as this component last left it, links taken out.
    std::optional<std::u16string> _shown;
};
