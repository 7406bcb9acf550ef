/*
 * Draws whole and fractional random numbers from one seeded engine, whose sequence both kinds of
 * draw advance.
 */
#include "platform/bt/random_source.h"

namespace engine::bt {

namespace {
uint32_t EntropySeed() {
    std::random_device device;
    return device();
}
}  // namespace

RandomSource::RandomSource() : RandomSource(EntropySeed()) {}

void RandomSource::Seed(uint32_t seed) {
    _engine.seed(seed);
    _seed = seed;
}

uint32_t RandomSource::Next(uint32_t bound) {
    // Without this, bound - 1 would wrap to 4294967295 and allow the full range.
    if (bound == 0) return 0;
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(_engine);
}

// The largest engine output, 4294967295, divided by 4294967296 stays below 1.
double RandomSource::NextDouble() { return static_cast<double>(_engine()) * (1.0 / 4294967296.0); }

}  // namespace engine::bt
