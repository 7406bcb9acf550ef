// The random source of randomised composites (RandomSequence, RandomSelector,
// SelectorProbability). Seeding it makes every later choice repeat exactly, which tests and
// replays rely on.
#pragma once

#include <cstdint>
#include <random>

namespace engine::bt {

class RandomSource {
public:
    // Seeded from the system's entropy source.
    RandomSource();
    explicit RandomSource(uint32_t seed) : _engine(seed), _seed(seed) {}

    void Seed(uint32_t seed);
    uint32_t seed() const { return _seed; }
    // A whole number in [0, bound); 0 when bound is 0.
    uint32_t Next(uint32_t bound);
    // A number in [0, 1).
    double NextDouble();

private:
    std::mt19937 _engine;
    uint32_t _seed;
};

}  // namespace engine::bt
