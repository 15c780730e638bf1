// The racers' tuning comes from the constants row the active main row names, which need not be the
// table's first: an edition with its own row races with its own numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "data/state/game_manager.h"
#include "data/tables/ai_template.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "world/combat_fixture.h"
#include "world/motorcycle_ai.h"

using namespace combattest;

namespace {

class ActiveConstants : public CombatTest {
public:
    ConstantTemplate active;
    ConstantTemplate* packaged = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        ASSERT_NE(GameManager::config, nullptr);
        packaged = GameManager::config->constant;
        ASSERT_NE(packaged, nullptr);
        ASSERT_FALSE(ConstantTemplate::Dic().empty());
        const ConstantTemplate& first = **ConstantTemplate::Dic().begin();
        active = first;
        active.key = "edition";
        active.BulletTime_duration = first.BulletTime_duration + 2.f;
        active.Pursuit_Range = first.Pursuit_Range / 2.f;
        active.Motorcycle_BrokenEffect_HP_Ratio = 0.9f;
        GameManager::config->constant = &active;
    }
    void TearDown() override {
        if (GameManager::config) GameManager::config->constant = packaged;
        CombatTest::TearDown();
    }
};

TEST_F(ActiveConstants, BulletTimePursuitAndSmokeFollowTheActiveRow) {
    Pair("", -1.f, 5.f, 1.f, 5.f);
    EXPECT_FLOAT_EQ(attacker->bulletTimeDuration, active.BulletTime_duration);

    AITemplate rider;
    rider.key = "test";
    rider.motorList = {MotorcycleTemplate::Tem("1001")};
    rider.motorLevel = 1;
    MotorcycleAI* rival = MotorcycleAI::Create(map, &rider);
    ASSERT_NE(rival, nullptr);
    EXPECT_FLOAT_EQ(rival->maxPursuitPosition(), map->length * active.Pursuit_Range);

    StartBoth();
    // A fifth of its hit points gone: below the active share of 0.9, far above the packaged one.
    victim->BeAttacked(static_cast<int>(std::ceil(victim->HP * 0.2f)));
    EXPECT_TRUE(victim->hasBrokenEffect());
}

}  // namespace
