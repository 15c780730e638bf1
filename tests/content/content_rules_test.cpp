// The rules the rows must keep because the code relies on them without checking: shop lists the garage can
// start from, prizes that are shop items, events with the shape their panels read, values that make sense.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "content/content_fixture.h"
#include "data/tables/activity_challenge_reward_template.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/activity_exchange_template.h"
#include "data/tables/ai_template.h"
#include "data/tables/boss_attribute_template.h"
#include "data/tables/boss_template.h"
#include "data/tables/constant_template.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_reward_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "data/tables/quality_template.h"
#include "data/tables/signin_template.h"
#include "data/tables/task_template.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/urgent_task_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_template.h"

using namespace contenttest;

namespace {

using ContentRules = PackagedContent;

// Compares addresses, not keys: a row counts as held only when the list points at the same row
// object. A null row gives false, so a caller for whom an unset reference is fine must test it
// before calling, as the prize checks do.
template <class Row>
bool Holds(const std::vector<Row*>& list, const Row* row) {
    return row && std::find(list.begin(), list.end(), row) != list.end();
}

using Named = std::initializer_list<std::pair<const char*, int>>;

// Accepts 0 up to Quantity - 1, so Quantity has to stay the last enumerator and the values have to
// run from 0 without gaps. Quantity itself and negative values are refused. An enum without a
// Quantity member does not compile here.
template <class E>
bool IsMember(E value) {
    return static_cast<int>(value) >= 0 && static_cast<int>(value) < static_cast<int>(E::Quantity);
}

// A shop item with neither price is owned from the start.
template <class Item>
bool OwnedFromStart(const Item& item) {
    // Both fields must be exactly 0. An item with getGemPrice 0 and getAdsTimes 3 still has to be
    // earned and does not count as free.
    return item.getGemPrice == 0 && item.getAdsTimes == 0;
}

// Shared by the vehicle and the weapon list of a main row. An empty list passes, and null entries
// are stepped over rather than reported, because both checks read the item's fields.
template <class Item>
void CheckShopList(Faults& faults, const MainTemplate& main, std::string_view column,
                   const std::vector<Item*>& list) {
    // Each entry is compared only with those before it, so a pair is reported once instead of
    // twice. An item listed three times gives three faults, for the pairs (1,0), (2,0) and (2,1).
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (list[i] && list[i] == list[j])
                faults.At(MainTemplate::kName, main.key, column)
                    << "'" << list[i]->key << "' is listed twice";
    // The garage selects the first item before it looks at ownership.
    if (!list.empty() && list.front() && !OwnedFromStart(*list.front()))
        faults.At(MainTemplate::kName, main.key, column)
            << "the first item '" << list.front()->key << "' is not free (getGemPrice "
            << list.front()->getGemPrice << ", getAdsTimes " << list.front()->getAdsTimes << ")";
}

// Ownership and duplicates are left to CheckShopList; the trial weapons are checked here because
// they need the weapon list of the same main row.
TEST_F(ContentRules, ShopListsStartFreeHoldEachItemOnceAndContainTheTrialWeapons) {
    // At() returns a temporary that adds its finished message to this object when the statement
    // ends. The object must therefore outlive the loops, and the expectation has to come after
    // them to see the whole list.
    Faults faults;
    for (MainTemplate* main : MainTemplate::Lis()) {
        CheckShopList(faults, *main, "Shop_Motorcycle", main->Shop_MotorcycleList);
        CheckShopList(faults, *main, "Shop_Weapon", main->Shop_WeaponList);
        for (WeaponTemplate* trial : main->TrialWeaponList) {
            if (!trial) continue;
            // This check and the next are independent, so one trial weapon can be reported for
            // both reasons.
            if (!Holds(main->Shop_WeaponList, trial))
                faults.At(MainTemplate::kName, main->key, "TrialWeapon")
                    << "'" << trial->key << "' is not in Shop_Weapon";
            if (trial->activityGet)
                faults.At(MainTemplate::kName, main->key, "TrialWeapon")
                    << "'" << trial->key << "' is event-only (activityGet) and is never offered for trial";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// Prizes and grants go through the player's shop items; gear outside the garage lists cannot be given.
TEST_F(ContentRules, PrizesExchangeGoodsAndSigninGearAreShopItems) {
    Faults faults;
    // The same exchange, lottery or challenge row may hang from several main rows. It is checked
    // against the lists of each one, so it can pass for one main row and fail for another.
    for (MainTemplate* main : MainTemplate::Lis()) {
        // The fault is filed under the prize's own row, so this suffix is what tells the reader
        // which main row's list lacks the gear.
        const std::string ofMain = " is not in Shop_Motorcycle of main row '" + main->key + "'";
        const std::string ofMainWeapons = " is not in Shop_Weapon of main row '" + main->key + "'";
        // A main row without an exchange is allowed, and so is an exchange without one of its
        // weapons; only gear that is named has to be in the shop.
        if (ActivityExchangeTemplate* exchange = main->activityExchange) {
            if (exchange->weapon && !Holds(main->Shop_WeaponList, exchange->weapon))
                faults.At(ActivityExchangeTemplate::kName, exchange->key, "weapon")
                    << "'" << exchange->weapon->key << "'" << ofMainWeapons;
            if (exchange->weapon02 && !Holds(main->Shop_WeaponList, exchange->weapon02))
                faults.At(ActivityExchangeTemplate::kName, exchange->key, "weapon02")
                    << "'" << exchange->weapon02->key << "'" << ofMainWeapons;
        }
        if (NewyearLotteryTemplate* newyear = main->newyearLottery)
            if (newyear->motor && !Holds(main->Shop_MotorcycleList, newyear->motor))
                faults.At(NewyearLotteryTemplate::kName, newyear->key, "motor")
                    << "'" << newyear->motor->key << "'" << ofMain;
        // Looks at the vehicle of any stage reward, not just the last one. Whether a vehicle
        // belongs at that stage is a separate rule, kept by the nine-reward test below.
        if (ActivityChallengeTemplate* challenge = main->activityChallenge)
            for (ActivityChallengeRewardTemplate* reward : challenge->rewardsList)
                if (reward && reward->motor && !Holds(main->Shop_MotorcycleList, reward->motor))
                    faults.At(ActivityChallengeRewardTemplate::kName, reward->key, "motor")
                        << "'" << reward->motor->key << "'" << ofMain;
        // Sign-in days are not reached through a main row, so the whole table is held against each
        // main row in turn. Gear given on a sign-in day must be in the shop lists of all of them;
        // with two main rows that both lack it, the same day is reported twice.
        for (SigninTemplate* day : SigninTemplate::Lis()) {
            if (day->weaponReward && !Holds(main->Shop_WeaponList, day->weaponReward))
                faults.At(SigninTemplate::kName, day->key, "weaponReward")
                    << "'" << day->weaponReward->key << "'" << ofMainWeapons;
            if (day->motorReward && !Holds(main->Shop_MotorcycleList, day->motorReward))
                faults.At(SigninTemplate::kName, day->key, "motorReward")
                    << "'" << day->motorReward->key << "'" << ofMain;
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// The rules common to vehicles and weapons. Item must supply type, kName, key, activityGet and the
// two price fields, and its type must be an enum that IsMember accepts.
template <class Item>
void CheckItem(Faults& faults, const Item& item) {
    if (!IsMember(item.type)) faults.At(Item::kName, item.key, "type") << "names no kind";
    // An event item with neither price would be owned from the start; with a gem price the shop's
    // purchase hint, which does not look at activityGet, would offer it for sale.
    if (item.activityGet && OwnedFromStart(item))
        faults.At(Item::kName, item.key, "activityGet")
            << "the event-only item has getGemPrice 0 and getAdsTimes 0, so every player owns it";
    // Together with the check above this leaves an event-only item a plain way to pass:
    // getGemPrice 0 with a getAdsTimes that is not 0.
    if (item.activityGet && item.getGemPrice > 0)
        faults.At(Item::kName, item.key, "getGemPrice")
            << item.getGemPrice << " gems: the event-only item would be offered for sale";
}

// Attribute rows are reached through the vehicle or weapon that lists them, so messages can name
// the owner. A row that no gear refers to is not looked at, and one shared by two owners can be
// reported twice.
TEST_F(ContentRules, GearHasAKindUsableLevelsAndBarsThatFit) {
    Faults faults;
    // The longest bar among the constant rows is the limit for refValue below. Both start at 0, so
    // without any constant row every positive refValue is reported instead of slipping through.
    float motorBar = 0.f, weaponBar = 0.f;
    for (ConstantTemplate* constant : ConstantTemplate::Lis()) {
        motorBar = std::max(motorBar, constant->Motor_attribute_max);
        weaponBar = std::max(weaponBar, constant->Weapon_attribute_max);
    }
    for (MotorcycleTemplate* vehicle : MotorcycleTemplate::Lis()) {
        CheckItem(faults, *vehicle);
        if (!IsMember(vehicle->capacity))
            faults.At(vehicle->kName, vehicle->key, "capacity") << "names no ability";
        // The duration matters only when there is an ability; a vehicle with MotorCapacity::none
        // may leave it at 0.
        if (vehicle->capacity != MotorCapacity::none && vehicle->capacityDuration <= 0.f)
            faults.At(vehicle->kName, vehicle->key, "capacityDuration") << "the ability lasts no time";
        for (MotorcycleAttributeTemplate* level : vehicle->attributeList) {
            if (!level) continue;
            if (level->maxHP <= 0)
                faults.At(level->kName, level->key, "maxHP")
                    << level->maxHP << " hit points (vehicle '" << vehicle->key << "')";
            // Both ends are allowed: with a bar of 100, a refValue of 0 or 100 passes and 101 is
            // reported.
            if (level->refValue < 0 || level->refValue > motorBar)
                faults.At(level->kName, level->key, "refValue")
                    << level->refValue << " does not fit the garage bar (Motor_attribute_max " << motorBar
                    << ")";
        }
    }
    for (WeaponTemplate* weapon : WeaponTemplate::Lis()) {
        CheckItem(faults, *weapon);
        for (WeaponAttributeTemplate* level : weapon->attributeList) {
            if (!level) continue;
            // Only guns need a shot count, so weapons of other kinds may keep attackTimes at 0.
            if (weapon->type == WeaponType::gun && level->attackTimes < 1)
                faults.At(level->kName, level->key, "attackTimes")
                    << "a gun attack of " << level->attackTimes << " shots (weapon '" << weapon->key << "')";
            if (level->attackDistance <= 0.f)
                faults.At(level->kName, level->key, "attackDistance") << "the weapon reaches nothing";
            if (level->attackInterval <= 0.f)
                faults.At(level->kName, level->key, "attackInterval") << "no time between two attacks";
            if (level->refValue < 0 || level->refValue > weaponBar)
                faults.At(level->kName, level->key, "refValue")
                    << level->refValue << " does not fit the garage bar (Weapon_attribute_max " << weaponBar
                    << ")";
        }
    }
    // Pairing each value with its column name lets one loop check the three channels and still
    // name the faulty cell. 0 and 255 both pass.
    for (QualityTemplate* quality : QualityTemplate::Lis())
        for (auto [column, value] : Named{{"R", quality->R}, {"G", quality->G}, {"B", quality->B}})
            if (value < 0 || value > 255)
                faults.At(quality->kName, quality->key, column) << value << " is no 8-bit colour";
    EXPECT_TRUE(faults.empty()) << faults;
}

// A rival may be paired with any vehicle of its motorList, so the rider's parts are checked
// against the whole pool and not just its first entry.
TEST_F(ContentRules, RivalRidersCanBeDressed) {
    Faults faults;
    for (AITemplate* rival : AITemplate::Lis()) {
        for (MotorcycleTemplate* vehicle : rival->motorList) {
            if (!vehicle) continue;
            // An empty hat pool is fine as long as no vehicle in the pool needs a hat. Otherwise
            // there is one fault for each vehicle that does.
            if (vehicle->needHat && rival->hatList.empty())
                faults.At(rival->kName, rival->key, "hat")
                    << "the pool is empty but vehicle '" << vehicle->key << "' needs a hat";
            // The missing skin belongs to the vehicle's row, so the fault is filed there. A
            // vehicle shared by several rivals is reported once for each of them.
            if (vehicle->playerSkinTextureList.empty())
                faults.At(vehicle->kName, vehicle->key, "playerSkinTexture")
                    << "no rider skin for rival '" << rival->key << "' to take";
        }
        if (rival->attackPossibility < 0 || rival->attackPossibility > 100)
            faults.At(rival->kName, rival->key, "attackPossibility")
                << rival->attackPossibility << " is no percentage";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ContentRules, LevelsAndBossesAreComplete) {
    Faults faults;
    for (ThemeTemplate* theme : ThemeTemplate::Lis())
        for (auto [column, value] :
             Named{{"fogR", theme->fogR}, {"fogG", theme->fogG}, {"fogB", theme->fogB}})
            if (value < 0 || value > 255)
                faults.At(theme->kName, theme->key, column) << value << " is no 8-bit colour";
    for (LevelTemplate* level : LevelTemplate::Lis()) {
        if (!IsMember(level->type)) faults.At(level->kName, level->key, "type") << "names no kind of level";
        if (level->resPath.empty())
            faults.At(level->kName, level->key, "resPath") << "the level has no track";
        // Other kinds of level may leave the boss list empty. This looks only at the length of the
        // list; the boss rows themselves are checked further down.
        if (level->type == LevelType::boss && level->bossList.empty())
            faults.At(level->kName, level->key, "boss") << "a boss level without a boss";
    }
    // The New-Year race picks its level by the attempts played modulo the theme's level count.
    for (NewyearLotteryTemplate* newyear : NewyearLotteryTemplate::Lis()) {
        // The order matters: the theme must be known to exist before its level list is read. An
        // empty list would make the level count 0, and a modulo by 0 is undefined.
        if (!newyear->theme)
            faults.At(newyear->kName, newyear->key, "theme") << "the New-Year event has no theme";
        else if (newyear->theme->levelList.empty())
            faults.At(newyear->kName, newyear->key, "theme")
                << "the New-Year theme '" << newyear->theme->key << "' has no levels";
    }
    for (BossTemplate* boss : BossTemplate::Lis()) {
        if (!IsMember(boss->type)) faults.At(boss->kName, boss->key, "type") << "names no kind of boss";
        if (boss->maxHP <= 0) faults.At(boss->kName, boss->key, "maxHP") << boss->maxHP << " hit points";
        if (boss->modelPath.empty())
            faults.At(boss->kName, boss->key, "modelPath") << "the boss has no model";
    }
    // The two conditions also keep the maximum from being negative, since it may not lie below a
    // minimum of at least 0. A fixed count such as 2..2 is a valid range.
    for (BossAttributeTemplate* stage : BossAttributeTemplate::Lis())
        if (stage->attackMinComb < 0 || stage->attackMinComb > stage->attackMaxComb)
            faults.At(stage->kName, stage->key, "attackMinComb")
                << "attacks per series " << stage->attackMinComb << ".." << stage->attackMaxComb
                << " is no range";
    for (UrgentTaskTemplate* mission : UrgentTaskTemplate::Lis()) {
        if (!IsMember(mission->type))
            faults.At(mission->kName, mission->key, "type") << "names nothing to count";
        // A target of 0 never completes: the progress is 0 / 0.
        if (mission->value < 1)
            faults.At(mission->kName, mission->key, "value") << "target " << mission->value;
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// The boss flies one thrown rocket at a time: a second pick-up reached while the first rocket is still on
// its way would leave that one parked for good. A flight is the rider's second with the rocket before the
// throw plus the way to the boss at 20 m/s, about keepDistance away; pick-ups come generateRocketInterval
// apart, at most as fast as the fastest racer goes (its boost, or the air time of a rocket ramp).
TEST_F(ContentRules, BossRocketPickUpsComeNoCloserThanOneFlight) {
    // These values are written out here and not read from a table, so the result holds only while
    // they match what the race uses.
    constexpr float kHoldBeforeThrow = 1.f, kWarheadSpeed = 20.f, kWheelRadius = 0.26f;
    float fastest = 0.f;
    // Turns wheel revolutions per minute into metres per second: rpm times the circumference,
    // divided by 60. At 2000 rpm and a radius of 0.26 m that is about 54.5 m/s. The bullet-time
    // velocity enters as it stands. The maximum runs over all vehicle levels, so the slower ones
    // are covered too.
    for (MotorcycleAttributeTemplate* a : MotorcycleAttributeTemplate::Lis())
        fastest =
            std::max({fastest, a->mcf_accelerate_max_rpm * 2.f * 3.14159265f * kWheelRadius / 60.f,
                      a->mcf_max_rpm * 2.f * 3.14159265f * kWheelRadius / 60.f, a->mcf_bullet_time_velocity});
    // Stops the test here, because the speed is a divisor below. Dividing a positive interval by 0
    // gives infinity, which would pass as a generous gap.
    ASSERT_GT(fastest, 0.f);
    Faults faults;
    for (BossTemplate* boss : BossTemplate::Lis())
        for (BossAttributeTemplate* stage : boss->attributeList) {
            if (!stage) continue;
            // The way to the boss is the slanted distance, from the gap along the track and the
            // boss's height. With keepDistance 15 and driveHeight 20 it is 25 m, so the flight
            // takes 1 + 25 / 20 = 2.25 s.
            const float flight =
                kHoldBeforeThrow + std::hypot(stage->keepDistance, boss->driveHeight) / kWarheadSpeed;
            // For that flight of 2.25 s and a top speed of 50 m/s, an interval of 100 m gives 2 s
            // and is reported, while 120 m gives 2.4 s and passes. An exact tie is reported as
            // well.
            const float apart = stage->generateRocketInterval / fastest;
            if (apart <= flight)
                faults.At(stage->kName, stage->key, "generateRocketInterval")
                    << "pick-ups " << apart << " s apart at " << fastest << " m/s, a rocket of boss '"
                    << boss->key << "' flies " << flight << " s";
        }
    EXPECT_TRUE(faults.empty()) << faults;
}

// A taken-down rival is gone for the rest of the race.
TEST_F(ContentRules, UrgentTakedownMissionsFitTheRivalsOfTheirLevel) {
    Faults faults;
    // The limit is the number of entries in aiList: with four rivals a beat mission may ask for 4
    // takedowns but not 5. The fault is filed under the level, since the same mission can suit one
    // level and be too much for another.
    for (LevelTemplate* level : LevelTemplate::Lis())
        for (UrgentTaskTemplate* mission : level->urgentTaskList)
            if (mission && mission->type == UrgentTaskType::beat &&
                mission->value > static_cast<int>(level->aiList.size()))
                faults.At(level->kName, level->key, "urgentTask")
                    << "mission '" << mission->key << "' asks for " << mission->value
                    << " takedowns, the level has " << level->aiList.size() << " rivals";
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ContentRules, ConstantsAreInRange) {
    Faults faults;
    for (ConstantTemplate* c : ConstantTemplate::Lis()) {
        // Stating the wanted range and negating it also catches NaN, for which both comparisons
        // are false. A plain test for values outside the range would let it through. The checks of
        // the next three settings are built the same way.
        if (!(c->Pursuit_Range > 0.f && c->Pursuit_Range <= 1.f))
            faults.At(c->kName, c->key, "Pursuit_Range")
                << c->Pursuit_Range << " is no fraction of the track";
        // Equal ends are refused too, because they leave no room to choose between.
        if (!(c->Sensitivity_min < c->Sensitivity_max))
            faults.At(c->kName, c->key, "Sensitivity_max")
                << "the range " << c->Sensitivity_min << ".." << c->Sensitivity_max << " is empty";
        if (!(c->BulletTime_timeScale > 0.f && c->BulletTime_timeScale <= 1.f))
            faults.At(c->kName, c->key, "BulletTime_timeScale")
                << c->BulletTime_timeScale << " is no slow-down";
        // Unlike the two fractions above, 1 is refused here as well as 0.
        if (!(c->Motorcycle_BrokenEffect_HP_Ratio > 0.f && c->Motorcycle_BrokenEffect_HP_Ratio < 1.f))
            faults.At(c->kName, c->key, "Motorcycle_BrokenEffect_HP_Ratio")
                << c->Motorcycle_BrokenEffect_HP_Ratio << " is no share of the hit points";
        // This length and the weapon one below are the limits that the gear test holds refValue
        // against.
        if (c->Motor_attribute_max <= 0.f)
            faults.At(c->kName, c->key, "Motor_attribute_max") << "the bar has no length";
        if (c->Weapon_attribute_max <= 0.f)
            faults.At(c->kName, c->key, "Weapon_attribute_max") << "the bar has no length";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ContentRules, TheChallengeHasNineLevelsAndNineRewardsEndingInAVehicle) {
    Faults faults;
    for (ActivityChallengeTemplate* challenge : ActivityChallengeTemplate::Lis()) {
        const auto& rewards = challenge->rewardsList;
        // A wrong count is recorded and the checks go on, so the loops below must cope with a list
        // of any length.
        if (rewards.size() != 9)
            faults.At(challenge->kName, challenge->key, "rewards")
                << rewards.size() << " entries, the panel reads nine";
        // A challenge without a theme is passed over here. The fault is filed under the theme's
        // row, because that is where the levels are listed.
        if (challenge->theme && challenge->theme->levelList.size() != 9)
            faults.At(ThemeTemplate::kName, challenge->theme->key, "level")
                << "the challenge theme has " << challenge->theme->levelList.size() << " levels, not nine";
        // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty
        // list. With nine rewards i runs from 0 to 7, and the message counts them from 1 to 8.
        for (size_t i = 0; i + 1 < rewards.size(); ++i)
            if (rewards[i] && rewards[i]->motor)
                faults.At(ActivityChallengeRewardTemplate::kName, rewards[i]->key, "motor")
                    << "stage reward " << i + 1 << " pays gems only; its vehicle is never given";
        // The last entry is the final prize only when the count is right, and the size test also
        // keeps index 8 inside the list.
        if (rewards.size() == 9 && rewards[8]) {
            ActivityChallengeRewardTemplate* prize = rewards[8];
            if (!prize->motor)
                faults.At(prize->kName, prize->key, "motor") << "the final prize names no vehicle";
            else if (prize->motor->thumbnail.empty())
                faults.At(MotorcycleTemplate::kName, prize->motor->key, "thumbnail")
                    << "the challenge prize has no thumbnail for the challenge bar";
            // The final prize needs gems beside its vehicle, since a player who has the vehicle
            // already is paid in gems.
            if (prize->gemReward < 1)
                faults.At(prize->kName, prize->key, "gemReward")
                    << "pays nothing to a player who owns the vehicle";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ContentRules, TheNewYearEventPlaysBeastLevelsAndCanBeDrawn) {
    Faults faults;
    for (NewyearLotteryTemplate* event : NewyearLotteryTemplate::Lis()) {
        if (event->challengeCooldown <= 0)
            faults.At(event->kName, event->key, "challengeCooldown") << "attempts never recover";
        if (event->maxChallengeTimes < 1)
            faults.At(event->kName, event->key, "maxChallengeTimes") << "no attempts";
        if (event->lotteryTimes < 1)
            faults.At(event->kName, event->key, "lotteryTimes") << "the big prize is never certain";
        if (event->gemReward < 1)
            faults.At(event->kName, event->key, "gemReward")
                << "pays nothing to a player who owns the vehicle";
        for (NewyearLotteryRewardTemplate* prize : event->smallRewardsList) {
            if (!prize) continue;
            if (!IsMember(prize->type)) faults.At(prize->kName, prize->key, "type") << "names no currency";
            if (prize->count < 1) faults.At(prize->kName, prize->key, "count") << "pays " << prize->count;
        }
        // A missing theme is already reported by LevelsAndBossesAreComplete, so it is only skipped
        // here to keep the level loop from reading through null.
        if (!event->theme) continue;
        for (LevelTemplate* level : event->theme->levelList) {
            if (!level) continue;
            // The New-Year race ends on the boss's death, and its reports read the boss's hit points.
            if (level->type != LevelType::boss)
                faults.At(level->kName, level->key, "type")
                    << "New-Year level (theme '" << event->theme->key << "') is not a boss level";
            // A level with no bosses passes this loop without a fault; for a boss level the empty
            // list is caught by LevelsAndBossesAreComplete.
            for (BossTemplate* boss : level->bossList)
                if (boss && boss->type != BossType::beast)
                    faults.At(level->kName, level->key, "boss")
                        << "New-Year boss '" << boss->key << "' is no beast";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ContentRules, SigninDaysFillWholePagesAndEachPaysOneThing) {
    Faults faults;
    const std::vector<SigninTemplate*> days = SigninTemplate::Lis();
    // The empty table needs its own test because 0 % 5 is 0 and would pass as whole pages. Ten
    // days fill two pages; twelve are reported. No single row is to blame, so the fault names only
    // the table.
    if (days.empty() || days.size() % 5 != 0)
        faults.At(SigninTemplate::kName) << days.size() << " days, the calendar shows pages of five";
    // Each comparison counts as 0 or 1, so the sum is the number of rewards set. A day with 100
    // coins and a weapon gives 2, and its weapon would be lost; a count of 0 or less is treated as
    // not set.
    for (SigninTemplate* day : days) {
        // Coins, else gems, else the weapon, else the vehicle: whatever else the row sets is never paid.
        const int kinds = (day->coinRewardCount >= 1) + (day->gemRewardCount >= 1) +
                          (day->weaponReward != nullptr) + (day->motorReward != nullptr);
        if (kinds == 0)
            faults.At(day->kName, day->key)
                << "pays nothing, so the calendar falls through to a vehicle it has not got";
        if (kinds > 1)
            faults.At(day->kName, day->key)
                << "sets " << kinds << " rewards, only the first by precedence pays";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ContentRules, DailyTasksCanBeDealtAndCompleted) {
    Faults faults;
    const std::vector<TaskTemplate*> tasks = TaskTemplate::Lis();
    // Another fault of the table as a whole, so it carries no row key. The rows that do exist are
    // still checked afterwards.
    if (tasks.size() < 3) faults.At(TaskTemplate::kName) << tasks.size() << " tasks, a day deals three";
    for (TaskTemplate* task : tasks) {
        if (!IsMember(task->type)) faults.At(task->kName, task->key, "type") << "names nothing to count";
        if (task->value < 1)
            faults.At(task->kName, task->key, "value") << "target " << task->value << " never completes";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ContentRules, TheExchangeAsksAPriceForWhatItGives) {
    Faults faults;
    // All six amounts must be at least 1, whichever offer they belong to. A row with two zero
    // cells gives two faults, each naming its own column.
    for (ActivityExchangeTemplate* e : ActivityExchangeTemplate::Lis())
        for (auto [column, value] : Named{{"weaponPrice", e->weaponPrice},
                                          {"weaponPrice02", e->weaponPrice02},
                                          {"coinPrice", e->coinPrice},
                                          {"gemPrice", e->gemPrice},
                                          {"coinReward", e->coinReward},
                                          {"gemReward", e->gemReward}})
            if (value < 1)
                faults.At(e->kName, e->key, column) << value << ": the offer asks or gives nothing";
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
