// Math helpers and the random generator.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/core/mathx.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

// Checks the math helpers against hand-worked values and, for the Euler conversions, against the
// plain formula written out in the test. Vectors are compared within a tolerance, while the two
// conversion tests compare the bits of each float, so a faster path in the helpers must round
// exactly as the formula does. The random tests use fixed seeds, which makes their draws repeat
// from run to run.
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, ClampToleratesInvertedBounds) {
    struct Case {
        float v, lo, hi, expected;
    };
    // The lower bound is tested first: 7 in 10..5 is both below 10 and above 5, and gives 10.
    for (Case c : {Case{5, 0, 10, 5}, Case{-1, 0, 10, 0}, Case{11, 0, 10, 10},
                   // lo above hi: below lo gives lo, otherwise above hi gives hi
                   Case{0, 10, 5, 10}, Case{20, 10, 5, 5}, Case{7, 10, 5, 10}}) {
        EXPECT_EQ(math::Clamp(c.v, c.lo, c.hi), c.expected) << c.v << " in " << c.lo << ".." << c.hi;
    }
}

TEST(Math, EulerConventionAndRoundTrip) {
    // Yaw 90 turns forward to right; pitch 90 turns forward to down.
    ExpectVec(math::Euler(0, 90, 0) * math::Forward(), {1, 0, 0});
    ExpectVec(math::Euler(90, 0, 0) * math::Forward(), {0, -1, 0});
    ExpectVec(math::Euler(0, 0, 90) * math::Right(), {0, 1, 0});
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 100, 5), Vec3(45, 270, 180), Vec3(0, 0, 0)}) {
        Quat q = math::Euler(e);
        Quat back = math::Euler(math::EulerAngles(q));
        // Compares the rotations, not the angles, since different Euler angles can describe the
        // same turn.
        EXPECT_LT(math::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    // Angles come back within one turn: -10 as 350 and 370 as 10.
    ExpectVec(math::EulerAngles(math::Euler(-10, 370, 0)), {350, 10, 0}, 1e-3f);
}

TEST(Math, EulerIsTheProductOfItsThreeTurnsBitForBitWithNoughtsOfEitherSign) {
    // A wheel's spin turns about x alone; the noughts of the other two axes must give what the sine and
    // cosine give them, down to the sign of a zero.
    for (Vec3 e :
         {Vec3(12.5f, 0.f, 0.f), Vec3(-0.f, 30.f, 0.f), Vec3(0.f, -0.f, -7.f), Vec3(-0.f, -0.f, -0.f),
          Vec3(0.f, 0.f, 0.f), Vec3(1e-30f, -45.f, 0.f), Vec3(80.f, 190.f, -33.f)}) {
        // Read from the right: the turn about z applies first, then x, then y. Another order would
        // give another rotation.
        const Quat want = glm::angleAxis(e.y * math::kDeg2Rad, math::Up()) *
                          glm::angleAxis(e.x * math::kDeg2Rad, math::Right()) *
                          glm::angleAxis(e.z * math::kDeg2Rad, math::Forward());
        const Quat got = math::Euler(e);
        // Equality treats 0 and -0 as the same number, so the bits are compared to catch a wrong
        // sign.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i]))
                << e.x << "," << e.y << "," << e.z << " [" << i << "]";
    }
}

TEST(Math, EulerAnglesWrapEachAngleIntoATurnAsFmodDoesBitForBit) {
    auto wrapped = [](float rad) {
        float d = std::fmod(rad * math::kRad2Deg, 360.f);
        if (d < 0.f) d += 360.f;
        // Adding 360 to a tiny negative angle such as -1e-6 rounds to 360 itself in a float, which
        // must become 0.
        if (d >= 360.f) d -= 360.f;
        return d;
    };
    for (Vec3 e :
         {Vec3(10.f, 20.f, 30.f), Vec3(-0.f, -170.f, 0.f), Vec3(-89.9f, 179.99f, -180.f),
          Vec3(90.f, 45.f, 0.f), Vec3(-90.f, -135.f, 0.f), Vec3(0.f, 0.f, 0.f), Vec3(350.f, 725.f, -5.f)}) {
        const Quat q = math::Euler(e);
        const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
        // Rounding can push the entry slightly past 1, where asin gives NaN. glm indexes by column
        // first, so this is column 2, row 1.
        const float sx = math::Clamp(-m[2][1], -1.f, 1.f);
        // Near a pitch of 90 up or down, yaw and roll turn about the same axis and cannot be told
        // apart; roll is then set to 0 and yaw takes the whole turn. The limit is reached at about
        // 89.2 degrees, so the -89.9 case is on this path.
        const bool locked = std::fabs(sx) >= 0.9999f;
        const Vec3 want(wrapped(std::asin(sx)),
                        wrapped(locked ? std::atan2(-m[0][2], m[0][0]) : std::atan2(m[2][0], m[2][2])),
                        wrapped(locked ? 0.f : std::atan2(m[0][1], m[1][1])));
        const Vec3 got = math::EulerAngles(q);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i]))
                << e.x << "," << e.y << "," << e.z << " [" << i << "]";
    }
}

TEST(Math, LookAndFromToRotations) {
    Quat q = math::LookRotation({1, 0, 0});
    ExpectVec(q * math::Forward(), {1, 0, 0});
    ExpectVec(q * math::Up(), {0, 1, 0});
    // A zero vector has no direction to look in, so the result is no rotation.
    EXPECT_EQ(math::LookRotation({0, 0, 0}), math::Identity());
    ExpectVec(math::LookRotation({0, 1, 0}) * math::Forward(), {0, 1, 0});  // up parallel to forward
    ExpectVec(math::FromToRotation({0, 0, 1}, {0, 1, 0}) * Vec3(0, 0, 1), {0, 1, 0});
    // Opposite directions fix no single axis to turn about, so only where the vector ends up is
    // checked.
    ExpectVec(math::FromToRotation({0, 0, 1}, {0, 0, -1}) * Vec3(0, 0, 1), {0, 0, -1});
}

TEST(Math, MoveTowardsSmoothDampAndAngles) {
    EXPECT_EQ(math::MoveTowards(0.f, 10.f, 3.f), 3.f);
    // A full step would reach 12; the move stops at the target.
    EXPECT_EQ(math::MoveTowards(9.f, 10.f, 3.f), 10.f);
    ExpectVec(math::MoveTowards(Vec3(0), Vec3(0, 0, 10), 4.f), {0, 0, 4});
    float v = 0, x = 0;
    // Ten seconds of frames with a smoothing time of 0.3 s; v is passed back in each time, so
    // speed carries over between calls.
    for (int i = 0; i < 600; ++i)
        x = math::SmoothDamp(x, 1.f, v, 0.3f, 1.f / 60.f);
    EXPECT_NEAR(x, 1.f, 1e-3f);
    EXPECT_LE(x, 1.f) << "never overshoots";
    EXPECT_FLOAT_EQ(math::DeltaAngle(350.f, 10.f), 20.f);
    // Goes the short way, 350 + 20 * 0.5, and the result is not wrapped back to 0.
    EXPECT_FLOAT_EQ(math::LerpAngle(350.f, 10.f, 0.5f), 360.f);
    EXPECT_FLOAT_EQ(math::Repeat(-1.f, 5.f), 4.f);
    // 7 runs 2 past the end at 5 and is reflected back to 3.
    EXPECT_FLOAT_EQ(math::PingPong(7.f, 5.f), 3.f);
}

TEST(Math, PerlinNoiseIsSmoothAndBounded) {
    float prev = math::PerlinNoise(0.f, 0.3f);
    // Samples x up to 9.99, so the smoothness check also crosses whole numbers, where one noise
    // cell meets the next.
    for (int i = 1; i < 1000; ++i) {
        float n = math::PerlinNoise(i * 0.01f, 0.3f);
        EXPECT_GE(n, 0.f);
        EXPECT_LE(n, 1.f);
        EXPECT_LT(std::fabs(n - prev), 0.05f);
        prev = n;
    }
}

TEST(RandomSource, SameSeedSameSequenceAndRangesHoldTheirBounds) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint64_t x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        // One differing draw is enough; two seeds may still agree on a single number.
        differs |= x != c.NextU64();
    }
    EXPECT_TRUE(differs);

    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(2, 5);
        EXPECT_GE(v, 2);
        EXPECT_LT(v, 5) << "upper bound excluded";
        seen.insert(v);
        float f = r.Range(1.f, 2.f);
        EXPECT_GE(f, 1.f);
        // Unlike the whole-number range, the float range may return its upper bound.
        EXPECT_LE(f, 2.f);
    }
    // Exactly 2, 3 and 4 turned up, so no value in the range is left out.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(r.Range(5, 5), 5);
    // An empty or inverted range gives its first argument.
    EXPECT_EQ(r.Range(5, 3), 5);
    // With no weight above zero there is nothing to pick, and -1 says so; a caller must check for
    // it before using the result as an index.
    EXPECT_EQ(r.PickWeighted({0, 0}), -1);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(r.PickWeighted({0, 3, 0}), 1);
}

TEST(RandomSource, WeightedPicksFollowTheirShares) {
    Random r(1);
    int counts[4] = {};
    for (int i = 0; i < 50000; ++i)
        ++counts[r.PickWeighted({2, 1, 1, 1})];
    // The weights add up to 5, so the shares are 2/5 and 1/5. With 50000 draws chance moves a
    // share by roughly 0.002, far inside the tolerance.
    EXPECT_NEAR(counts[0] / 50000.0, 0.4, 0.02);
    EXPECT_NEAR(counts[3] / 50000.0, 0.2, 0.02);
}

}  // namespace
