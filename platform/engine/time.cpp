/*
 * Keeps frame time and stopwatches on one replaceable clock. BeginFrame takes a single reading per
 * frame and derives the frame's deltas and totals from it, so they hold still until the next
 * frame, while realtimeSinceStartup and Stopwatch read the clock themselves. The frame record is
 * fetched from the instance set, but the clock pointer is shared by all sets.
 */
#include "platform/engine/time.h"

#include <chrono>
#include <cmath>

#include "platform/engine/instance_set.h"

namespace engine {

namespace {
SystemClock g_systemClock;
const Clock* g_clock = &g_systemClock;

// The player's frame time; a fresh one counts from the clock's reading when it is made.
struct FrameTime {
    int frameCount = 0;
    double lastFrame = -1;  // clock reading at the current frame's start
    double scaledTime = 0;
    double unscaledTime = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float timeScale = 1;
    double startup = g_clock->Now();
};

FrameTime& Frame() { return InstanceSet::Get<FrameTime>(); }
}  // namespace

double SystemClock::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int Time::frameCount() { return Frame().frameCount; }
float Time::time() { return static_cast<float>(Frame().scaledTime); }
float Time::deltaTime() { return Frame().delta; }
float Time::unscaledTime() { return static_cast<float>(Frame().unscaledTime); }
float Time::unscaledDeltaTime() { return Frame().unscaledDelta; }
float Time::timeScale() { return Frame().timeScale; }
void Time::SetTimeScale(float scale) { Frame().timeScale = scale < 0 ? 0 : scale; }
double Time::realtimeSinceStartup() { return g_clock->Now() - Frame().startup; }
double Time::timeAsDouble() { return Frame().scaledTime; }

void Time::SetClock(Clock* clock) {
    g_clock = clock ? clock : &g_systemClock;
    // Must follow the swap: the fresh FrameTime takes its startup reading from g_clock.
    Reset();
}

const Clock& Time::clock() { return *g_clock; }

void Time::BeginFrame() {
    FrameTime& t = Frame();
    double now = g_clock->Now();
    // A negative lastFrame means no frame has run, so the first delta counts from startup.
    if (t.lastFrame < 0) t.lastFrame = t.startup;
    double delta = now - t.lastFrame;
    if (delta < 0) delta = 0;
    t.lastFrame = now;
    ++t.frameCount;
    t.unscaledDelta = static_cast<float>(delta);
    t.delta = static_cast<float>(delta * t.timeScale);
    t.unscaledTime += delta;
    t.scaledTime += delta * t.timeScale;
}

void Time::Reset() { Frame() = FrameTime{}; }

void Stopwatch::Restart() {
    _start = Time::clock().Now();
    _running = true;
    _stopped = -1;
}

void Stopwatch::Stop() {
    if (_running) _stopped = Time::clock().Now();
    _running = false;
}

double Stopwatch::ElapsedSeconds() const {
    // Never started: without this the result would be -1 - 0 = -1.
    if (_start == 0 && !_running && _stopped < 0) return 0;
    double end = _running ? Time::clock().Now() : _stopped;
    return end - _start;
}

int64_t Stopwatch::ElapsedMilliseconds() const {
    // The slack absorbs rounding: from 0.2 to 0.3 the product is just under 100, and floor alone
    // would give 99.
    return static_cast<int64_t>(std::floor(ElapsedSeconds() * 1000.0 + 1e-9));
}

}  // namespace engine
