// Tweens: values animated over time. A tween reads its start value through a getter when it
// starts (after its delay) and writes each step through a setter, from the start towards the end
// value by the eased progress. The library updates every playing tween once a frame in the
// player's Tweens phase, by scaled game time (or unscaled, with SetUpdate(true)).
//
// Life cycle. A new tween plays at once (autoplay) and gets its first step in the next Tweens
// phase, by that frame's time. It runs its loops (-1: endlessly), each Restart (from the start
// again), Yoyo (forward, then back) or Incremental (each loop going on from where the last one
// ended), then completes (OnComplete) and, unless told otherwise, is killed. A killed tween does
// nothing more; handles to it stay valid and their operations do nothing.
//
// Safety. A tween bound to an engine object (SetTarget; the shortcuts bind their object) is
// killed, without another step, as soon as that object is destroyed: it never writes to a
// destroyed target. An exception from a getter, setter or callback is logged and kills the tween.
//
// Sequences hold tweens placed on their own timeline (Append after the last, Join beside the
// last appended, Insert at a time); a tween in a sequence is controlled by it alone.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/tween/ease.h"

namespace engine::tween {

enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetEase(Ease ease);
    // loops: how many times to run (1 once; -1 endlessly; 0 counts as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    Tween& SetAutoKill(bool autoKill);
    // true: advance by unscaled time, regardless of the time scale.
    Tween& SetUpdate(bool independentUpdate);
    // Binds the tween to an engine object: it dies with it.
    Tween& SetTarget(Object* target);
    Tween& SetId(std::string id);
    Tween& OnStart(Callback fn);
    Tween& OnUpdate(Callback fn);
    Tween& OnStepComplete(Callback fn);
    Tween& OnComplete(Callback fn);
    Tween& OnKill(Callback fn);

    void Play();
    void Pause();
    void TogglePause();
    // Back to the start (with its delay, when asked) and playing.
    void Restart(bool includeDelay = true);
    // Back to the start, paused.
    void Rewind();
    // Jumps to the end of the last loop and completes; a tween that loops endlessly has no end
    // and is left as it is.
    void Complete();
    // Kills the tween, completing it first when asked.
    void Kill(bool complete = false);
    // Jumps to a time (loops included, delay excluded).
    void Goto(float position, bool andPlay = false);

    bool IsActive() const { return _active; }
    bool IsPlaying() const { return _active && _playing; }
    bool IsComplete() const { return _complete; }
    bool IsNested() const { return _nested; }
    float Duration(bool includeLoops = true) const;
    // Time into the tween (delay excluded).
    float Elapsed(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const { return _completedLoops; }
    int Loops() const { return _loops; }
    LoopType loopType() const { return _loopType; }
    Ease ease() const { return _ease; }
    float delay() const { return _delay; }
    Object* target() const { return _target.Get(); }
    const std::string& id() const { return _id; }

protected:
    explicit Tween(float duration);
    // Takes the start values; called once, when the tween first runs.
    virtual void Startup() {}
    // Shows the tween at `position` seconds into loop number `loop` (0-based).
    virtual void Apply(float position, int loop) = 0;
    float EasedProgress(float position, int loop) const;
    // The time of a moment, from the start, with loops.
    double fullPosition() const { return _fullPosition; }
    bool TargetGone() const { return _hasTarget && !_target; }
    // Moves to a time and runs the callbacks that the move passes; false when the tween died.
    bool MoveTo(double position);
    void Fail(const std::exception& e);
    // Stops the tween for good (every way of killing ends here).
    void Die();
    virtual void Killed() {}

    float _duration;

private:
    friend class TweenManager;
    friend class Sequence;
    Ease _ease;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    float _delay = 0, _delayLeft = 0;
    bool _autoKill, _independent = false;
    bool _hasTarget = false;
    Ref<Object> _target;
    std::string _id;
    Callback _onStart, _onUpdate, _onStepComplete, _onComplete, _onKill;
    bool _active = true, _playing = true, _started = false, _complete = false, _nested = false;
    double _fullPosition = 0;
    int _completedLoops = 0;

    double FullDuration() const;
    // One frame's advance (the manager calls it for top-level tweens).
    void Advance(float scaledDelta, float unscaledDelta);
    template <class F>
    bool Guard(F&& f);
};

// Linear interpolation of tweened values; the eased factor may leave [0, 1] (Back, Elastic).
inline float Lerp(float a, float b, float e) { return a + (b - a) * e; }
inline Vector2 Lerp(Vector2 a, Vector2 b, float e) { return {Lerp(a.x, b.x, e), Lerp(a.y, b.y, e)}; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float e) { return {Lerp(a.x, b.x, e), Lerp(a.y, b.y, e), Lerp(a.z, b.z, e)}; }
inline Vector4 Lerp(Vector4 a, Vector4 b, float e) {
    return {Lerp(a.x, b.x, e), Lerp(a.y, b.y, e), Lerp(a.z, b.z, e), Lerp(a.w, b.w, e)};
}
inline Color Lerp(Color a, Color b, float e) {
    return {Lerp(a.r, b.r, e), Lerp(a.g, b.g, e), Lerp(a.b, b.b, e), Lerp(a.a, b.a, e)};
}
// Whole numbers round to the nearest.
inline int Lerp(int a, int b, float e) { return static_cast<int>(std::lround(a + (b - a) * static_cast<double>(e))); }

// A tween of one value of type T.
template <class T>
class Tweener : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Tweener(Getter getter, Setter setter, T endValue, float duration)
        : Tween(duration), _getter(std::move(getter)), _setter(std::move(setter)), _end(endValue) {}

    T startValue() const { return _start; }
    T endValue() const { return _end; }

protected:
    void Startup() override { _start = _getter(); }
    void Apply(float position, int loop) override {
        float e = EasedProgress(position, loop);
        // Incremental loops go on from where the last one ended: loop k runs from the start
        // plus k changes to the start plus k + 1 changes.
        if (loopType() == LoopType::Incremental && loop > 0)
            _setter(Lerp(Lerp(_start, _end, static_cast<float>(loop)), Lerp(_start, _end, static_cast<float>(loop + 1)),
                         e));
        else
            _setter(Lerp(_start, _end, e));
    }

private:
    Getter _getter;
    Setter _setter;
    T _start{}, _end;
};

// How a rotation tween goes from its start to its end Euler angles.
enum class RotateMode {
    Fast = 0,           // the shortest way on each axis: never more than half a turn
    FastBeyond360 = 1,  // the whole difference, full turns included
    WorldAxisAdd = 2,   // adds the angles about the world (parent) axes to the start
    LocalAxisAdd = 3    // adds the angles about the object's own axes to the start
};

// Which axes a look-at tween may turn about; None turns freely.
enum class AxisConstraint { None = 0, X = 2, Y = 4, Z = 8 };

// A tween of a rotation, through its Euler angles.
class RotationTweener : public Tween {
public:
    using Getter = std::function<Quaternion()>;
    using Setter = std::function<void(const Quaternion&)>;
    // The end is worked out when the tween starts (a look-at aims from where the object then is).
    using EndAtStart = std::function<Vector3(Quaternion start)>;

    RotationTweener(Getter getter, Setter setter, Vector3 endEuler, float duration, RotateMode mode);
    RotationTweener(Getter getter, Setter setter, EndAtStart end, float duration);

    Vector3 startEuler() const { return _startEuler; }
    Vector3 endEuler() const { return _endEuler; }
    // The angles travelled in one loop, per axis.
    Vector3 change() const { return _change; }
    RotateMode mode() const { return _mode; }

protected:
    void Startup() override;
    void Apply(float position, int loop) override;

private:
    Getter _getter;
    Setter _setter;
    EndAtStart _endAtStart;
    RotateMode _mode;
    Quaternion _startRotation;
    Vector3 _startEuler, _endEuler, _change;
};

// Starts a tween of any value through a getter and a setter.
template <class T>
std::shared_ptr<Tweener<T>> To(typename Tweener<T>::Getter getter, typename Tweener<T>::Setter setter, T endValue,
                               float duration);

// A tween that waits, then calls; it is a sequence of one callback.
std::shared_ptr<Sequence> DelayedCall(float delay, Tween::Callback fn);

}  // namespace engine::tween

#include "platform/tween/sequence.h"
#include "platform/tween/tween_manager.h"

namespace engine::tween {

template <class T>
std::shared_ptr<Tweener<T>> To(typename Tweener<T>::Getter getter, typename Tweener<T>::Setter setter, T endValue,
                               float duration) {
    auto t = std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), endValue, duration);
    TweenManager::Add(t);
    return t;
}

}  // namespace engine::tween
