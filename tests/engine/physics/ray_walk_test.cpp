// The physics world's own walk of the broadphase for a ray against the world's rayTest: the same
// objects asked about in the same order, and so the same hits.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/physics/ray_walk.h"

using namespace engine;

namespace {

// Every object asked about and every hit reported, in order.
struct Record : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        float fraction;
        btVector3 normal;
        bool operator==(const Hit& o) const {
            return object == o.object && fraction == o.fraction && normal == o.normal;
        }
    };
    mutable std::vector<const btBroadphaseProxy*> asked;
    std::vector<Hit> hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        asked.push_back(proxy);
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        hits.push_back({r.m_collisionObject, r.m_hitFraction, r.m_hitNormalLocal});
        return m_closestHitFraction;
    }
};

// A world of a few hundred boxes and balls: a road of slabs, scattered crates, a stack of nested
// boxes deep enough to outgrow the walk's first stack, and a few huge ones. Some rest in the
// broadphase's fixed tree, some were moved since and sit fattened in its moving one.
class RayWalk : public ::testing::Test {
protected:
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::mt19937 random{7};

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }

    btCollisionObject* Add(btCollisionShape* shape, const btVector3& at, bool turned = true) {
        shapes.emplace_back(shape);
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        const btQuaternion turn(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), 1);
        o->setWorldTransform(btTransform(turned ? turn.normalized() : btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(o.get());
        // As the world's scenery: asleep, so that only a move by hand re-boxes it.
        o->forceActivationState(ISLAND_SLEEPING);
        objects.push_back(std::move(o));
        return objects.back().get();
    }

    void SetUp() override {
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < 60; ++i)
            Add(new btBoxShape({10, 0.5f, 5}), {0, -0.5f, 10.f * float(i)}, false);
        for (int i = 0; i < 150; ++i)
            Add(new btBoxShape({Uniform(0.1f, 2), Uniform(0.1f, 2), Uniform(0.1f, 2)}),
                {Uniform(-12, 12), Uniform(0, 4), Uniform(0, 600)});
        for (int i = 0; i < 40; ++i)
            Add(new btSphereShape(Uniform(0.2f, 1)), {Uniform(-12, 12), Uniform(0, 4), Uniform(0, 600)});
        for (int i = 1; i <= 120; ++i)
            Add(new btBoxShape(btVector3(1, 1, 1) * float(i) * 0.25f), {0, 2, 300});
        for (int i = 0; i < 3; ++i)
            Add(new btBoxShape({5000, 1, 5000}), {0, -20.f - 10.f * float(i), 0});
        // Two passes settle everything into the fixed tree; then a third of the objects move.
        for (int pass = 0; pass < 3; ++pass)
            world.performDiscreteCollisionDetection();
        for (size_t i = 0; i < objects.size(); i += 3) {
            btTransform t = objects[i]->getWorldTransform();
            t.getOrigin() += btVector3(Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f));
            objects[i]->setWorldTransform(t);
            world.updateSingleAabb(objects[i].get());
        }
    }

    // Moving objects in groups 1 and 2 only; resting ones in 1, 2 and 4, so that a query taking 4
    // alone has nothing to look at in the moving tree, and one taking 8 nothing anywhere.
    void Group() {
        size_t moving = 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            auto* proxy = static_cast<btDbvtProxy*>(objects[i]->getBroadphaseHandle());
            const bool resting = proxy->stage == btDbvtBroadphase::STAGECOUNT;
            moving += !resting;
            proxy->m_collisionFilterGroup = resting ? 1 << (i % 3) : 1 << (i % 2);
        }
        ASSERT_GT(moving, 0u);
        ASSERT_LT(moving, objects.size());
    }
};

TEST_F(RayWalk, AsksAboutTheSameObjectsInTheSameOrderAndHitsTheSame) {
    ASSERT_GT(broadphase.m_sets[0].m_leaves, 0);
    ASSERT_GT(broadphase.m_sets[1].m_leaves, 0);
    struct Ray {
        btVector3 from, to;
    };
    std::vector<Ray> rays;
    // Down onto the road as a wheel looks, sideways along it as a racer looks for the road's edge
    // (straight along an axis, so the other two directions are zero), along it, from inside things.
    for (int i = 0; i < 300; ++i) {
        const btVector3 at(Uniform(-12, 12), Uniform(0, 4), Uniform(0, 600));
        rays.push_back(
            {at + btVector3(0, 1, 0), at - btVector3(Uniform(-0.3f, 0.3f), 2, Uniform(-0.3f, 0.3f))});
        rays.push_back({at, at + btVector3(10000, 0, 0)});
        rays.push_back({at, at - btVector3(10000, 0, 0)});
        rays.push_back({at, at + btVector3(0, -50, 0)});
        rays.push_back(
            {at, at + btVector3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)) * Uniform(0.1f, 300)});
    }
    // Ending on the road's top and starting on it, which the slab test leaves out.
    for (int i = 0; i < 60; ++i) {
        const float z = 10.f * float(i) + 1.f;
        rays.push_back({{1, 3, z}, {1, 0, z}});
        rays.push_back({{1, 0, z}, {1, 3, z}});
    }
    // Along the road's top face and through the nested stack's centre.
    rays.push_back({{-30, 0, 5}, {30, 0, 5}});
    rays.push_back({{0, 0, -10}, {0, 0, 700}});
    rays.push_back({{0, 2, 300}, {0, 2, 301}});
    rays.push_back({{0, 200, 300}, {0, -200, 300}});

    std::vector<const btDbvtNode*> stack;
    int hits = 0;
    for (const Ray& ray : rays) {
        Record theirs, ours;
        world.rayTest(ray.from, ray.to, theirs);
        BroadphaseRayTest(broadphase, ray.from, ray.to, ours, stack);
        ASSERT_EQ(ours.asked, theirs.asked)
            << "ray from " << ray.from.x() << " " << ray.from.y() << " " << ray.from.z() << " to "
            << ray.to.x() << " " << ray.to.y() << " " << ray.to.z();
        ASSERT_EQ(ours.hits, theirs.hits);
        hits += !ours.hits.empty();

        btCollisionWorld::ClosestRayResultCallback closestTheirs(ray.from, ray.to),
            closestOurs(ray.from, ray.to);
        world.rayTest(ray.from, ray.to, closestTheirs);
        BroadphaseRayTest(broadphase, ray.from, ray.to, closestOurs, stack);
        ASSERT_EQ(closestOurs.m_collisionObject, closestTheirs.m_collisionObject);
        ASSERT_EQ(closestOurs.m_closestHitFraction, closestTheirs.m_closestHitFraction);
        ASSERT_EQ(closestOurs.m_hitNormalWorld, closestTheirs.m_hitNormalWorld);
    }
    EXPECT_GT(hits, 0);
    EXPECT_GT(stack.size(), 64u) << "the nested boxes make a tree deeper than the walk's first stack";
}

// Turns down, unasked, every object in none of the groups, as the physics world's query filter does.
struct Grouped : Record {
    int groups = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (proxy->m_collisionFilterGroup & groups) && Record::needsCollision(proxy);
    }
};

TEST_F(RayWalk, GivenTheGroupsTheCallbackTakesItAsksAboutAndHitsWhatTheWorldsRayTestDoes) {
    Group();
    std::vector<const btDbvtNode*> stack;
    TreeGroups trees;
    int hits = 0;
    for (int groups : {4, 1, 2, 5, 6, 8, -1}) {
        for (int i = 0; i < 200; ++i) {
            const btVector3 at(Uniform(-12, 12), Uniform(0, 4), Uniform(0, 600));
            for (const btVector3& to : {at - btVector3(Uniform(-0.3f, 0.3f), 3, Uniform(-0.3f, 0.3f)),
                                        at + btVector3(10000, 0, 0), at - btVector3(10000, 0, 0)}) {
                Grouped theirs, ours;
                theirs.groups = ours.groups = groups;
                world.rayTest(at, to, theirs);
                BroadphaseRayTest(broadphase, at, to, ours, stack, groups, &trees);
                ASSERT_EQ(ours.asked, theirs.asked) << "groups " << groups;
                ASSERT_EQ(ours.hits, theirs.hits) << "groups " << groups;
                hits += !ours.hits.empty();
            }
        }
    }
    EXPECT_GT(hits, 0);
}

TEST_F(RayWalk, TheGroupsKeptForEachTreeFollowObjectsComingMovingSettlingAndGoing) {
    TreeGroups kept;
    auto same = [&](const char* after) {
        for (int set : {int(btDbvtBroadphase::DYNAMIC_SET), int(btDbvtBroadphase::FIXED_SET)})
            for (int groups : {1, 2, 8, 9, -1}) {
                TreeGroups fresh;
                ASSERT_EQ(kept.Of(broadphase)[set] & groups, fresh.Of(broadphase)[set] & groups)
                    << after << ": tree " << set << ", groups " << groups;
            }
    };
    same("at first");
    // A new object of a group no other is in: in the moving tree, then settled into the resting one
    // by two steps, moved back by hand, and gone.
    auto* shape = new btBoxShape({1, 1, 1});
    shapes.emplace_back(shape);
    btCollisionObject crate;
    crate.setCollisionShape(shape);
    crate.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, 3, 50}));
    world.addCollisionObject(&crate, 8, -1);
    crate.forceActivationState(ISLAND_SLEEPING);
    EXPECT_TRUE((kept.Of(broadphase)[btDbvtBroadphase::DYNAMIC_SET] & 8));
    same("taken in");
    for (int step = 0; step < 2; ++step)
        world.performDiscreteCollisionDetection();
    EXPECT_TRUE((kept.Of(broadphase)[btDbvtBroadphase::FIXED_SET] & 8));
    same("settled");
    crate.getWorldTransform().getOrigin() += btVector3(0, 0, 1);
    world.updateSingleAabb(&crate);
    EXPECT_TRUE((kept.Of(broadphase)[btDbvtBroadphase::DYNAMIC_SET] & 8));
    same("moved");
    world.removeCollisionObject(&crate);
    EXPECT_FALSE((kept.Of(broadphase)[btDbvtBroadphase::DYNAMIC_SET] & 8));
    same("gone");

    // Changes that leave both trees' counts as they were: one object settling as another is moved by
    // hand, and one going as another comes.
    world.addCollisionObject(&crate, 8, -1);
    crate.forceActivationState(ISLAND_SLEEPING);
    for (int step = 0; step < 2; ++step)
        world.performDiscreteCollisionDetection();
    same("settled again");
    btCollisionObject box;
    box.setCollisionShape(shape);
    box.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, 3, 60}));
    world.addCollisionObject(&box, 16, -1);
    box.forceActivationState(ISLAND_SLEEPING);
    world.performDiscreteCollisionDetection();
    same("another taken in");
    const int moving = broadphase.m_sets[0].m_leaves;
    world.performDiscreteCollisionDetection();
    crate.getWorldTransform().getOrigin() += btVector3(0, 0, 1);
    world.updateSingleAabb(&crate);
    ASSERT_EQ(broadphase.m_sets[0].m_leaves, moving);
    EXPECT_FALSE((kept.Of(broadphase)[btDbvtBroadphase::DYNAMIC_SET] & 16));
    same("one settled, one moved");
    world.removeCollisionObject(&crate);
    btCollisionObject ball;
    ball.setCollisionShape(shape);
    world.addCollisionObject(&ball, 32, -1);
    ASSERT_EQ(broadphase.m_sets[0].m_leaves, moving);
    EXPECT_TRUE((kept.Of(broadphase)[btDbvtBroadphase::DYNAMIC_SET] & 32));
    same("one gone, one come");
    world.removeCollisionObject(&ball);
    world.removeCollisionObject(&box);
}

// Every object the box test is given, in order.
struct Given : btBroadphaseAabbCallback {
    std::vector<const btBroadphaseProxy*> proxies;
    bool process(const btBroadphaseProxy* proxy) override {
        proxies.push_back(proxy);
        return true;
    }
};

TEST_F(RayWalk, ABoxIsGivenTheSameObjectsInTheSameOrderAsByTheBroadphasesBoxTest) {
    struct Box {
        btVector3 lo, hi;
    };
    std::vector<Box> boxes;
    // The boxes a rival's casts sweep through, ahead and to both sides, small and long ones, one
    // around everything, one touching the road's top face and one beside the world.
    for (int i = 0; i < 300; ++i) {
        const btVector3 at(Uniform(-12, 12), Uniform(0, 4), Uniform(0, 600));
        const btVector3 half(Uniform(0.2f, 1.5f), Uniform(0.2f, 1.5f), Uniform(0.2f, 1.5f));
        boxes.push_back({at - half, at + half});
        boxes.push_back({at - half, at + half + btVector3(0, 0, Uniform(1, 60))});
        boxes.push_back({at - half - btVector3(Uniform(1, 15), 0, 0), at + half});
    }
    boxes.push_back({{-1e5f, -1e5f, -1e5f}, {1e5f, 1e5f, 1e5f}});
    boxes.push_back({{-1, 0, 4}, {1, 1, 6}});
    boxes.push_back({{20000, 0, 0}, {20001, 1, 1}});

    std::vector<const btDbvtNode*> stack;
    size_t given = 0;
    for (const Box& box : boxes) {
        Given theirs, ours;
        broadphase.aabbTest(box.lo, box.hi, theirs);
        BroadphaseAabbTest(broadphase, box.lo, box.hi, ours, stack);
        ASSERT_EQ(ours.proxies, theirs.proxies)
            << "box from " << box.lo.x() << " " << box.lo.y() << " " << box.lo.z() << " to " << box.hi.x()
            << " " << box.hi.y() << " " << box.hi.z();
        given += ours.proxies.size();
    }
    EXPECT_GT(given, boxes.size()) << "the boxes met objects";
    EXPECT_GT(stack.size(), 64u) << "the box around everything walks deeper than the first stack";
}

}  // namespace
