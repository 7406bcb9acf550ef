// Easing curves: how a tween's progress (0 to 1 over its duration) maps to the share of the
// change applied. Numbered as scripts know them; Unset means the library's default (OutQuad
// unless changed). Back curves overshoot by 1.70158; elastic ones swing with that amplitude and
// a period of 0.3 of the duration.
#pragma once

namespace engine::tween {

enum class Ease {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31
};

// The eased value at progress t (0 to 1); 0 and 1 map to themselves for every curve.
float Evaluate(Ease ease, float t);

// An integer from scripts as an ease; values outside the list are Unset.
Ease EaseFromInt(int value);

}  // namespace engine::tween
