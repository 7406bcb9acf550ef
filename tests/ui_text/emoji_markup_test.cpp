// Rich text: the conversion of emoji codes and underline tags, the frame table, the creation step.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/temp_dir.h"
#include "emoji_atlas.h"
#include "platform/ui/utf.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"

using namespace engine;

namespace {
// Checks what EmojiText makes of raw markup; no test here steps a frame. Most tests wake a text
// through Make, write a raw string and compare the converted string and the dictionaries keyed by
// positions in it. Emoji codes are replaced before underline tags, so underline keys and lengths
// already count the longer quad tags. The frame table is static and outlives a test, which works
// because it is built from the same atlas content each time. The last two tests skip Make to see
// what a waking text finds for itself in loaded bundles.
const std::u16string kQuad1 = u"<quad size=32 width=1/>";  // emoji 1: 32 x 32
// The size is the sprite's height and the width is a ratio to it: 40 / 20 gives 2, 32 / 32 gives
// 1.
const std::u16string kQuad2 = u"<quad size=20 width=2/>";  // emoji 2: 40 x 20

struct EmojiMarkupTest : UiTextTest {
    // An EmojiText with the emoji atlas given in place (as a layout gives it) and a child, both
    // set up before the object wakes.
    EmojiText* Make(bool withAtlas = true) {
        auto* canvas = MakeCanvas();
        auto* go = MakeRect("rich", canvas->transform(), {400, 200});
        go->SetActive(false);
        auto* t = go->AddComponent<EmojiText>();
        t->SetFont(Object::New<Font>("Arial", 16));
        // Without this call the waking text looks for the atlas in the loaded bundles, and stays
        // at null if they are not there.
        if (withAtlas) t->SetAtalsDesc(MakeEmojiAtlas());
        MakeRect("emoji", go->transform(), {10, 10})->AddComponent<EmojiTextModifyer>();
        go->SetActive(true);
        return t;
    }
    static std::map<int, std::pair<std::string, int>> Emoji(const EmojiText& t) {
        std::map<int, std::pair<std::string, int>> out;
        for (auto& [k, e] : t.emojiDic()) out[k] = {e.id, e.frameCount};
        return out;
    }
    static std::map<int, int> Spans(const EmojiText& t) {
        std::map<int, int> out;
        for (auto& [k, u] : t.underLineDic()) out[k] = u.length;
        return out;
    }
};
}  // namespace

TEST_F(EmojiMarkupTest, FrameTableCountsFramesUpToTheFirstIdWithoutAFirstFrame) {
    UIAtlasDesc* atlas = MakeEmojiAtlas();
    auto table = EmojiText::CountEmojiFrames(*atlas);
    EXPECT_EQ(table, (std::unordered_map<std::string, int>{
                         {"1", 4}, {"2", 2}, {"3", 2}, {"4", 2}, {"5", 2}, {"6", 2}, {"7", 3}, {"8", 1}}));
    // The process-wide table is built by the first atlas read and then kept.
    EmojiText* t = Make();
    EXPECT_EQ(t->atalsDesc()->name(), "ui_atlas_desc");
    EXPECT_EQ(EmojiText::mEmojiCount, table);

    EXPECT_EQ(EmojiText::EmojiSpriteName("12", 3), "@a0012_003");
    EXPECT_EQ(EmojiText::EmojiSpriteName("99999", 1), "@a99999_001");
    EXPECT_EQ(EmojiText::EmojiSpriteName("1", 1000), "@a0001_1000");
    struct Frame {
        float t;
        int count, frame;
    };
    for (const Frame& f :
         {Frame{0, 4, 1}, Frame{0.25f, 4, 2}, Frame{0.5f, 4, 3}, Frame{0.75f, 4, 1}, Frame{10.3f, 4, 1 + 41 % 3},
          Frame{0.6f, 3, 1 + 2 % 2}, Frame{5, 2, 1}, Frame{5, 1, 1}, Frame{5, 0, 1}})
        EXPECT_EQ(EmojiText::EmojiFrame(f.t, f.count), f.frame) << f.t << " " << f.count;
}

TEST_F(EmojiMarkupTest, EmojiCodesWithAFirstFrameBecomePlaceholdersKeyedWhereTheirTagsBegin) {
    EmojiText* t = Make();
    struct Case {
        std::u16string raw, converted;
        std::map<int, std::pair<std::string, int>> emoji;
    };
    // A 3-character code becomes a 23-character tag, so it pushes later text on by 20: the second
    // code of the first case moves from 7 to 27.
    const int grow = static_cast<int>(kQuad1.size()) - 3;
    const Case cases[] = {
        // One replacement takes both codes; the second key is its raw index plus one growth.
        {u"Hi [1] [1]", u"Hi " + kQuad1 + u" " + kQuad1, {{3, {"1", 4}}, {7 + grow, {"1", 4}}}},
        {u"[2]x", kQuad2 + u"x", {{0, {"2", 2}}}},
        // More digits than the table's key: the sprite is found, the count is not.
        {u"[007]", kQuad1 + u"", {{0, {"007", 0}}}},
        {u"[7]", kQuad1, {{0, {"7", 3}}}},
        // No first frame, or no code at all: left as written, and the keys after them still fit.
        {u"[99999][8][1]", u"[99999][8]" + kQuad1, {{10, {"1", 4}}}},
        {u"[] [x] [-1] [1", u"[] [x] [-1] [1", {}},
        {u"[[1]]", u"[" + kQuad1 + u"]", {{1, {"1", 4}}}},
    };
    for (const Case& c : cases) {
        t->SetText16(c.raw);
        EXPECT_EQ(t->text16(), c.raw);
        EXPECT_EQ(t->convertedText(), c.converted) << ui::Utf16ToUtf8(c.raw);
        EXPECT_EQ(Emoji(*t), c.emoji) << ui::Utf16ToUtf8(c.raw);
        // Keys index the converted text, not the raw one, so each must land on the start of a quad
        // tag.
        for (auto& [key, e] : t->emojiDic()) EXPECT_EQ(t->convertedText().substr(key, 6), u"<quad ");
    }
}

TEST_F(EmojiMarkupTest, UnderlineTagsBecomeColourTagsKeyedAtTheirFirstContentCharacter) {
    EmojiText* t = Make();
    struct Case {
        std::u16string raw, converted;
        std::map<int, int> spans;
    };
    const Case cases[] = {
        {u"x<under=#ff0000>ab</under>y", u"x<color=#ff0000>ab</color>y", {{16, 2}}},
        // The content runs to the first closing-tag opener: the bold close is dropped.
        {u"<under=#ff0000>a<b>b</b></under>", u"<color=#ff0000>a<b>b</color>", {{15, 5}}},
        // Capital digits, a line feed inside, or no content: not a span.
        {u"<under=#FF0000>a</under>", u"<under=#FF0000>a</under>", {}},
        {u"<under=#ff0000>a\nb</under>", u"<under=#ff0000>a\nb</under>", {}},
        {u"<under=#ff0000></under>", u"<under=#ff0000></under>", {}},
        // The lazy content ends at the first close.
        {u"<under=#000000>a</under>b</under>", u"<color=#000000>a</color>b</under>", {{15, 1}}},
        // An emoji inside is replaced first and counts with its whole tag.
        {u"<under=#00ff00>x[1]y</under>",
         u"<color=#00ff00>x" + kQuad1 + u"y</color>",
         {{15, 2 + static_cast<int>(kQuad1.size())}}},
    };
    for (const Case& c : cases) {
        t->SetText16(c.raw);
        EXPECT_EQ(t->convertedText(), c.converted) << ui::Utf16ToUtf8(c.raw);
        EXPECT_EQ(Spans(*t), c.spans) << ui::Utf16ToUtf8(c.raw);
    }
    t->SetText16(u"<under=#12ab0f>q</under>");
    EXPECT_EQ(t->underLineDic().at(15).col32, (Color32{0x12, 0xab, 0x0f, 255}));
}

TEST_F(EmojiMarkupTest, AShortenedSpanLeavesTheKeysOfLaterSpansOnTheirContent) {
    EmojiText* t = Make();
    // Dropping the bold close removes 4 characters, so the second content starts at 44 in the
    // converted text but at 48 in the raw one.
    t->SetText16(u"<under=#ff0000>a<b>b</b></under> <under=#0000ff>cd</under>");
    ASSERT_EQ(t->underLineDic().size(), 2u);
    auto second = std::next(t->underLineDic().begin());
    EXPECT_EQ(t->convertedText().substr(second->first, 2), u"cd");
    EXPECT_EQ(second->second.length, 2);
}

// A span whose content is cut at the first closing-tag opener drops the rest of its mark-up:
// the emoji after it keep their keys on their own placeholders, and an emoji whose placeholder
// was dropped with that rest is not among them.
TEST_F(EmojiMarkupTest, AShortenedSpanMovesTheEmojiKeysAfterItAndDropsTheEmojiItCut) {
    EmojiText* t = Make();
    struct Case {
        std::u16string raw;
        size_t emoji;  // placeholders left in the converted text
    };
    const Case cases[] = {
        {u"<under=#ff0000>a<b>b</b></under>[1] x[2]", 2},
        {u"[2]<under=#ff0000>[1]a</b>[2]</under>[1]", 3},  // the second [2] goes with the cut
        {u"<under=#ff0000>a</i>[1]</under><under=#00ff00>c</b></under>[2]", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ui::Utf16ToUtf8(c.raw));
        t->SetText16(c.raw);
        const std::u16string& out = t->convertedText();
        std::vector<int> quads;
        for (size_t at = out.find(u"<quad "); at != std::u16string::npos; at = out.find(u"<quad ", at + 1))
            quads.push_back(static_cast<int>(at));
        EXPECT_EQ(quads.size(), c.emoji);
        std::vector<int> keys;
        for (auto& [key, e] : t->emojiDic()) keys.push_back(key);
        EXPECT_EQ(keys, quads);
    }
}

// The placeholder's numbers are read back by the layout service in the C form, whatever the
// process's locale: a phone set to German must still get its emoji box.
TEST_F(EmojiMarkupTest, PlaceholderNumbersAreWrittenTheSameUnderACommaLocale) {
    // A numeric locale with a decimal comma, made in a temporary folder, in force for the scope.
    struct CommaLocale {
        testsupport::TempDir dir;
        std::optional<std::string> oldPath;
        std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
        bool Enter() {
            std::string def = dir.Write("comma.def",
                                        "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                        "grouping 3;3\nEND LC_NUMERIC\n");
            std::string make = "localedef -c -i " + def + " -f UTF-8 " + (dir / "comma") + " >/dev/null 2>&1";
            if (std::system(make.c_str()) < 0 || !std::filesystem::exists(dir / "comma/LC_NUMERIC")) return false;
            if (const char* p = std::getenv("LOCPATH")) oldPath = p;
            setenv("LOCPATH", dir.str().c_str(), 1);
            return std::setlocale(LC_NUMERIC, "comma") != nullptr;
        }
        ~CommaLocale() {
            std::setlocale(LC_NUMERIC, oldLocale.c_str());
            if (oldPath)
                setenv("LOCPATH", oldPath->c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
    } comma;
    ASSERT_TRUE(comma.Enter()) << "localedef could not make a comma locale";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");

    // The test atlas with emoji 2 made 30 wide and 20 high: a width of 1.5 heights.
    auto* page = Object::New<Texture2D>("emoji", 256, 256);
    UIAtlasDesc::SpriteList sprites;
    for (const EmojiSprite& e : EmojiSprites()) {
        Rect r = std::string(e.name) == "@a0002_001" ? Rect{0, 32, 30, 20} : e.rect;
        sprites.push_back(Object::New<Sprite>(e.name, page, r, Vector2{0.5f, 0.5f}));
    }
    auto* atlas = Object::New<UIAtlasDesc>("ui_atlas_desc", std::move(sprites), std::vector<Ref<Texture2D>>{page},
                                           std::vector<UIAnimationInfo>{});
    EmojiText* t = Make(false);
    t->SetAtalsDesc(atlas);
    t->SetText16(u"[2]");
    EXPECT_EQ(t->convertedText(), u"<quad size=20 width=1.5/>");
}

TEST_F(EmojiMarkupTest, RichTextOffOrNoAtlas) {
    EmojiText* off = Make();
    // Switched off before the text is written, because the switch alone converts nothing.
    off->SetSupportRichText(false);
    off->SetText16(u"[1]<under=#ff0000>a</under>");
    EXPECT_EQ(off->convertedText(), u"[1]<under=#ff0000>a</under>");
    EXPECT_TRUE(off->emojiDic().empty());
    EXPECT_TRUE(off->underLineDic().empty());

    EmojiText* bare = Make(false);  // and the emoji bundle is not loaded
    EXPECT_EQ(bare->atalsDesc(), nullptr);
    bare->SetText16(u"[1]<under=#ff0000>a</under>");
    EXPECT_EQ(bare->convertedText(), u"[1]<color=#ff0000>a</color>");
    EXPECT_TRUE(bare->emojiDic().empty());
    // The code keeps its 3 characters without an atlas, so the key is 3 + 15 = 18.
    EXPECT_EQ(Spans(*bare), (std::map<int, int>{{18, 1}}));
}

TEST_F(EmojiMarkupTest, WritingTheTextConvertsOnlyOnAChange) {
    EmojiText* t = Make();
    int marks = 0;
    t->RegisterDirtyVerticesCallback([&] { ++marks; });
    t->SetText16(u"");  // empty over empty
    EXPECT_EQ(marks, 0);
    t->SetText16(u"[1]");
    EXPECT_EQ(marks, 1);
    t->SetSupportRichText(false);  // marks the mesh, converts nothing
    marks = 0;
    t->SetText16(u"[1]");  // the same text: not converted again
    EXPECT_EQ(marks, 0);
    // The old conversion outlives the switch; converting the equal text again with rich text off
    // would give [1] here.
    EXPECT_EQ(t->convertedText(), kQuad1);
    t->SetText16(u"");
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(t->convertedText(), u"");
    EXPECT_EQ(t->text(), "");
}

TEST_F(EmojiMarkupTest, LongRunsOfUnclosedMarkupAreLeftAsWritten) {
    EmojiText* t = Make();
    std::u16string text;
    // Each round adds 21 characters, 420000 in all. A matcher that searched to the end from every
    // opener would take time growing with the square of that.
    for (int i = 0; i < 20000; ++i) text += u"<under=#000000>[12345";
    t->SetText16(text);
    EXPECT_EQ(t->convertedText(), text);
    EXPECT_TRUE(t->underLineDic().empty());
    EXPECT_TRUE(t->emojiDic().empty());
}

TEST_F(EmojiMarkupTest, CreationTakesTheEmojiAtlasAndTheSharedMaterialFromLoadedBundles) {
    WriteBundle("ui/ui_emoji.ab", EmojiAtlasBundle());
    WriteBundle("default.ab", {{"sh", "Shader", R"({"name":"UI/Emoji"})"},
                               {"mat_ui_emoji", "Material", R"({"shader":{"asset":"sh"}})"}});
    Load("ui/ui_emoji.ab", "ui_atlas_desc");
    Load("default.ab", "mat_ui_emoji");
    auto& assets = GameClient::AssetManager::GetInstance();
    UIAtlasDesc* atlas = assets.GetUIAtlasDesc("ui/ui_emoji.ab", "ui_atlas_desc");
    Material* material = assets.GetMaterial("default.ab", "mat_ui_emoji");

    auto* canvas = MakeCanvas();
    auto* go = MakeRect("rich", canvas->transform(), {400, 200});
    go->SetActive(false);
    auto* t = go->AddComponent<EmojiText>();
    static_cast<ui::RectTransform*>(go->transform())->SetPivot({0, 1});
    auto* child = MakeRect("emoji", go->transform(), {10, 10}, {7, 7})->AddComponent<EmojiTextModifyer>();
    go->SetActive(true);

    EXPECT_EQ(t->atalsDesc(), atlas);
    EXPECT_EQ(EmojiText::mMaterial.Get(), material);
    EXPECT_EQ(t->material(), material);
    EXPECT_EQ(material->GetTexture(Shader::PropertyToID("_ImageTex"))->name(), "emoji");
    EXPECT_EQ(material->GetTexture(Shader::PropertyToID("_ImageAlphaTex"))->name(), "emoji_alpha");
    EXPECT_EQ(t->childModifyer(), child);
    EXPECT_EQ(child->parentEmojiText(), t);
    EXPECT_EQ(child->material(), material);
    EXPECT_FALSE(child->raycastTarget());
    auto* crt = child->rectTransform();
    EXPECT_EQ(crt->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(crt->anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(crt->sizeDelta(), (Vector2{0, 0}));
    EXPECT_EQ(crt->pivot(), (Vector2{0, 1}));
    t->SetText16(u"[1]");
    EXPECT_EQ(t->convertedText(), kQuad1);
}

TEST_F(EmojiMarkupTest, CreationWithoutTheBundlesLeavesEmojiAsTextAndKeepsTheDefaultMaterial) {
    auto* canvas = MakeCanvas();
    // The object is already active, so the component wakes as it is added, before an atlas could
    // be given.
    auto* t = MakeRect("rich", canvas->transform(), {400, 200})->AddComponent<EmojiText>();
    EXPECT_EQ(t->atalsDesc(), nullptr);
    EXPECT_EQ(t->material(), ui::Graphic::defaultGraphicMaterial());
    EXPECT_EQ(t->childModifyer(), nullptr);
    t->SetText16(u"[1]");
    EXPECT_EQ(t->convertedText(), u"[1]");
}
