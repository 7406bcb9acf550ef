/*
 * Moves tweens through time and turns rotations by their Euler angles. Advance() uses up the delay
 * and turns a frame's time into a new position, while calls such as Goto() and Complete() pick one
 * directly. Both lead to MoveTo(), which takes the start values on the first run, finds the loop,
 * has Apply() write the value and then runs the callbacks. These run inside Guard(), so an
 * exception ends in Fail() and Die(). A callback may kill its own tween, so callers test
 * MoveTo()'s result before changing more state.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <limits>

#include "platform/engine/log.h"

namespace engine::tween {

Tween::Tween(float duration)
    : _duration(duration > 0 ? duration : 0),
      _ease(TweenManager::defaultEase()),
      _autoKill(TweenManager::defaultAutoKill()) {}

// True means that nothing was thrown, not that the tween still lives: f may have killed it, which
// is why MoveTo() also tests _active at its end.
template <class F>
bool Tween::Guard(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Fail(e);
        return false;
    }
}

namespace {
void WarnNested() { Debug::LogWarning("Tween: a tween in a sequence is controlled by its sequence only"); }
}  // namespace

void Tween::Fail(const std::exception& e) {
    Debug::LogWarning(std::string("Tween") + (_id.empty() ? "" : " " + _id) + " killed by an error: " + e.what());
    Die();
}

// The _active test makes a repeated call do nothing, so Killed() runs once. OnKill is left to the
// callers; Fail() does not run it.
void Tween::Die() {
    if (!_active) return;
    _active = false;
    _playing = false;
    Killed();
}

Tween& Tween::SetEase(Ease ease) {
    _ease = ease == Ease::Unset ? TweenManager::defaultEase() : ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    _loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    _loopType = type;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    _delay = std::max(seconds, 0.0f);
    if (!_started) _delayLeft = _delay;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    _autoKill = autoKill;
    return *this;
}
Tween& Tween::SetUpdate(bool independentUpdate) {
    _independent = independentUpdate;
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    _target = target;
    // Kept apart from _target, which reads as null once the object is destroyed: without the flag
    // a tween that was never bound would look like one whose target is gone.
    _hasTarget = target != nullptr;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    _id = std::move(id);
    return *this;
}
Tween& Tween::OnStart(Callback fn) {
    _onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(Callback fn) {
    _onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(Callback fn) {
    _onStepComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(Callback fn) {
    _onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(Callback fn) {
    _onKill = std::move(fn);
    return *this;
}

double Tween::FullDuration() const {
    if (_loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(_duration) * _loops;
}

float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return _duration;
    return static_cast<float>(FullDuration());
}

float Tween::Elapsed(bool includeLoops) const {
    if (includeLoops) return static_cast<float>(_fullPosition);
    if (_duration <= 0) return 0;
    // At the very end the remainder below would be 0: with a duration of 2 and two loops, position
    // 4 gives 4 - 2 * 2. The full 2 is reported instead.
    if (_complete) return _duration;
    return static_cast<float>(_fullPosition - std::floor(_fullPosition / _duration) * _duration);
}

float Tween::ElapsedPercentage(bool includeLoops) const {
    if (_duration <= 0) return _complete ? 1.0f : 0.0f;
    if (includeLoops) {
        if (_loops < 0) return 0;
        return static_cast<float>(_fullPosition / FullDuration());
    }
    return Elapsed(false) / _duration;
}

float Tween::EasedProgress(float position, int loop) const {
    float t = _duration > 0 ? position / _duration : 1.0f;
    // Odd loops mirror the time before easing, so the way back retraces the same curve: 0.5 s into
    // loop 1 of a 2 s tween gives 0.25, then 0.75.
    if (_loopType == LoopType::Yoyo && (loop % 2) == 1) t = 1 - t;
    return Evaluate(_ease, t);
}

bool Tween::MoveTo(double position) {
    if (!_active) return false;
    if (TargetGone()) {
        // Never write to a destroyed target.
        Die();
        if (_onKill) Guard(_onKill);
        return false;
    }
    if (!_started) {
        // Set before the callbacks, so that an OnStart that calls Goto() comes back here without
        // taking the start values twice.
        _started = true;
        if (!Guard([this] {
                Startup();
                if (_onStart) _onStart();
            }))
            return false;
    }
    double full = FullDuration();
    position = std::clamp(position, 0.0, full);
    int prevLoops = _completedLoops;
    bool wasComplete = _complete;
    _fullPosition = position;
    float loopPos;
    int loop;
    // A zero duration cannot be divided by, so the tween completes at once, an endless one after a
    // single loop. The last loop is still the one shown: two Yoyo loops give loop 1, whose
    // progress of 1 is mirrored to 0, the start value.
    if (_duration <= 0) {
        _completedLoops = _loops < 0 ? 1 : _loops;
        _complete = true;
        loopPos = 0;
        loop = std::max(_completedLoops - 1, 0);
    } else if (_loops >= 0 && position >= full) {
        // The exact end belongs to the last loop, not to a new one: three loops of 2 s at position
        // 6 show loop 2 at 2 s, where the division below would give loop 3 at 0.
        _completedLoops = _loops;
        _complete = true;
        loopPos = _duration;
        loop = _loops - 1;
    } else {
        double n = std::floor(position / _duration);
        _completedLoops = static_cast<int>(n);
        _complete = false;
        loopPos = static_cast<float>(position - n * _duration);
        loop = _completedLoops;
    }
    if (!Guard([&] { Apply(loopPos, loop); })) return false;
    return Guard([&] {
               if (_onUpdate) _onUpdate();
               // One call for each loop passed, so a long frame that goes from 1 completed loop to
               // 3 makes two. A move backwards makes none.
               for (int i = prevLoops; i < _completedLoops && _onStepComplete; ++i) _onStepComplete();
               if (_complete && !wasComplete && _onComplete) _onComplete();
           }) &&
           _active;
}

void Tween::Advance(float scaledDelta, float unscaledDelta) {
    if (!_active || _nested) return;
    if (TargetGone()) {
        MoveTo(_fullPosition);  // kills it without a step
        return;
    }
    if (!_playing) return;
    float dt = _independent ? unscaledDelta : scaledDelta;
    if (dt < 0) dt = 0;
    if (_delayLeft > 0) {
        if (dt < _delayLeft) {
            _delayLeft -= dt;
            return;
        }
        // What is left of the frame goes into the tween: with 0.3 s of delay left, a 0.5 s frame
        // moves it by 0.2 s.
        dt -= _delayLeft;
        _delayLeft = 0;
    }
    if (!MoveTo(_fullPosition + dt)) return;
    // Tested after the callbacks: an OnComplete that restarts a tween of non-zero length has
    // cleared _complete, so the tween plays on instead of being killed.
    if (_complete) {
        _playing = false;
        if (_autoKill) Kill(false);
    }
}

void Tween::Play() {
    if (_nested) return WarnNested();
    if (_active) _playing = true;
}

void Tween::Pause() {
    if (_nested) return WarnNested();
    _playing = false;
}

void Tween::TogglePause() {
    if (_playing)
        Pause();
    else
        Play();
}

void Tween::Restart(bool includeDelay) {
    if (_nested) return WarnNested();
    if (!_active) return;
    _delayLeft = includeDelay ? _delay : 0;
    // Startup() is not run again, so the start value stays the one read on the first run.
    if (_started && !MoveTo(0)) return;
    _playing = true;
}

void Tween::Rewind() {
    if (_nested) return WarnNested();
    if (!_active) return;
    if (_started && !MoveTo(0)) return;
    _delayLeft = _delay;
    _playing = false;
}

void Tween::Goto(float position, bool andPlay) {
    if (_nested) return WarnNested();
    if (!_active) return;
    _delayLeft = 0;
    if (!MoveTo(position)) return;
    _playing = andPlay && !_complete;
}

void Tween::Complete() {
    if (_nested) return WarnNested();
    if (!_active || _loops < 0) return;
    _delayLeft = 0;
    if (!MoveTo(FullDuration())) return;
    _playing = false;
    if (_autoKill) Kill(false);
}

void Tween::Kill(bool complete) {
    if (_nested) return WarnNested();
    if (!_active) return;
    if (complete && _loops >= 0) {
        _delayLeft = 0;
        if (!MoveTo(FullDuration())) return;
    }
    Die();
    // The tween is already dead here, so an exception from OnKill is logged and changes nothing
    // else.
    if (_onKill) Guard(_onKill);
}

// --- rotations ---

namespace {
// The difference brought into (-180, 180]: the shorter way round.
float Shortest(float d) {
    // fmod keeps the sign of d, so both ends need a correction: going from 350 to 10 gives -340,
    // which becomes 20, and -180 becomes 180.
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}
}  // namespace

RotationTweener::RotationTweener(Getter getter, Setter setter, Vector3 endEuler, float duration, RotateMode mode)
    : Tween(duration), _getter(std::move(getter)), _setter(std::move(setter)), _mode(mode), _endEuler(endEuler) {}

// The end angles are filled in by Startup(), so endEuler() does not give them before the tween
// starts.
RotationTweener::RotationTweener(Getter getter, Setter setter, EndAtStart end, float duration)
    : Tween(duration),
      _getter(std::move(getter)),
      _setter(std::move(setter)),
      _endAtStart(std::move(end)),
      _mode(RotateMode::Fast) {}

void RotationTweener::Startup() {
    _startRotation = _getter();
    _startEuler = _startRotation.EulerAngles();
    if (_endAtStart) _endEuler = _endAtStart(_startRotation);
    switch (_mode) {
        case RotateMode::Fast:
            _change = {Shortest(_endEuler.x - _startEuler.x), Shortest(_endEuler.y - _startEuler.y),
                       Shortest(_endEuler.z - _startEuler.z)};
            break;
        case RotateMode::FastBeyond360: _change = _endEuler - _startEuler; break;
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd: _change = _endEuler; break;
    }
}

void RotationTweener::Apply(float position, int loop) {
    float e = EasedProgress(position, loop);
    // Whole loops are added as whole changes: halfway through loop 2 with a change of 90 degrees,
    // the turn is 2.5 * 90 = 225.
    if (loopType() == LoopType::Incremental) e += static_cast<float>(loop);
    Vector3 amount = _change * e;
    switch (_mode) {
        case RotateMode::Fast:
        case RotateMode::FastBeyond360: _setter(Quaternion::Euler(_startEuler + amount)); break;
        // The order of the factors is what separates this mode from the next: on the right the
        // turn is about the object's own axes, on the left about the parent's.
        case RotateMode::LocalAxisAdd: _setter(_startRotation * Quaternion::Euler(amount)); break;
        case RotateMode::WorldAxisAdd: _setter(Quaternion::Euler(amount) * _startRotation); break;
    }
}

std::shared_ptr<Sequence> DelayedCall(float delay, Tween::Callback fn) {
    auto s = MakeSequence();
    s->AppendCallback(std::move(fn));
    s->SetDelay(delay);
    return s;
}

}  // namespace engine::tween
