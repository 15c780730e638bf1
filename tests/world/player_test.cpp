// The rider on the packaged content: hats, readiness around the animator's cross-fades, which rivals
// each kind of weapon can reach, facing the target, and the pieces a wrecked rider throws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/tables/hat_template.h"
#include "data/tables/suit_template.h"
#include "data/tables/weapon_motion_template.h"
#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "world/combat_fixture.h"
#include "world/melee_weapon_trail.h"

using namespace combattest;

using Rider = CombatTest;

// The same hat set again keeps its object; another one replaces it; a hurt rider loses it, flying.
TEST_F(Rider, TheSameHatKeepsItsObjectAndAHurtRiderLosesItFlying) {
    Pair("", -1.f, 5.f, 1.f, 5.f);
    Player* rider = victim->player;
    rider->hat(HatTemplate::Tem("1001"));
    engine::Weak<engine::Node> first(rider->hatObject());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsChildOf(rider->hatMountPoint));
    rider->hat(HatTemplate::Tem("1001"));
    Steps(1);
    EXPECT_TRUE(first);
    EXPECT_EQ(rider->hatObject(), first.get());

    rider->hat(HatTemplate::Tem("1002"));
    Steps(1);
    EXPECT_FALSE(first);
    engine::Node* second = rider->hatObject();
    ASSERT_NE(second, nullptr);

    rider->Hurt(true, {0.f, 0.f, 5.f});
    EXPECT_EQ(rider->hat(), nullptr);
    EXPECT_EQ(rider->hatObject(), nullptr);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_NE(second->GetComponent<engine::SphereCollider>(), nullptr);
    auto* body = second->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), 10.f);
    EXPECT_NEAR(body->velocity().x, -2.f, 1e-3f);
    EXPECT_NEAR(body->velocity().z, 9.f, 1e-3f);
    EXPECT_TRUE(rider->animator->GetCurrentAnimatorStateInfo(0).IsName("hurt"));
    EXPECT_TRUE(rider->animator->GetBool("AniMirror"));
}

// Ready only when resting in "drive": not while fading into a motion, not in it, not while fading
// back, and again once the fade back has landed.
TEST_F(Rider, CanAttackOnlyWhenRestingInDrive) {
    Pair("1001", -1.f, 5.f, 4.f, 40.f);
    Start(attacker);
    StepSeconds(1.2);
    Player* rider = attacker->player;
    engine::Animator* animator = rider->animator;
    ASSERT_TRUE(rider->CanAttack());
    animator->CrossFade("attack_swing", Player::kAttackCrossFade, 0);
    struct Phase {
        bool transition;
        bool inDrive;
        bool ready;
        bool operator==(const Phase&) const = default;
    };
    std::vector<Phase> phases;
    for (int i = 0; i < 60; ++i) {
        const Phase now{animator->IsInTransition(0), animator->GetCurrentAnimatorStateInfo(0).IsName("drive"),
                        rider->CanAttack()};
        if (phases.empty() || !(phases.back() == now)) phases.push_back(now);
        Steps(1);
    }
    const std::vector<Phase> expected = {
        {true, true, false}, {false, false, false}, {true, false, false}, {false, true, true}};
    EXPECT_TRUE(phases == expected);
}

namespace {

struct ReachCase {
    const char* weapon;
    float dx, dz;  // the rival from the attacker
    bool reached;
};

}  // namespace

// Melee weapons reach a rival alongside, guns one ahead; neither reaches the other's place, and a rival
// beyond the weapon's distance is out of reach.
TEST_F(Rider, EachWeaponReachesRivalsWhereItStrikes) {
    const ReachCase cases[] = {
        {"1001", 2.f, 0.f, true},    {"1001", -2.f, 0.f, true},  {"1001", 0.5f, 6.f, false},
        {"1001", 3.5f, 0.f, false},  {"1003", 2.5f, 1.5f, true}, {"1003", -2.5f, 1.f, true},
        {"1002", 1.f, 5.f, true},    {"1002", -1.f, 7.f, true},  {"1002", 2.f, 0.f, false},
        {"1002", 0.5f, 12.f, false}, {"1099", 1.8f, 0.f, true},  {"1099", 2.6f, 0.f, false},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " at " + std::to_string(c.dx) + ", " + std::to_string(c.dz));
        Pair(c.weapon, 0.f, 5.f, c.dx, 5.f + c.dz);
        StepSeconds(0.3);
        EXPECT_EQ(attacker->DetectAttackTarget() == victim, c.reached);
        // Never a racer of its own group.
        victim->groupID = attacker->groupID;
        EXPECT_EQ(attacker->DetectAttackTarget(), nullptr);
    }
}

// The weapon goes to the hand facing the rival (the other hand for a mirrored motion) and the motion
// mirrors when the rival is on its other side; the melee trail emits for the stroke.
TEST_F(Rider, TheRiderFacesItsTargetWithWeaponAndMotion) {
    for (float side : {1.f, -1.f}) {
        SCOPED_TRACE(side);
        Pair("1001", 0.f, 5.f, 2.f * side, 5.f);
        Player* rider = attacker->player;
        ASSERT_NE(rider->weaponTrail(), nullptr);
        EXPECT_FALSE(rider->weaponTrail()->_emit);
        EXPECT_EQ(rider->weaponTrail()->root, rider->node());
        Start(attacker);
        for (int i = 0; i < 200 && attacks.empty(); ++i)
            Steps(1);
        ASSERT_FALSE(attacks.empty());
        const WeaponMotionTemplate* motion = rider->currentMotion();
        ASSERT_NE(motion, nullptr);
        const bool right = side > 0.f;
        const std::string hand = motion->weaponMirror != right ? "weaponR" : "weaponL";
        EXPECT_EQ(rider->weaponModel()->parent()->name(), hand);
        EXPECT_EQ(rider->animator->GetBool("AniMirror"), motion->mirror != right);
        EXPECT_TRUE(rider->weaponTrail()->_emit);
        // Switched on for the stroke; the trail has counted down at most the frame since.
        EXPECT_NEAR(rider->weaponTrail()->_emitTime, Player::kTrailEmitTime,
                    engine.time().deltaTime() + 1e-4f);
        attacks.clear();
    }
}

// A wrecked rider throws its weapon and hat as loose parts and gives up its aim.
TEST_F(Rider, AWreckedRiderThrowsItsWeaponAndHat) {
    Pair("1002", 0.f, 5.f, 1.f, 10.f);
    victim->player->SetWeapon(WeaponTemplate::Tem("1001"), 1);
    victim->player->hat(HatTemplate::Tem("1003"));
    StartBoth();
    engine::Node* weapon = victim->player->weaponModel();
    engine::Node* hat = victim->player->hatObject();
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(hat, nullptr);
    victim->Death(0.f);
    EXPECT_EQ(weapon->parent(), nullptr);
    EXPECT_NE(weapon->GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_NE(weapon->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_EQ(hat->parent(), nullptr);
    EXPECT_NE(hat->GetComponent<engine::SphereCollider>(), nullptr);
    // The trail went with the weapon's rider.
    Steps(1);
    EXPECT_EQ(weapon->FindDeep("trail"), nullptr);
}

// A suit puts its texture on the active skin; no suit, or a suit whose texture is not packaged, leaves
// the skin as it was.
TEST_F(Rider, ASuitRetexturesTheSkinAndAMissingOneChangesNothing) {
    content.WriteImage("Textures/Suit/street_red.png", 2, 2, [](int, int) { return 0xCC2222FFu; });
    Pair("", -1.f, 5.f, 1.f, 5.f);
    Player* rider = victim->player;
    auto* renderer = rider->skinMesh->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    rider->suit(SuitTemplate::Tem("1001"));
    EXPECT_EQ(rider->suit(), SuitTemplate::Tem("1001"));
    auto texture = renderer->material().GetTexture("_MainTex");
    ASSERT_NE(texture, nullptr);
    // Every packaged suit has its texture now, so the missing one is a row naming none that is there.
    SuitTemplate missing = *SuitTemplate::Tem("1002");
    missing.texPath = "Textures/Suit/nowhere";
    for (SuitTemplate* other : {static_cast<SuitTemplate*>(nullptr), &missing}) {
        rider->suit(other);
        EXPECT_EQ(renderer->material().GetTexture("_MainTex"), texture);
    }
}
