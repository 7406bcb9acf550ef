/*
 * Implements the heartbeat's default clock on std::chrono::steady_clock.
 */
#include "script/heartbeat_clock.h"

namespace GameClient {

namespace {
class SteadyClock final : public HeartBeatClock {
public:
    Duration Now() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   Duration deadline) const override {
        // The deadline counts from the same epoch as Now(), so Now() plus five seconds is a valid
        // one; the cast fits nanoseconds to the clock's own tick.
        wake.wait_until(lock, std::chrono::steady_clock::time_point(
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline)));
    }
};
}  // namespace

const HeartBeatClock& SteadyHeartBeatClock() {
    static const SteadyClock clock;
    return clock;
}

}  // namespace GameClient
