// The area of interest's update time with everything moving every frame, beside a brute-force
// check of every watcher against every object that finds the same events, and how the update
// time grows with the number of objects at a constant density (1,000 to 100,000). Each is summed
// up by its median frame, which a burst of load on a shared machine moves less than the mean.
// Watchers stand at least half a view from the map's edges, so that each view lies whole on the
// map and a watcher has as much to see on a small map as on a large one. Were they anywhere, more
// of a small map's watchers would stand near an edge, where the view holds less of the map, and
// a frame's events would grow faster than the objects (120 times from 1,000 to 100,000 objects).
// The events' growth is printed beside the cost's.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tolvane_entries.h"

using namespace tolvanetest;
using Clock = std::chrono::steady_clock;

namespace {
constexpr int kZone = 200, kView = 800, kStep = 20;
constexpr int kViewMargin = kView / 2;  // of the watchers from the edges
constexpr int kGrowthRounds = 7;

struct Thing {
    int x, y, type;
};

struct World {
    int side;
    std::vector<Thing> objects, watchers;
    std::vector<uint32_t> masks;
    std::mt19937 rng{42};

    World(int objectCount, int watcherCount) {
        side = static_cast<int>(10000 * std::sqrt(objectCount / 10000.0));
        std::uniform_int_distribution<int> pos(0, side - 1), type(0, 7), mask(1, 255);
        for (int i = 0; i < objectCount; ++i) objects.push_back({pos(rng), pos(rng), type(rng)});
        std::uniform_int_distribution<int> inner(kViewMargin, side - 1 - kViewMargin);
        for (int i = 0; i < watcherCount; ++i) {
            watchers.push_back({inner(rng), inner(rng), 0});
            masks.push_back(static_cast<uint32_t>(mask(rng)));
        }
    }
    // One frame's moves: a step each way of at most kStep.
    void Step() {
        Move(objects, 0);
        Move(watchers, kViewMargin);
    }
    void Move(std::vector<Thing>& things, int margin) {
        std::uniform_int_distribution<int> d(-kStep, kStep);
        for (Thing& t : things) {
            t.x = std::clamp(t.x + d(rng), margin, side - 1 - margin);
            t.y = std::clamp(t.y + d(rng), margin, side - 1 - margin);
        }
    }
};

// Every pair, every frame: the events are the changes of each watcher's visible set.
class BruteForce {
public:
    explicit BruteForce(const World& w) : _seen(w.watchers.size() * w.objects.size(), 0) {}
    long Update(const World& w) {
        long events = 0;
        const size_t n = w.objects.size();
        for (size_t i = 0; i < w.watchers.size(); ++i) {
            const Thing& v = w.watchers[i];
            const uint32_t mask = w.masks[i];
            char* seen = &_seen[i * n];
            for (size_t j = 0; j < n; ++j) {
                const Thing& o = w.objects[j];
                const bool now =
                    ((mask >> o.type) & 1u) && std::abs(2 * (o.x - v.x)) <= kView && std::abs(2 * (o.y - v.y)) <= kView;
                if (now != static_cast<bool>(seen[j])) {
                    seen[j] = now;
                    ++events;
                }
            }
        }
        return events;
    }

private:
    std::vector<char> _seen;
};

struct Result {
    double msPerFrame;
    long events;
    double moveMsPerFrame = 0;  // of msPerFrame: the UpdateObj and UpdateWatcher calls
    double eventsPerFrame = 0;  // after the first update
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Result RunAoi(int objectCount, int watcherCount, int frames) {
    World w(objectCount, watcherCount);
    void* h = AoiCreate();
    AoiInitAoiInfo(h, w.side, w.side, kZone, kZone);
    std::vector<int> oids, wids;
    for (const Thing& o : w.objects) oids.push_back(AoiAddObj(h, o.x, o.y, o.type, 0));
    for (size_t i = 0; i < w.watchers.size(); ++i)
        wids.push_back(AoiAddWatcher(h, w.watchers[i].x, w.watchers[i].y, kView, kView, static_cast<int>(w.masks[i])));
    const long first = AoiUpdate(h);
    long events = first;
    std::vector<double> total, moves;
    for (int f = 0; f < frames; ++f) {
        w.Step();
        const auto t0 = Clock::now();
        for (size_t i = 0; i < oids.size(); ++i) AoiUpdateObj(h, oids[i], w.objects[i].x, w.objects[i].y);
        for (size_t i = 0; i < wids.size(); ++i) AoiUpdateWatcher(h, wids[i], w.watchers[i].x, w.watchers[i].y);
        const auto t1 = Clock::now();
        events += AoiUpdate(h);
        total.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        moves.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    AoiClear(h);
    return {Median(total), events, Median(moves), static_cast<double>(events - first) / frames};
}

Result RunBruteForce(int objectCount, int watcherCount, int frames) {
    World w(objectCount, watcherCount);
    BruteForce bf(w);
    long events = bf.Update(w);
    std::vector<double> total;
    for (int f = 0; f < frames; ++f) {
        w.Step();
        const auto t0 = Clock::now();
        events += bf.Update(w);
        total.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return {Median(total), events};
}
}  // namespace

int main() {
    // A shared machine's speed drifts over seconds, which would tilt a comparison of sizes
    // measured one after the other. So the sizes are measured in turn, over a few rounds, and
    // each counts its best round. Every round of a size finds the same events.
    const std::vector<int> sizes = {1000, 10000, 100000};
    constexpr size_t kTenThousand = 1;  // the size beside the brute force
    std::vector<Result> best(sizes.size());
    for (int round = 0; round < kGrowthRounds; ++round)
        for (size_t i = 0; i < sizes.size(); ++i) {
            const Result r = RunAoi(sizes[i], sizes[i] / 10, 30);
            if (round == 0 || r.msPerFrame < best[i].msPerFrame) best[i] = r;
        }
    // The brute force runs once: its 30 frames take about a second, steady enough by themselves.
    const Result bf = RunBruteForce(sizes[kTenThousand], sizes[kTenThousand] / 10, 30);
    const Result& aoi = best[kTenThousand];
    std::printf("10,000 objects, 1,000 watchers, all moving: update %.3f ms, brute force %.3f ms, events %ld / %ld\n",
                aoi.msPerFrame, bf.msPerFrame, aoi.events, bf.events);
    if (aoi.events != bf.events) {
        std::fprintf(stderr, "bench_aoi_update: the two disagree on the events\n");
        return 1;
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        std::printf("%7d objects, %6d watchers: %.3f ms per frame (moves %.3f ms, update %.3f ms), %.0f events\n",
                    sizes[i], sizes[i] / 10, best[i].msPerFrame, best[i].moveMsPerFrame,
                    best[i].msPerFrame - best[i].moveMsPerFrame, best[i].eventsPerFrame);
    const double factor = best.back().msPerFrame / best.front().msPerFrame;
    std::printf("from 1,000 to 100,000 objects the cost of a frame grows %.1f x, its events %.1f x\n", factor,
                best.back().eventsPerFrame / best.front().eventsPerFrame);
    std::printf("BENCH aoi_update_10k_objects_1k_watchers %.3f ms vs brute_force_all_pairs %.3f ratio %.2f\n",
                aoi.msPerFrame, bf.msPerFrame, bf.msPerFrame / aoi.msPerFrame);
    std::printf("BENCH aoi_growth_1k_to_100k_objects %.1f x vs linear 100.0 ratio %.2f\n", factor, 100.0 / factor);
    return 0;
}
