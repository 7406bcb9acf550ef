// Timing for the plain benchmark programs: the candidate and its baseline run in turns, so a
// machine that slows down or speeds up mid-run touches both alike, and each keeps its best time.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace bench {

struct Pair {
    double candidate = 1e300;  // best seconds
    double baseline = 1e300;
};

inline double Seconds(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline Pair BestOfTurns(int rounds, const std::function<void()>& candidate, const std::function<void()>& baseline) {
    Pair best;
    for (int i = 0; i < rounds; ++i) {
        best.candidate = std::min(best.candidate, Seconds(candidate));
        best.baseline = std::min(best.baseline, Seconds(baseline));
    }
    return best;
}

// The closing figure line that bench/run collects.
inline void PrintFigure(const char* figure, double value, const char* unit, const char* baseline,
                        double baselineValue, double ratio) {
    std::printf("BENCH %s %.2f %s vs %s %.2f ratio %.3f\n", figure, value, unit, baseline, baselineValue, ratio);
}

}  // namespace bench
