// Times player frames on a manual engine clock and prints the figure against the frame budget
// of 45 frames a second.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/engine/time.h"

namespace bench {

// The player of one benchmark program: a fresh engine of its own with frames on a manual clock
// and the log silenced, ended with the program.
struct ManualPlayer {
    engine::InstanceSet instances;
    engine::ManualClock clock;
    ManualPlayer() {
        engine::Time::SetClock(&clock);
        engine::Debug::SetSink([](const engine::LogMessage&) {});
    }
    ~ManualPlayer() { engine::Time::SetClock(nullptr); }
    ManualPlayer(const ManualPlayer&) = delete;
    ManualPlayer& operator=(const ManualPlayer&) = delete;
};

constexpr double kBudgetMs = 22.2;  // one frame at 45 frames a second

// Runs `frames` frames (after `warmup` untimed ones), calling `before` ahead of each, and
// returns the median frame time in milliseconds.
inline double MedianFrameMs(engine::ManualClock& clock, int warmup, int frames,
                            const std::function<void(int)>& before) {
    std::vector<double> ms;
    ms.reserve(frames);
    for (int i = 0; i < warmup + frames; ++i) {
        before(i);
        clock.Advance(1.0 / 45);
        auto t0 = std::chrono::steady_clock::now();
        engine::Player::Instance().RunFrame();
        auto t1 = std::chrono::steady_clock::now();
        if (i >= warmup) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

inline void Report(const char* figure, double ms) {
    std::printf("BENCH %s %.3f ms vs frame_at_45fps %.1f ms ratio %.2f\n", figure, ms, kBudgetMs, kBudgetMs / ms);
}

}  // namespace bench
