// A fresh player on a manual clock with helpers that build UI trees.
#pragma once

#include "../engine/engine_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"

struct UiTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetResolution(1280, 720);
    }
    // A UI object with a rectangle of that size at that anchored position under `parent`.
    static engine::GameObject* MakeRect(const char* name, engine::Transform* parent, engine::Vector2 size = {100, 100},
                                        engine::Vector2 pos = {}) {
        auto* go = engine::GameObject::Create(name);
        auto* rt = go->ReplaceTransform<engine::ui::RectTransform>();
        if (parent) rt->SetParent(parent, false);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return go;
    }
    static engine::ui::RectTransform* RT(engine::GameObject* go) {
        return static_cast<engine::ui::RectTransform*>(go->transform());
    }
    // An overlay canvas covering the screen at scale 1.
    static engine::ui::Canvas* MakeCanvas(const char* name = "Canvas") {
        auto* go = engine::GameObject::Create(name);
        return go->AddComponent<engine::ui::Canvas>();
    }
};
