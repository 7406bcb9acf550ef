#include "platform/native/tolvane/tick_clock.h"

#include <fstream>
#include <string>
#include <thread>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tolvane {

namespace {
// The rate is measured over at least this span, so that the two clocks' reading costs do not
// show in it.
constexpr int64_t kMinCalibrationNs = 5'000'000;

bool CounterIsSteady() {
#if defined(__x86_64__)
    // CPUID 0x80000007, EDX bit 8: the counter ticks at one rate whatever the core's frequency
    // and power state.
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0x80000007, &a, &b, &c, &d) || !((d >> 8) & 1u)) return false;
    // The kernel keeps the counter as its own clock only when the cores agree on it; when it
    // chose another (a virtual machine's, say), so do we.
    std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return !(source >> name) || name == "tsc";
#else
    return false;
#endif
}
}  // namespace

const TickClock& TickClock::Get() {
    static const TickClock clock;
    return clock;
}

TickClock::TickClock() : _counter(CounterIsSteady()) {
    _anchorNs = SteadyNs();
    _anchorTicks = Now();
}

double TickClock::NsPerTick() const {
    if (!_counter) return 1.0;
    int64_t ns = SteadyNs() - _anchorNs;
    if (ns < kMinCalibrationNs) {
        // Only a report within the first milliseconds of the process waits here, once.
        std::this_thread::sleep_for(std::chrono::nanoseconds(kMinCalibrationNs - ns));
        ns = SteadyNs() - _anchorNs;
    }
    const int64_t ticks = Now() - _anchorTicks;
    return ticks > 0 ? static_cast<double>(ns) / static_cast<double>(ticks) : 1.0;
}

}  // namespace tolvane
