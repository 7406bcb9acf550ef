// Fuzz target of the text mark-up that chat text from other players carries. Each input is a
// UTF-8 text, as scripts write it:
//   - the three scanners give exactly the matches of the regular expressions they stand for
//     (checked against the standard library's on texts short enough for its backtracking);
//   - the rich text converts the text, lays it out and builds its mesh: every emoji key points
//     at its placeholder and every underline key at its coloured content in the converted text,
//     bars and boxes belong to spans, and a press reports a span's number or -1;
//   - the underline component takes the link mark-up out of a plain text: what stays has none,
//     and every link record lies inside it.
#include <regex>
#include <string>
#include <vector>

#include "assets/ui_atlas_desc.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/render/font.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/utf.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"
#include "ui/markup_scan.h"
#include "ui/text_underline.h"

namespace shellfuzz::markup {

namespace {

// The standard library's regular expressions backtrack, so only texts this short are compared.
constexpr size_t kMaxRegexText = 64;

struct Scene {
    engine::ManualClock clock{100.0};
    EmojiText* rich = nullptr;
    engine::ui::Text* plain = nullptr;
    TextUnderline* underline = nullptr;
    std::vector<int> pressed;
};

Scene& TheScene() {
    static Scene* scene = new Scene();  // lives as long as the process: its objects are the engine's
    return *scene;
}

engine::GameObject* MakeRect(const char* name, engine::Transform* parent, engine::Vector2 size) {
    auto* go = engine::GameObject::Create(name);
    auto* rt = go->ReplaceTransform<engine::ui::RectTransform>();
    rt->SetParent(parent, false);
    rt->SetSizeDelta(size);
    return go;
}

// An emoji atlas made in place: ids 1 to 3 with one, two and three frames, id 2 wider than high.
UIAtlasDesc* MakeAtlas() {
    auto* page = engine::Object::New<engine::Texture2D>("emoji", 128, 128);
    auto* alpha = engine::Object::New<engine::Texture2D>("emoji_alpha", 128, 128);
    UIAtlasDesc::SpriteList sprites;
    auto add = [&](const char* name, engine::Rect r) {
        sprites.push_back(engine::Object::New<engine::Sprite>(name, page, r, engine::Vector2{0.5f, 0.5f}));
    };
    add("@a0001_001", {0, 0, 32, 32});
    add("@a0002_001", {32, 0, 40, 20});
    add("@a0002_002", {32, 32, 40, 20});
    add("@a0003_001", {0, 64, 32, 32});
    add("@a0003_002", {32, 64, 32, 32});
    add("@a0003_003", {64, 64, 32, 32});
    return engine::Object::New<UIAtlasDesc>("ui_atlas_desc", std::move(sprites),
                                            std::vector<engine::Ref<engine::Texture2D>>{page, alpha},
                                            std::vector<UIAnimationInfo>{});
}

// A frame 0.3 s after the last: long enough for the rich text to hand its quads to the emoji
// child at every frame (it does so at most every 0.25 s).
void Frame() {
    Scene& s = TheScene();
    s.clock.Advance(0.3);
    engine::Player::Instance().RunFrame();
}

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::string Show(std::u16string_view text) { return "\"" + engine::ui::Utf16ToUtf8(text) + "\""; }

template <class Match>
std::vector<std::pair<size_t, size_t>> Spans(const std::vector<Match>& matches) {
    std::vector<std::pair<size_t, size_t>> out;
    for (const Match& m : matches) out.emplace_back(m.pos, m.len);
    return out;
}

std::vector<std::wsmatch> RegexMatches(const std::wstring& text, const std::wregex& re) {
    return {std::wsregex_iterator(text.begin(), text.end(), re), std::wsregex_iterator()};
}

void CheckScanners(std::u16string_view text) {
    if (text.size() > kMaxRegexText) {
        (void)FindEmojiCodes(text), (void)FindUnderlineTags(text), (void)FindLinkTags(text);
        return;
    }
    static const std::wregex emoji(LR"(\[[0-9]+\])");
    static const std::wregex under(LR"(<under=#[0-9a-f]{6}>([^\n]+?)</under>)");
    static const std::wregex link(LR"(<link color=#([\s\S]*?)>([\s\S]*?)(</link>))");
    const std::wstring wide = Wide(text);

    std::vector<std::pair<size_t, size_t>> want;
    for (const auto& m : RegexMatches(wide, emoji)) want.emplace_back(m.position(0), m.length(0));
    Check(Spans(FindEmojiCodes(text)) == want, "emoji codes of " + Show(text));

    want.clear();
    const std::vector<UnderlineMatch> spans = FindUnderlineTags(text);
    for (const auto& m : RegexMatches(wide, under)) want.emplace_back(m.position(0), m.length(0));
    Check(Spans(spans) == want, "underline spans of " + Show(text));
    for (const UnderlineMatch& m : spans) {
        const size_t slash = text.find(u"</", m.pos + 15);
        Check(m.contentEnd == slash && slash <= m.pos + m.len - 8, "the content end of a span in " + Show(text));
    }

    want.clear();
    std::vector<std::pair<size_t, size_t>> colours, texts, gotColours, gotTexts;
    for (const auto& m : RegexMatches(wide, link)) {
        want.emplace_back(m.position(0), m.length(0));
        colours.emplace_back(m.position(1), m.length(1));
        texts.emplace_back(m.position(2), m.length(2));
    }
    const std::vector<LinkMatch> links = FindLinkTags(text);
    for (const LinkMatch& m : links) {
        gotColours.emplace_back(m.colourPos, m.colourLen);
        gotTexts.emplace_back(m.textPos, m.textLen);
    }
    Check(Spans(links) == want && gotColours == colours && gotTexts == texts, "links of " + Show(text));
}

void CheckRichText(const std::u16string& text) {
    Scene& s = TheScene();
    EmojiText& rich = *s.rich;
    rich.SetText16(text);
    Check(rich.text16() == text, "the rich text does not read back as written");
    Frame();  // the layout and the mesh
    Frame();  // the emoji child's mesh
    const std::u16string& converted = rich.convertedText();
    for (const auto& [key, info] : rich.emojiDic()) {
        Check(key >= 0 && converted.compare(static_cast<size_t>(key), 6, u"<quad ") == 0,
              "emoji " + info.id + " is keyed at " + std::to_string(key) + ", not at its placeholder in " +
                  Show(converted) + " (from " + Show(text) + ")");
    }
    for (const auto& [key, span] : rich.underLineDic()) {
        const size_t k = static_cast<size_t>(key);
        Check(key >= 15 && converted.compare(k - 15, 8, u"<color=#") == 0 && converted[k - 1] == u'>' &&
                  converted.compare(k + static_cast<size_t>(span.length), 8, u"</color>") == 0,
              "a span is keyed at " + std::to_string(key) + ", not at its content in " + Show(converted));
    }
    const size_t spans = rich.underLineDic().size();
    Check(rich.hrefClickAreaList().size() <= spans, "more link areas than spans");
    for (const EmojiText::UnderLineInfo& bar : rich.underLineInfoList())
        Check(bar.index >= 0 && static_cast<size_t>(bar.index) < rich.vertexsList().size(), "a bar of no quad");

    // A press on each area's first box reports some span; a press far off reports none.
    const engine::Vector2 centre{640, 360};
    for (const auto& boxes : rich.hrefClickAreaList()) {
        if (boxes.empty()) continue;
        engine::ui::PointerEventData press(nullptr);
        press.position = centre + engine::Vector2{boxes.front().center.x, boxes.front().center.y};
        s.pressed.clear();
        rich.OnPointerDown(press);
        for (int n : s.pressed)
            Check(n >= 1 && static_cast<size_t>(n) <= spans, "a press reports link " + std::to_string(n));
    }
    engine::ui::PointerEventData away(nullptr);
    away.position = {-100000, -100000};
    s.pressed.clear();
    rich.OnPointerDown(away);
    rich.OnPointerClick(away);
    Check(s.pressed == std::vector<int>{} || s.pressed == std::vector<int>{-1}, "a press on no link reports one");
}

void CheckUnderline(const std::u16string& text) {
    Scene& s = TheScene();
    s.plain->SetText16(text);
    Frame();
    const std::u16string& shown = s.plain->text16();
    Check(FindLinkTags(shown).empty(), "link mark-up stays in " + Show(shown) + " (from " + Show(text) + ")");
    for (const TextUnderline::UnderlineInfo& info : s.underline->underlineList()) {
        if (!info.active) break;
        Check(0 <= info.startIdx && info.startIdx <= info.endIdx && static_cast<size_t>(info.endIdx) <= shown.size(),
              "a link record outside the text " + Show(shown));
    }
}

}  // namespace

void SetUp() {
    engine::Debug::SetLogEnabled(false);
    Scene& s = TheScene();
    engine::Time::SetClock(&s.clock);
    engine::Screen::SetResolution(1280, 720);
    auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::ui::Canvas>();
    auto* font = engine::Object::New<engine::Font>("Arial", 16);

    auto* richObject = MakeRect("rich", canvas->transform(), {300, 120});
    richObject->SetActive(false);
    s.rich = richObject->AddComponent<EmojiText>();
    s.rich->SetFont(font);
    s.rich->SetAtalsDesc(MakeAtlas());
    MakeRect("emoji", richObject->transform(), {10, 10})->AddComponent<EmojiTextModifyer>();
    richObject->SetActive(true);
    s.rich->RegisterClickHref(EmojiText::HrefCallback([](int n) { TheScene().pressed.push_back(n); }));

    auto* plainObject = MakeRect("plain", canvas->transform(), {300, 120});
    s.plain = plainObject->AddComponent<engine::ui::Text>();
    s.plain->SetFont(font);
    s.underline = plainObject->AddComponent<TextUnderline>();
    Frame();
}

void Run(const uint8_t* data, size_t size) {
    const std::u16string text = engine::ui::Utf8ToUtf16(AsText(data, size));
    CheckScanners(text);
    CheckRichText(text);
    CheckUnderline(text);
}

}  // namespace shellfuzz::markup
