/*
 * Turns a tween's progress into an eased value without keeping any state. Evaluate settles both
 * ends first, then picks a formula that need only hold between 0 and 1. In-out curves written as
 * two halves meet at 0.5, the bounce curves all derive from OutBounce, and elastic and back curves
 * can leave the range 0 to 1 on the way.
 */
#include "tween/ease.h"

#include <cmath>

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

// Phase shift that makes the sine -1 / kOvershoot where the power of two is 1, so the curve meets
// its end without a jump: OutElastic near 0 gives 1.70158 * (-1 / 1.70158) + 1 = 0.
float ElasticShift() { return kPeriod / kTwoPi * std::asin(1 / kOvershoot); }
}  // namespace

Ease EaseFromInt(int value) {
    // InOutBounce has to stay the last enumerator, since it is the upper bound here.
    if (value < 0 || value > static_cast<int>(Ease::InOutBounce)) return Ease::Unset;
    return static_cast<Ease>(value);
}

float Evaluate(Ease ease, float t) {
    // Some formulas miss the ends, such as InExpo with 2^-10 at 0, and the circular ones need t
    // within 1 for their square roots.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Unset:
        case Ease::OutQuad: return -t * (t - 2);
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad: return t * t;
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -2 * t * t + 4 * t - 1;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1;
            return u * u * u * u * u + 1;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u * u * u + 1;
        }
        case Ease::InExpo: return std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 0.5f * (2 - std::pow(2.0f, -20 * t + 10));
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            float u = 2 * t - 2;
            return 0.5f * (std::sqrt(1 - u * u) + 1);
        }
        case Ease::InElastic: {
            float u = t - 1;
            return -(kOvershoot * std::pow(2.0f, 10 * u) * std::sin((u - ElasticShift()) * kTwoPi / kPeriod));
        }
        case Ease::OutElastic:
            return kOvershoot * std::pow(2.0f, -10 * t) * std::sin((t - ElasticShift()) * kTwoPi / kPeriod) + 1;
        case Ease::InOutElastic: {
            float p = kPeriod * 1.5f;
            // The period is longer here, 0.45, so ElasticShift does not fit and the shift is
            // worked out again.
            float s = p / kTwoPi * std::asin(1 / kOvershoot);
            float u = 2 * t - 1;
            if (u < 0) return -0.5f * (kOvershoot * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / p));
            return kOvershoot * std::pow(2.0f, -10 * u) * std::sin((u - s) * kTwoPi / p) * 0.5f + 1;
        }
        // Goes below zero first: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
        case Ease::InBack: return t * t * ((kOvershoot + 1) * t - kOvershoot);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((kOvershoot + 1) * u + kOvershoot) + 1;
        }
        case Ease::InOutBack: {
            float s = kOvershoot * 1.525f;
            float u = 2 * t;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        // Each half runs OutBounce over its own 0 to 1: t = 0.25 gives (1 - 0.765625) * 0.5, about
        // 0.117.
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) * 0.5f : OutBounce(2 * t - 1) * 0.5f + 0.5f;
    }
    // Reached only by a value that is no enumerator of Ease, which then runs linearly.
    return t;
}

}  // namespace engine::tween
