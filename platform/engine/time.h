// Time as the engine sees it. Every reading goes through one injectable clock: the player
// uses the steady system clock, tests a ManualClock that they step by hand, so a one-second
// pause in a test costs no real time.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

// A monotonic source of seconds. Readings never go backwards.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class SystemClock final : public Clock {
public:
    double Now() const override;
};

// A clock that moves only when told. Safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0) : _now(start) {}
    double Now() const override { return _now.load(); }
    void Advance(double seconds) { _now.store(_now.load() + seconds); }
    void Set(double seconds) { _now.store(seconds); }

private:
    std::atomic<double> _now;
};

// Frame time, updated by the player at the start of each frame. A fresh instance set (see
// instance_set.h) starts again from frame 0.
class Time {
public:
    static int frameCount();   // 0 before the first frame, then 1, 2, ...
    static float time();       // scaled seconds since the first frame began
    static float deltaTime();  // scaled seconds of the last frame
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static double realtimeSinceStartup();  // reads the clock now, not at frame start
    // Scaled time at full precision, for the engine's own timers. Timers compare with
    // kTimerEpsilon of slack so that steps such as 0.1 s add up as a reader expects.
    static double timeAsDouble();
    static constexpr double kTimerEpsilon = 1e-6;

    // The clock every reading uses; none restores the system clock. Not owned.
    static void SetClock(Clock* clock);
    static const Clock& clock();

    // Called by the player at the start of each frame.
    static void BeginFrame();
    // Back to frame 0; time counts from the current clock reading (a new clock starts so).
    static void Reset();
};

// Measures elapsed time on the engine clock.
class Stopwatch {
public:
    void Restart();
    void Stop();
    double ElapsedSeconds() const;
    int64_t ElapsedMilliseconds() const;  // whole milliseconds, truncated

private:
    double _start = 0;
    double _stopped = -1;
    bool _running = false;
};

}  // namespace engine
