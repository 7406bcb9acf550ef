#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/render/shared_hook.h"

namespace engine {

namespace {
std::vector<Ref<ParticleSystem>>& Systems() {
    static std::vector<Ref<ParticleSystem>> list;
    return list;
}

void ParticlePass() {
    for (auto& ref : std::vector(Systems())) {
        ParticleSystem* p = ref.Get();
        if (!p || !p->gameObject()->activeInHierarchy()) continue;
        float dt = p->useUnscaledTime() ? Time::unscaledDeltaTime() : Time::deltaTime();
        // Advance ignores steps of zero or less, so a zero time scale freezes systems on scaled
        // time.
        p->Advance(dt * p->simulationSpeed());
    }
}

SharedHook& Hook() {
    static SharedHook hook(FramePhase::Update, ParticlePass);
    return hook;
}
}  // namespace

void ParticleSystem::Register(bool on) { EnlistWithHook(Systems(), Hook(), _registered, this, on); }

void ParticleSystem::OnAttached() {
    Register(true);
    if (_playOnAwake && gameObject()->activeInHierarchy()) Play(false);
}

void ParticleSystem::OnHierarchyActiveChanged(bool active) {
    if (active) {
        if (_playOnAwake) {
            // Reactivation starts a new run whatever the earlier state was, even paused.
            Restart();
            _state = State::Playing;
        }
    } else {
        Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    }
}

void ParticleSystem::OnObjectDestroyed() {
    Register(false);
    Component::OnObjectDestroyed();
}

void ParticleSystem::SetLoop(bool v) {
    _loop = v;
    // A stopped system keeps its closed window, as reopening it would count particles never
    // emitted; Restart sets the end from `_loop` on the next play.
    if (_state != State::Stopped) _emitUntil = v ? kForever : _duration;
}

bool ParticleSystem::isEmitting() const { return _state == State::Playing && _simTime < _emitUntil; }

float ParticleSystem::time() const {
    // With a duration of 5, a clock of 12 reads 2 when looping; without looping it holds at 5.
    if (_loop) return static_cast<float>(std::fmod(_simTime, static_cast<double>(_duration)));
    return static_cast<float>(std::min<double>(_simTime, _duration));
}

int ParticleSystem::particleCount() const {
    // With rate 10, lifetime 5 and emission ended at 5, a clock of 7 gives the window 2 to 5, so
    // 30 particles. From 10 on the window is empty.
    double from = std::max(_emitFrom, _simTime - _lifetime);
    double until = std::min(_simTime, _emitUntil);
    double alive = (until - from) * _rate;
    if (!(alive > 0)) return 0;
    // The small addition keeps rounding just below a whole number from losing a particle. The cap
    // is applied before the cast, so a huge count cannot overflow int.
    return static_cast<int>(std::min<double>(std::floor(alive + 1e-9), _maxParticles));
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem* p) { return p->isEmitting() || p->particleCount() > 0; };
    if (!withChildren) return alive(this);
    for (auto* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (alive(p)) return true;
    return false;
}

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren) {
        f(this);
        return;
    }
    for (auto* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(p);
}

void ParticleSystem::Restart() {
    _simTime = 0;
    _emitFrom = 0;
    _emitUntil = _loop ? kForever : _duration;
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem* p) {
        // Only a stopped system restarts; a paused one keeps its clock and window.
        if (p->_state == State::Stopped) p->Restart();
        p->_state = State::Playing;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem* p) {
        if (p->_state == State::Playing) p->_state = State::Paused;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem* p) {
        // Taking the earlier end matters when emission is already over: stopping at 7 after it
        // ended at 5 must not add two seconds of particles.
        p->_emitUntil = std::min(p->_emitUntil, p->_simTime);
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p->_emitFrom = p->_simTime;
        p->_state = State::Stopped;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem* p) { p->_emitFrom = p->_simTime; });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    ForEach(withChildren, [seconds, restart](ParticleSystem* p) {
        if (restart || p->_state == State::Stopped) p->Restart();
        // Advance does nothing while paused, so the system plays for this one step. Paused then
        // replaces whatever state Advance left, even Stopped.
        p->_state = State::Playing;
        p->Advance(seconds);
        p->_state = State::Paused;
    });
}

void ParticleSystem::Advance(float seconds) {
    if (seconds <= 0) return;
    if (_state == State::Paused) return;
    if (_state == State::Stopped) {
        if (particleCount() > 0) _simTime += seconds;  // the last particles age and die
        return;
    }
    _simTime += seconds;
    // A particle emitted at the very end of the duration still lives a full lifetime, so 5 + 5
    // stops the system at 10.
    if (!_loop && _simTime >= static_cast<double>(_duration) + _lifetime) _state = State::Stopped;
}

}  // namespace engine
