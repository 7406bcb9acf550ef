// Text effects: link underlines, gradients, letter spacing, and images that follow their font's
// glyph texture.
#include "platform/engine/log.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/utf.h"
#include "ui/head_info_image.h"
#include "ui/text_gradient.h"
#include "ui/text_spacing.h"
#include "ui/text_underline.h"
#include "ui_text_fixture.h"

using namespace engine;

namespace {
struct TextEffectsTest : UiTextTest {
    void SetUp() override {
        UiTextTest::SetUp();
        font = Object::New<Font>("Arial", 16);
    }
    // A 400 x 100 text centred on a canvas, font size 20 (glyphs 10 wide), upper left: the first
    // character's cursor is at (-200, 50).
    ui::Text* MakeText(const char* name = "label") {
        if (!canvas) canvas = MakeCanvas();
        auto* t = MakeRect(name, canvas->transform(), {400, 100})->AddComponent<ui::Text>();
        t->SetFont(font);
        t->SetFontSize(20);
        return t;
    }
    static GameObject* Bar(const ui::Text* t, int j) {
        for (int i = 0; i < t->transform()->childCount(); ++i)
            if (GameObject* go = t->transform()->GetChild(i)->gameObject();
                go->name() == "underline" + std::to_string(j))
                return go;
        return nullptr;
    }
    static ui::RectTransform* RT(GameObject* go) { return static_cast<ui::RectTransform*>(go->transform()); }
    // Every vertex's x of the graphic's mesh.
    static std::vector<float> Xs(const ui::Graphic& g) {
        std::vector<float> xs;
        for (auto& v : g.canvasRenderer().vertices()) xs.push_back(v.position.x);
        return xs;
    }

    ui::Canvas* canvas = nullptr;
    Font* font = nullptr;
};
}  // namespace

TEST_F(TextEffectsTest, LinksBecomeTheirTextWithABarInTheirColourUnderEach) {
    ui::Text* t = MakeText();
    auto* u = t->gameObject()->AddComponent<TextUnderline>();
    t->SetText("<link color=#ff0000>ab</link><link color=#00ff00ff>cd</link>");
    // The markup is taken out and the bars are placed inside SetText, so everything below is read
    // without running a frame.
    EXPECT_EQ(t->text(), "abcd");
    ASSERT_EQ(u->underlineList().size(), 2u);
    // Indices count characters of the text without its markup, and the end is one past the last:
    // "ab" is 0 to 2 and "cd" is 2 to 4.
    EXPECT_EQ(u->underlineList()[0].startIdx, 0);
    EXPECT_EQ(u->underlineList()[0].endIdx, 2);
    EXPECT_EQ(u->underlineList()[1].startIdx, 2);
    EXPECT_EQ(u->underlineList()[1].endIdx, 4);
    EXPECT_EQ(u->underlineList()[1].color, (Color{0, 1, 0, 1}));  // the alpha pair does not count

    GameObject* b0 = Bar(t, 0);
    GameObject* b1 = Bar(t, 1);
    ASSERT_NE(b0, nullptr);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b0->GetComponent<ui::Image>()->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(b0->GetComponent<ui::Image>()->sprite()->texture(), Texture2D::whiteTexture());
    // Both anchors sit at the text's pivot, which makes a bar's anchored position a point in the
    // text's own coordinates.
    EXPECT_EQ(RT(b0)->anchorMin(), t->rectTransform()->pivot());
    EXPECT_EQ(RT(b0)->anchorMax(), t->rectTransform()->pivot());
    // Centred under its characters on the top of their line, one unit thick.
    EXPECT_EQ(RT(b0)->anchoredPosition(), (Vector2{-190, 50}));
    EXPECT_EQ(RT(b0)->sizeDelta(), (Vector2{20, 1}));
    EXPECT_EQ(RT(b1)->anchoredPosition(), (Vector2{-170, 50}));

    // These are plain fields that move nothing by themselves; the next SetText applies them. The
    // single x spans -200 to -190, giving the middle -195, and the line top 50 with the offset -12
    // gives 38. The same bar object is used again.
    u->offset = -12;
    u->thick = 2;
    t->SetText("<link color=#0000ff>x</link> y");
    EXPECT_EQ(RT(b0)->anchoredPosition(), (Vector2{-195, 38}));
    EXPECT_EQ(RT(b0)->sizeDelta(), (Vector2{10, 2}));
}

TEST_F(TextEffectsTest, FewerLinksHideTheSpareBarsAndATextWithoutLinksKeepsThem) {
    ui::Text* t = MakeText();
    auto* u = t->gameObject()->AddComponent<TextUnderline>();
    t->SetText("<link color=#ff0000>a</link> <link color=#ff0000>b</link> <link color=#ff0000>c</link>");
    for (int j = 0; j < 3; ++j) ASSERT_NE(Bar(t, j), nullptr);
    t->SetText("xy <link color=#00ff00>z</link>");
    EXPECT_TRUE(Bar(t, 0)->activeSelf());
    EXPECT_FALSE(Bar(t, 1)->activeSelf());
    EXPECT_FALSE(Bar(t, 2)->activeSelf());
    EXPECT_EQ(RT(Bar(t, 0))->anchoredPosition(), (Vector2{-165, 50}));
    EXPECT_EQ(Bar(t, 0)->GetComponent<ui::Image>()->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(u->underlineList().size(), 3u);  // records are kept for reuse

    // A re-layout of the same text (a colour change, a resize) keeps the bar under its link.
    t->SetColor({1, 1, 0, 1});
    t->rectTransform()->SetSizeDelta({420, 100});
    Step();
    EXPECT_TRUE(u->underlineList()[0].active);
    EXPECT_TRUE(Bar(t, 0)->activeSelf());
    EXPECT_EQ(RT(Bar(t, 0))->anchoredPosition(), (Vector2{-175, 50}));

    // A new text without links (a recycled chat line) shows no bar of the old one.
    t->SetText("no links here");
    Step();
    EXPECT_FALSE(u->underlineList()[0].active);
    EXPECT_FALSE(Bar(t, 0)->activeSelf());
}

TEST_F(TextEffectsTest, NestedLinksAreTakenOutLevelByLevelAndDeepNestingStaysText) {
    ui::Text* t = MakeText();
    auto* u = t->gameObject()->AddComponent<TextUnderline>();
    int rebuilds = 0;
    t->RegisterDirtyVerticesCallback([&] { ++rebuilds; });
    t->SetText("<link color=#ff0000><link color=#00ff00>ab</link></link>!");
    EXPECT_EQ(t->text(), "ab!");
    ASSERT_TRUE(u->underlineList()[0].active);
    EXPECT_EQ(u->underlineList()[0].color, (Color{0, 1, 0, 1}));  // the innermost link's
    EXPECT_EQ(u->underlineList()[0].endIdx, 2);
    EXPECT_EQ(rebuilds, 2);  // the text as set, and once more as written back

    // Chat text nested thousands deep: the outer levels come out, the rest stays as text, and
    // the stack stays flat.
    const int depth = 5000;
    std::string open, close;
    for (int i = 0; i < depth; ++i) open += "<link color=#0000ff>", close += "</link>";
    t->SetText(open + "x" + close);
    const std::string shown = t->text();
    const int left = TextUnderline::kMaxLinkDepth;
    EXPECT_EQ(shown.size(), open.size() + 1 + close.size() - left * std::string("<link color=#0000ff></link>").size());
    EXPECT_TRUE(shown.starts_with("<link color=#0000ff>"));
    EXPECT_TRUE(u->underlineList()[0].active);
    // Laid out again, it is not taken apart further.
    t->SetColor({0, 0, 0, 1});
    Step();
    EXPECT_EQ(t->text(), shown);
}

// A chat line destroyed or hidden with a mesh effect after its underlines: the effect going away
// marks the text's vertices once more, and no bar may be made under the object on its way out
// (it would outlive its parent and hang from a freed transform).
TEST_F(TextEffectsTest, ALinkedTextGoingAwayWithAnEffectMakesNoBarUnderIt) {
    auto bars = [] {
        int n = 0;
        for (GameObject* go : GameObject::All())
            if (!go->IsDestroyed() && go->name().starts_with("underline")) ++n;
        return n;
    };
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        ui::Text* t = MakeText();
        t->gameObject()->AddComponent<TextUnderline>();
        t->gameObject()->AddComponent<TextSpacing>()->SetTextSpacing(2);
        t->SetText("<link color=#ff0000>ab</link>cd");
        Step();
        ASSERT_EQ(bars(), 1);
        if (destroy) {
            Object::DestroyImmediate(t->gameObject());
            EXPECT_EQ(bars(), 0);
        } else {
            GameObject* bar = Bar(t, 0);
            t->gameObject()->SetActive(false);
            EXPECT_EQ(Bar(t, 0), bar) << "a second bar was made while the text was hidden";
            Object::DestroyImmediate(t->gameObject());
        }
        Step();
    }
}

TEST_F(TextEffectsTest, LinkColoursAreThreeHexPairsAndABadOneKeepsTheLinkText) {
    struct Case {
        std::u16string hex;
        std::optional<Color> colour;
    };
    // Characters after the sixth are ignored. A blank in front of a digit is accepted within a
    // pair, so " f" is 15, but a pair of two blanks has no digit and fails. Too few characters or
    // a letter outside the hex digits fail as well.
    const Case cases[] = {{u"ff0000", Color{1, 0, 0, 1}},
                          {u"00FF00aa", Color{0, 1, 0, 1}},
                          {u" f0a0b", Color{15 / 255.f, 10 / 255.f, 11 / 255.f, 1}},
                          {u"ff00", std::nullopt},
                          {u"xyz123", std::nullopt},
                          {u"  ffff", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(TextUnderline::HexToColor(c.hex), c.colour) << ui::Utf16ToUtf8(c.hex);

    ui::Text* t = MakeText();
    auto* u = t->gameObject()->AddComponent<TextUnderline>();
    t->SetText("<link color=#red>go</link>");
    EXPECT_EQ(t->text(), "go");
    // The three letters "red" do not make three pairs, so the link keeps its text, its record
    // falls back to white and the error quotes the rejected value.
    EXPECT_EQ(u->underlineList()[0].color, Color::white());
    EXPECT_TRUE(Logged(LogType::Error, "'red'"));
}

TEST_F(TextEffectsTest, GradientColoursEveryGlyphOnItsOwn) {
    ui::Text* t = MakeText();
    auto* g = t->gameObject()->AddComponent<TextGradient>();
    const Color32 src{255, 0, 0, 255}, dst{0, 0, 255, 255}, white{255, 255, 255, 255};
    g->colorSrc = src.ToColor();
    g->colorDst = dst.ToColor();
    t->SetText("abc");
    struct Case {
        TextGradient::GradientDir dir;
        std::array<Color32, 6> corners;  // TL, TR, BR, BR, BL, TL
    };
    const Case cases[] = {{TextGradient::GradientDir::HOR, {src, dst, dst, dst, src, src}},
                          {TextGradient::GradientDir::VER, {src, src, dst, dst, dst, src}},
                          {static_cast<TextGradient::GradientDir>(2), {white, white, white, white, white, white}}};
    for (const Case& c : cases) {
        g->gradientDir = c.dir;
        t->SetVerticesDirty();
        Step();
        const auto& v = t->canvasRenderer().vertices();
        ASSERT_EQ(v.size(), 18u);
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_EQ(v[i].color, c.corners[i % 6]) << static_cast<int>(c.dir) << " " << i;
    }
    // Only whole groups of six are glyphs: a short last group keeps its colours.
    std::vector<ui::UIVertex> list(8);
    g->gradientDir = TextGradient::GradientDir::HOR;
    g->ModifyVertices(list);
    EXPECT_EQ(list[5].color, src);
    EXPECT_EQ(list[6].color, white);
    EXPECT_EQ(list[7].color, white);
}

// A gradient (or the engine's outline) before the spacing leaves the mesh as a triangle list of
// six vertices per glyph: the spacing moves each glyph's six together.
TEST_F(TextEffectsTest, SpacingAfterAnEffectThatLeftATriangleListMovesWholeGlyphs) {
    ui::Text* t = MakeText();
    t->gameObject()->AddComponent<TextGradient>();
    auto* s = t->gameObject()->AddComponent<TextSpacing>();
    s->SetTextSpacing(2);
    t->SetText("ab\ncd");
    s->SetEnabled(false);
    Step();
    const std::vector<ui::UIVertex> plain = t->canvasRenderer().vertices();
    s->SetEnabled(true);
    Step();
    const auto& spaced = t->canvasRenderer().vertices();
    ASSERT_EQ(spaced.size(), 30u);
    const float shift[] = {0, 2, 4, 0, 2};
    for (size_t i = 0; i < spaced.size(); ++i) {
        EXPECT_FLOAT_EQ(spaced[i].position.x - plain[i].position.x, shift[i / 6]) << i;
        EXPECT_EQ(spaced[i].position.y, plain[i].position.y) << i;
        EXPECT_EQ(spaced[i].color, plain[i].color) << i;
    }
}

TEST_F(TextEffectsTest, SpacingMovesEachCharacterByItsPlaceInItsLine) {
    struct Case {
        const char* text;
        float spacing;
        std::vector<float> shift;  // per quad
    };
    const Case cases[] = {{"ab\ncd", 2, {0, 2, 4, 0, 2}}, {"abc", 3, {0, 3, 6}}};
    for (const Case& c : cases) {
        ui::Text* t = MakeText(c.text);
        auto* s = t->gameObject()->AddComponent<TextSpacing>();
        s->SetTextSpacing(c.spacing);
        t->SetText(c.text);
        s->SetEnabled(false);
        Step();
        std::vector<float> plain = Xs(*t);
        s->SetEnabled(true);
        Step();
        std::vector<float> spaced = Xs(*t);
        ASSERT_EQ(spaced.size(), 4 * c.shift.size()) << c.text;
        for (size_t i = 0; i < spaced.size(); ++i)
            EXPECT_FLOAT_EQ(spaced[i] - plain[i], c.shift[i / 4]) << c.text << " " << i;
    }
    EXPECT_EQ(TextSpacing::Line(6, 3).EndVertexIndex(), 23);
    EXPECT_EQ(TextSpacing::Line(6, 3).VertexCount(), 18);
}

TEST_F(TextEffectsTest, SpacingWithoutATextLogsAndChangesNothing) {
    auto* canvas = MakeCanvas();
    auto* image = MakeRect("img", canvas->transform(), {10, 10})->AddComponent<ui::Image>();
    image->gameObject()->AddComponent<TextSpacing>();
    Step();
    EXPECT_TRUE(Logged(LogType::Error, "Missing Text component"));
    EXPECT_EQ(Xs(*image), (std::vector<float>{-5, -5, 5, 5}));
}

TEST_F(TextEffectsTest, FontImagesHoldOneSubscriptionWhileAnyIsTrackedAndRedrawOnARebuild) {
    auto* canvas = MakeCanvas();
    auto* glyphs = Object::New<Texture2D>("glyphs", 256, 256);
    auto* material = Object::New<Material>("font", ui::Graphic::defaultGraphicMaterial()->shader());
    material->SetMainTexture(glyphs);
    font->SetMaterial(material);
    auto make = [&](const char* name) {
        auto* go = MakeRect(name, canvas->transform(), {10, 10});
        // The object is inactive while the component is added, so the font is already set when
        // activation enables the image and it registers with the tracker.
        go->SetActive(false);
        auto* image = go->AddComponent<HeadInfoImage>();
        image->SetFont(font);
        go->SetActive(true);
        return image;
    };
    // The count covers the whole process, so the test compares with this starting value instead of
    // assuming zero.
    const size_t listeners = Font::textureRebuiltListenerCount();
    HeadInfoImage* a = make("a");
    HeadInfoImage* b = make("b");
    EXPECT_EQ(Font::textureRebuiltListenerCount(), listeners + 1);
    EXPECT_EQ(FontUpdateTrackerForImage::trackedCount(), 2u);
    EXPECT_EQ(a->mainTexture(), glyphs);

    // The frame draws both images and clears their dirty flags; otherwise the flags checked after
    // the rebuild would prove nothing.
    Step();
    EXPECT_FALSE(a->verticesDirty());
    std::u16string many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 400; ++c) many.push_back(c);
    font->RequestCharactersInTexture(many);  // does not fit: the glyph texture is rebuilt
    EXPECT_TRUE(a->verticesDirty());
    EXPECT_TRUE(b->verticesDirty());

    a->SetEnabled(false);
    // One image is still tracked, so the shared subscription has to stay until that one leaves as
    // well.
    EXPECT_TRUE(FontUpdateTrackerForImage::subscribed());
    // A new font while enabled: the image leaves under the font it was tracked under.
    b->SetFont(Object::New<Font>("Other", 16));
    b->SetEnabled(false);
    EXPECT_FALSE(FontUpdateTrackerForImage::subscribed());
    EXPECT_EQ(Font::textureRebuiltListenerCount(), listeners);
    EXPECT_EQ(FontUpdateTrackerForImage::trackedCount(), 0u);
}
