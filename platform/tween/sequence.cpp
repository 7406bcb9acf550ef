#include "platform/tween/sequence.h"

#include <algorithm>
#include <numeric>

#include "platform/engine/log.h"

namespace engine::tween {

Sequence::Sequence() : Tween(0) {}

std::shared_ptr<Sequence> MakeSequence() {
    auto s = std::make_shared<Sequence>();
    TweenManager::Add(s);
    return s;
}

bool Sequence::CanChange() const {
    if (!_started && IsActive() && !IsNested()) return true;
    Debug::LogError("Tween: a sequence can only be changed before it runs, and not once it is in another sequence");
    return false;
}

void Sequence::Place(float at, std::shared_ptr<Tween> t) {
    if (!t || t.get() == this || t->_nested || !t->_active || t->_started) {
        Debug::LogError("Tween: only a new tween that runs on its own can go into a sequence");
        return;
    }
    if (t->_loops < 0) {
        Debug::LogWarning("Tween: a tween that loops endlessly runs once in a sequence");
        t->_loops = 1;
    }
    t->_nested = true;
    t->_playing = false;
    at += t->_delay;  // its delay moves it later on the timeline
    t->_delay = t->_delayLeft = 0;
    _children.push_back({at, t, {}, 0});
    _duration = std::max(_duration, at + static_cast<float>(t->FullDuration()));
}

Sequence& Sequence::Append(std::shared_ptr<Tween> t) {
    if (!CanChange()) return *this;
    _lastAppendStart = _duration;
    Place(_duration, std::move(t));
    return *this;
}

Sequence& Sequence::Join(std::shared_ptr<Tween> t) {
    if (!CanChange()) return *this;
    Place(_lastAppendStart, std::move(t));
    return *this;
}

Sequence& Sequence::Insert(float at, std::shared_ptr<Tween> t) {
    if (!CanChange()) return *this;
    Place(std::max(at, 0.0f), std::move(t));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!CanChange()) return *this;
    _lastAppendStart = _duration;
    _duration += std::max(seconds, 0.0f);
    return *this;
}

Sequence& Sequence::AppendCallback(Callback fn) { return InsertCallback(_duration, std::move(fn)); }

Sequence& Sequence::InsertCallback(float at, Callback fn) {
    if (!CanChange()) return *this;
    at = std::max(at, 0.0f);
    _children.push_back({at, nullptr, std::move(fn), 0});
    _duration = std::max(_duration, at);
    return *this;
}

void Sequence::MoveChildren(float from, float to) {
    if (from == to) return;
    bool forward = to > from;
    std::vector<size_t> order(_children.size());
    std::iota(order.begin(), order.end(), 0);
    // Forward in the order of their start, backward the other way round, so that of two
    // children on one value the one later in time shows last going forward and the earlier
    // one going back.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return forward ? _children[a].start < _children[b].start : _children[a].start > _children[b].start;
    });
    for (size_t i : order) {
        Child& c = _children[i];
        if (!IsActive()) return;
        if (!c.tween) {
            // A callback runs once each time the timeline passes it going forward.
            if (forward && c.start > from && c.start <= to) {
                try {
                    if (c.callback) c.callback();
                } catch (const std::exception& e) {
                    Fail(e);
                    return;
                }
            }
            continue;
        }
        Tween& t = *c.tween;
        if (!t._active) continue;
        double target = std::clamp(static_cast<double>(to - c.start), 0.0, t.FullDuration());
        if (!t._started && target <= 0) continue;  // not reached yet: its start value waits
        if (t._started && target == c.at) continue;
        c.at = target;
        t.MoveTo(target);
    }
}

void Sequence::Apply(float position, int loop) {
    float tau = (loopType() == LoopType::Yoyo && loop % 2 == 1) ? _duration - position : position;
    if (loop != _lastLoop && loopType() != LoopType::Yoyo) {
        // A new pass: finish the last one, go back before the start, then run forward again.
        if (loop > _lastLoop) MoveChildren(_timelinePos, _duration);
        MoveChildren(loop > _lastLoop ? _duration : _timelinePos, -1);
        _timelinePos = -1;
    }
    MoveChildren(_timelinePos, tau);
    _timelinePos = tau;
    _lastLoop = loop;
}

void Sequence::Killed() {
    for (auto& c : _children)
        if (c.tween) c.tween->Die();
}

}  // namespace engine::tween
