// A UI test that drags with simulated input. Each step is a frame of 0.1 s, so the scroll area's
// velocity after a step is that step's movement per second and its sign the step's direction.
#pragma once

#include "event_fixture.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_rect.h"

struct DragTest : EventTest {
    static constexpr double kFrame = 0.1;

    void SetUp() override {
        EventTest::SetUp();
        canvas = MakeHitCanvas();
        events->SetPixelDragThreshold(0);
        Step();
    }
    // Presses just below `at` and moves there, which starts the drag at `at`.
    void BeginDrag(engine::Vector2 at = {640, 360}) {
        _start = at;
        input.Press(0, {at.x, at.y - 1});
        Step(kFrame);
        input.MoveTo(0, at);
        Step(kFrame);
    }
    // Moves the pointer to `offset` from where the drag began: the content lies that far from
    // where it was then (inside its bounds).
    void DragTo(engine::Vector2 offset) {
        input.MoveTo(0, {_start.x + offset.x, _start.y + offset.y});
        Step(kFrame);
    }
    void EndDrag() {
        input.Release(0);
        Step(kFrame);
    }
    // Anchors stretched over the parent, so the size delta is what does not fit.
    static void Stretch(engine::ui::RectTransform* r, engine::Vector2 pivot) {
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({1, 1});
        r->SetPivot(pivot);
        r->SetSizeDelta({0, 0});
        r->SetAnchoredPosition({0, 0});
    }
    static float Top(engine::GameObject* go) { return RT(go)->GetWorldCorners()[1].y; }
    static float Bottom(engine::GameObject* go) { return RT(go)->GetWorldCorners()[0].y; }
    static float Left(engine::GameObject* go) { return RT(go)->GetWorldCorners()[0].x; }

    engine::ui::Canvas* canvas = nullptr;

private:
    engine::Vector2 _start;
};
