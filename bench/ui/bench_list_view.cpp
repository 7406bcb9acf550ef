// A recycling list of 10,000 rows on a pool of 14 slots (each an image with a text label that
// the slot callback rewrites), flung from the first row to the last and back again. Each frame
// the fling moves the content by hundreds of pixels, so the list recycles many slots a frame and
// the canvas lays out and rebuilds what changed; the figure is the median frame.
#include <cmath>
#include <cstdio>
#include <string>

#include "frame_budget.h"
#include "platform/engine/scene.h"
#include "platform/render/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "ui/infinite_scroll_view.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr int kRows = 10000;
constexpr int kSlots = 14;
constexpr float kFling = 30000;  // pixels a second at the release

RectTransform* MakeRect(const char* name, Transform* parent, Vector2 size) {
    auto* go = GameObject::Create(name);
    auto* rt = go->ReplaceTransform<RectTransform>();
    rt->SetParent(parent, false);
    rt->SetSizeDelta(size);
    return rt;
}
}  // namespace

int main() {
    bench::ManualPlayer player;
    Screen::SetResolution(1280, 720);

    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    auto* font = Object::New<Font>("Arial", 16);
    RectTransform* view = MakeRect("view", canvas->transform(), {400, 700});
    view->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    RectTransform* content = MakeRect("content", view, {0, 0});
    content->SetAnchorMin({0, 0});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    auto* layout = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    layout->SetSpacing(4);
    layout->SetChildControlHeight(false);
    layout->SetChildForceExpandHeight(false);
    content->gameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<Text*> labels;
    for (int s = 0; s < kSlots; ++s) {
        RectTransform* slot = MakeRect("slot", content, {400, 64});
        slot->gameObject()->AddComponent<Image>();
        RectTransform* label = MakeRect("label", slot, {380, 40});
        auto* text = label->gameObject()->AddComponent<Text>();
        text->SetFont(font);
        text->SetFontSize(18);
        labels.push_back(text);
    }
    scroll->SetContent(content);
    Player::Instance().RunFrame();

    auto* list = view->gameObject()->AddComponent<InfiniteScrollView>();
    list->SetMaxItemCount(kRows);
    long told = 0;
    for (int s = 0; s < kSlots; ++s)
        list->RegiseterSlotIndexChange([&, s](int row) {
            labels[s]->SetText("row " + std::to_string(row) + " of the fling");
            ++told;
        });
    list->ResetSV();

    // Flings toward the end until the last rows show, then back to the first.
    bool forward = true;
    int ends = 0, frames = 0, furthest = 0;
    double ms = bench::MedianFrameMs(player.clock, 10, 4500, [&](int) {
        ++frames;
        furthest = std::max(furthest, list->GetFirstItemIndex());
        if (forward && list->GetFirstItemIndex() + kSlots >= kRows)
            forward = false, ++ends;
        else if (!forward && list->GetFirstItemIndex() == 0 && furthest > 0)
            forward = true, ++ends;
        if (std::fabs(scroll->velocity().y) < kFling / 4) scroll->SetVelocity({0, forward ? kFling : -kFling});
    });
    std::printf(
        "list_view_fling: %d rows, %d slots, %d frames, %d ends reached, furthest first row %d, %ld slot calls\n",
        kRows, kSlots, frames, ends, furthest, told);
    bench::Report("list_view_fling_10k", ms);
    return 0;
}
