// The profiler's clock, read once per call and return event, so it must cost little: the CPU's
// time-stamp counter where the processor and the kernel say it runs at one constant rate on every
// core (x86-64), and the steady clock everywhere else. Ticks are converted to nanoseconds only when
// a report is made, by the rate measured against the steady clock since the first use.
#pragma once

#include <chrono>
#include <cstdint>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace tolvane {

class TickClock {
public:
    // The process's one clock; choosing it and anchoring its rate happen at first use.
    static const TickClock& Get();

    int64_t Now() const {
#if defined(__x86_64__)
        if (_counter) return static_cast<int64_t>(__rdtsc());
#endif
        return SteadyNs();
    }
    // Nanoseconds per tick, measured from the first use until now (1 on the steady clock).
    double NsPerTick() const;
    bool UsesCounter() const { return _counter; }

private:
    TickClock();
    static int64_t SteadyNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    bool _counter = false;
    int64_t _anchorTicks = 0, _anchorNs = 0;
};

}  // namespace tolvane
