// A heartbeat clock that moves only when the test says, and tells the test when a thread has
// gone to sleep on it, so timing tests step through intervals without real waiting.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "script/heartbeat_clock.h"

class ManualHeartBeatClock final : public GameClient::HeartBeatClock {
public:
    Duration Now() const override {
        std::lock_guard lock(_mutex);
        return _now;
    }

    // The sleeper registers while it holds its own mutex, and Advance notifies under that
    // mutex, so a step cannot slip between its look at the time and its wait.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   Duration deadline) const override {
        Sleeper self{lock.mutex(), &wake, deadline};
        {
            std::lock_guard guard(_mutex);
            if (_now >= deadline) return;
            _sleepers.push_back(self);
        }
        _changed.notify_all();
        wake.wait(lock);
        std::lock_guard guard(_mutex);
        _sleepers.erase(std::find(_sleepers.begin(), _sleepers.end(), self));
    }

    void Advance(Duration step) {
        std::vector<Sleeper> woken;
        {
            std::lock_guard guard(_mutex);
            _now += step;
            woken = _sleepers;
        }
        for (const Sleeper& s : woken) {
            std::lock_guard guard(*s.mutex);
            s.wake->notify_all();
        }
    }

    // Waits (real time, bounded) until a thread sleeps until `deadline`.
    bool WaitForSleeper(Duration deadline, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
        std::unique_lock guard(_mutex);
        return _changed.wait_for(guard, timeout, [&] {
            return std::any_of(_sleepers.begin(), _sleepers.end(),
                               [&](const Sleeper& s) { return s.deadline == deadline; });
        });
    }

private:
    struct Sleeper {
        std::mutex* mutex;
        std::condition_variable* wake;
        Duration deadline;
        bool operator==(const Sleeper&) const = default;
    };
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    Duration _now{std::chrono::hours(1)};
    mutable std::vector<Sleeper> _sleepers;
};
