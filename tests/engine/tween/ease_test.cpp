// Easing curves: end points, midpoints and names.
#include <gtest/gtest.h>

#include "engine/tween/ease.h"

using namespace engine;

namespace {

// Checks the easing curves by value and by name. Loops from 0 up to Ease::Count take in a curve
// added before Count without further work, but the table of middle values needs a row written for
// it. EaseName labels the failures and also feeds the parser, so names and parsing are held
// together.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i);
        // The ends have to be exact, which a bare formula may not give: the InExpo row below fits
        // 2^(10t - 10), and that is about 0.001 at t = 0.
        EXPECT_FLOAT_EQ(EaseValue(e, 0.f), 0.f) << EaseName(e);
        EXPECT_FLOAT_EQ(EaseValue(e, 1.f), 1.f) << EaseName(e);
        EXPECT_FLOAT_EQ(EaseValue(e, -0.5f), 0.f) << EaseName(e) << " clamps its input";
        EXPECT_FLOAT_EQ(EaseValue(e, 1.5f), 1.f) << EaseName(e);
    }
}

TEST(Ease, MidpointsAndQuarters) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // In-out curves are sampled off centre, because at 0.5 they all give 0.5. InOutQuart at 0.75
    // is 1 - 0.5^4 / 2 = 0.96875. The Back and Elastic rows leave the range 0 to 1, so code using
    // an eased value must not assume that range.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InOutCirc, 0.25f, 0.0669873f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.0119620f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    // The expected values are rounded to seven decimals, hence a tolerance instead of near-exact
    // comparison.
    for (const Case& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
    // Every in-out curve passes through the middle.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce})
        EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-5f) << EaseName(e);
}

TEST(Ease, ParsesByName) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_EQ(ParseEase(EaseName(e)), e) << EaseName(e);
    }
    // Case, hyphens and underscores do not matter. An unknown or empty name gives no value rather
    // than a default curve, so the caller has to choose one.
    EXPECT_EQ(ParseEase("outback"), Ease::OutBack);
    EXPECT_EQ(ParseEase("in-out-sine"), Ease::InOutSine);
    EXPECT_EQ(ParseEase("Out_Bounce"), Ease::OutBounce);
    EXPECT_EQ(ParseEase("Wobbly"), std::nullopt);
    EXPECT_EQ(ParseEase(""), std::nullopt);
}

}  // namespace
