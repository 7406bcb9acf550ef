/*
 * Evaluates the easing curves directly, with no engine behind them, and compares them with values
 * worked out from their formulas. Three views complement one another: a few well-known points, the
 * ends that the curves share, and two inner points for each named curve that tell neighbouring
 * curves apart. Numbers outside the enum are covered as well.
 */
#include <gtest/gtest.h>

#include "platform/tween/ease.h"

using namespace engine::tween;

TEST(EaseTest, CurvesTakeTheirKnownValues) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // Unset gives the same 0.75 as OutQuad, the default curve. InOutQuad is 2t² up to the middle,
    // 2 x 0.0625 = 0.125, and its mirror image after it. OutSine at one third is the sine of 30
    // degrees, 0.5.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::Unset, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},       {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneAndBackOvershoots) {
    // The loop counts through the enum's numbers, so it relies on them being contiguous from 0 up
    // to InOutBounce.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        // The ends must be exact, with no tolerance. A plain 2^(10(t-1)) would start at about
        // 0.001, so such a curve needs its ends handled apart.
        EXPECT_EQ(Evaluate(e, 0), 0) << i;
        EXPECT_EQ(Evaluate(e, 1), 1) << i;
        // Just before the end a curve must already be close to one, so that it does not jump.
        // InCirc, very steep there, still reads about 0.955.
        EXPECT_NEAR(Evaluate(e, 0.999f), 1, 0.05) << i;
    }
    float peak = 0;
    // OutBack peaks at about 1.1 near t = 0.58; steps of 0.01 come close enough to see more than
    // 1.09.
    for (float t = 0; t <= 1; t += 0.01f) peak = std::max(peak, Evaluate(Ease::OutBack, t));
    EXPECT_GT(peak, 1.09f);
    EXPECT_EQ(EaseFromInt(27), Ease::OutBack);
    // A number from outside that names no curve becomes Unset, which runs as OutQuad. Evaluate
    // treats such a number differently: it goes linear.
    EXPECT_EQ(EaseFromInt(99), Ease::Unset);
}

// Each curve at a point of either half, from the closed forms of the curves (so a curve filed
// under another's name shows): the two halves of an in-out curve are different formulas.
TEST(EaseTest, EveryCurveFollowsItsFormulaOnBothHalves) {
    struct Case {
        Ease ease;
        float at03, at07;
    };
    // The rows can be checked against each other: except for the elastic ones, an in curve at 0.3
    // and its out curve at 0.7 add up to 1, as InQuad 0.09 and OutQuad 0.91 do. The two columns of
    // an in-out curve add up to 1 in the same way.
    const Case cases[] = {
        {Ease::InSine, 0.1089935f, 0.5460095f},
        {Ease::OutSine, 0.4539905f, 0.8910065f},
        {Ease::InOutSine, 0.2061074f, 0.7938926f},
        {Ease::InQuad, 0.09f, 0.49f},
        {Ease::OutQuad, 0.51f, 0.91f},
        {Ease::InOutQuad, 0.18f, 0.82f},
        {Ease::InCubic, 0.027f, 0.343f},
        {Ease::OutCubic, 0.657f, 0.973f},
        {Ease::InOutCubic, 0.108f, 0.892f},
        {Ease::InQuart, 0.0081f, 0.2401f},
        {Ease::OutQuart, 0.7599f, 0.9919f},
        {Ease::InOutQuart, 0.0648f, 0.9352f},
        {Ease::InQuint, 0.00243f, 0.16807f},
        {Ease::OutQuint, 0.83193f, 0.99757f},
        {Ease::InOutQuint, 0.03888f, 0.96112f},
        {Ease::InExpo, 0.0078125f, 0.125f},
        {Ease::OutExpo, 0.875f, 0.9921875f},
        {Ease::InOutExpo, 0.03125f, 0.96875f},
        {Ease::InCirc, 0.0460608f, 0.2858572f},
        {Ease::OutCirc, 0.7141428f, 0.9539392f},
        {Ease::InOutCirc, 0.1f, 0.9f},
        {Ease::InElastic, 0.005408435f, 0.125f},
        {Ease::OutElastic, 0.875f, 1.013221f},
        {Ease::InOutElastic, -0.003715562f, 0.9484067f},
        {Ease::InBack, -0.08019954f, 0.09286774f},
        {Ease::OutBack, 0.9071323f, 1.0802f},
        {Ease::InOutBack, -0.07883348f, 1.078833f},
        {Ease::InBounce, 0.069375f, 0.319375f},
        {Ease::OutBounce, 0.680625f, 0.930625f},
        {Ease::InOutBounce, 0.045f, 0.955f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Evaluate(c.ease, 0.3f), c.at03, 1e-5) << static_cast<int>(c.ease);
        EXPECT_NEAR(Evaluate(c.ease, 0.7f), c.at07, 1e-5) << static_cast<int>(c.ease);
    }
    // A value outside the list (only a cast can make one) reads nothing beyond it: linear.
    EXPECT_EQ(Evaluate(static_cast<Ease>(32), 0.3f), 0.3f);
    // A number below the first curve has to be caught as well as one past the last.
    EXPECT_EQ(Evaluate(static_cast<Ease>(-1), 0.3f), 0.3f);
}
