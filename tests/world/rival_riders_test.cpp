// Rivals against the player's racer with the real physics on a packaged track: the rubber band of their
// pacing, steering round what their box casts see, the beat-back roll, the rank badge, the emoji and the
// revenge mark, and their clean-up when the race stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/tables/ai_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/node.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "world/driving_fixture.h"
#include "world/motorcycle_ai.h"
#include "world/player.h"

using namespace drivingtest;

namespace {

// Runs rivals built from one adjustable row against the player's racer, or alone, and checks their
// pacing, steering, fighting, markings and removal. A test changes the row before it calls
// AddRival, places obstacles if it needs them, starts the race and steps frames of 0.02 s. Where
// the player takes part, its racer is added before the rival, which then holds it as its host.
// Timed checks bracket a delay from both sides, with one reading shortly before it ends and one
// shortly after.
class Rivals : public DrivingTest {
public:
    AITemplate row;

    void SetUp() override {
        DrivingTest::SetUp();
        row.key = "test";
        row.motorList = {MotorcycleTemplate::Tem("1001")};
        row.motorLevel = 1;
        row.waitingDistance = 30.f;
        // Together with a possibility of 0, this keeps rivals from striking in the tests that are
        // not about fighting.
        row.hurtToBeatBack = 99;
        row.attackPossibility = 0;
        row.radarCastDistance = 12.f;
        row.speedScale = 0.8f;
        row.idlingScale = 0.5f;
        row.sprintScale = 1.5f;
        row.pursuitWidth = 4.f;
        row.pursuitDistance = 10.f;
    }

    MotorcycleAI* AddRival(float x, float z) {
        MotorcycleAI* rival = MotorcycleAI::Create(map, &row);
        if (!rival) return nullptr;
        rival->transform().SetPosition({x, 0.f, z});
        rival->targetX = x;
        return rival;
    }
    // A wall of the road's boundary layer, centred at (x, 0.5, z).
    engine::Node* Wall(float x, float z, float width, float length) {
        engine::Node* wall = engine.CreateNode("wall");
        wall->SetLayer(15);
        // The box is 1 high, so a centre at 0.5 stands it on the road.
        wall->transform().SetPosition({x, 0.5f, z});
        wall->AddComponent<engine::BoxCollider>()->SetSize({width, 1.f, length});
        return wall;
    }
    engine::Node* Barrel(float x, float z) {
        engine::Node* barrel = resources->Instantiate("Entities/MapElement/Obstacle/barrel", nullptr);
        if (barrel) barrel->transform().SetPosition({x, 0.f, z});
        return barrel;
    }
    // Compares addresses with the map's list and never follows the given pointer, so it can be
    // asked about a racer that has already been destroyed.
    bool Alive(Motorcycle* racer) const {
        for (Motorcycle* m : map->players())
            if (m == racer) return true;
        return false;
    }
};

// The rubber band, read one frame after the race starts: R is the player's own rpm limit.
TEST_F(Rivals, PacingFollowsThePursuitWindowAroundThePlayersRacer) {
    struct Case {
        const char* name;
        float rivalX, rivalZ, hostZ;
        // Between the scales the limit changes linearly over the pursuit distance of 10. Being 2
        // ahead gives 1 - 0.5 * 2 / 10 = 0.9, and 5 behind gives 1 + 0.5 * 5 / 10 = 1.25. Outside
        // the window the row's speed scale of 0.8 applies. The last case repeats the 2 ahead of
        // the first, so only the place on the track differs.
        float factor;  // of R
    };
    const Case cases[] = {
        {"2 ahead idles toward 0.9 R", 0.f, 12.f, 10.f, 0.9f},
        {"5 behind sprints to 1.25 R", 0.f, 5.f, 10.f, 1.25f},
        {"level with the player drives at R", 0.f, 10.f, 10.f, 1.f},
        {"beyond the pursuit distance keeps its speed scale", 0.f, 22.f, 10.f, 0.8f},
        {"outside the pursuit width keeps its speed scale", 4.5f, 12.f, 10.f, 0.8f},
        {"past the pursuit range of the track keeps its speed scale", 0.f, 852.f, 850.f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        MotorcycleHost* host = AddRacer("1001", 1, 0.f, c.hostZ);
        MotorcycleAI* rival = AddRival(c.rivalX, c.rivalZ);
        ASSERT_NE(host, nullptr);
        ASSERT_NE(rival, nullptr);
        // The pacing is measured against this racer, so the link has to exist before any factor
        // means something.
        ASSERT_EQ(rival->host.get(), host);
        Start(rival);
        const float R = host->attribute->mcf_max_rpm;
        EXPECT_TRUE(rival->drive);
        // The tolerance is a fraction of R because the gap may change a little in the frame that
        // has run.
        EXPECT_NEAR(rival->mcf_max_rpm, c.factor * R, 0.002f * R);
    }
}

TEST_F(Rivals, FarAheadOfItsWaitingDistanceARivalBrakesAndWaitsThenRacesOn) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* host = AddRacer("1001", 1, 0.f, 0.f);
    MotorcycleAI* rival = AddRival(0.f, 10.f);
    ASSERT_NE(rival, nullptr);
    Start(rival);
    // Its waiting distance counts from where it started: 30 beyond its 10 ahead.
    EXPECT_FLOAT_EQ(rival->waitingDistance(), 40.f);
    StepSeconds(4.0);
    // Confirms the gap has really passed 40; without this, a rival that stopped for another reason
    // would pass the next check.
    ASSERT_GT(rival->transform().position().z - host->transform().position().z, 40.f)
        << "the rival should have run away from a standing player";
    EXPECT_FALSE(rival->drive);
    StepSeconds(3.0);
    EXPECT_LT(std::fabs(Velocity(rival).z), 0.5f) << "it brakes to a stop and waits";
    host->drive = true;
    StepSeconds(2.0);
    EXPECT_TRUE(rival->drive) << "the player came back within its waiting distance";
}

TEST_F(Rivals, ARivalSteersRoundAnObstacleAhead) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleAI* rival = AddRival(0.f, 5.f);
    ASSERT_NE(rival, nullptr);
    ASSERT_NE(Barrel(0.f, 45.f), nullptr);
    Start(rival);
    rival->drive = true;  // no player's racer: nothing paces it
    bool turned = false;
    float xAtBarrel = 0.f;
    for (int i = 0; i < 500 && rival->transform().position().z < 45.f; ++i) {
        Steps(1);
        // Latched, because the rival may have gone back to running by the time it reaches the
        // barrel.
        turned = turned || rival->steeringFSM.activeState()->Name == "turning";
        // Overwritten each frame, so after the loop it holds the sideways position at which the
        // rival drew level with the barrel.
        xAtBarrel = rival->transform().position().x;
    }
    EXPECT_TRUE(turned);
    // The loop also ends after 500 frames, so this tells a rival that arrived from one that ran
    // out of time.
    EXPECT_GT(rival->transform().position().z, 44.f) << "the rival never reached the barrel";
    // The barrel's half width and the rival's own.
    EXPECT_GT(std::fabs(xAtBarrel), 0.9f);
    EXPECT_GT(Velocity(rival).z, 8.f) << "it passed at speed, not by bouncing off";
}

TEST_F(Rivals, BoxedInOnBothSidesWithinOneARivalKeepsStraightOn) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleAI* rival = AddRival(0.f, 5.f);
    ASSERT_NE(rival, nullptr);
    // A corridor whose walls stand 0.9 from the rival's middle, and a barrel at its end.
    Wall(-1.0f, 30.f, 0.2f, 60.f);
    Wall(1.0f, 30.f, 0.2f, 60.f);
    ASSERT_NE(Barrel(0.f, 50.f), nullptr);
    Start(rival);
    rival->drive = true;
    bool sawBarrel = false;
    for (int i = 0; i < 500 && rival->transform().position().z < 45.f; ++i) {
        Steps(1);
        // The cast is 12 long, so a shorter distance means it hit something. Without seeing the
        // barrel, running straight on would prove nothing about the boxed-in rule.
        sawBarrel = sawBarrel || rival->forwardHitDistance() < 12.f;
        EXPECT_EQ(rival->steeringFSM.activeState()->Name, "running");
        EXPECT_NEAR(rival->transform().position().x, 0.f, 0.1f);
    }
    EXPECT_TRUE(sawBarrel);
    // Each wall's inner face is at 1.0 - 0.1 = 0.9 from the middle, just inside the limit of one
    // on both sides.
    EXPECT_LT(rival->leftHitDistance(), 1.f);
    EXPECT_LT(rival->rightHitDistance(), 1.f);
}

TEST_F(Rivals, TheBeatBackRollDecidesWhetherARivalAttacksFromTheStart) {
    struct Case {
        int possibility, hurtToBeatBack;
        // Winning the roll only permits attacks. With 2 hits required the rival may beat back but
        // does not attack yet; with 0 required it attacks from the start.
        bool canBeatBack, attacksAtOnce;
    };
    const Case cases[] = {
        {100, 0, true, true}, {100, 2, true, false}, {0, 0, false, false}, {0, 2, false, false}};
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    for (const Case& c : cases) {
        SCOPED_TRACE("possibility " + std::to_string(c.possibility) + ", hurt " +
                     std::to_string(c.hurtToBeatBack));
        row.attackPossibility = c.possibility;
        row.hurtToBeatBack = c.hurtToBeatBack;
        // The outcome comes from a roll, so one try could be right by luck; possibilities of 100
        // and 0 must give the same answer every time.
        for (int i = 0; i < 20; ++i) {
            MotorcycleAI* rival = AddRival(0.f, 5.f);
            ASSERT_NE(rival, nullptr);
            EXPECT_EQ(rival->canBeatBack(), c.canBeatBack);
            EXPECT_EQ(rival->canAttack(), c.attacksAtOnce);
            // Removed at once, so that the next rival does not share its spot with this one.
            engine.DestroyImmediate(rival->node());
        }
    }
}

// Hits taken from the player's racer: a rival that won its roll strikes back once it has taken enough.
TEST_F(Rivals, ARivalThatWonTheRollStrikesBackAfterItsHitsAndOneThatLostNever) {
    struct Case {
        int possibility, hurtToBeatBack;
        // One expected answer for each hit, in order. With 2 hits needed the first leaves the
        // rival passive, the second turns it, and the third shows that it stays turned.
        std::vector<bool> afterEachHit;
    };
    const Case cases[] = {{100, 2, {false, true, true}}, {100, 1, {true}}, {0, 1, {false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("possibility " + std::to_string(c.possibility) + ", hurt " +
                     std::to_string(c.hurtToBeatBack));
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        MotorcycleHost* host = AddRacer("1001", 1, -1.f, 10.f);
        row.attackPossibility = c.possibility;
        row.hurtToBeatBack = c.hurtToBeatBack;
        MotorcycleAI* rival = AddRival(1.f, 10.f);
        ASSERT_TRUE(host && rival);
        host->player->SetWeapon(WeaponTemplate::Tem("1001"), 1);
        // Enough health that the hits cannot wreck the rival before the sequence ends.
        rival->HP = 100000;
        Start(host);
        for (bool expected : c.afterEachHit) {
            rival->BeAttacked(host, rival->transform().position(), 0);
            EXPECT_EQ(rival->canAttack(), expected) << "after " << rival->hurtTimes() << " hits";
        }
    }
}

TEST_F(Rivals, ARivalThatNeedsNoHitsStrikesThePlayerBesideItAndOneThatLostTheRollNever) {
    for (int possibility : {100, 0}) {
        SCOPED_TRACE("possibility " + std::to_string(possibility));
        ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
        row.attackPossibility = possibility;
        row.hurtToBeatBack = 0;
        row.weaponList = {WeaponTemplate::Tem("1001")};
        row.weaponLevel = 1;
        MotorcycleHost* host = AddRacer("1001", 1, -0.8f, 10.f);
        MotorcycleAI* rival = AddRival(0.8f, 10.f);
        ASSERT_TRUE(host && rival);
        // The weapon has to come from the row's list; an unarmed rival would make the case with
        // possibility 0 pass for the wrong reason.
        ASSERT_NE(rival->player->weapon, nullptr);
        int attacks = 0;
        rival->onTriggerAttack.Subscribe([&] { ++attacks; });
        Start(host);
        host->drive = true;
        StepSeconds(4.0);
        // Checks both directions: at 100 at least one attack must come within the four seconds, at
        // 0 none may.
        EXPECT_EQ(attacks > 0, possibility == 100);
    }
}

TEST_F(Rivals, AKilledRivalHidesItsBadgeAndIsGoneEightSecondsLater) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* host = AddRacer("1001", 1, -1.f, 10.f);
    MotorcycleAI* rival = AddRival(1.f, 10.f);
    ASSERT_TRUE(host && rival);
    host->player->SetWeapon(WeaponTemplate::Tem("1001"), 1);
    // The node and badge are fetched while the rival is still alive, for use after the kill.
    engine::Node* wreck = rival->node();
    engine::MeshRenderer* badge = rival->rankBadge();
    Start(host);
    rival->HP = 1;
    rival->BeAttacked(host, rival->transform().position(), 0);
    // The blow takes off more than the single point left or exactly that, and the health ends at
    // zero, not below.
    EXPECT_EQ(rival->HP, 0);
    // Read before any frame runs, so the hit itself has to hide the badge.
    EXPECT_FALSE(badge->enabled());
    Steps(1);
    EXPECT_FALSE(Alive(rival)) << "the racer left the map when it was wrecked";
    engine::Weak<engine::Node> left(wreck);
    // With the frame above this makes 7.82 s, just short of eight; the next step brings it to 8.22
    // s.
    StepSeconds(7.8);
    EXPECT_TRUE(left) << "the wreck stays a while";
    StepSeconds(0.4);
    EXPECT_FALSE(left);
}

TEST_F(Rivals, TheRankBadgeShowsTheCellOfTheRankAndHidesForTheLeader) {
    struct Case {
        int rank;
        bool shown;
        // The cells lie two to a row, each row 0.125 high. Odd ranks use the column at 0.36 and
        // even ones the column at 0, and the row is the rank halved and rounded down: rank 3 is in
        // row 1, so v is -0.125, and rank 6 in row 3, so -0.375.
        float u, v;
    };
    const Case cases[] = {{3, true, 0.36f, -0.125f},
                          {1, true, 0.36f, 0.f},
                          {2, true, 0.f, -0.125f},
                          {6, true, 0.f, -0.375f},
                          {0, false, 0.f, 0.f}};
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleAI* rival = AddRival(0.f, 5.f);
    ASSERT_NE(rival, nullptr);
    engine::MeshRenderer* badge = rival->rankBadge();
    ASSERT_NE(badge, nullptr) << "the badge comes from the path under \"@23005\"";
    EXPECT_EQ(badge->node()->parent(), rival->node());
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank));
        rival->rank = c.rank;
        Steps(1);
        EXPECT_EQ(badge->enabled(), c.shown);
        // The hidden badge has no cell to compare; the zeros in its row are only fillers.
        if (!c.shown) continue;
        EXPECT_NEAR(badge->material().mainTextureOffset().x, c.u, 1e-6f);
        EXPECT_NEAR(badge->material().mainTextureOffset().y, c.v, 1e-6f);
    }
}

TEST_F(Rivals, StopRemovesARivalFarBehindAtOnceAndTheOthersAfterFiveSeconds) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleHost* host = AddRacer("1001", 1, 0.f, 20.f);
    // Ten behind the player is far enough to be removed at once, while the next rival, three
    // behind, gets the delay like the one ahead.
    MotorcycleAI* behind = AddRival(-2.f, 10.f);
    MotorcycleAI* close = AddRival(0.f, 17.f);
    MotorcycleAI* ahead = AddRival(2.f, 30.f);
    ASSERT_TRUE(host && behind && close && ahead);
    Start(host);
    map->Stop();
    EXPECT_FALSE(host->isPlaying()) << "every racer was stopped, the destroyed one included";
    EXPECT_FALSE(close->isPlaying());
    EXPECT_FALSE(ahead->isPlaying());
    EXPECT_FALSE(behind->rankBadge()->enabled());
    Steps(1);
    EXPECT_FALSE(Alive(behind));
    EXPECT_TRUE(Alive(close));
    EXPECT_TRUE(Alive(ahead));
    // The time since the stop is now 4.82 s, and 5.12 s after the next step, on either side of the
    // five seconds.
    StepSeconds(4.8);
    EXPECT_TRUE(Alive(close));
    StepSeconds(0.3);
    EXPECT_FALSE(Alive(close));
    EXPECT_FALSE(Alive(ahead));
    // Only the player's racer remains in the map's list.
    EXPECT_EQ(map->players().size(), 1u);
}

TEST_F(Rivals, TheRevengeMarkComesBackWhenmarkedAgainAndKeepsTheEmojiAway) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleAI* rival = AddRival(0.f, 5.f);
    ASSERT_NE(rival, nullptr);
    ASSERT_NE(rival->bodyRenderer(), nullptr);
    // The second round shows that removing the mark leaves nothing behind that would stop it from
    // appearing again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        rival->MarkRevenged();
        ASSERT_TRUE(rival->isRevenged());
        StepSeconds(0.4);
        engine::Color c = rival->bodyRenderer()->material().color();
        EXPECT_NEAR(c.r, 0.63f, 1e-6f);
        EXPECT_NEAR(c.a, 0.85f, 1e-6f);
        rival->ShowEmoji(true);
        EXPECT_EQ(rival->emoji(), nullptr) << "no emoji while the mark shows";
        rival->UnmarkRevenged();
        EXPECT_FALSE(rival->isRevenged());
        // No frame runs in between, so removing the mark has to restore the colour at once.
        c = rival->bodyRenderer()->material().color();
        EXPECT_EQ(c.r, 1.f);
        EXPECT_EQ(c.a, 0.f);
    }
}

TEST_F(Rivals, TheEmojiPopsOnUnscaledTimeAndShowsAFaceOfTheAskedMood) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    MotorcycleAI* rival = AddRival(0.f, 5.f);
    ASSERT_NE(rival, nullptr);
    for (bool happy : {true, false}) {
        SCOPED_TRACE(happy ? "happy" : "sad");
        engine.time().SetTimeScale(0.f);
        rival->ShowEmoji(happy);
        engine::Node* emoji = rival->emoji();
        ASSERT_NE(emoji, nullptr);
        // The pop starts from nothing, in the same call that creates the emoji.
        EXPECT_EQ(emoji->transform().localScale().x, 0.f);
        Steps(20);  // 0.4 s of real time with the world frozen
        EXPECT_NEAR(emoji->transform().localScale().x, 1.f, 1e-4f);
        // One more second, 1.4 s in all, after which the emoji has shrunk away again.
        Steps(50);
        EXPECT_NEAR(emoji->transform().localScale().x, 0.f, 1e-4f);
        const auto offset =
            emoji->GetComponentInChildren<engine::MeshRenderer>(true)->material().mainTextureOffset();
        // Happy faces fill the two rows below -0.5, sad ones the two above.
        EXPECT_EQ(offset.y <= -0.5f, happy);
        EXPECT_GE(offset.y, -0.75f);
        EXPECT_LE(offset.x, 0.75f);
        // Restored so that the frozen clock does not outlast the round.
        engine.time().SetTimeScale(1.f);
    }
}

}  // namespace
