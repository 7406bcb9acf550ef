// A UI tree of 2,000 elements under one canvas: 40 panels, each a vertical list (layout group and
// size fitter) of 33 rows with an image, 16 of them with a text label. Each timed frame marks every
// panel's layout for rebuilding and moves a pointer, so the frame runs a full layout rebuild,
// the mesh rebuild of what changed, and a raycast of the whole tree.
#include <cstdio>

#include "frame_budget.h"
#include "platform/engine/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/raycaster.h"
#include "platform/ui/text.h"

using namespace engine;
using namespace engine::ui;

int main() {
    bench::ManualPlayer player;
    Screen::SetResolution(1280, 720);

    SimulatedInput input;
    Input::SetSource(&input);
    auto* es = GameObject::Create("EventSystem");
    es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();

    auto* canvasGo = GameObject::Create("Canvas");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1280, 720});
    canvasGo->AddComponent<GraphicRaycaster>();
    auto* font = Object::New<Font>("Arial");

    int elements = 0;
    std::vector<RectTransform*> panels;
    for (int p = 0; p < 40; ++p) {
        auto* panel = GameObject::Create("panel");
        auto* rt = panel->ReplaceTransform<RectTransform>();
        rt->SetParent(canvas->transform(), false);
        rt->SetSizeDelta({120, 0});
        rt->SetAnchoredPosition({-600.0f + (p % 10) * 125.0f, 300.0f - (p / 10) * 10.0f});
        panel->AddComponent<Image>();
        auto* group = panel->AddComponent<VerticalLayoutGroup>();
        group->SetChildForceExpandHeight(false);
        group->SetSpacing(2);
        panel->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        panels.push_back(rt);
        ++elements;
        for (int i = 0; i < 33; ++i) {
            auto* row = GameObject::Create("row");
            auto* r = row->ReplaceTransform<RectTransform>();
            r->SetParent(rt, false);
            row->AddComponent<Image>();
            row->AddComponent<LayoutElement>()->SetPreferredHeight(12);
            ++elements;
            if (i % 2 == 1) {
                auto* label = GameObject::Create("label");
                auto* lr = label->ReplaceTransform<RectTransform>();
                lr->SetParent(r, false);
                lr->SetAnchorMin({0, 0});
                lr->SetAnchorMax({1, 1});
                lr->SetSizeDelta({0, 0});
                auto* t = label->AddComponent<Text>();
                t->SetFont(font);
                t->SetFontSize(10);
                t->SetText("row " + std::to_string(i));
                ++elements;
            }
        }
    }

    double ms = bench::MedianFrameMs(player.clock, 20, 200, [&](int i) {
        for (RectTransform* p : panels) LayoutRebuilder::MarkLayoutForRebuild(p);
        input.MoveTo(0, {100.0f + (i % 50) * 20.0f, 200.0f + (i % 7) * 40.0f});
    });
    std::printf("elements %d, panels %zu\n", elements, panels.size());
    bench::Report("ui_layout_and_raycast_2000_elements", ms);
    Input::SetSource(nullptr);
    return 0;
}
