/*
 * Keeps the frame time in one file-level state: BeginFrame moves it on, and the getters of frame
 * values only read it, so those values hold still until the next BeginFrame. Changing the clock
 * resets the state, since readings of two clocks cannot be compared.
 */
#include "engine/time.h"

#include <chrono>
#include <cmath>

namespace engine {

namespace {
SystemClock g_systemClock;
const Clock* g_clock = &g_systemClock;

struct FrameTime {
    int frameCount = 0;
    double lastFrame = -1;   // clock reading at the current frame's start
    double scaledTime = 0;
    double unscaledTime = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float timeScale = 1;
    // This reads g_systemClock while g_time is being built, so that clock has to be defined above
    // it.
    double startup = g_systemClock.Now();
} g_time;
}  // namespace

double SystemClock::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int Time::frameCount() { return g_time.frameCount; }
float Time::time() { return static_cast<float>(g_time.scaledTime); }
float Time::deltaTime() { return g_time.delta; }
float Time::unscaledTime() { return static_cast<float>(g_time.unscaledTime); }
float Time::unscaledDeltaTime() { return g_time.unscaledDelta; }
float Time::timeScale() { return g_time.timeScale; }
void Time::SetTimeScale(float scale) { g_time.timeScale = scale < 0 ? 0 : scale; }
double Time::realtimeSinceStartup() { return g_clock->Now() - g_time.startup; }
double Time::timeAsDouble() { return g_time.scaledTime; }

void Time::SetClock(Clock* clock) {
    g_clock = clock ? clock : &g_systemClock;
    Reset();
}

const Clock& Time::clock() { return *g_clock; }

void Time::BeginFrame() {
    double now = g_clock->Now();
    // Before any frame the first delta runs from startup, not from the -1 marker.
    if (g_time.lastFrame < 0) g_time.lastFrame = g_time.startup;
    double delta = now - g_time.lastFrame;
    // A clock set back counts as no time passing. With a scale of 0.5, a step of 0.5 s adds 0.5 to
    // unscaled and 0.25 to scaled time.
    if (delta < 0) delta = 0;
    g_time.lastFrame = now;
    ++g_time.frameCount;
    g_time.unscaledDelta = static_cast<float>(delta);
    g_time.delta = static_cast<float>(delta * g_time.timeScale);
    g_time.unscaledTime += delta;
    g_time.scaledTime += delta * g_time.timeScale;
}

void Time::Reset() {
    // This also puts the time scale back to 1.
    g_time = FrameTime{};
    g_time.startup = g_clock->Now();
}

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
    // Without this a stopwatch that was never started would give -1 - 0 = -1.
    if (_start == 0 && !_running && _stopped < 0) return 0;
    double end = _running ? Time::clock().Now() : _stopped;
    return end - _start;
}

int64_t Stopwatch::ElapsedMilliseconds() const {
    // The small addend makes up for rounding: 99.9999999999 ms gives 100, not 99.
    return static_cast<int64_t>(std::floor(ElapsedSeconds() * 1000.0 + 1e-9));
}

}  // namespace engine
