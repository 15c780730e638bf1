// Bosses on the fixed step: the fight's stages by hit points and the death into loose pieces, the chase
// speed around keepDistance, the combo timers of each kind, the copter's strafe limit and the grenades'
// contact rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "support/wav_file.h"
#include "ui/sample_sound2d.h"
#include "ui/sound2d.h"
#include "world/boss_beast.h"
#include "world/boss_copter.h"
#include "world/boss_fixture.h"
#include "world/grenade.h"
#include "world/motorcycle_host.h"
#include "world/rocket.h"

using namespace bosstest;

namespace {

// Three rockets against maxHP 3 over three stages: one stage per hit point, the stage effect kept while
// a stage names none, and the third arrival kills the boss once and leaves its meshes as loose pieces.
TEST_F(BossTest, EachRocketTakesAHitPointTheStageFollowsAndTheLastOneBreaksTheBoss) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
    ASSERT_NE(racer, nullptr);
    Row(BossType::beast, 3, 3, Calm());
    stages[0].triggerEffect = "rage_a";
    stages[1].triggerEffect = "";  // keeps rage_a
    stages[2].triggerEffect = "rage_b";
    Boss* boss = Boss::Create(&row);
    ASSERT_NE(boss, nullptr);
    engine::Weak<Boss> alive(boss);
    engine::Node* bossNode = boss->node();
    int deaths = 0;
    boss->onDeath.Subscribe([&] { ++deaths; });

    struct Step {
        int hpBefore;
        size_t stage;
        const char* effect;
    };
    const Step steps[] = {{3, 0, "rage_a"}, {2, 1, "rage_a"}, {1, 2, "rage_b"}};
    engine::Node* firstEffect = boss->triggerEffect();
    for (const Step& s : steps) {
        SCOPED_TRACE("at " + std::to_string(s.hpBefore) + " HP");
        ASSERT_TRUE(alive);
        EXPECT_EQ(boss->HP, s.hpBefore);
        EXPECT_EQ(boss->attribute, &stages[s.stage]);
        ASSERT_NE(boss->triggerEffect(), nullptr);
        EXPECT_EQ(boss->triggerEffect()->name(), s.effect);
        if (s.stage == 1) {
            EXPECT_EQ(boss->triggerEffect(), firstEffect) << "an empty stage effect keeps the last";
        }

        engine::Node* warhead = engine.CreateNode("warhead");
        warhead->transform().SetPosition(bossNode->transform().position() + engine::Vec3(1.f, 0.f, -20.f));
        boss->BeAttacked(warhead, racer);
        engine::Weak<engine::Node> flying(warhead);
        for (int i = 0; i < 200 && flying; ++i)
            Steps(1);
        ASSERT_FALSE(flying) << "the warhead never arrived";
    }
    Steps(1);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(alive) << "the Boss component goes";
    // The two meshes of the model now fall on bodies of their own.
    for (const char* piece : {"root", "tail"}) {
        SCOPED_TRACE(piece);
        std::vector<engine::Node*> found = Roots(piece);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0]->GetComponent<engine::Rigidbody>(), nullptr);
        EXPECT_FLOAT_EQ(found[0]->GetComponent<engine::MeshRenderer>()->material().color().r, 0.1f);
    }
}

// A packaged beast plays its "dead" state as it breaks; once loose, its legs are the physics' own and
// fall where the beast stood instead of being posed by the animator at the model's local places.
TEST_F(BossTest, ThePackagedBeastsLegsFlyFreeOfItsAnimatorWhenItBreaks) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
    ASSERT_NE(racer, nullptr);
    Row(BossType::beast, 1, 1, Calm());
    row.modelPath = "Entities/Boss/dune_behemoth";
    Boss* boss = Boss::Create(&row);
    ASSERT_NE(boss, nullptr);
    engine::Node* bossNode = boss->node();
    Steps(30);  // ahead of the racer, chasing
    engine::Node* warhead = engine.CreateNode("warhead");
    warhead->transform().SetPosition(bossNode->transform().position() + engine::Vec3(1.f, 0.f, -20.f));
    boss->BeAttacked(warhead, racer);
    engine::Weak<engine::Node> flying(warhead);
    engine::Weak<engine::Node> beast(bossNode);
    float bossZ = bossNode->transform().position().z;
    for (int i = 0; i < 200 && flying; ++i) {
        if (beast) bossZ = beast->transform().position().z;
        Steps(1);
    }
    ASSERT_FALSE(flying) << "the warhead never arrived";
    ASSERT_GT(std::fabs(bossZ), 10.f) << "the beast broke too near the origin to tell";
    for (int frames : {1, 30}) {
        Steps(frames);
        SCOPED_TRACE("frame " + std::to_string(frames));
        std::vector<engine::Node*> legs = Roots("leg_fl");
        ASSERT_EQ(legs.size(), 1u) << "the leg is a loose piece";
        EXPECT_LT(std::fabs(legs[0]->transform().position().z - bossZ), 8.f)
            << "the leg was put back at the model's own place";
    }
}

// Thrown by a racer that is gone before it arrives, a warhead bursts where it is and takes nothing.
TEST_F(BossTest, AWarheadWhoseThrowerIsGoneBurstsWithoutDamage) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
    Row(BossType::car, 3, 1, Calm());
    Boss* boss = Boss::Create(&row);
    ASSERT_TRUE(racer && boss);
    engine::Node* warhead = engine.CreateNode("warhead");
    warhead->transform().SetPosition(boss->transform().position() + engine::Vec3(0.f, 0.f, -20.f));
    boss->BeAttacked(warhead, racer);
    Steps(5);
    engine.Destroy(racer->node());
    Steps(2);
    EXPECT_EQ(boss->warhead(), nullptr);
    EXPECT_EQ(boss->HP, 3);
    EXPECT_EQ(Roots("baozha").size(), 1u);
}

TEST_F(BossTest, TheBossSpeedsUpTowardEightyWithinKeepDistanceAndEasesToZeroBeyond) {
    struct Case {
        const char* name;
        float gap;  // boss z - target z, held every frame
        float minSpeed, maxSpeed;
    };
    const Case cases[] = {
        {"closer than keepDistance", 10.f, 60.f, 80.f},
        {"just inside", 29.f, 60.f, 80.f},
        {"at keepDistance", 30.f, 0.f, 20.f},
        {"far ahead", 60.f, 0.f, 20.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row(BossType::car, 3, 1, Calm());
        Boss* boss = Boss::Create(&row);
        ASSERT_NE(boss, nullptr);
        engine::Node* target = engine.CreateNode("target");
        boss->target = target;
        boss->velocity.z = 40.f;
        for (int i = 0; i < 50; ++i) {
            target->transform().SetPosition({0.f, 0.f, boss->transform().position().z - c.gap});
            Steps(1);
        }
        EXPECT_GE(boss->velocity.z, c.minSpeed);
        EXPECT_LE(boss->velocity.z, c.maxSpeed);
        engine.Destroy(boss->node());
        engine.Destroy(target);
        Steps(1);
    }
}

// Pick-ups go down every generateRocketInterval of z once within 50 ahead of the boss, on the far side of
// the lane it drives in, each a rocket that a racer can take, and are gone after 10 s.
TEST_F(BossTest, RocketPickUpsAreDroppedAlongTheRoadAheadAndExpire) {
    BossAttributeTemplate stage = Calm();
    stage.generateRocketInterval = 20.f;
    Row(BossType::car, 3, 1, stage);
    Boss* boss = Boss::Create(&row);
    ASSERT_NE(boss, nullptr);
    ASSERT_FLOAT_EQ(boss->transform().position().z, 30.f);
    Steps(10);
    std::vector<engine::Node*> rockets = Roots("rocket");
    ASSERT_EQ(rockets.size(), 3u) << "z 20, 40 and 60 lie within 50 of z 30; 80 does not";
    for (size_t i = 0; i < rockets.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Vec3 p = rockets[i]->transform().position();
        EXPECT_FLOAT_EQ(p.z, 20.f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(p.x, 1.5f) << "half the lane's x, on the other side";
        EXPECT_FLOAT_EQ(p.y, 0.f);
        ASSERT_NE(rockets[i]->Find("weaponRocket"), nullptr);
        EXPECT_NE(rockets[i]->Find("weaponRocket")->GetComponent<Rocket>(), nullptr);
    }
    EXPECT_FLOAT_EQ(boss->nextRocketZ(), 80.f);
    StepSeconds(10.0);
    EXPECT_TRUE(Roots("rocket").empty());
}

// Every second a coin may send the boss to the other road half, but only once it has reached its lane.
TEST_F(BossTest, TheDriftFlipsSidesOnlyOnceTheBossIsInItsLane) {
    struct Case {
        const char* name;
        bool inLane;  // kept on its lane's x, or held in the middle of the road
        bool flips;
    };
    const Case cases[] = {{"in its lane", true, true}, {"still on its way", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row(BossType::car, 3, 1, Calm());
        Boss* boss = Boss::Create(&row);
        ASSERT_NE(boss, nullptr);
        ASSERT_FLOAT_EQ(boss->followX(), -3.f);
        boss->Play();
        int flips = 0;
        float last = boss->followX();
        for (int i = 0; i < static_cast<int>(20.0 / kStep); ++i) {
            if (std::fabs(boss->followX() - last) > 0.f) {
                ++flips;
                EXPECT_FLOAT_EQ(boss->followX(), -last);
                last = boss->followX();
            }
            const engine::Vec3 p = boss->transform().position();
            boss->transform().SetPosition({c.inLane ? boss->followX() : 0.f, p.y, p.z});
            Steps(1);
        }
        EXPECT_EQ(flips > 0, c.flips) << flips << " flips";
        engine.Destroy(boss->node());
        Steps(1);
    }
}

// One shot per combo: the kinds' shots come attackCD apart (the beast's after its 0.75 s wind-up too).
TEST_F(BossTest, WithCombosOfOneTheNextComboStartsAttackCDLater) {
    struct Case {
        BossType type;
        const char* shot;  // what each shot leaves at the top of the scene
        float windUp;
    };
    const Case cases[] = {
        {BossType::beast, "grenade01", BossBeast::kWindUp},
        {BossType::car, "grenade", 0.f},
        {BossType::copter, "saoshedibiao", 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
        BossAttributeTemplate stage = Calm();
        stage.attackCD = 1.5f;
        stage.ATK = 0;
        Row(c.type, 3, 1, stage);
        Boss* boss = Boss::Create(&row);
        ASSERT_TRUE(racer && boss);
        boss->target = racer->node();
        boss->Play();
        const double start = engine.time().time();
        std::vector<double> shots;
        size_t seen = 0;
        for (int i = 0; i < static_cast<int>(6.0 / kStep); ++i) {
            Steps(1);
            std::vector<engine::Node*> now = Roots(c.shot);
            // Grenades burst on the road or time out; count the new ones as they show.
            if (now.size() > seen) shots.push_back(engine.time().time() - start);
            seen = now.size();
        }
        ASSERT_GE(shots.size(), 2u);
        EXPECT_NEAR(shots[0], stage.attackCD + c.windUp, 2 * kStep);
        for (size_t i = 1; i < shots.size(); ++i)
            EXPECT_NEAR(shots[i] - shots[i - 1], stage.attackCD + c.windUp, 2 * kStep) << "shot " << i;
        engine.Destroy(boss->node());
        Steps(1);
    }
}

// The component goes only at the end of the frame its boss dies in, and delayed calls due in that frame
// still run: killed in the frame its next shot is due, a boss fires nothing.
TEST_F(BossTest, ABossKilledInTheFrameItsShotIsDueFiresNothing) {
    struct Case {
        BossType type;
        const char* shot;
        bool asComboBegins;  // killed when its combo begins, or between a combo's two shots
    };
    const Case cases[] = {
        {BossType::beast, "grenade01", false},    {BossType::car, "grenade", false},
        {BossType::car, "grenade", true},         {BossType::copter, "saoshedibiao", false},
        {BossType::copter, "saoshedibiao", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shot) + (c.asComboBegins ? " as its combo begins" : " between two shots"));
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
        BossAttributeTemplate stage = Calm();
        stage.ATK = 0;
        stage.attackCD = c.asComboBegins ? 0.f : 0.5f;
        stage.attackMinComb = stage.attackMaxComb = 2;
        stage.attackCombInterval = 0.f;  // the second shot is due the frame after the first
        Row(c.type, 1, 1, stage);
        Boss* boss = Boss::Create(&row);
        ASSERT_TRUE(racer && boss);
        engine::Weak<Boss> alive(boss);
        engine::Node* bossNode = boss->node();
        boss->target = racer->node();
        boss->Play();
        // Earlier cases' shots may still be about.
        const size_t earlier = Roots(c.shot).size();
        for (int i = 0; i < 100 && !c.asComboBegins && Roots(c.shot).size() == earlier; ++i)
            Steps(1);
        ASSERT_EQ(Roots(c.shot).size(), earlier + (c.asComboBegins ? 0u : 1u)) << "the first shot";
        // Already at the attack target, the warhead arrives in the next Update, before the delayed calls.
        engine::Node* warhead = engine.CreateNode("warhead");
        warhead->transform().SetPosition(boss->attackTarget->transform().position());
        boss->BeAttacked(warhead, racer);
        const size_t before = Roots(c.shot).size();
        Steps(1);
        EXPECT_FALSE(alive) << "the boss was not killed";
        EXPECT_EQ(Roots(c.shot).size(), before) << "a shot from a dead boss";
        engine.Destroy(bossNode);
        Steps(1);
    }
}

// Rockets thrown at a boss in the frame it died (it goes at the frame's end) burst where they are and take
// nothing, as when their thrower is gone; one warning says so.
TEST_F(BossTest, RocketsThrownAtABossInTheFrameItDiesBurstHarmlessly) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
    Row(BossType::car, 1, 1, Calm());
    Boss* boss = Boss::Create(&row);
    ASSERT_TRUE(racer && boss);
    std::vector<engine::Weak<engine::Node>> late;
    for (float x : {-2.f, 2.f}) {
        engine::Node* warhead = engine.CreateNode("lateWarhead");
        warhead->transform().SetPosition(boss->transform().position() + engine::Vec3(x, 0.f, -20.f));
        late.emplace_back(warhead);
    }
    boss->onDeath.Subscribe([&] {
        for (auto& warhead : late)
            boss->BeAttacked(warhead.get(), racer);
    });
    engine::Node* killer = engine.CreateNode("warhead");
    killer->transform().SetPosition(boss->attackTarget->transform().position());
    engine::LogCapture log;
    boss->BeAttacked(killer, racer);
    Steps(1);
    for (auto& warhead : late)
        EXPECT_FALSE(warhead) << "a warhead left where it was";
    EXPECT_EQ(Roots("baozha").size(), 2u) << "each bursts where it is";
    size_t warnings = 0;
    for (const engine::LogRecord& r : log.records())
        if (r.level == engine::LogLevel::Warning && r.message.find("after its death") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1u);
}

// The killing rocket's warhead is drawn (the packaged rocket's is a mesh) and flies under the boss: it
// goes with its burst, quietly, and is no loose piece of the wreck.
TEST_F(BossTest, TheKillingWarheadGoesWithItsBurstAndIsNoPieceOfTheWreck) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
    Row(BossType::car, 1, 1, Calm());
    Boss* boss = Boss::Create(&row);
    ASSERT_TRUE(racer && boss);
    engine::Node* warhead = engine.CreateNode("warhead");
    warhead->AddComponent<engine::MeshRenderer>();
    warhead->transform().SetPosition(boss->attackTarget->transform().position());
    engine::LogCapture log;
    boss->BeAttacked(warhead, racer);
    Steps(2);
    EXPECT_TRUE(Roots("warhead").empty());
    for (const engine::LogRecord& r : log.records())
        if (r.level >= engine::LogLevel::Warning) {
            EXPECT_EQ(r.message.find("warhead"), std::string::npos) << r.message;
        }
}

// A dense sweep walks its impact point over the standing racer in small steps: it hits, but never twice
// within 0.25 s.
TEST_F(BossTest, ACopterStrafeHitsARacerAtMostOncePerQuarterSecond) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* racer = AddRacer("1001", 1, 0.f, 5.f);
    BossAttributeTemplate stage = Calm();
    stage.attackCD = 0.5f;
    stage.attackMinComb = stage.attackMaxComb = 200;
    stage.attackCombInterval = kStep;
    Row(BossType::copter, 3, 1, stage);
    Boss* boss = Boss::Create(&row);
    ASSERT_TRUE(racer && boss);
    StepSeconds(0.5);
    boss->target = racer->node();
    std::vector<double> hits;
    racer->onBeAttacked.Subscribe([&](Motorcycle*, Motorcycle* aggressor, int) {
        EXPECT_EQ(aggressor, nullptr);
        hits.push_back(engine.time().time());
    });
    boss->Play();
    StepSeconds(5.0);
    ASSERT_GE(hits.size(), 2u) << "the sweep never crossed the racer twice";
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_GT(hits[i] - hits[i - 1], BossCopter::kHitInterval - 1e-6) << "hit " << i;
}

// The rotor runs for as long as the copter lives; a burst's sound fades out once the burst is over.
TEST_F(BossTest, TheCopterRotorSoundsWhileItLivesAndEachBurstFadesOut) {
    auto backend = std::make_unique<engine::NullAudioBackend>();
    engine.AddSubsystem<engine::AudioSystem>(engine, std::move(backend));
    engine.CreateNode("__zpapplication__")->AddComponent<Sound2D>();
    content.Write("Sounds/long.wav", testsupport::SilentWav(8000, 1, 8000 * 4));
    SampleSound2D::OnKey2Audio = [](const std::string& key) {
        return std::optional<SampleSound2D::AudioInfo>(
            SampleSound2D::AudioInfo{"Sounds/long", key == "1029", 0, 1});
    };
    BossAttributeTemplate stage = Calm();
    stage.attackCD = 0.5f;
    stage.ATK = 0;
    Row(BossType::copter, 3, 1, stage);
    Boss* boss = Boss::Create(&row);
    ASSERT_NE(boss, nullptr);
    engine::Node* target = engine.CreateNode("target");
    boss->target = target;
    Steps(1);
    engine::AudioSource* rotor = SampleSound2D::QueryEffect("1029");
    ASSERT_NE(rotor, nullptr);
    EXPECT_TRUE(rotor->isPlaying());

    boss->Play();
    StepSeconds(0.55);
    engine::AudioSource* burst = SampleSound2D::QueryEffect("1030");
    ASSERT_NE(burst, nullptr) << "the burst began";
    StepSeconds(0.35);
    EXPECT_LT(burst->volume(), 0.01f) << "a one-shot burst is over at once and fades in 0.3 s";

    engine.Destroy(boss);
    Steps(1);
    EXPECT_EQ(SampleSound2D::QueryEffect("1029"), nullptr);
}

class GrenadeTest : public BossTest {
public:
    MotorcycleHost* racer = nullptr;
    Boss* boss = nullptr;
    std::vector<int> hp;

    void SetUp() override {
        BossTest::SetUp();
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        racer = AddRacer("1001", 1, 0.f, 5.f);
        BossAttributeTemplate stage = Calm();
        stage.ATK = 7;
        Row(BossType::car, 3, 1, stage);
        boss = Boss::Create(&row);
        ASSERT_TRUE(racer && boss);
        racer->onBeAttacked.Subscribe([this](Motorcycle* v, Motorcycle*, int) { hp.push_back(v->HP); });
        StepSeconds(0.5);
    }

    // Thrown from a point at (0, height, z), toward -z and a little down.
    Grenade* ThrowFrom(float height, float z) {
        engine::Node* from = engine.CreateNode("from");
        from->transform().SetPosition({0.f, height, z});
        from->transform().SetRotation(
            engine::math::LookRotation(glm::normalize(engine::Vec3(0.f, -0.3f, -1.f))));
        return Grenade::Throw("grenade", boss, from, 0.f, nullptr);
    }
};

// The road takes a grenade's bounce and any forward speed: thrown back by a standing boss it rolls on back
// onto the racer; thrown by a boss driving forward faster than the throw, it lands still moving forward
// and must stop there rather than roll on ahead of the racers.
TEST_F(GrenadeTest, AGrenadeLandingOnTheRoadNeverRollsOnAheadAndBurstsOnTheRacerBehind) {
    struct Case {
        const char* name;
        float bossSpeed;
        bool landsMovingForward;
        bool reachesRacer;
    };
    const Case cases[] = {{"from a standing boss", 0.f, false, true},
                          {"from a boss driving forward", 60.f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hp.clear();
        const int before = racer->HP;
        boss->velocity.z = c.bossSpeed;
        Grenade* grenade = ThrowFrom(1.5f, 30.f);
        ASSERT_NE(grenade, nullptr);
        EXPECT_EQ(grenade->node()->layer(), 17);
        engine::Weak<Grenade> alive(grenade);
        engine::Rigidbody* body = grenade->GetComponent<engine::Rigidbody>();
        float landingSpeed = 0.f;      // z speed in the last frame before it landed
        std::optional<float> rolling;  // the highest z speed after it landed
        for (int i = 0; i < 150 && alive; ++i) {
            if (!grenade->hitGround()) landingSpeed = body->velocity().z;
            Steps(1);
            if (alive && grenade->hitGround())
                rolling = std::max(rolling.value_or(-1e9f), body->velocity().z);
        }
        ASSERT_TRUE(rolling.has_value()) << "it never landed";
        EXPECT_LE(*rolling, 1e-3f) << "it rolls on ahead";
        EXPECT_EQ(landingSpeed > 0.f, c.landsMovingForward) << landingSpeed;
        EXPECT_EQ(!alive, c.reachesRacer);
        if (c.reachesRacer) {
            ASSERT_EQ(hp.size(), 1u);
            EXPECT_EQ(hp[0], before - 7);
            EXPECT_EQ(Roots("baozha02").size(), 0u) << "the burst is under the racer";
        } else {
            EXPECT_TRUE(hp.empty());
        }
        if (alive) engine.Destroy(grenade->node());
        Steps(1);
    }
}

// Every collider of a racer, or several racers, may report the grenade in one step.
TEST_F(GrenadeTest, TouchedByManyRacerCollidersInOneStepItHurtsOnceAndBurstsOnce) {
    MotorcycleHost* other = AddRacer("1001", 1, 3.f, 5.f);
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* name;
        std::vector<Motorcycle*> touching;
    };
    const Case cases[] = {{"two colliders of one racer", {racer, racer}}, {"two racers", {racer, other}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hp.clear();
        const int before = racer->HP + other->HP;
        Grenade* grenade = ThrowFrom(20.f, 60.f);
        ASSERT_NE(grenade, nullptr);
        for (Motorcycle* m : c.touching) {
            engine::Collision touch;
            touch.node = m->node();
            touch.layer = 11;
            grenade->OnCollisionEnter(touch);
        }
        Steps(1);
        EXPECT_EQ(racer->HP + other->HP, before - 7);
        EXPECT_EQ(Roots("grenade").size(), 0u);
    }
}

TEST_F(GrenadeTest, GrenadesBurstOnTheirOwnOnceTheirBossIsGone) {
    Grenade* grenade = ThrowFrom(20.f, 60.f);
    ASSERT_NE(grenade, nullptr);
    engine::Weak<Grenade> alive(grenade);
    Steps(2);
    ASSERT_TRUE(alive);
    engine.Destroy(boss);
    Steps(2);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Roots("baozha02").size(), 1u);
    EXPECT_TRUE(hp.empty());
}

}  // namespace
