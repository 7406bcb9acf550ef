// Rich text on a canvas: emoji quads and their animation by the child, underline bars, link hit
// boxes and link clicks with simulated pointers.
#include <set>

#include "emoji_atlas.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"

using namespace engine;

namespace {
struct EmojiMeshTest : UiTextTest {
    // A rich text of that size centred on an overlay canvas (local (x, y) is the screen point
    // (640 + x, 360 + y)), font size 20, upper-left alignment, with the emoji atlas and a child.
    EmojiText* Make(Vector2 size = {400, 200}, Vector2 pos = {}, UIAtlasDesc* atlas = MakeEmojiAtlas(),
                    bool withFont = true) {
        canvas = MakeCanvas(true);
        auto* go = MakeRect("rich", canvas->transform(), size, pos);
        go->SetActive(false);
        auto* t = go->AddComponent<EmojiText>();
        if (withFont) t->SetFont(Object::New<Font>("Arial", 16));
        t->SetFontSize(20);
        t->SetAtalsDesc(atlas);
        child = MakeRect("emoji", go->transform(), {10, 10})->AddComponent<EmojiTextModifyer>();
        go->SetActive(true);
        return t;
    }
    static Vector2 Screen(Vector3 local) { return {640 + local.x, 360 + local.y}; }
    void Click(Vector2 screen) {
        Press(screen);
        Release();
    }
    // The cached quads that are underline bars.
    static std::vector<EmojiText::UIVertexInfo> Bars(const EmojiText& t) {
        std::vector<EmojiText::UIVertexInfo> out;
        for (auto& q : t.vertexsList())
            if (!q.id) out.push_back(q);
        return out;
    }
    Sprite* EmojiSprite(EmojiText* t, const char* name) { return t->atalsDesc()->GetSprite(name); }

    ui::Canvas* canvas = nullptr;
    EmojiTextModifyer* child = nullptr;
};
}  // namespace

TEST_F(EmojiMeshTest, AnEmojiQuadTakesItsSpriteAndTheChildAnimatesItWithoutARelayout) {
    EmojiText* t = Make();
    t->SetText16(u"a[1]b");
    Step();
    const auto& list = t->vertexsList();
    // One quad per converted character while there is no bar: 1 + 23 + 1 = 25 here, with the emoji
    // at 1, where its tag begins.
    ASSERT_EQ(list.size(), t->convertedText().size());
    const EmojiText::UIVertexInfo& emoji = list[1];
    EXPECT_EQ(emoji.frameCount, 4);
    EXPECT_EQ(emoji.id, std::optional<std::string>("1"));
    // Moved down by 3 with its bottom-left corner, and of the sprite's size.
    const auto& layout = t->cachedTextGenerator().verts();
    EXPECT_EQ(emoji.uiVertexs[3].position, (layout[4 + 3].position + Vector3{0, -3, 0}));
    EXPECT_EQ(emoji.uiVertexs[1].position - emoji.uiVertexs[3].position, (Vector3{32, 32, 0}));
    for (auto& v : emoji.uiVertexs) EXPECT_EQ(v.color, (Color32{0, 0, 0, 0}));
    // The text draws everything but the animated emoji.
    EXPECT_EQ(t->canvasRenderer().vertices().size(), 4 * (list.size() - 1));
    EXPECT_TRUE(child->canvasRenderer().vertices().empty());  // not refreshed yet

    // Four refreshes a second at most; each shows the frame of the engine time then, and the
    // text itself is not rebuilt.
    std::set<int> seen;
    int textRebuilds = 0;
    t->RegisterDirtyVerticesCallback([&] { ++textRebuilds; });
    // A step of 0.3 s is longer than the 0.25 s between refreshes, so the child refreshes on every
    // one. The eight steps take 2.4 s, over nine frame changes, enough to show all three frames
    // from any starting time.
    for (int i = 0; i < 8; ++i) {
        Step(0.3);
        int frame = EmojiText::EmojiFrame(Time::time(), 4);
        seen.insert(frame);
        const auto& cv = child->canvasRenderer().vertices();
        ASSERT_EQ(cv.size(), 4u);
        Vector4 uv = EmojiSprite(t, ("@a0001_00" + std::to_string(frame)).c_str())->outerUV();
        // The sprite's rectangle is left, bottom, right, top in x, y, z, w; corner 0 is the top
        // left and corner 2 the bottom right.
        EXPECT_EQ(cv[0].uv0, (Vector2{uv.x, uv.w})) << "frame " << frame;
        EXPECT_EQ(cv[2].uv0, (Vector2{uv.z, uv.y}));
        EXPECT_EQ(cv[3].position, emoji.uiVertexs[3].position);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(textRebuilds, 0);
}

TEST_F(EmojiMeshTest, AnEmojiWithoutATableEntryIsDrawnByTheTextWithItsFirstFrame) {
    EmojiText* t = Make();
    t->SetText16(u"[007][7]");
    Step(0.3);
    Step(0.3);
    const auto& list = t->vertexsList();
    // Both codes become the same 23-character tag, so the second starts halfway, at 23 of 46.
    const size_t tag = list.size() / 2;
    EXPECT_EQ(list[0].frameCount, 0);
    EXPECT_EQ(list[tag].frameCount, 3);
    // Only [7] is left to the child; the text draws the other 45 quads, [007] among them.
    EXPECT_EQ(t->canvasRenderer().vertices().size(), 4 * (list.size() - 1));
    Vector4 uv = EmojiSprite(t, "@a0007_001")->outerUV();
    EXPECT_EQ(t->canvasRenderer().vertices()[0].uv0, (Vector2{uv.x, uv.w}));
    EXPECT_EQ(child->canvasRenderer().vertices().size(), 4u);  // only [7] animates
}

TEST_F(EmojiMeshTest, AFrameTheAtlasLacksShowsNothing) {
    // The frame table comes from the full atlas, whichever test reads one first.
    if (EmojiText::mEmojiCount.empty()) EmojiText::mEmojiCount = EmojiText::CountEmojiFrames(*MakeEmojiAtlas());
    // The table has to be filled by now: it is kept for the whole process, so one built from this
    // reduced atlas would reach other tests.
    EmojiText* t = Make({400, 200}, {}, MakeEmojiAtlas("@a0001_002"));
    t->SetText16(u"[1]");
    for (int i = 0; i < 8; ++i) {
        Step(0.3);
        // Frame 2 still gets its turn because the table counts it; the child then draws nothing
        // instead of holding frame 1.
        bool missing = EmojiText::EmojiFrame(Time::time(), 4) == 2;
        EXPECT_EQ(child->canvasRenderer().vertices().size(), missing ? 0u : 4u);
    }
}

TEST_F(EmojiMeshTest, AnUnderlineBarHangsBelowTheSpanAndItsBoxStandsOnTheBar) {
    struct Case {
        int fontSize;
        // The rect is 200 high with its top at 100, so the bottoms are 100 - 20 = 80 and 100 - 25
        // = 75. The thickness is a twentieth of the font size. The box centre rises by half the
        // font size in whole units, so 25 gives 12, not 12.5.
        float glyph, bottom, thickness, boxRise;
    };
    // Font size 20: glyphs 10 wide, the line's bottom 20 below its top; 25: 12.5 wide, 25 below.
    for (const Case& c : {Case{20, 10, 80, 1, 10}, Case{25, 12.5f, 75, 1.25f, 12}}) {
        EmojiText* t = Make();
        t->SetFontSize(c.fontSize);
        t->SetText16(u"<under=#ff0000>ab</under>");
        Step();
        ASSERT_EQ(t->underLineInfoList().size(), 1u);
        const EmojiText::UnderLineInfo& seg = t->underLineInfoList()[0];
        EXPECT_EQ(seg.index, 15);
        EXPECT_FLOAT_EQ(seg.startX, -200);
        EXPECT_FLOAT_EQ(seg.endX, -200 + 2 * c.glyph);
        EXPECT_FLOAT_EQ(seg.startY, c.bottom);

        auto bars = Bars(*t);
        ASSERT_EQ(bars.size(), 1u);
        const auto& bar = bars[0].uiVertexs;
        EXPECT_FLOAT_EQ(bar[0].position.y - bar[3].position.y, c.thickness);
        EXPECT_EQ(bar[0].position, (Vector3{-200, c.bottom, 0}));
        EXPECT_EQ(bar[2].position.x, -200 + 2 * c.glyph);
        EXPECT_EQ(bar[0].color, (Color32{255, 0, 0, 255}));
        EXPECT_EQ(bar[0].uv0, (Vector2{2, 0}));
        // The bar goes in ahead of its first glyph, so quads from 15 on move up by one and no
        // longer match their character's index.
        EXPECT_EQ(t->vertexsList()[15].id, std::nullopt);  // inserted at its segment's quad

        ASSERT_EQ(t->hrefClickAreaList().size(), 1u);
        const EmojiText::Bounds& box = t->hrefClickAreaList()[0][0];
        EXPECT_EQ(box.center, (Vector3{-200 + c.glyph, c.bottom + c.boxRise, 0}));
        EXPECT_EQ(box.size, (Vector3{2 * c.glyph, float(c.fontSize), 0}));
        Object::Destroy(canvas->gameObject());
        Step();
    }
}

TEST_F(EmojiMeshTest, ASpanThatWrapsGetsABarAndABoxPerLineUnderOneLinkIndex) {
    // A width of 60 holds six glyphs of 10, so the eight letters split into 6 and 2.
    EmojiText* t = Make({60, 200});
    t->SetText16(u"<under=#ff0000>abcdefgh</under>");
    Step();
    const auto& segs = t->underLineInfoList();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_FLOAT_EQ(segs[0].endX - segs[0].startX, 60);
    EXPECT_FLOAT_EQ(segs[1].endX - segs[1].startX, 20);
    EXPECT_FLOAT_EQ(segs[0].startY - segs[1].startY, 20);
    EXPECT_EQ(Bars(*t).size(), 2u);
    ASSERT_EQ(t->hrefClickAreaList().size(), 1u);
    EXPECT_EQ(t->hrefClickAreaList()[0].size(), 2u);

    std::vector<int> calls;
    t->RegisterClickHref([&](int i) { calls.push_back(i); });
    // The outer list is per link and the inner one per line; the number reported is the outer
    // index plus one, so the second line still gives 1.
    Click(Screen(t->hrefClickAreaList()[0][1].center));
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(EmojiMeshTest, PressingALinkReportsItsNumberAndAClickOutsideEveryLinkReportsMinusOne) {
    EmojiText* t = Make();
    t->SetText16(u"<under=#ff0000>one</under> <under=#00ff00>two</under> <under=#0000ff>six</under>");
    Step();
    ASSERT_EQ(t->hrefClickAreaList().size(), 3u);
    // Each bar sits where inserting it at its segment's quad number, in turn, puts it.
    const auto& segs = t->underLineInfoList();
    ASSERT_EQ(t->vertexsList().size(), t->convertedText().size() + segs.size());
    for (size_t j = 0; j < segs.size(); ++j) {
        EXPECT_EQ(t->vertexsList()[segs[j].index].id, std::nullopt) << j;
        EXPECT_EQ(t->vertexsList()[segs[j].index].uiVertexs[0].color, segs[j].col32) << j;
    }
    const Vector2 second = Screen(t->hrefClickAreaList()[1][0].center), plain = Screen({0, 0, 0});
    Click(second);  // no callback yet: nothing happens
    Click(plain);

    std::vector<int> first, calls;
    t->RegisterClickHref([&](int i) { first.push_back(i); });
    t->RegisterClickHref([&](int i) { calls.push_back(i); });  // replaces the first
    Press(second);
    EXPECT_EQ(calls, (std::vector<int>{2}));
    Release();  // the click lands on the link: nothing more
    EXPECT_EQ(calls, (std::vector<int>{2}));
    Click(plain);
    EXPECT_EQ(calls, (std::vector<int>{2, -1}));
    Click(Screen(t->hrefClickAreaList()[2][0].center));
    EXPECT_EQ(calls, (std::vector<int>{2, -1, 3}));
    EXPECT_TRUE(first.empty());
}

TEST_F(EmojiMeshTest, ASpanBeyondTheLaidOutTextGetsNoBarNorBox) {
    EmojiText* t = Make({400, 20});  // one line fits
    t->SetText16(u"<under=#ff0000>a</under>\n<under=#00ff00>b</under>");
    Step();
    EXPECT_EQ(t->underLineInfoList().size(), 1u);
    ASSERT_EQ(t->hrefClickAreaList().size(), 1u);
    std::vector<int> calls;
    t->RegisterClickHref([&](int i) { calls.push_back(i); });
    // This point is inside the rect but right of the only glyph, which ends at x -190.
    Press(Screen({100, 0, 0}));
    EXPECT_TRUE(calls.empty());
    Release();
    EXPECT_EQ(calls, (std::vector<int>{-1}));
}

TEST_F(EmojiMeshTest, AnEmojiInsideASpanCountsForItsRightEndAndLowestBottom) {
    EmojiText* t = Make();
    t->SetText16(u"<under=#ff0000>a[1]</under>");
    Step();
    ASSERT_FALSE(t->underLineInfoList().empty());
    const EmojiText::UnderLineInfo& seg = t->underLineInfoList()[0];
    const auto& emoji = t->vertexsList()[16 + 1].uiVertexs;  // after the bar inserted at 15
    // Confirms that the index is the emoji's before its corners are compared: the bar moved it
    // from 16 to 17.
    ASSERT_EQ(t->vertexsList()[17].frameCount, 4);
    EXPECT_FLOAT_EQ(seg.endX, emoji[2].position.x);
    EXPECT_FLOAT_EQ(seg.startY, emoji[2].position.y);  // 3 below the glyph bottoms
}

// After a span shortened by the conversion the emoji sits on its own reserved box, and the one
// whose placeholder the conversion dropped is not drawn at all.
TEST_F(EmojiMeshTest, EmojiAfterAShortenedSpanAreDrawnInTheirOwnBoxes) {
    EmojiText* t = Make();
    t->SetText16(u"<under=#ff0000>a<b>b</b></under>[1]x<under=#00ff00>c</i>[2]</under>");
    Step();
    const std::u16string& out = t->convertedText();
    const auto& layout = t->cachedTextGenerator().verts();
    std::vector<const EmojiText::UIVertexInfo*> emoji;
    for (const auto& q : t->vertexsList())
        if (q.id && !q.id->empty()) emoji.push_back(&q);
    ASSERT_EQ(emoji.size(), 1u);
    EXPECT_EQ(*emoji[0]->id, "1");
    const size_t box = out.find(u"<quad ");
    ASSERT_NE(box, std::u16string::npos);
    EXPECT_EQ(emoji[0]->uiVertexs[3].position, (layout[4 * box + 3].position + Vector3{0, -3, 0}));
}

TEST_F(EmojiMeshTest, PixelSnappingThatMovesTheTextDrawsNoEmojiButKeepsTheUnderlines) {
    EmojiText* t = Make({400, 200}, {0.3f, 0});
    canvas->SetPixelPerfect(true);
    t->SetText16(u"[1]<under=#ff0000>ab</under>");
    Step(0.3);
    Step(0.3);
    EXPECT_EQ(t->vertexsList()[0].frameCount, 0);
    EXPECT_NEAR(t->vertexsList()[0].uiVertexs[0].position.x, t->cachedTextGenerator().verts()[0].position.x - 0.3f,
                1e-3);
    EXPECT_EQ(Bars(*t).size(), 1u);
    EXPECT_EQ(t->hrefClickAreaList().size(), 1u);
    EXPECT_TRUE(child->canvasRenderer().vertices().empty());
}

TEST_F(EmojiMeshTest, WithoutAFontTheMeshIsEmpty) {
    EmojiText* t = Make({400, 200}, {}, MakeEmojiAtlas(), false);
    t->SetText16(u"[1]<under=#ff0000>ab</under>");
    // The step is longer than a refresh interval, so the child stays empty for lack of quads, not
    // of time.
    Step(0.3);
    EXPECT_TRUE(t->canvasRenderer().vertices().empty());
    EXPECT_TRUE(t->vertexsList().empty());
    EXPECT_TRUE(child->canvasRenderer().vertices().empty());
}
