// Particle systems. No particle is drawn; a system keeps the state that scripts and effect
// controllers observe: playing, paused or stopped, its simulated time, and how many particles
// are alive. Particles are emitted at a steady rate while the system emits and each lives for
// the start lifetime, so the count follows from the emission window: the player advances every
// system on an active object after the components' Update, by scaled time (or unscaled, when
// asked) times the simulation speed.
//
// A looping system emits until it is stopped; one that does not loop emits for its duration
// and stops by itself once its last particle has died. Operations with `withChildren` also
// apply to the systems on the objects below.
#pragma once

#include <limits>

#include "platform/engine/component.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem : public Component {
public:
    const char* TypeName() const override { return "ParticleSystem"; }

    // Settings.
    float duration() const { return _duration; }
    void SetDuration(float seconds) { _duration = seconds > 0 ? seconds : 0.05f; }
    bool loop() const { return _loop; }
    void SetLoop(bool v);
    float startLifetime() const { return _lifetime; }
    void SetStartLifetime(float seconds) { _lifetime = seconds > 0 ? seconds : 0; }
    float rateOverTime() const { return _rate; }
    void SetRateOverTime(float perSecond) { _rate = perSecond > 0 ? perSecond : 0; }
    int maxParticles() const { return _maxParticles; }
    void SetMaxParticles(int n) { _maxParticles = n > 0 ? n : 0; }
    float simulationSpeed() const { return _simSpeed; }
    void SetSimulationSpeed(float s) { _simSpeed = s; }
    bool useUnscaledTime() const { return _unscaled; }
    void SetUseUnscaledTime(bool v) { _unscaled = v; }
    bool playOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool v) { _playOnAwake = v; }

    // State.
    bool isPlaying() const { return _state == State::Playing; }
    bool isPaused() const { return _state == State::Paused; }
    bool isStopped() const { return _state == State::Stopped; }
    bool isEmitting() const;
    // Seconds into the current cycle of the duration.
    float time() const;
    int particleCount() const;
    // Emitting, or with particles alive (this system, and those below when asked).
    bool IsAlive(bool withChildren = true) const;

    // Starts a stopped system from the beginning, or resumes a paused one.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes every particle alive; emission goes on.
    void Clear(bool withChildren = true);
    // Runs `seconds` of simulation at once (from the beginning when `restart`) and leaves the
    // system paused there.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);

    // Advances by `seconds` of simulation (the player calls it each frame).
    void Advance(float seconds);

protected:
    void OnAttached() override;
    void OnHierarchyActiveChanged(bool active) override;
    void OnObjectDestroyed() override;

private:
    enum class State { Stopped, Playing, Paused };
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    float _duration = 5, _lifetime = 5, _rate = 10, _simSpeed = 1;
    int _maxParticles = 1000;
    bool _loop = true, _unscaled = false, _playOnAwake = true;
    State _state = State::Stopped;
    double _simTime = 0;                   // seconds since the start of the run
    double _emitFrom = 0, _emitUntil = 0;  // the emission window, in run seconds
    bool _registered = false;

    void Restart();
    template <class F>
    void ForEach(bool withChildren, F&& f);
    void Register(bool on);
};

}  // namespace engine
