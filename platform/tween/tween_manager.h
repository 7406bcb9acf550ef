// The library's state: the tweens running on their own (not in a sequence), updated once a frame
// in the player's Tweens phase. The manager lives on a hidden scene object, "[Tween]", that
// survives scene changes; the player's reset destroys it and drops every tween without calling
// anything.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/object.h"
#include "platform/tween/ease.h"

namespace engine::tween {

class Tween;

class TweenManager {
public:
    // Starts updating a tween (the factories call it).
    static void Add(std::shared_ptr<Tween> t);
    // One frame's update (the Tweens phase calls it).
    static void Update(float scaledDelta, float unscaledDelta);

    // Kill every tween (bound to `target`, or with that id); the number killed.
    static int KillAll(bool complete = false);
    static int Kill(const Object* target, bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int TotalActiveTweens();
    static int TotalPlayingTweens();

    static Ease defaultEase();
    static void SetDefaultEase(Ease e);
    static bool defaultAutoKill();
    static void SetDefaultAutoKill(bool v);

    // Drops every tween without calling anything (the hidden object's destruction does it).
    static void Clear();
};

}  // namespace engine::tween
