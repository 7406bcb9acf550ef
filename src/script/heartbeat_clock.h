// The monotonic time the network heartbeat reads and sleeps by. The heartbeat uses the steady
// system clock unless it is handed one that moves only when told, so that a five-second
// interval can pass in no real time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace GameClient {

class HeartBeatClock {
public:
    // Time since a fixed point of the clock's own; it never goes backwards.
    using Duration = std::chrono::nanoseconds;

    virtual ~HeartBeatClock() = default;
    virtual Duration Now() const = 0;
    // Blocks on `wake`, whose mutex `lock` holds, until it is notified or Now() reaches
    // `deadline`. It may return early: callers check their own state and the time again.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           Duration deadline) const = 0;
};

// The steady system clock, shared by the whole process.
const HeartBeatClock& SteadyHeartBeatClock();

}  // namespace GameClient
