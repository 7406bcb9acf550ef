// A UI test with an event system reading simulated input.
#pragma once

#include "platform/ui/event_system.h"
#include "platform/ui/execute_events.h"
#include "platform/ui/image.h"
#include "platform/ui/raycaster.h"
#include "ui_fixture.h"

struct EventTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        engine::ui::Input::SetSource(&input);
        auto* go = engine::GameObject::Create("EventSystem");
        events = go->AddComponent<engine::ui::EventSystem>();
        go->AddComponent<engine::ui::StandaloneInputModule>();
    }
    void TearDown() override {
        engine::ui::Input::SetSource(nullptr);
        UiTest::TearDown();
    }
    // An overlay canvas that takes raycasts.
    engine::ui::Canvas* MakeHitCanvas(const char* name = "Canvas", int sortingOrder = 0) {
        auto* c = MakeCanvas(name);
        c->SetSortingOrder(sortingOrder);
        c->gameObject()->AddComponent<engine::ui::GraphicRaycaster>();
        return c;
    }
    // A 100 x 100 image at that anchored position (on an overlay canvas at scale 1, the screen
    // point (640 + x, 360 + y) is its centre).
    engine::ui::Image* Target(const char* name, engine::Transform* parent, engine::Vector2 pos = {},
                              engine::Vector2 size = {100, 100}) {
        return MakeRect(name, parent, size, pos)->AddComponent<engine::ui::Image>();
    }
    std::vector<std::string> Hits(engine::Vector2 screen) {
        engine::ui::PointerEventData data(events);
        data.position = screen;
        std::vector<std::string> names;
        for (auto& r : events->RaycastAll(data)) names.push_back(r.gameObject->name());
        return names;
    }
    void Click(engine::Vector2 at, int id = 0) {
        input.Press(id, at);
        input.Release(id);
        Step();
    }

    engine::ui::SimulatedInput input;
    engine::ui::EventSystem* events = nullptr;
};
