// Transforms: a world pose set in one call lands where the two setters land, bit for bit; a child set in
// world space lands where its parent is now; a wheel's spin about its own axis lands where the general
// Euler turn lands; every move of an ancestor reaches a watched descendant.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

template <int N>
bool SameBits(const float* a, const float* b) {
    for (int i = 0; i < N; ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
    return true;
}

class Transforms : public testsupport::EngineTest {};

TEST_F(Transforms, APoseSetInOneCallLandsWhereSetPositionThenSetRotationLand) {
    struct Case {
        const char* name;
        bool parented;
    };
    for (const Case& c : {Case{"under a turned and scaled parent", true}, Case{"at the root", false}}) {
        SCOPED_TRACE(c.name);
        Node* parent = c.parented ? engine.CreateNode("parent") : nullptr;
        if (parent) {
            parent->transform().SetLocalPositionAndRotation({3.f, -1.f, 7.5f},
                                                            math::Euler({10.f, 35.f, -20.f}));
            parent->transform().SetLocalScale({1.f, 2.f, 0.5f});
        }
        Node* once = engine.CreateNode("once", parent);
        Node* twice = engine.CreateNode("twice", parent);
        Node* onceChild = once->CreateChild("child");
        Node* twiceChild = twice->CreateChild("child");
        onceChild->transform().SetLocalPosition({0.f, 1.f, 0.f});
        twiceChild->transform().SetLocalPosition({0.f, 1.f, 0.f});
        const Vec3 p(12.25f, 0.5f, -4.f);
        const Quat q = math::Euler({-5.f, 80.f, 3.f});
        once->transform().SetPositionAndRotation(p, q);
        twice->transform().SetPosition(p);
        twice->transform().SetRotation(q);
        const Transform &a = once->transform(), &b = twice->transform();
        EXPECT_TRUE(SameBits<3>(&a.localPosition().x, &b.localPosition().x));
        EXPECT_TRUE(SameBits<4>(&a.localRotation().x, &b.localRotation().x));
        EXPECT_TRUE(SameBits<16>(&a.localToWorldMatrix()[0][0], &b.localToWorldMatrix()[0][0]));
        EXPECT_TRUE(SameBits<16>(&onceChild->transform().localToWorldMatrix()[0][0],
                                 &twiceChild->transform().localToWorldMatrix()[0][0]));
    }
}

TEST_F(Transforms, AChildSetInWorldSpaceFollowsItsParentsLatestPose) {
    Node* parent = engine.CreateNode("parent");
    Node* child = engine.CreateNode("child", parent);
    const Vec3 p(4.f, 2.f, -3.f);
    struct Pose {
        Vec3 at, euler;
    };
    for (const Pose& pose : {Pose{{1.f, 0.f, 0.f}, {0.f, 0.f, 0.f}}, Pose{{3.f, -2.f, 5.f}, {0.f, 90.f, 0.f}},
                             Pose{{3.f, -2.f, 5.f}, {30.f, 10.f, -45.f}}}) {
        SCOPED_TRACE(pose.euler.y);
        parent->transform().SetLocalPositionAndRotation(pose.at, math::Euler(pose.euler));
        child->transform().SetPosition(p);
        const Mat4 inverse = glm::inverse(parent->transform().localToWorldMatrix());
        EXPECT_TRUE(SameBits<16>(&parent->transform().worldToLocalMatrix()[0][0], &inverse[0][0]));
        EXPECT_LT(glm::distance(child->transform().position(), p), 1e-5f);
    }
}

TEST_F(Transforms, ASpinAboutTheRightAxisLandsWhereTheGeneralEulerTurnLands) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Noughts of both signs, a turn too small for its half to survive, whole and huge turns, and a
    // nought of the other sign in y or z, which takes the general way.
    std::vector<Vec3> spins = {{0.f, 0.f, 0.f},          {-0.f, 0.f, 0.f},         {tiny, 0.f, 0.f},
                               {-57.f * tiny, 0.f, 0.f}, {-tiny * 1e6f, 0.f, 0.f}, {360.f, 0.f, 0.f},
                               {-720.f, 0.f, 0.f},       {1e30f, 0.f, 0.f},        {-3e7f, 0.f, 0.f},
                               {7.5f, -0.f, 0.f},        {-7.5f, 0.f, -0.f},       {180.f, 0.f, 0.f}};
    // Then a run of spins as a wheel speeding up, braking and turning backwards gives them.
    for (int i = 0; i < 400; ++i)
        spins.push_back({(static_cast<float>(i % 97) - 40.f) * 3.1f * (1.f / 60.f), 0.f, 0.f});
    Node* wheel = engine.CreateNode("wheel");
    Node* hub = engine.CreateNode("hub", wheel);
    const Vec3 hubAt(0.f, 0.3f, 0.1f);
    hub->transform().SetLocalPosition(hubAt);
    for (const Vec3& start : {Vec3(0.f), Vec3(0.f, 0.f, 12.5f)}) {
        SCOPED_TRACE(start.z);
        wheel->transform().SetLocalEulerAngles(start);
        Quat expected = wheel->transform().localRotation();
        for (const Vec3& spin : spins) {
            SCOPED_TRACE(spin.x);
            wheel->transform().Rotate(spin);
            expected = glm::normalize(expected * math::Euler(spin));
            EXPECT_TRUE(SameBits<4>(&wheel->transform().localRotation().x, &expected.x));
            const Mat4 world =
                math::TRS(Vec3(0.f), expected, Vec3(1.f)) * math::TRS(hubAt, math::Identity(), Vec3(1.f));
            EXPECT_TRUE(SameBits<16>(&hub->transform().localToWorldMatrix()[0][0], &world[0][0]));
        }
    }
}

// A watcher takes a transform off its list and keeps its version, as the physics sync does; every later
// move of an ancestor, however far up, puts it back and bumps the version, read or not in between, and
// for a transform watched before it was moved under the chain too.
TEST_F(Transforms, EveryMoveOfAnAncestorReachesAWatchedDescendant) {
    struct Case {
        int below;
        bool watchedThenParented;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{3, true}}) {
        SCOPED_TRACE(c.below);
        SCOPED_TRACE(c.watchedThenParented ? "watched, then parented" : "watched in place");
        Node* top = engine.CreateNode("top");
        Node* above = top;
        for (int i = 1; i < c.below; ++i)
            above = above->CreateChild("part");
        Node* deep = c.watchedThenParented ? engine.CreateNode("deep") : above->CreateChild("deep");
        std::vector<Transform*> changes;
        Transform& t = deep->transform();
        t.Watch(&changes);
        if (c.watchedThenParented) deep->SetParent(above, false);
        for (int move = 1; move <= 4; ++move) {
            SCOPED_TRACE(move);
            for (Transform* queued : changes)
                queued->Unqueue();
            changes.clear();
            const uint64_t seen = t.version();
            if (move == 3) (void)t.position();
            top->transform().SetLocalPosition({float(move), 0.f, 0.f});
            EXPECT_NE(t.version(), seen);
            EXPECT_EQ(changes, std::vector<Transform*>{&t});
        }
        EXPECT_EQ(t.position().x, 4.f);
        t.Unwatch();
    }
}

}  // namespace
