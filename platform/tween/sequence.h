// A sequence: tweens and callbacks on one timeline, run as one tween (with its own loops, delay
// and callbacks). A tween placed in a sequence stops being updated on its own; its delay moves it
// later on the timeline, and one that loops endlessly runs once there. A sequence can be changed
// until it first runs.
#pragma once

#include <memory>
#include <vector>

#include "platform/tween/tween.h"

namespace engine::tween {

class Sequence : public Tween {
public:
    Sequence();

    // After everything placed so far.
    Sequence& Append(std::shared_ptr<Tween> t);
    // At the same time as the last tween appended (or at the start).
    Sequence& Join(std::shared_ptr<Tween> t);
    // At a time from the start.
    Sequence& Insert(float at, std::shared_ptr<Tween> t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Callback fn);
    Sequence& InsertCallback(float at, Callback fn);

    size_t childCount() const { return _children.size(); }

protected:
    void Apply(float position, int loop) override;
    void Killed() override;

private:
    struct Child {
        float start;
        std::shared_ptr<Tween> tween;  // null for a callback
        Callback callback;
        double at = 0;  // the child's own time, as last shown
    };
    std::vector<Child> _children;
    float _lastAppendStart = 0;
    float _timelinePos = -1;  // where the children were last shown; -1 before the start
    int _lastLoop = 0;
    bool CanChange() const;
    void Place(float at, std::shared_ptr<Tween> t);
    void MoveChildren(float from, float to);
};

// Starts an empty sequence.
std::shared_ptr<Sequence> MakeSequence();

}  // namespace engine::tween
