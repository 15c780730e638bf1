// The exact answers for the queries' simple shapes.
#include <gtest/gtest.h>

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/physics/query_geometry.h"

using namespace engine;

namespace {

// A ray against a box the long way round: into the box's frame by its pose's inverse, and the normal
// turned back out, whatever the pose.
Exact TurnedInto(const btBoxShape& box, const btTransform& pose, const btVector3& from, const btVector3& dir,
                 float length) {
    Exact out;
    const btTransform inv = pose.inverse();
    const btVector3 o = inv * from;
    const btVector3 d = inv.getBasis() * dir;
    const btVector3 h = box.getHalfExtentsWithMargin();
    // The bounds are inclusive, so a start exactly on a face counts as inside and gets no distance
    // or normal. A NaN coordinate fails these comparisons and goes on to the loop below.
    if (std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z()) {
        out.inside = true;
        return out;
    }
    float enter = 0.f, leave = length;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Along a slab there is nothing to divide by: a start outside it misses at once, and one
        // within it leaves enter and leave as they were.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return out;
            continue;
        }
        // With half height 1, a start at y 5 and a ray straight down, a = (-1 - 5) / -1 = 6 and b
        // = (1 - 5) / -1 = 4. The swap makes 4 the entry and 6 the exit.
        float a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        // The axis entered last names the face that is hit. A slab the start already lies within
        // has a negative entry and is not chosen; on a tie the earlier axis keeps the face.
        if (a > enter || axis < 0) {
            if (a > enter) enter = a;
            if (a >= enter) axis = i;
        }
        leave = std::min(leave, b);
        if (enter > leave) return out;
    }
    if (axis < 0 || enter > length) return out;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0.f ? -1.f : 1.f;
    out.hit = true;
    out.t = enter;
    out.normal = (pose.getBasis() * n).normalized();
    return out;
}

// Comparing bits is stricter than == for noughts, since 0 and -0 differ, and it lets a NaN match
// the same NaN.
uint32_t Bits(float v) {
    return std::bit_cast<uint32_t>(v);
}

TEST(ExactRay, AnUnturnedBoxAnswersBitForBitAsTurningIntoItsFrameDoes) {
    std::mt19937 random(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    // Road slabs and kerbs far out along the track, one at the world's origin with a negative nought in
    // its place, and a thin one.
    const std::vector<std::pair<btVector3, btVector3>> boxes = {
        {{5, 0.5f, 20}, {0, -0.5f, 1500}},
        {{0.3f, 1, 40}, {-6.25f, 0.5f, 21000}},
        {{1, 1, 1}, {-0.f, 0, -0.f}},
        {{2, 1e-4f, 2}, {3, 7, -4}},
    };
    std::vector<btVector3> dirs = {{0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {-0.f, -1, -0.f}, {0, 1, 0}};
    for (int i = 0; i < 40; ++i)
        dirs.push_back(btVector3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)).normalized());
    int hits = 0, inside = 0, compared = 0;
    for (const auto& [half, at] : boxes) {
        btBoxShape box(half);
        // Bullet keeps the outer size when the margin changes, so the half extents with margin
        // stay what they were but for rounding, even for the box thinner than this margin.
        box.setMargin(0.01f);
        const btTransform pose(btMatrix3x3::getIdentity(), at);
        std::vector<btVector3> starts;
        for (int i = 0; i < 60; ++i)
            starts.push_back(at + btVector3(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)) * half);
        // On a face and at the box's own coordinates, where differences come out nought.
        starts.push_back(at + btVector3(0, half.y(), 0));
        starts.push_back(at + btVector3(0, 2 * half.y(), 0));
        starts.push_back(at);
        for (const btVector3& from : starts)
            for (const btVector3& dir : dirs)
                for (float length : {0.5f, 3.f, 10000.f}) {
                    Exact ours;
                    ASSERT_TRUE(ExactRay(box, pose, from, dir, length, ours));
                    const Exact theirs = TurnedInto(box, pose, from, dir, length);
                    ASSERT_EQ(ours.hit, theirs.hit);
                    ASSERT_EQ(ours.inside, theirs.inside);
                    if (ours.hit) {
                        ASSERT_EQ(Bits(ours.t), Bits(theirs.t));
                        for (int k = 0; k < 3; ++k)
                            ASSERT_EQ(Bits(ours.normal[k]), Bits(theirs.normal[k]));
                    }
                    hits += ours.hit;
                    inside += ours.inside;
                    ++compared;
                }
    }
    // Two functions that both always missed would agree too. There are 4 boxes, 63 starts, 46
    // directions and 3 lengths, 34776 rays in all, so more than 1159 must hit.
    EXPECT_GT(hits, compared / 30);
    EXPECT_GT(inside, 0);
}

TEST(ExactRay, AnUnturnedBoxWithAnEndlessPlaceOrRayAnswersAsTurningIntoItsFrameDoes) {
    btBoxShape box({1, 1, 1});
    const float inf = INFINITY, nan = NAN;
    const btVector3 down(0, -1, 0);
    struct Case {
        btVector3 at, from, dir;
    };
    // Turning by the identity still multiplies the endless coordinate by 0, which gives NaN on the
    // other axes, where a plain subtraction would not. The last case is an ordinary one to hold
    // the others against: from y 5 down to the top at y 1, a hit at 4.
    for (const Case& c : {Case{{0, inf, 0}, {0, 5, 0}, down}, Case{{0, 0, 0}, {inf, 5, 0}, down},
                          Case{{0, 0, 0}, {0, 5, 0}, {nan, -1, 0}}, Case{{inf, 0, 0}, {inf, 5, 0}, down},
                          Case{{0, 0, 0}, {0, 5, 0}, down}}) {
        const btTransform pose(btMatrix3x3::getIdentity(), c.at);
        Exact ours;
        ExactRay(box, pose, c.from, c.dir, 10.f, ours);
        const Exact theirs = TurnedInto(box, pose, c.from, c.dir, 10.f);
        EXPECT_EQ(ours.hit, theirs.hit);
        EXPECT_EQ(ours.inside, theirs.inside);
        if (ours.hit && theirs.hit) {
            EXPECT_EQ(Bits(ours.t), Bits(theirs.t));
        }
    }
}

// The box a cast can reach the long way round: Bullet's box of the shape over the sweep, turning as it
// turns from one end to the other.
void TemporalBounds(const btConvexShape& shape, const btTransform& from, const btTransform& to, btVector3& lo,
                    btVector3& hi) {
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, 1.f, linear, angular);
    // Only the rotation goes into Bullet's call, with no linear velocity, so min and max are
    // offsets about the shape's own centre. The way travelled comes in below through the lower and
    // higher of the two origins.
    btTransform turn = btTransform::getIdentity();
    turn.setRotation(from.getRotation());
    btVector3 min, max;
    shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.f, min, max);
    lo = from.getOrigin();
    lo.setMin(to.getOrigin());
    hi = from.getOrigin();
    hi.setMax(to.getOrigin());
    const btVector3 slack(0.05f, 0.05f, 0.05f);
    lo += min - slack;
    hi += max + slack;
}

TEST(SweptBounds, AnUnturnedCastReachesBitForBitWhatBulletsSweepOfItCan) {
    std::mt19937 random(5);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<std::unique_ptr<btConvexShape>> shapes;
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(1.2f, 0.5f, 2.5f)));
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.02f, 3, 0.02f)));
    shapes.push_back(std::make_unique<btSphereShape>(0.7f));
    // So large that its angular motion disc is endless: the long way round is kept.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(1e30f, 1, 1)));
    for (auto& shape : shapes) {
        for (int i = 0; i < 200; ++i) {
            btVector3 at(uniform(-20, 20), uniform(0, 12), uniform(-100, 30000));
            // Every tenth start is at nought, its z alternating between -0 and 0. The others go
            // out to z 30000, where neighbouring floats are about 0.002 apart and a different
            // order of additions would show in the bits.
            if (i % 10 == 0) at = btVector3(-0.f, 0, i % 20 ? 0.f : -0.f);
            const btVector3 way = i % 3 ? btVector3(0, 0, uniform(1, 40)) : btVector3(-uniform(1, 15), 0, 0);
            const btTransform from(btMatrix3x3::getIdentity(), at), to(btMatrix3x3::getIdentity(), at + way);
            btVector3 lo, hi, theirLo, theirHi;
            SweptBounds(*shape, from, to, lo, hi);
            TemporalBounds(*shape, from, to, theirLo, theirHi);
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(Bits(lo[k]), Bits(theirLo[k]));
                ASSERT_EQ(Bits(hi[k]), Bits(theirHi[k]));
            }
        }
    }
}

}  // namespace
