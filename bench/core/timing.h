// Timing for the plain benchmark programs. The candidate and its baseline run in turns, so a
// machine that slows down or speeds up mid-run touches both alike, and each is summed up by its
// median time, which a burst of load on a shared machine moves less than the mean or the best.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct Pair {
    double candidate = 0;  // median seconds
    double baseline = 0;
};

inline double Seconds(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline Pair MedianOfTurns(int rounds, const std::function<void()>& candidate, const std::function<void()>& baseline) {
    std::vector<double> c, b;
    for (int i = 0; i < rounds; ++i) {
        c.push_back(Seconds(candidate));
        b.push_back(Seconds(baseline));
    }
    return {Median(c), Median(b)};
}

// The closing figure line that bench/run collects.
inline void PrintFigure(const char* figure, double value, const char* unit, const char* baseline, double baselineValue,
                        double ratio) {
    std::printf("BENCH %s %.2f %s vs %s %.2f ratio %.3f\n", figure, value, unit, baseline, baselineValue, ratio);
}

}  // namespace bench
