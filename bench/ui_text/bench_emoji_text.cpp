// The rebuild of one rich-text chat line holding 400 links (conversion, layout, underline bars and
// hit boxes) against the same text with the link tags taken out, which lays out the same
// characters without a bar. A rebuild linear in the text keeps the two close at any link count.
#include <cstdio>
#include <string>

#include "bench/core/timing.h"
#include "frame_budget.h"
#include "platform/render/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"

using namespace engine;

namespace {
constexpr int kLinks = 400;

// A chat line with `links` links and an emoji between them; `plain` leaves out the link tags.
std::u16string Line(int links, bool plain) {
    std::u16string s;
    for (int i = 0; i < links; ++i) {
        std::u16string word = u"player" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
        s += plain ? word : u"<under=#ff8800>" + word + u"</under>";
        s += u" says hi [1] ";
    }
    return s;
}

UIAtlasDesc* Atlas() {
    auto* page = Object::New<Texture2D>("emoji", 64, 64);
    UIAtlasDesc::SpriteList sprites{Object::New<Sprite>("@a0001_001", page, Rect{0, 0, 32, 32}, Vector2{0.5f, 0.5f})};
    return Object::New<UIAtlasDesc>("ui_atlas_desc", std::move(sprites), std::vector<Ref<Texture2D>>{page},
                                    std::vector<UIAnimationInfo>{});
}

// One rebuild: a new text (the two alternate, so every write converts) and its mesh.
void Rebuild(EmojiText* t, const std::u16string& a, const std::u16string& b, int& turn) {
    t->SetText16((turn++ & 1) ? a : b);
    ui::Canvas::ForceUpdateCanvases();
}
}  // namespace

int main() {
    bench::ManualPlayer player;

    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<ui::Canvas>();
    auto* font = Object::New<Font>("Arial", 16);
    auto* go = GameObject::Create("rich");
    auto* rt = go->ReplaceTransform<ui::RectTransform>();
    rt->SetParent(canvasGo->transform(), false);
    rt->SetSizeDelta({4000, 20000});  // every link laid out, so every one gets its bar
    go->SetActive(false);
    auto* t = go->AddComponent<EmojiText>();
    t->SetFont(font);
    t->SetAtalsDesc(Atlas());
    auto* child = GameObject::Create("emoji");
    child->ReplaceTransform<ui::RectTransform>()->SetParent(rt, false);
    child->AddComponent<EmojiTextModifyer>();
    go->SetActive(true);

    const std::u16string linked = Line(kLinks, false), linked2 = linked + u".";
    const std::u16string plain = Line(kLinks, true), plain2 = plain + u".";
    int turnA = 0, turnB = 0;
    bench::Pair p = bench::MedianOfTurns(
        21, [&] { Rebuild(t, linked, linked2, turnA); }, [&] { Rebuild(t, plain, plain2, turnB); });
    Rebuild(t, linked, linked2, turnA);
    std::printf("emoji_text_rebuild: %zu code units, %zu links, %zu bars\n", linked.size(),
                t->hrefClickAreaList().size(), t->underLineInfoList().size());
    bench::PrintFigure("emoji_text_rebuild_400_links", p.candidate * 1e3, "ms", "same_text_without_links",
                       p.baseline * 1e3, p.baseline / p.candidate);
    return 0;
}
