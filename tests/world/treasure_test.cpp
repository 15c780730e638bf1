// The small world objects of the rocket shots: a rocket mounted on the rider, the treasure's throw
// (hit or miss by the gunsight, one callback each, the box leaving on a miss), and the garage preview
// of every vehicle, which keeps nothing of its physics.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "world/driving_fixture.h"
#include "world/particle_system_target.h"
#include "world/player.h"
#include "world/preview_motorcycle.h"
#include "world/rocket.h"
#include "world/treasure.h"

using namespace drivingtest;

namespace {

// Runs the rocket, the treasure and the preview on the fixed step and reads the outcome from where
// nodes end up and which of them still exist. The usual treasure test creates the treasure, lets
// it come in, sets the gunsight, hands a warhead to BeAttacked and steps until the callback has
// come. Hit or miss is settled within that call, while a first throw's callback and the fate of
// the box follow over later steps. Nodes that may vanish are held by weak handles, which turn
// false instead of dangling.
class RocketShots : public DrivingTest {
public:
    void SetUp() override {
        DrivingTest::SetUp();
        content.Write("Entities/MapElement/Treasure/Treasure.prefab", R"({"children": [
            {"name": "box", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
            {"name": "gunsight"},
            {"name": "warheadRoot", "children": [{"name": "warheadRotate"}]}]})");
        for (const char* effect : {"baozha", "trail"})
            content.Write(std::string("Effect/ITO/") + effect + ".prefab", "{}");
        content.Write("Effect/Explode/Explode.prefab", "{}");
        // An empty effect will do until a test looks at the particles; the diamonds test writes
        // the packaged prefab over this stub.
        content.Write("Effect/Diamonds/Diamonds.prefab", "{}");
    }

    // The node's forward direction sets the line of the throw, and it carries a renderer so that a
    // test can see the warhead switched off after its flight.
    engine::Node* Warhead(const engine::Vec3& at, const engine::Vec3& forward) {
        engine::Node* n = engine.CreateNode("warhead");
        n->transform().SetPosition(at);
        n->transform().SetRotation(engine::math::LookRotation(forward));
        n->AddComponent<engine::MeshFilter>();
        n->AddComponent<engine::MeshRenderer>();
        return n;
    }
};

TEST_F(RocketShots, ARocketOnTheRiderSettlesOnItsMountWithoutItsBeam) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
    ASSERT_TRUE(racer && racer->player && racer->player->rockectMountPoint());
    engine::Node* node = engine.CreateNode("weaponRocket");
    node->CreateChild("warhead");
    node->transform().SetPosition({2.f, 1.f, 20.f});
    auto* rocket = node->AddComponent<Rocket>();
    ASSERT_TRUE(rocket->mLightBeam) << "the packaged beam";
    // Weak, because the beam is destroyed when the rocket is mounted; the single step after
    // mounting lets that take effect.
    engine::Weak<engine::Node> beam(rocket->mLightBeam.get());
    StepSeconds(0.5);  // mid-spin and mid-bob

    EXPECT_EQ(rocket->AppendToPlayer(racer->player), rocket);
    EXPECT_EQ(node->parent(), racer->player->rockectMountPoint());
    Steps(1);
    EXPECT_FALSE(beam);
    StepSeconds(0.15);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after 0.15 s" : "a second later: the idle tweens are gone");
        EXPECT_LT(glm::length(node->transform().localPosition()), 1e-4f);
        // A quaternion and its negative are the same rotation, hence the absolute value. The dot
        // product is the cosine of half the angle, so this limit allows about half a degree.
        EXPECT_GT(std::fabs(glm::dot(node->transform().localRotation(), engine::Quat(1.f, 0.f, 0.f, 0.f))),
                  1.f - 1e-5f);
        StepSeconds(1.0);
    }
}

TEST_F(RocketShots, TheGunsightDecidesTheThrowAndTheCallbackComesOnce) {
    struct Case {
        const char* name;
        float gunsightX;
        engine::Vec3 forward;
        bool hit;
    };
    // The throw hits while the gunsight is less than 1 from the centre on either side; exactly 1
    // is already a miss.
    const Case cases[] = {
        {"inside at 0.99", 0.99f, {0.f, 0.f, 1.f}, true},
        {"inside on the left", -0.99f, {0.f, 0.f, 1.f}, true},
        {"at 1.0", 1.f, {0.f, 0.f, 1.f}, false},
        {"far out", -3.5f, {0.f, 0.f, 1.f}, false},
        // Without a +z component it never passes the box: its flight is cut short instead.
        {"a miss thrown sideways", 2.f, {1.f, 0.f, 0.f}, false},
        {"a miss thrown back", 2.f, {0.f, 0.f, -1.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no rider to place the treasure by, so the test sets its position itself.
        Treasure* treasure = Treasure::Create(nullptr);
        ASSERT_NE(treasure, nullptr);
        treasure->transform().SetPosition({0.f, 1.f, 15.f});
        int entered = 0;
        treasure->onEnterCompleted.Subscribe([&] { ++entered; });
        StepSeconds(1.0);
        EXPECT_EQ(entered, 1);
        engine::Weak<engine::Node> box(treasure->box);
        ASSERT_TRUE(box);
        const float boxY = box->transform().localPosition().y;

        // Set by hand just before the throw with no step in between, so the sweep can't move the
        // gunsight before hit or miss is decided.
        treasure->gunSight->transform().SetLocalPosition({c.gunsightX, 0.f, 0.f});
        std::vector<bool> calls;
        engine::Node* warhead = Warhead({0.f, 0.f, 0.f}, c.forward);
        treasure->BeAttacked(warhead, [&](bool hit) { calls.push_back(hit); });
        EXPECT_EQ(treasure->hasHitTheTarget(), c.hit);
        // Waits at most 5 s for the callback. The further second stepped after it would show a
        // repeated call and gives a missed box time to leave.
        for (int i = 0; i < static_cast<int>(5.0 / kStep) && calls.empty(); ++i)
            Steps(1);
        StepSeconds(1.0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.hit);
        EXPECT_FLOAT_EQ(treasure->gunSight->transform().localPosition().x, c.gunsightX)
            << "the sweep stopped";
        EXPECT_FALSE(warhead->GetComponent<engine::MeshRenderer>()->enabled());
        if (c.hit) {
            EXPECT_FALSE(box);
        } else {
            ASSERT_TRUE(box);
            EXPECT_GT(box->transform().localPosition().y, boxY + 7.f) << "the box left";
        }
        // Destroy takes effect by the end of the following step, so that step clears the old
        // treasure and warhead away before the next case begins.
        engine.Destroy(treasure->node());
        engine.Destroy(warhead);
        Steps(1);
    }
}

TEST_F(RocketShots, ATreasureFollowsTheRiderAndASecondThrowMisses) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
    ASSERT_TRUE(racer && racer->player);
    Treasure* treasure = Treasure::Create(racer->player);
    ASSERT_NE(treasure, nullptr);
    Steps(1);
    const engine::Vec3 rider = racer->player->transform().position();
    EXPECT_NEAR(treasure->transform().position().z, rider.z + 15.f, 1e-3f);
    EXPECT_NEAR(treasure->transform().position().y, rider.y + 1.f, 1e-3f);
    std::vector<bool> first, second;
    treasure->BeAttacked(Warhead(rider, {0.f, 0.f, 1.f}), [&](bool hit) { first.push_back(hit); });
    treasure->BeAttacked(Warhead(rider, {0.f, 0.f, 1.f}), [&](bool hit) { second.push_back(hit); });
    // Checked before any step has run: with the first throw still under way, the second is
    // answered at once, and as a miss.
    EXPECT_EQ(second, std::vector<bool>{false});
    StepSeconds(4.0);
    EXPECT_EQ(first.size(), 1u);
}

// A hit's diamonds are the packaged effect on the screen's canvas: they burst where the box shows
// through the main camera and fly to where the rider shows, not at the world coordinates read as the
// canvas's (the screen's lower-left corner).
TEST_F(RocketShots, AHitsDiamondsBurstWhereTheBoxShowsAndFlyToTheRider) {
    std::ifstream in(std::string(MC_SOURCE_DIR) + "/content/Effect/Diamonds/Diamonds.prefab");
    std::stringstream packaged;
    packaged << in.rdbuf();
    ASSERT_FALSE(packaged.str().empty());
    // Has to replace the fixture's stub before the hit brings the effect up, or there would be no
    // particles to follow.
    content.Write("Effect/Diamonds/Diamonds.prefab", packaged.str());
    engine::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Node* eyeNode = engine.CreateNode("camera");
    eyeNode->SetTag("MainCamera");
    auto* eye = eyeNode->AddComponent<engine::Camera>();
    eyeNode->transform().SetPosition({0.f, 3.f, -1.f});
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 2.f, 5.f);
    ASSERT_TRUE(racer && racer->player && racer->player->spinePoint);
    Treasure* treasure = Treasure::Create(racer->player);
    ASSERT_NE(treasure, nullptr);
    StepSeconds(1.0);
    engine::Weak<engine::Node> box(treasure->box);
    ASSERT_TRUE(box);
    // Dead centre, so the throw is a hit and diamonds have to appear.
    treasure->gunSight->transform().SetLocalPosition({0.f, 0.f, 0.f});
    treasure->BeAttacked(Warhead(racer->player->transform().position(), {0.f, 0.f, 1.f}), [](bool) {});
    engine::Vec3 boxAt(0.f);
    engine::Node* diamonds = nullptr;
    for (int i = 0; i < 250 && !diamonds; ++i) {
        // The hit destroys the box, so its place is noted before every step; the last value is
        // where it stood when it burst.
        if (box) boxAt = box->transform().position();
        Steps(1);
        for (size_t c = 0; c < canvas->childCount(); ++c)
            if (canvas->child(c)->GetComponent<ParticleSystemTarget>()) diamonds = canvas->child(c);
    }
    ASSERT_NE(diamonds, nullptr) << "no diamonds on the canvas";
    const engine::Vec3 boxOnScreen = eye->WorldToScreenPoint(boxAt);
    // World coordinates read as pixels would lie close to the corner, so a box more than 100 away
    // from it both ways tells the right place from the wrong one.
    ASSERT_GT(boxOnScreen.x, 100.f) << "the box shows well inside the screen";
    ASSERT_GT(boxOnScreen.y, 100.f);
    EXPECT_NEAR(diamonds->transform().position().x, boxOnScreen.x, 2.f);
    EXPECT_NEAR(diamonds->transform().position().y, boxOnScreen.y, 2.f);

    StepSeconds(0.8);
    auto* system = diamonds->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(system, nullptr);
    std::vector<engine::Particle> particles;
    ASSERT_GT(system->GetParticles(particles), 0);
    // Worked out after the flight, so it is where the rider shows now and not where it showed at
    // the hit.
    const engine::Vec3 riderOnScreen =
        eye->WorldToScreenPoint(racer->player->spinePoint->transform().position());
    for (const engine::Particle& p : particles) {
        // Particle positions are in the system's simulation space; w = 1 makes the matrix apply
        // its translation too, which gives the place on the canvas.
        const engine::Vec3 at = engine::Vec3(system->simulationToWorld() * engine::Vec4(p.position, 1.f));
        EXPECT_NEAR(at.x, riderOnScreen.x, 8.f);
        EXPECT_NEAR(at.y, riderOnScreen.y, 8.f);
    }
}

TEST_F(RocketShots, APreviewOfEveryVehicleStaysInPlaceWithoutPhysics) {
    const auto rows = MotorcycleTemplate::Lis();
    ASSERT_FALSE(rows.empty());
    for (MotorcycleTemplate* row : rows) {
        SCOPED_TRACE(row->key);
        engine::Node* stand = engine.CreateNode("stand");
        // Raised by 5 so that a body left on the preview would show: free fall covers about 4.9 in
        // the second stepped, against a limit of 1e-5.
        stand->transform().SetPosition({0.f, 5.f, 0.f});
        PreviewMotorcycle* preview = PreviewMotorcycle::Create(row, stand);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->node()->parent(), stand);
        std::vector<engine::Collider*> colliders;
        std::vector<engine::WheelCollider*> wheels;
        std::vector<engine::Rigidbody*> bodies;
        // Passing true takes in inactive children, so a collider that was merely switched off
        // fails the test as well.
        preview->node()->GetComponentsInChildren(colliders, true);
        preview->node()->GetComponentsInChildren(wheels, true);
        EXPECT_TRUE(colliders.empty());
        EXPECT_TRUE(wheels.empty());
        EXPECT_EQ(preview->GetComponent<engine::Rigidbody>(), nullptr);
        StepSeconds(1.0);
        EXPECT_LT(glm::distance(preview->transform().position(), engine::Vec3(0.f, 5.f, 0.f)), 1e-5f);
        engine.Destroy(stand);
        Steps(1);
    }
}

}  // namespace
