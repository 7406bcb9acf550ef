#include "ui/text_underline.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/render/sprite.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/utf.h"
#include "ui/markup_scan.h"

namespace {
bool IsWhite(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// One pair read as a hexadecimal byte, white space around it allowed.
std::optional<int> HexPair(std::u16string_view pair) {
    while (!pair.empty() && IsWhite(pair.front())) pair.remove_prefix(1);
    while (!pair.empty() && IsWhite(pair.back())) pair.remove_suffix(1);
    if (pair.empty()) return std::nullopt;
    int v = 0;
    for (char16_t c : pair) {
        int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        // Two digits give 0 to 255: 7f is 7 * 16 + 15 = 127.
        v = v * 16 + d;
    }
    return v;
}

// The one sprite all bars show: the engine's white texture, whole, pivot at its centre.
engine::Sprite* BarSprite() {
    // Made on first use, and again if the sprite has been destroyed, since the Ref then reads as
    // empty.
    static engine::Ref<engine::Sprite> sprite;
    if (engine::Sprite* s = sprite.Get()) return s;
    engine::Texture2D* white = engine::Texture2D::whiteTexture();
    engine::Rect whole{0, 0, static_cast<float>(white->width()), static_cast<float>(white->height())};
    engine::Sprite* s = engine::Object::New<engine::Sprite>("underline", white, whole, engine::Vector2{0.5f, 0.5f});
    sprite = s;
    return s;
}
}  // namespace

void TextUnderline::Awake() {
    _text = GetComponent<engine::ui::Text>();
    if (engine::ui::Text* t = _text.Get()) _textRectTrans = t->rectTransform();
}

void TextUnderline::OnEnable() {
    engine::ui::Text* t = _text.Get();
    if (!t) return;
    // The callback holds a Ref, not a bare pointer, so a call that comes after this component is
    // destroyed does nothing.
    _callbackId = t->RegisterDirtyVerticesCallback([self = engine::Ref<TextUnderline>(this)] {
        if (TextUnderline* u = self.Get()) u->OutOfDate();
    });
}

void TextUnderline::OnDisable() {
    if (engine::ui::Text* t = _text.Get(); t && _callbackId) t->UnregisterDirtyVerticesCallback(_callbackId);
    _callbackId = 0;
}

void TextUnderline::OutOfDate() {
    // The write-back and the canvas update below mark the text's vertices again, which calls
    // this at once; the outer call does the whole work, so the inner ones do nothing. An object
    // on its way out (an effect beside the text, destroyed before this, marks the vertices once
    // more) gets no bars made under it: they would outlive it, hanging from a freed transform.
    if (_running || !engine::Object::IsAlive(gameObject())) return;
    _running = true;
    PraseText();
    engine::ui::Canvas::ForceUpdateCanvases();
    RebuildUnderline();
    _running = false;
}

void TextUnderline::PraseText() {
    engine::ui::Text* t = _text.Get();
    if (!t) return;
    const std::u16string& input = t->text16();
    // The text this component wrote, laid out again (a colour change, a resize): its links are
    // the ones already recorded, and mark-up left in it beyond the depth limit stays text.
    if (_shown && input == *_shown) return;
    std::u16string output = input;
    bool linked = false;
    // One level of nesting comes out per pass; the records are those of the last pass that
    // found links, which are the innermost ones taken out.
    for (int level = 0; level < kMaxLinkDepth; ++level) {
        std::u16string next = GetOutputText(output);
        if (next.size() == output.size()) break;
        output = std::move(next);
        linked = true;
    }
    // A new text without links (a recycled chat line) shows none of the last one's bars.
    if (!linked) ResetUnderlines();
    _shown = output;
    if (!input.empty() && output.size() != input.size()) t->SetText16(std::move(output));
}

// Reads the first six characters and ignores the rest: ff8000 gives red 1, green 128 / 255 (about
// 0.5) and blue 0, opaque.
std::optional<engine::Color> TextUnderline::HexToColor(std::u16string_view hex) {
    if (hex.size() < 6) return std::nullopt;
    auto r = HexPair(hex.substr(0, 2)), g = HexPair(hex.substr(2, 2)), b = HexPair(hex.substr(4, 2));
    if (!r || !g || !b) return std::nullopt;
    return engine::Color{*r / 255.0f, *g / 255.0f, *b / 255.0f, 1};
}

void TextUnderline::ResetUnderlines() {
    for (UnderlineInfo& info : _underlineList) {
        info.active = false;
        if (engine::GameObject* go = info.go.Get()) go->SetActive(false);
    }
}

std::u16string TextUnderline::GetOutputText(const std::u16string& input) {
    _textBuilder.clear();
    std::vector<LinkMatch> links = FindLinkTags(input);
    size_t last = 0;
    // Text without links keeps the recorded ranges: another pass over already stripped text finds
    // no tags and must not erase what the first pass found.
    if (!links.empty()) {
        ResetUnderlines();
        for (size_t n = 0; n < links.size(); ++n) {
            const LinkMatch& m = links[n];
            if (n == _underlineList.size()) _underlineList.emplace_back();
            UnderlineInfo& info = _underlineList[n];
            info.active = true;
            // Relies on the matches being in text order without overlap, as last is the end of the
            // previous one.
            _textBuilder.append(input, last, m.pos - last);
            info.startIdx = static_cast<int>(_textBuilder.size());
            _textBuilder.append(input, m.textPos, m.textLen);
            // One past the link's last character: a link text of three after two characters gives
            // 2 and 5.
            info.endIdx = info.startIdx + static_cast<int>(m.textLen);
            last = m.pos + m.len;
            std::u16string_view hex = std::u16string_view(input).substr(m.colourPos, m.colourLen);
            if (auto c = HexToColor(hex)) {
                info.color = *c;
            } else {
                // The link text is kept; only its colour is unknown.
                info.color = engine::Color::white();
                engine::Debug::LogError("TextUnderline: the link colour '" + engine::ui::Utf16ToUtf8(hex) +
                                        "' is not six hexadecimal digits; the bar is white");
            }
        }
    }
    _textBuilder.append(input, last);
    return _textBuilder;
}

void TextUnderline::RebuildUnderline() {
    engine::ui::Text* t = _text.Get();
    engine::ui::RectTransform* textRect = _textRectTrans.Get();
    if (!t || !textRect) return;
    engine::ui::TextGenerator& generator = t->cachedTextGenerator();
    const std::vector<engine::ui::UICharInfo>& chars = generator.characters();
    if (chars.empty() || generator.lines().empty()) return;
    engine::ui::Canvas* canvas = t->canvas();
    float factor = canvas ? canvas->scaleFactor() : 1;
    const float scale = factor != 0 ? 1 / factor : 1;
    const int count = static_cast<int>(chars.size());

    for (size_t j = 0; j < _underlineList.size(); ++j) {
        UnderlineInfo& info = _underlineList[j];
        if (!info.active) break;
        const int s = info.startIdx, e = info.endIdx;
        if (s < 0 || e < s || e >= count) {
            // The link lies beyond the laid-out characters (cut off by the rectangle): no bar.
            if (engine::GameObject* go = info.go.Get()) go->SetActive(false);
            continue;
        }
        engine::GameObject* go = info.go.Get();
        if (!go) {
            go = engine::GameObject::Create("underline" + std::to_string(j));
            auto* image = go->AddComponent<engine::ui::Image>();
            image->SetColor(info.color);
            image->SetSprite(BarSprite());
            go->transform()->SetParent(transform(), false);
            auto* rt = image->rectTransform();
            rt->SetAnchorMin(textRect->pivot());
            rt->SetAnchorMax(textRect->pivot());
            info.go = go;
        } else {
            go->SetActive(true);
            if (auto* image = go->GetComponent<engine::ui::Image>()) image->SetColor(info.color);
        }
        auto* rt = static_cast<engine::ui::RectTransform*>(go->transform());
        const int m = (s + e) / 2;
        rt->SetAnchoredPosition(
            {(chars[s].cursorPos.x + chars[e].cursorPos.x) * 0.5f * scale, (chars[m].cursorPos.y + offset) * scale});
        rt->SetSizeDelta({std::fabs(chars[s].cursorPos.x - chars[e].cursorPos.x) * scale, thick});
    }
}
