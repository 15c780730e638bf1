// Racers fighting on a packaged track with the real physics: the automatic melee attack and its trigger
// moment, kills that happen once, multi-target strokes against a racer of several colliders, gun bursts
// full and cut, fever, the shield, bare-handed shoves, the smoke of a damaged vehicle, the attack buffer
// draining, hits that cut the victim's own stroke, and a wrecked kart's wheels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/tables/constant_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_motion_template.h"
#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "world/combat_fixture.h"

using namespace combattest;

namespace {

engine::Node* ChildNamed(engine::Node* node, const std::string& name) {
    for (size_t i = 0; i < node->childCount(); ++i)
        if (node->child(i)->name() == name) return node->child(i);
    return nullptr;
}

int ChildrenNamed(engine::Node* node, const std::string& name) {
    int n = 0;
    for (size_t i = 0; i < node->childCount(); ++i)
        n += node->child(i)->name() == name ? 1 : 0;
    return n;
}

}  // namespace

using Combat = CombatTest;

// Side by side with a tire iron: no attack before the interval after the start, then the buffer fills
// while the rival is in reach, the attack starts, and its one hit lands one fixed step after the
// motion's trigger delay.
TEST_F(Combat, AMeleeAttackStartsWhenTheBufferIsFullAndHitsOneStepAfterTheTriggerDelay) {
    Pair("1001", -1.f, 5.f, 1.f, 5.f);
    StartBoth();
    const double start = engine.time().time() - kStep;  // when the race started
    const WeaponTemplate* weapon = attacker->player->weapon;
    const float interval = attacker->player->weaponAttribute->attackInterval;
    float bufferAtAttack = -1.f;
    float delay = -1.f;
    attacker->onTriggerAttack.Subscribe([&] { bufferAtAttack = attacker->attackBuffer(); });
    while (attacks.empty() && engine.time().time() - start < 3.0) {
        Steps(1);
        if (!attacks.empty()) delay = attacker->player->currentMotion()->attackTriggerDelay;
    }
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_GE(bufferAtAttack, weapon->attackBufferTime);
    EXPECT_GE(attacks[0] - start, interval + weapon->attackBufferTime - 1e-6);
    EXPECT_LE(attacks[0] - start, interval + weapon->attackBufferTime + 4 * kStep);
    EXPECT_TRUE(hits.empty());

    ASSERT_TRUE(StepUntilHits(1, 1.0));
    const double late = hits[0].time - attacks[0];
    EXPECT_GE(late, delay + kStep - 1e-6);
    EXPECT_LE(late, delay + 2 * kStep + 1e-6);
    EXPECT_EQ(hits[0].aggressor, attacker);
    EXPECT_EQ(hits[0].combo, 0);
    EXPECT_EQ(victim->HP, victim->attribute->maxHP - attacker->player->weaponAttribute->ATK);
    // Nothing more from that stroke.
    StepSeconds(delay + 0.1);
    EXPECT_EQ(hits.size(), 1u);
}

// A killing blow: the hit is reported first, the racer is wrecked once (HP 0, never below), the chassis
// and the rider fly apart as pieces, and the racer leaves the map at the end of the frame.
TEST_F(Combat, AKillingBlowWrecksTheRacerOnceAndLeavesItsPieces) {
    Pair("1001", -1.f, 5.f, 1.f, 5.f);
    StartBoth();
    victim->HP = 10;
    bool deadAtEvent = true;
    int hpAtEvent = -1;
    victim->onBeAttacked.Subscribe([&](Motorcycle* v, Motorcycle*, int) {
        deadAtEvent = v->isDead();
        hpAtEvent = v->HP;
    });
    engine::Weak<Motorcycle> weak(victim);
    engine::Node* racerNode = victim->node();
    engine::Node* chassis = victim->chassis();
    Player* rider = victim->player;
    engine::Node* riderNode = rider->node();
    engine::Node* pelvis = riderNode->FindDeep("Bip001 Pelvis");
    ASSERT_TRUE(StepUntilHits(1));
    EXPECT_FALSE(deadAtEvent);
    EXPECT_EQ(hpAtEvent, 0);

    StepSeconds(1.0);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_FALSE(weak);
    const auto& racers = map->players();
    EXPECT_EQ(std::count(racers.begin(), racers.end(), weak.get()), 0);
    EXPECT_EQ(std::find(racers.begin(), racers.end(), attacker) != racers.end(), true);

    // The pieces: the chassis on its own body, the rider's bones dynamic, nothing of the racer's own.
    auto* chassisBody = chassis->GetComponent<engine::Rigidbody>();
    ASSERT_NE(chassisBody, nullptr);
    EXPECT_TRUE(chassis->GetComponent<engine::Collider>()->enabled());
    EXPECT_EQ(racerNode->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_EQ(racerNode->FindDeep("rearwheelCollider"), nullptr);
    EXPECT_EQ(racerNode->FindDeep("accelerate"), nullptr);
    EXPECT_EQ(ChildNamed(chassis, "body")->GetComponent<engine::Collider>(), nullptr);
    EXPECT_EQ(riderNode->parent(), racerNode);
    EXPECT_EQ(riderNode->GetComponent<Player>(), nullptr);
    EXPECT_EQ(riderNode->GetComponent<engine::Animator>(), nullptr);
    auto* bone = pelvis->GetComponent<engine::Rigidbody>();
    ASSERT_NE(bone, nullptr);
    EXPECT_TRUE(bone->enabled());
    EXPECT_FALSE(bone->isKinematic());
    // Thrown up and away from the attacker on the left.
    EXPECT_GT(chassis->transform().position().y, 0.5f);
    EXPECT_GT(chassis->transform().position().x, 1.f);
}

// Whatever lands on a racer in the frame it is wrecked in (its second collider, a grenade, a traffic
// strike) finds it wrecked: no second event, no second wreck.
TEST_F(Combat, ARacerAtZeroHpTakesNoFurtherHitAndRaisesNothing) {
    struct Case {
        const char* name;
        void (*second)(Motorcycle* victim, Motorcycle* attacker);
    };
    const Case cases[] = {
        {"another blow",
         [](Motorcycle* v, Motorcycle* a) { v->BeAttacked(a, v->transform().position(), 0); }},
        {"a grenade", [](Motorcycle* v, Motorcycle*) { v->BeAttacked(12); }},
        {"a traffic strike", [](Motorcycle* v, Motorcycle*) { v->Death(0.f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hits.clear();
        Pair("1001", -1.f, 5.f, 1.f, 5.f);
        StartBoth();
        victim->HP = 5;
        engine::Node* chassis = victim->chassis();
        victim->BeAttacked(attacker, victim->transform().position(), 0);
        // Until the end of the frame the wreck is still there for whoever holds it.
        ASSERT_TRUE(victim->isDead());
        c.second(victim, attacker);
        EXPECT_EQ(hits.size(), 1u);
        EXPECT_EQ(victim->HP, 0);
        std::vector<engine::Rigidbody*> bodies;
        chassis->GetComponents(bodies);
        EXPECT_EQ(bodies.size(), 1u);
        Steps(1);
    }
}

// A chain whip strikes every rival in reach, and a rival whose two body colliders are both inside the
// sphere is struck once; its hit effect stays on the chassis, since the stroke has no point of contact.
TEST_F(Combat, AMultiTargetStrokeHitsARacerOfTwoCollidersOnce) {
    Pair("1003", -1.f, 5.f, 1.f, 5.f);
    StartBoth();
    const Player* rider = attacker->player;
    const auto inReach = engine::PhysicsWorld::Of(engine).OverlapSphere(
        rider->attackRefPoint->transform().position(), rider->weaponAttribute->attackDistance,
        engine::kAllLayers & (1u << 11), engine::QueryTriggers::Ignore);
    const auto victimColliders = std::count_if(inReach.begin(), inReach.end(), [&](engine::Collider* c) {
        return c->node()->GetComponentInParent<Motorcycle>() == victim;
    });
    ASSERT_GE(victimColliders, 2);

    ASSERT_TRUE(StepUntilHits(1));
    engine::Node* effect = ChildNamed(victim->chassis(), "hit_slash");
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(glm::length(effect->transform().position() - victim->chassis()->transform().position()), 1e-3f);
    Steps(2);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(victim->HP, victim->attribute->maxHP - rider->weaponAttribute->ATK);
}

namespace {

struct BurstCase {
    const char* name;
    int victimHP;  // against 7 a shot
    std::vector<int> combos;
    std::vector<std::pair<int, int>> progress;
    bool over;
};

}  // namespace

// A three-shot nail gun at a rival ahead: shots 0, 1, 2 with the progress after the first two and the
// cooldown after the third. A rival wrecked by the second shot cuts the burst (the next attack may come
// at once); one wrecked by the third still completes it.
TEST_F(Combat, AGunBurstReportsEachShotAndEndsFullOrCut) {
    const BurstCase cases[] = {
        {"full burst", 100, {0, 1, 2}, {{1, 3}, {2, 3}}, true},
        {"cut by a kill", 10, {0, 1}, {{1, 3}}, false},
        {"the last shot kills", 21, {0, 1, 2}, {{1, 3}, {2, 3}}, true},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        hits.clear();
        attacks.clear();
        Pair("1002", 0.f, 5.f, 1.f, 10.f);
        ASSERT_EQ(attacker->player->weaponAttribute->attackTimes, 3);
        std::vector<std::pair<int, int>> progress;
        std::vector<float> over;
        double overAt = -1.0;
        attacker->player->onGunAttack.Subscribe(
            [&](int fired, int total) { progress.emplace_back(fired, total); });
        attacker->player->onGunAttackOver.Subscribe([&](float cooldown) {
            over.push_back(cooldown);
            overAt = engine.time().time();
        });
        StartBoth();
        victim->HP = c.victimHP;
        ASSERT_TRUE(StepUntilHits(c.combos.size()));
        StepSeconds(0.5);
        std::vector<int> combos;
        for (const Hit& h : hits)
            combos.push_back(h.combo);
        EXPECT_EQ(combos, c.combos);
        EXPECT_EQ(progress, c.progress);
        EXPECT_FALSE(attacker->player->attacking);
        if (c.over) {
            ASSERT_EQ(over.size(), 1u);
            EXPECT_FLOAT_EQ(over[0], attacker->player->weaponAttribute->attackInterval);
            EXPECT_NEAR(overAt, hits.back().time, 1e-9);
            EXPECT_DOUBLE_EQ(attacker->player->lastAttackTime(), hits.back().time);
        } else {
            EXPECT_TRUE(over.empty());
            EXPECT_EQ(attacker->player->lastAttackTime(), 0.0);
        }
    }
}

// A handler of the first hit that interrupts the shooter cuts that burst; the next burst still counts
// its shots from 0 and runs to its full length.
TEST_F(Combat, ABurstInterruptedInsideItsHitStartsTheNextBurstAtShotZero) {
    Pair("1002", 0.f, 5.f, 1.f, 10.f);
    bool interrupted = false;
    victim->onBeAttacked.Subscribe([&](Motorcycle*, Motorcycle*, int) {
        if (interrupted) return;
        interrupted = true;
        attacker->player->InterruptAttack(false);
    });
    StartBoth();
    victim->HP = 1000;
    ASSERT_TRUE(StepUntilHits(4, 10.0));
    std::vector<int> combos;
    for (const Hit& h : hits)
        combos.push_back(h.combo);
    EXPECT_EQ(combos, (std::vector<int>{0, 0, 1, 2}));
}

// During a one-hand burst the rider looks at the rival's chest and reaches for it with the hand on
// that side; when the burst ends it lets go.
TEST_F(Combat, AOneHandGunAimsAtTheTargetsChestDuringTheBurst) {
    Pair("1002", 0.f, 5.f, 1.f, 10.f);
    StartBoth();
    engine::Animator* animator = attacker->player->animator;
    ASSERT_TRUE(StepUntilHits(1));
    Steps(1);
    ASSERT_TRUE(attacker->player->attacking);
    EXPECT_EQ(attacker->player->ikType, Player::IKType::rightHand);
    const engine::Vec3 chest = victim->player->spinePoint->transform().position();
    EXPECT_LT(glm::length(animator->lookAtPosition() - chest), 0.2f);
    EXPECT_EQ(animator->lookAtWeights().body, 0.f);
    EXPECT_EQ(animator->lookAtWeights().head, 1.f);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(engine::AvatarIKGoal::RightHand), 0.5f);
    ASSERT_TRUE(StepUntilHits(3));
    Steps(1);
    EXPECT_EQ(attacker->player->ikTarget.get(), nullptr);
    EXPECT_EQ(animator->lookAtWeights().weight, 0.f);
}

namespace {

struct GuardCase {
    const char* name;
    bool fever;
    bool shield;
    bool withAggressor;
};

}  // namespace

// In fever a hit does no harm and spends no shield but is still reported with its aggressor and combo;
// a shield takes one hit and only that one; without either the hit hurts. For hits by racers and for
// damage without an aggressor alike.
TEST_F(Combat, FeverAndTheShieldAbsorbHitsThatAreStillReported) {
    const GuardCase cases[] = {
        {"fever, racer", true, true, true},      {"shield, racer", false, true, true},
        {"neither, racer", false, false, true},  {"fever, grenade", true, false, false},
        {"shield, grenade", false, true, false}, {"neither, grenade", false, false, false},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        hits.clear();
        Pair("1001", -1.f, 5.f, 1.f, 5.f);
        StartBoth();
        if (c.fever) victim->StartFever(10.f);
        if (c.shield) victim->AppendShield();
        EXPECT_EQ(victim->hasShield(), c.shield);
        EXPECT_EQ(ChildrenNamed(victim->node(), "shieldrotating"), c.shield ? 1 : 0);
        const int hp = victim->HP;
        auto strike = [&] {
            if (c.withAggressor)
                victim->BeAttacked(attacker, victim->transform().position(), 3);
            else
                victim->BeAttacked(30);
        };
        strike();
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].aggressor, c.withAggressor ? attacker : nullptr);
        EXPECT_EQ(hits[0].combo, c.withAggressor ? 3 : 0);
        const int damage = c.withAggressor ? attacker->player->weaponAttribute->ATK : 30;
        EXPECT_EQ(victim->HP, c.fever || c.shield ? hp : hp - damage);
        EXPECT_EQ(victim->hasShield(), c.shield && c.fever);
        if (c.shield && !c.fever) {
            Steps(1);
            EXPECT_EQ(ChildrenNamed(victim->node(), "shieldrotating"), 0);
            EXPECT_EQ(ChildrenNamed(victim->node(), "shieldbroken"), 1);
            strike();
            EXPECT_EQ(victim->HP, hp - damage);
        }
    }
}

// A bare-handed blow throws the rival 12 m/s sideways away from the attacker and out of control for
// 0.3 s, and moves the attacker's own target 1.5 the other way; on either side.
TEST_F(Combat, ABareHandedBlowShovesTheRivalOutOfControl) {
    for (float side : {1.f, -1.f}) {
        SCOPED_TRACE(side);
        hits.clear();
        Pair("1099", -side, 5.f, side, 5.f);
        StartBoth();
        const float targetBefore = attacker->targetX;
        ASSERT_TRUE(StepUntilHits(1));
        EXPECT_NEAR(victim->mainRigidbody->velocity().x, 12.f * side, 0.5f);
        EXPECT_FLOAT_EQ(attacker->targetX, targetBefore - 1.5f * side);
        EXPECT_EQ(victim->currentStateName(), "outControl");
        const double at = engine.time().time();
        while (victim->currentStateName() == "outControl" && engine.time().time() - at < 1.0)
            Steps(1);
        EXPECT_NEAR(engine.time().time() - at, 0.3, 2 * kStep + 1e-3);
        EXPECT_EQ(victim->HP, victim->attribute->maxHP - attacker->player->weaponAttribute->ATK);
    }
}

namespace {

struct SmokeCase {
    const char* vehicle;
    bool smokes;
};

}  // namespace

// The smoke starts once when a kart or a motor falls below the share of its hit points, and stays;
// horses and slides never smoke.
TEST_F(Combat, DamagedKartsAndMotorsSmokeOnceBelowTheShareOfTheirHitPoints) {
    const SmokeCase cases[] = {{"1001", true}, {"1002", true}, {"1003", false}, {"1004", false}};
    const float ratio = (*ConstantTemplate::Dic().begin())->Motorcycle_BrokenEffect_HP_Ratio;
    for (const SmokeCase& c : cases) {
        SCOPED_TRACE(c.vehicle);
        Pair("", -1.f, 5.f, 1.f, 5.f, c.vehicle);
        StartBoth();
        const int maxHP = victim->HP;
        const int justAbove = static_cast<int>(std::ceil(maxHP * (1.f - ratio))) - 1;
        victim->BeAttacked(justAbove);
        EXPECT_FALSE(victim->hasBrokenEffect());
        victim->BeAttacked(2);
        victim->BeAttacked(1);
        EXPECT_EQ(victim->hasBrokenEffect(), c.smokes);
        EXPECT_EQ(ChildrenNamed(victim->node(), "SmokeDarkSoftTrail"), c.smokes ? 1 : 0);
        Steps(1);
    }
}

// Racing side by side at full speed: while its rider attacks the racer is held to its idle limit with
// the front brake, the stroke still lands on the rival it passed, and the racer picks up speed again.
TEST_F(Combat, ARacerThatAttacksWhileRacingIsHeldBackAndStillLandsItsStroke) {
    Pair("1001", -1.f, 5.f, 1.f, 5.f);
    StartBoth();
    attacker->drive = true;
    victim->drive = true;
    bool braked = false;
    double brakedAt = -1.0;
    while (hits.empty() && engine.time().time() < 10.0) {
        Steps(1);
        if (attacker->player->attacking && attacker->frontWheelCollider->brakeTorque() > 0.f && !braked) {
            braked = true;
            brakedAt = engine.time().time();
        }
    }
    ASSERT_EQ(hits.size(), 1u);
    ASSERT_FALSE(attacks.empty());
    EXPECT_TRUE(braked);
    EXPECT_GE(brakedAt, attacks[0]);
    EXPECT_GT(victim->mainRigidbody->velocity().z, 7.f);
    StepSeconds(2.0);
    EXPECT_NEAR(attacker->mainRigidbody->velocity().z, drivingtest::SpeedAtRpm(attacker->mcf_max_rpm), 1.5f);
}

namespace {

struct DrainCase {
    const char* name;
    double away;  // seconds the rival is out of reach, once the buffer is half full
};

}  // namespace

// The buffer drains at the rate it fills while no rival is in reach, never below empty, so a rival
// that comes back is struck only once the buffer has filled again from what was left.
TEST_F(Combat, TheAttackBufferDrainsWhileNoRivalIsInReach) {
    const DrainCase cases[] = {{"back at once", 0.0}, {"away a little", 0.04}, {"away long", 2.0}};
    for (const DrainCase& c : cases) {
        SCOPED_TRACE(c.name);
        attacks.clear();
        Pair("1001", -1.f, 5.f, 1.f, 5.f);
        StartBoth();
        const float full = attacker->player->weapon->attackBufferTime;
        ASSERT_GT(full, 4 * kStep) << "room for half a buffer to drain";
        for (int i = 0; i < 500 && attacker->attackBuffer() < full * 0.5f; ++i)
            Steps(1);
        ASSERT_TRUE(attacks.empty());
        const float filled = attacker->attackBuffer();
        ASSERT_GE(filled, full * 0.5f);

        // Of the attacker's own group for a while: no longer a rival.
        victim->groupID = attacker->groupID;
        const int awaySteps = static_cast<int>(c.away / kStep + 0.5);
        float before = filled;
        for (int i = 0; i < awaySteps; ++i) {
            Steps(1);
            EXPECT_NEAR(attacker->attackBuffer(), std::max(before - static_cast<float>(kStep), 0.f), 1e-4f)
                << "step " << i;
            before = attacker->attackBuffer();
        }
        const float left = std::max(filled - awaySteps * static_cast<float>(kStep), 0.f);
        EXPECT_NEAR(attacker->attackBuffer(), left, 1e-3f);

        victim->groupID = 1;
        const double back = engine.time().time();
        for (int i = 0; i < 500 && attacks.empty(); ++i)
            Steps(1);
        ASSERT_EQ(attacks.size(), 1u);
        EXPECT_NEAR(attacks[0] - back, full - left, 2 * kStep + 1e-3);
    }
}

// Whether a rival may be in reach answers yes wherever a detection line meets it: the tiron's two
// lines, the multi-target stick's fan and the gun's, with the rival beside, ahead, behind and far off.
TEST_F(Combat, ARivalThatADetectionLineMeetsIsAlwaysMaybeInReach) {
    for (const char* weapon : {"1001", "1003", "1002"}) {
        SCOPED_TRACE(std::string("weapon ") + weapon);
        Pair(weapon, 0.f, 20.f, 3.f, 20.f);
        Steps(2);
        int met = 0, ruledOut = 0;
        for (float dx = -8.f; dx <= 8.f; dx += 0.5f) {
            for (float dz = -8.f; dz <= 8.f; dz += 1.f) {
                victim->transform().SetPosition({dx, 0.f, 20.f + dz});
                const engine::Vec3 origin = attacker->player->transform().TransformPoint({0.f, 0.5f, 0.f});
                bool lineMeets = false;
                for (const engine::Vec3& offset : attacker->player->attackDetectDirections)
                    lineMeets = lineMeets || attacker->Linecast(origin, origin + offset) == victim;
                const bool maybe = attacker->EnemyMayBeInReach(origin);
                if (lineMeets) {
                    ++met;
                    EXPECT_TRUE(maybe) << "rival at " << dx << ", " << dz;
                }
                ruledOut += maybe ? 0 : 1;
            }
        }
        EXPECT_GT(met, 0);
        EXPECT_GT(ruledOut, 0);
    }
}

namespace {

enum class Interruption { none, blow, grenade, blowOnShield, blowInFever };

struct InterruptCase {
    const char* name;
    Interruption hit;
    bool strokeLands;
};

}  // namespace

// A racer hit while its own stroke is under way loses that stroke; a hit the shield or fever absorbs
// leaves the stroke to land.
TEST_F(Combat, AHitInterruptsTheVictimsOwnAttack) {
    const InterruptCase cases[] = {
        {"nothing", Interruption::none, true},
        {"a blow", Interruption::blow, false},
        {"a grenade", Interruption::grenade, false},
        {"a blow on the shield", Interruption::blowOnShield, true},
        {"a blow in fever", Interruption::blowInFever, true},
    };
    for (const InterruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The bare attacker never strikes; the armed victim strikes it.
        Pair("", -1.f, 5.f, 1.f, 5.f);
        victim->player->SetWeapon(WeaponTemplate::Tem("1001"), 1);
        int struck = 0;
        attacker->onBeAttacked.Subscribe([&](Motorcycle*, Motorcycle*, int) { ++struck; });
        StartBoth();
        for (int i = 0; i < 500 && !victim->player->attacking; ++i)
            Steps(1);
        ASSERT_TRUE(victim->player->attacking);
        const float delay = victim->player->currentMotion()->attackTriggerDelay;

        if (c.hit == Interruption::blowOnShield) victim->AppendShield();
        if (c.hit == Interruption::blowInFever) victim->StartFever(10.f);
        if (c.hit == Interruption::grenade)
            victim->BeAttacked(10);
        else if (c.hit != Interruption::none)
            victim->BeAttacked(attacker, victim->transform().position(), 0);
        EXPECT_EQ(victim->player->attacking, c.strokeLands);

        StepSeconds(delay + 3 * kStep);
        EXPECT_EQ(struck, c.strokeLands ? 1 : 0);
        EXPECT_EQ(attacker->HP < attacker->attribute->maxHP, c.strokeLands);
    }
}

// A wrecked kart's four wheels go with its chassis as it flies, where they sat on it; they are not
// left standing where the kart was.
TEST_F(Combat, AWreckedKartsWheelsFlyWithItsChassis) {
    Pair("1001", -1.f, 5.f, 1.f, 5.f, "1002");
    StartBoth();
    victim->HP = 10;
    engine::Node* racerNode = victim->node();
    engine::Node* chassis = victim->chassis();
    std::vector<engine::Node*> wheels;
    for (const char* name : {"frontwheel", "frontwheel_R", "rearwheel", "rearwheel_R"}) {
        wheels.push_back(racerNode->FindDeep(name));
        ASSERT_NE(wheels.back(), nullptr) << name;
        ASSERT_EQ(wheels.back()->parent(), racerNode) << name << " rides on the racer while it lives";
    }
    ASSERT_TRUE(StepUntilHits(1));
    ASSERT_TRUE(victim->isDead());
    std::vector<engine::Vec3> seat;
    for (engine::Node* wheel : wheels) {
        EXPECT_EQ(wheel->parent(), chassis) << wheel->name();
        seat.push_back(chassis->transform().InverseTransformPoint(wheel->transform().position()));
    }

    StepSeconds(1.0);
    ASSERT_GT(chassis->transform().position().y, 0.5f) << "the chassis was thrown";
    for (size_t i = 0; i < wheels.size(); ++i) {
        SCOPED_TRACE(wheels[i]->name());
        const engine::Vec3 p = wheels[i]->transform().position();
        const engine::Vec3 q = chassis->transform().TransformPoint(seat[i]);
        EXPECT_LT(glm::length(p - q), 1e-2f);
        EXPECT_GT(p.y, 0.5f);
    }
}
