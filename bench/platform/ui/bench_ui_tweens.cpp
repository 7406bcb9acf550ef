// 1,000 tweens running at once: moves, rotations, scales and value tweens on 1,000 scene
// objects, endlessly looping. Each timed frame is one player frame that advances all of them.
#include <cstdio>

#include "frame_budget.h"
#include "platform/engine/scene.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween.h"

using namespace engine;
using namespace engine::tween;

int main() {
    bench::ManualPlayer player;

    std::vector<float> values(250);
    for (int i = 0; i < 1000; ++i) {
        auto* go = GameObject::Create("item");
        Transform* t = go->transform();
        float f = static_cast<float>(i);
        switch (i % 4) {
            case 0: DOLocalMove(t, {f, 10, 0}, 1.5f)->SetLoops(-1, LoopType::Yoyo); break;
            case 1:
                DOLocalRotate(t, {0, 0, -360}, 1.0f, RotateMode::FastBeyond360)->SetLoops(-1).SetEase(Ease::Linear);
                break;
            case 2: DOScale(t, 2.0f, 0.7f)->SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack); break;
            case 3: {
                float* v = &values[i / 4];
                To<float>([v] { return *v; }, [v](const float& x) { *v = x; }, 100, 2.0f)->SetLoops(-1).SetTarget(go);
                break;
            }
        }
    }
    double ms = bench::MedianFrameMs(player.clock, 20, 300, [](int) {});
    std::printf("tweens running %d\n", TweenManager::TotalPlayingTweens());
    bench::Report("tweens_1000_running", ms);
    return 0;
}
