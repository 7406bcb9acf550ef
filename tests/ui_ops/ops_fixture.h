// A test of the scene-object operations: the shell's asset manager with scratch folders (for the
// operations that take atlas sprites, clips and streaming textures), an event system reading
// simulated input, and an overlay canvas that takes raycasts.
#pragma once

#include <cmath>

#include "ui/transform_extension.h"
#include "ui_assets_fixture.h"

struct OpsTest : UiAssetsTest {
    using X = TransformExtension;

    void SetUp() override {
        UiAssetsTest::SetUp();
        canvas = MakeHitCanvas();
    }
    // A UI object under the canvas.
    engine::GameObject* Ui(const char* name, engine::Vector2 size = {100, 100}, engine::Vector2 pos = {}) {
        return MakeRect(name, canvas->transform(), size, pos);
    }
    static engine::Transform* T(engine::GameObject* go) { return go->transform(); }
    static bool Near(engine::Vector3 a, engine::Vector3 b, float eps = 1e-4f) {
        return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
    }

    engine::ui::Canvas* canvas = nullptr;
};
