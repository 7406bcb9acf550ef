/*
 * Checks the easing curves at known points, at both ends and for overshoot, and the conversion
 * from a plain number to a curve.
 */
#include <gtest/gtest.h>

#include "tween/ease.h"

using namespace engine::tween;

TEST(EaseTest, CurvesTakeTheirKnownValues) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // Unset gives the same value as OutQuad, 1 - 0.5 x 0.5 = 0.75. InBack mirrors OutBack, so
    // their values at one half add up to 1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},     {Ease::OutQuad, 0.5f, 0.75f},  {Ease::Unset, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},    {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutCubic, 0.5f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneAndBackOvershoots) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        // Compared exactly, so that a finished tween lands on its end value without rounding.
        EXPECT_EQ(Evaluate(e, 0), 0) << i;
        EXPECT_EQ(Evaluate(e, 1), 1) << i;
        // Catches a curve that jumps to 1 only at the very end.
        EXPECT_NEAR(Evaluate(e, 0.999f), 1, 0.05) << i;
    }
    float peak = 0;
    for (float t = 0; t <= 1; t += 0.01f) peak = std::max(peak, Evaluate(Ease::OutBack, t));
    // OutBack peaks at about 1.1 near t = 0.58.
    EXPECT_GT(peak, 1.09f);
    EXPECT_EQ(EaseFromInt(27), Ease::OutBack);
    // Numbers outside the enum fall back to Unset.
    EXPECT_EQ(EaseFromInt(99), Ease::Unset);
}
