/*
 * Holds one small function per easing curve and chooses among them through a table indexed by the
 * Ease value. Evaluate answers progress at or beyond either end itself, so the curves need not be
 * exact there. The table must follow the order of the enum: the static_assert compares the number
 * of entries, not their order. EaseFromInt turns script numbers into values that fit the table.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace engine::tween {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;
constexpr float kOvershoot = 1.70158f;
constexpr float kPeriod = 0.3f;

float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The phase at which the sine equals -1 / kOvershoot when u is 0, so that InElastic ends on 1 and
// OutElastic starts on 0. asin needs kOvershoot to be at least 1.
float ElasticShift() { return kPeriod / kTwoPi * std::asin(1 / kOvershoot); }

float Linear(float t) { return t; }

float InSine(float t) { return 1 - std::cos(t * kHalfPi); }
float OutSine(float t) { return std::sin(t * kHalfPi); }
float InOutSine(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float InQuad(float t) { return t * t; }
float OutQuad(float t) { return -t * (t - 2); }
// Both halves meet at 0.5; 0.25 gives 0.125 and 0.75 gives 0.875.
float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : -2 * t * t + 4 * t - 1; }

float InCubic(float t) { return t * t * t; }
float OutCubic(float t) {
    float u = t - 1;
    return u * u * u + 1;
}
float InOutCubic(float t) {
    if (t < 0.5f) return 4 * t * t * t;
    // Over the second half u runs from -1 to 0, so the result climbs from 0.5 to 1.
    float u = 2 * t - 2;
    return 0.5f * u * u * u + 1;
}

float InQuart(float t) { return t * t * t * t; }
float OutQuart(float t) {
    float u = t - 1;
    // u is negative here and an even power loses the sign, hence the subtraction where the cubic
    // and quintic curves add.
    return 1 - u * u * u * u;
}
float InOutQuart(float t) {
    if (t < 0.5f) return 8 * t * t * t * t;
    float u = t - 1;
    return 1 - 8 * u * u * u * u;
}

float InQuint(float t) { return t * t * t * t * t; }
float OutQuint(float t) {
    float u = t - 1;
    return u * u * u * u * u + 1;
}
float InOutQuint(float t) {
    if (t < 0.5f) return 16 * t * t * t * t * t;
    float u = 2 * t - 2;
    return 0.5f * u * u * u * u * u + 1;
}

// At t = 0 this would be 2 to the power -10, about 0.001; Evaluate's early return supplies the
// exact 0.
float InExpo(float t) { return std::pow(2.0f, 10 * (t - 1)); }
float OutExpo(float t) { return 1 - std::pow(2.0f, -10 * t); }
float InOutExpo(float t) {
    return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 0.5f * (2 - std::pow(2.0f, -20 * t + 10));
}

float InCirc(float t) { return 1 - std::sqrt(1 - t * t); }
float OutCirc(float t) {
    float u = t - 1;
    return std::sqrt(1 - u * u);
}
float InOutCirc(float t) {
    if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
    float u = 2 * t - 2;
    return 0.5f * (std::sqrt(1 - u * u) + 1);
}

float InElastic(float t) {
    float u = t - 1;
    return -(kOvershoot * std::pow(2.0f, 10 * u) * std::sin((u - ElasticShift()) * kTwoPi / kPeriod));
}
float OutElastic(float t) {
    return kOvershoot * std::pow(2.0f, -10 * t) * std::sin((t - ElasticShift()) * kTwoPi / kPeriod) + 1;
}
float InOutElastic(float t) {
    float p = kPeriod * 1.5f;
    // The period is longer here than in ElasticShift, so the phase is worked out again to make the
    // halves meet at 0.5.
    float s = p / kTwoPi * std::asin(1 / kOvershoot);
    float u = 2 * t - 1;
    if (u < 0) return -0.5f * (kOvershoot * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / p));
    return kOvershoot * std::pow(2.0f, -10 * u) * std::sin((u - s) * kTwoPi / p) * 0.5f + 1;
}

// Negative until t is about 0.63, which is the pull backwards: 0.5 gives about -0.088.
float InBack(float t) { return t * t * ((kOvershoot + 1) * t - kOvershoot); }
float OutBack(float t) {
    float u = t - 1;
    return u * u * ((kOvershoot + 1) * u + kOvershoot) + 1;
}
float InOutBack(float t) {
    float s = kOvershoot * 1.525f;
    float u = 2 * t;
    if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
    u -= 2;
    return 0.5f * (u * u * ((s + 1) * u + s) + 2);
}

// OutBounce run backwards and upside down.
float InBounce(float t) { return 1 - OutBounce(1 - t); }
float InOutBounce(float t) { return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) * 0.5f : OutBounce(2 * t - 1) * 0.5f + 0.5f; }

// The curves in the order of Ease's values, one family to a line. A plain array of functions:
// choosing one costs an index and an indirect call per tween and frame.
using Curve = float (*)(float);
// clang-format off
constexpr Curve kCurves[] = {
    OutQuad,  // Unset: the library's default
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on
static_assert(std::size(kCurves) == static_cast<size_t>(Ease::InOutBounce) + 1, "one curve per Ease value");
}  // namespace

Ease EaseFromInt(int value) {
    // Checked before the cast, so -1 and 32 both become Unset.
    if (value < 0 || value > static_cast<int>(Ease::InOutBounce)) return Ease::Unset;
    return static_cast<Ease>(value);
}

float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // A value outside the list can only come from a cast; it reads nothing beyond the table.
    const auto index = static_cast<size_t>(ease);
    // A negative value becomes a huge size_t, so one comparison catches both ends; such an ease
    // runs linearly.
    return index < std::size(kCurves) ? kCurves[index](t) : t;
}

}  // namespace engine::tween
