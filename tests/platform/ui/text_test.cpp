#include "platform/ui/text.h"
#include "common/utf8_cases.h"
#include "platform/ui/text_generator.h"
#include "platform/ui/utf.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {
struct TextTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        font = Object::New<Font>("Arial", 16);
    }
    TextGenerationSettings Settings(Vector2 extents, TextAnchor anchor = TextAnchor::UpperLeft) {
        TextGenerationSettings s;
        s.font = font;
        s.fontSize = 20;
        s.generationExtents = extents;
        s.pivot = {0, 1};  // origin at the upper-left corner: x grows right, y goes down
        s.textAnchor = anchor;
        return s;
    }
    // The corners of quad k.
    static std::array<Vector3, 4> Quad(const TextGenerator& g, int k) {
        return {g.verts()[4 * k].position, g.verts()[4 * k + 1].position, g.verts()[4 * k + 2].position,
                g.verts()[4 * k + 3].position};
    }
    static bool Degenerate(const std::array<Vector3, 4>& q) { return q[0] == q[1] && q[1] == q[2] && q[2] == q[3]; }
    Font* font = nullptr;
};
}  // namespace

TEST_F(TextTest, EveryCodeUnitHasAQuadCornersTopLeftClockwiseAndOneUndrawnQuadFollows) {
    TextGenerator g;
    std::u16string text = u"ab\ncd";
    ASSERT_TRUE(g.Populate(text, Settings({1000, 1000})));
    ASSERT_EQ(g.vertexCount(), 4 * 5 + 4);
    auto a = Quad(g, 0);
    // 20 px: each glyph 10 wide, 16 above the baseline and 4 below it.
    EXPECT_EQ(a[0], (Vector3{0, 0, 0}));     // top-left
    EXPECT_EQ(a[1], (Vector3{10, 0, 0}));    // top-right
    EXPECT_EQ(a[2], (Vector3{10, -20, 0}));  // bottom-right
    EXPECT_EQ(a[3], (Vector3{0, -20, 0}));   // bottom-left
    EXPECT_TRUE(Degenerate(Quad(g, 2)));     // the line feed
    auto c = Quad(g, 3);
    EXPECT_EQ(c[0], (Vector3{0, -20, 0}));  // the next line starts one line lower
    EXPECT_TRUE(Degenerate(Quad(g, 5)));    // the trailing quad, at the end of the text
    EXPECT_EQ(Quad(g, 5)[0].x, 20);
    EXPECT_EQ(g.verts().back().color.a, 0);
    // Cursor positions: one per code unit and one past the end.
    ASSERT_EQ(g.characterCount(), 6);
    EXPECT_EQ(g.characters()[1].cursorPos, (Vector2{10, 0}));
    EXPECT_EQ(g.characters()[4].cursorPos, (Vector2{10, -20}));
    EXPECT_EQ(g.characters()[5].cursorPos, (Vector2{20, -20}));
    ASSERT_EQ(g.lineCount(), 2);
    EXPECT_EQ(g.lines()[1].startCharIdx, 3);
    EXPECT_EQ(g.lines()[1].topY, -20);
}

TEST_F(TextTest, TagCharactersKeepTheirQuadsAndTheColourTagColoursItsSpan) {
    TextGenerator g;
    std::u16string text = u"x<color=#ff000080>ab</color>y";
    g.Populate(text, Settings({1000, 100}));
    ASSERT_EQ(g.vertexCount(), 4 * static_cast<int>(text.size()) + 4);
    int a = 18, b = 19, close = 20, y = 28;
    for (int k = 1; k < a; ++k) EXPECT_TRUE(Degenerate(Quad(g, k))) << k;
    EXPECT_TRUE(Degenerate(Quad(g, close)));
    EXPECT_EQ(Quad(g, a)[0].x, 10);  // tags take no room
    EXPECT_EQ(Quad(g, y)[0].x, 30);
    EXPECT_EQ(g.verts()[4 * a].color, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(g.verts()[4 * b + 3].color, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(g.verts()[4 * y].color, (Color32{255, 255, 255, 255}));

    // Without rich text the tag is plain text.
    auto s = Settings({1000, 100});
    s.richText = false;
    g.Populate(text, s);
    EXPECT_FALSE(Degenerate(Quad(g, 1)));
    EXPECT_EQ(Quad(g, y)[0].x, 280);
}

TEST_F(TextTest, BrokenAndUnbalancedMarkupStaysPlainText) {
    TextGenerator g;
    // A closing tag with nothing open, an unknown tag, a bad colour and a '<' with no '>'.
    std::u16string text = u"</b><u>a<color=#xyz>b<";
    g.Populate(text, Settings({2000, 100}));
    for (int k = 0; k < static_cast<int>(text.size()); ++k) EXPECT_FALSE(Degenerate(Quad(g, k))) << k;
    // An unclosed tag applies to the end of the text; a closing tag closes the innermost of its name.
    std::u16string nested = u"<size=40><size=10>a</size>b";
    g.Populate(nested, Settings({2000, 100}));
    EXPECT_EQ(Quad(g, 18)[1].x - Quad(g, 18)[0].x, 5);   // a at 10
    EXPECT_EQ(Quad(g, 26)[1].x - Quad(g, 26)[0].x, 20);  // b at 40
}

TEST_F(TextTest, TheImagePlaceholderReservesItsBoxAsTheQuadOfItsFirstCharacter) {
    TextGenerator g;
    std::u16string text = u"a<quad size=30 width=2/>b";
    g.Populate(text, Settings({1000, 100}));
    auto box = Quad(g, 1);
    // 60 wide, 30 high, standing on the descent (4 below the baseline).
    EXPECT_EQ(box[0].x, 10);
    EXPECT_EQ(box[1].x, 70);
    EXPECT_FLOAT_EQ(box[0].y - box[3].y, 30);
    EXPECT_TRUE(Degenerate(Quad(g, 2)));
    EXPECT_EQ(Quad(g, static_cast<int>(text.size()) - 1)[0].x, 70);
    // The line is as tall as the box needs: 26 above the baseline, 4 below.
    EXPECT_EQ(g.lines()[0].height, 30);
    EXPECT_FLOAT_EQ(Quad(g, 0)[0].y, -(26 - 16.0f));
}

TEST_F(TextTest, ThePlaceholderTagTakesItsKnownAttributesAndAnythingElseStaysPlainText) {
    struct Case {
        std::u16string text;
        int at;       // the tag's first character
        float width;  // its quad's width; 10 (a plain '<' at 20 px) when the tag is plain text
    };
    const Case cases[] = {
        {u"<quad/>", 0, 20},  // the current size, one size wide
        {u"<quad>", 0, 20},
        {u"<size=40><quad/>", 9, 40},
        {u"<quad size=10 width=3 height=7 x=1 y=2 material=0/>", 0, 30},
        {u"<quad   size=12   />", 0, 12},
        {u"<quadsize=10/>", 0, 10},
        {u"<quad foo=1/>", 0, 10},
        {u"<quad size/>", 0, 10},
        {u"<quad size=x/>", 0, 10},
        {u"<quad size=-1/>", 0, 10},
        {u"<quad width=-1/>", 0, 10},
    };
    TextGenerator g;
    for (const Case& c : cases) {
        g.Populate(c.text, Settings({2000, 100}));
        auto box = Quad(g, c.at);
        EXPECT_FLOAT_EQ(box[1].x - box[0].x, c.width) << Utf16ToUtf8(c.text);
        const bool placeholder = c.width != 10;
        EXPECT_EQ(Degenerate(Quad(g, c.at + 1)), placeholder) << Utf16ToUtf8(c.text);
    }
}

TEST_F(TextTest, WrappingBreaksBetweenWordsAndTruncationDropsLinesThatDoNotFit) {
    TextGenerator g;
    std::u16string text = u"aaa bbb cccccccc";  // words of 30, 30 and 80 px
    g.Populate(text, Settings({65, 1000}));
    ASSERT_EQ(g.lineCount(), 4);
    EXPECT_EQ(g.lines()[1].startCharIdx, 4);  // "bbb" wraps with its space left behind
    EXPECT_EQ(g.lines()[2].startCharIdx, 8);  // the long word breaks where it must
    EXPECT_EQ(g.lines()[3].startCharIdx, 14);
    EXPECT_FLOAT_EQ(g.GetPreferredWidth(text, Settings({65, 1000})), 160);
    EXPECT_FLOAT_EQ(g.GetPreferredHeight(text, Settings({65, 0})), 80);
    g.Populate(text, Settings({75, 1000}));
    EXPECT_EQ(g.lines()[1].startCharIdx, 8);  // "aaa bbb" fits in 75

    g.Populate(text, Settings({65, 45}));  // room for two lines
    EXPECT_EQ(g.lineCount(), 2);
    EXPECT_EQ(g.characterCountVisible(), 8);
    EXPECT_EQ(g.vertexCount(), 4 * 8 + 4);
}

TEST_F(TextTest, LinesAlignInTheRectangle) {
    TextGenerator g;
    g.Populate(u"ab", Settings({100, 100}, TextAnchor::MiddleCenter));
    EXPECT_EQ(Quad(g, 0)[0], (Vector3{40, -40, 0}));
    g.Populate(u"ab", Settings({100, 100}, TextAnchor::LowerRight));
    EXPECT_EQ(Quad(g, 1)[2], (Vector3{100, -100, 0}));
    g.Populate(u"\u4e2d\u6587", Settings({100, 100}));  // wide characters advance a whole size
    EXPECT_EQ(Quad(g, 1)[1].x, 40);
}

TEST_F(TextTest, LinesTakeTheHeightOfTheirOwnSizesAndFollowAtTheLineSpacing) {
    TextGenerator g;
    // The size tag's own characters are laid out at the size before it; the b after it at 40.
    g.Populate(u"a\n<size=40>b\n", Settings({1000, 1000}));
    ASSERT_EQ(g.lineCount(), 3);
    EXPECT_EQ(g.lines()[0].height, 20);
    EXPECT_EQ(g.lines()[1].height, 40);
    EXPECT_EQ(g.lines()[2].height, 20);  // empty: the base size's line, not the open tag's
    EXPECT_EQ(g.lines()[2].topY, -60);
    EXPECT_FLOAT_EQ(g.rectExtents().height, 80);

    auto spaced = Settings({1000, 1000});
    spaced.lineSpacing = 1.5f;
    g.Populate(u"a\nb\nc", spaced);
    EXPECT_EQ(g.lines()[1].topY, -30);
    EXPECT_EQ(g.lines()[2].topY, -60);
    EXPECT_FLOAT_EQ(g.rectExtents().height, 80);  // the last line counts its own height only
    spaced.generationExtents.y = 75;              // the third line would end at 80
    g.Populate(u"a\nb\nc", spaced);
    EXPECT_EQ(g.lineCount(), 2);
}

TEST_F(TextTest, TheExtentsBoxTheInkOfTheLinesAsAligned) {
    TextGenerator g;
    // Trailing spaces are no ink: both lines centre by their letters.
    g.Populate(u"ab  \nabcd", Settings({100, 100}, TextAnchor::MiddleCenter));
    EXPECT_EQ(Quad(g, 0)[0].x, 40);
    EXPECT_EQ(Quad(g, 5)[0].x, 30);
    EXPECT_EQ(g.rectExtents(), (Rect{30, -70, 40, 40}));
    // The end position follows the last character; an empty text has it at the anchor.
    EXPECT_EQ(g.characters().back().cursorPos, (Vector2{70, -50}));
    g.Populate(u"", Settings({100, 100}, TextAnchor::MiddleRight));
    EXPECT_EQ(g.characterCount(), 1);
    EXPECT_EQ(g.characters()[0].cursorPos, (Vector2{100, -40}));
    EXPECT_EQ(g.vertexCount(), 4);
}

TEST_F(TextTest, LayingOutPutsEachGlyphIntoTheFontTextureAtItsOwnSize) {
    TextGenerator g;
    auto s = Settings({1000, 100});
    s.scaleFactor = 1.25f;
    g.Populate(u"a<size=10>b</size>", s);
    EXPECT_TRUE(font->HasCharacterInTexture(u'a', 25));
    EXPECT_TRUE(font->HasCharacterInTexture(u'b', 13));  // 12.5 px, to the nearest pixel
    EXPECT_FALSE(font->HasCharacterInTexture(u'b', 12));
    EXPECT_FALSE(font->HasCharacterInTexture(u'b', 25));
    EXPECT_FALSE(font->HasCharacterInTexture(u'<', 25));  // tag characters are not drawn
}

TEST_F(TextTest, TheTextGraphicDrawsTheLayoutScaledToLocalUnitsWithoutTheTrailingQuad) {
    Canvas* canvas = MakeCanvas();
    canvas->SetScaleFactor(2);
    auto* go = MakeRect("label", canvas->transform(), {200, 50});
    auto* text = go->AddComponent<Text>();
    text->SetFont(font);
    text->SetFontSize(20);
    text->SetText("h\xC3\xA9llo");  // UTF-8 in, code units inside
    EXPECT_EQ(text->text16().size(), 5u);
    Step();
    EXPECT_EQ(text->canvasRenderer().vertices().size(), 20u);
    EXPECT_EQ(text->cachedTextGenerator().vertexCount(), 24);
    // Laid out at twice the size, drawn at the size in local units.
    EXPECT_FLOAT_EQ(text->canvasRenderer().vertices()[1].position.x - text->canvasRenderer().vertices()[0].position.x,
                    10);
    EXPECT_FLOAT_EQ(text->preferredWidth(), 50);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 20);
    EXPECT_EQ(text->text(), "h\xC3\xA9llo");
}

TEST_F(TextTest, ARebuiltGlyphTextureRebuildsTheTextsOfThatFont) {
    Canvas* canvas = MakeCanvas();
    auto* text = MakeRect("label", canvas->transform(), {4000, 100})->AddComponent<Text>();
    text->SetFont(font);
    text->SetText("a");
    Step();
    EXPECT_FALSE(text->verticesDirty());
    // Enough new glyphs at a big size to overflow the 256 x 256 texture.
    std::u16string many;
    for (char16_t c = 0x4e00; c < 0x4e00 + 40; ++c) many.push_back(c);
    font->RequestCharactersInTexture(many, 60);
    EXPECT_EQ(font->textureSize(), 512);
    EXPECT_TRUE(text->verticesDirty());
    Step();
    EXPECT_FALSE(text->verticesDirty());
    // A disabled text stops listening; the last one to go removes the font listener.
    text->SetEnabled(false);
    EXPECT_EQ(Font::textureRebuiltListenerCount(), 0u);
}

TEST(UtfTest, ConversionsRoundTripAndMarkMalformedInput) {
    EXPECT_EQ(Utf8ToUtf16("a\xE4\xB8\xAD\xF0\x9F\x98\x80"), (std::u16string{u'a', 0x4e2d, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xE9, 0x4e2d, 0xD83D, 0xDE00}), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    for (const auto& c : test_utf8::Cases()) EXPECT_EQ(Utf8ToUtf16(c.bytes), test_utf8::ToUtf16(c.chars)) << c.name;
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
}
