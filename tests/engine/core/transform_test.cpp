// Transforms: a world pose set in one call lands where the two setters land, bit for bit; a child set in
// world space lands where its parent is now; every move of an ancestor reaches a watched descendant.
#include <bit>
#include <cstdint>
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
