// Every table's columns, on one fixture row each: the cells listed here in their order with their kind
// and name, against the table's descriptors, and every field read from its own cell. Every value is
// distinct from its neighbours', so a column shifted by one shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/tables/activity_challenge_reward_template.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/activity_exchange_template.h"
#include "data/tables/ai_template.h"
#include "data/tables/boss_attribute_template.h"
#include "data/tables/boss_template.h"
#include "data/tables/comb_kill_template.h"
#include "data/tables/constant_template.h"
#include "data/tables/hat_template.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/message_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_reward_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "data/tables/quality_template.h"
#include "data/tables/signin_template.h"
#include "data/tables/sound_template.h"
#include "data/tables/string_template.h"
#include "data/tables/suit_template.h"
#include "data/tables/table_registry.h"
#include "data/tables/tables_fixture.h"
#include "data/tables/task_template.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/urgent_task_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_motion_template.h"
#include "data/tables/weapon_template.h"

using namespace tablestest;
using tables::CellKind;

namespace {

// Holds one fixture row for each table as data and checks two things against it: that the column
// descriptors list the same names and kinds in the same order, and that fields read their own
// cells. The parameterised test puts every table's row first, because rows refer to each other by
// key, then compares the descriptors of one table and runs that table's check. Cases() is the
// shared list, indexed by the test parameter. A separate test holds the list to the registry's
// order. The one-letter constants only shorten the listing.
constexpr CellKind T = CellKind::Text, I = CellKind::Int, F = CellKind::Float, B = CellKind::Bool,
                   E = CellKind::Enum, R = CellKind::Reference, S = CellKind::Skipped;

// One cell as the fixture writes it and as the descriptor should describe it. A reference cell
// holds keys separated by commas, so "su1,su1" is a list of two.
struct CellSpec {
    CellKind kind;
    std::string column;  // empty for a skipped cell
    std::string text;
};

// Everything the test needs for one table. The written row has the key as cell 0 and the listed
// cells from 1 on, which is the numbering the failure messages use.
struct TableCase {
    std::string table;
    std::string key;
    // Leaves out the key, as the descriptors do, so index i here is cell i + 1 of the row.
    std::vector<CellSpec> cells;
    // Runs only after all fixture rows are put. It returns void, which the ASSERT_ macros need in
    // order to leave early.
    std::function<void()> check;
};

// The fixture row of a table, checked to exist.
template <class Table>
Table* Fixture(const char* key) {
    // A missing row is reported here but null is still returned, so a caller must ASSERT before it
    // reads a field. Callers that merely compare pointers need no guard: even if both sides were
    // null, the failure is already recorded.
    Table* row = Table::Tem(key);
    EXPECT_NE(row, nullptr) << Table::kName << " '" << key << "'";
    return row;
}

template <class Table>
std::vector<Table*> Times(Table* row, size_t n) {
    // Repeated keys resolve to the same row object, so the expected list is one pointer n times:
    // Times(we, 2) for "we1,we1".
    return std::vector<Table*>(n, row);
}

// Built on the first call and shared afterwards. A function static is ready whenever it is asked
// for, also when the test names are generated before any test runs, which a namespace variable in
// another order of initialisation would not promise.
const std::vector<TableCase>& Cases() {
    // The values encode the cell number: in cell n an int is 100 + n, a float is n + 0.5, and a
    // text usually repeats its column name. So in AITemplate cell 7 is 7.5 and cell 8 is 108, and
    // a wrong value tells which cell was read. A new column in the middle means renumbering the
    // cells after it, here and in the check.
    static const std::vector<TableCase> cases = {
        {"ActivityChallengeRewardTemplate",
         "acr1",
         {{R, "motor", "mo1"}, {I, "gemReward", "102"}},
         [] {
             auto* r = Fixture<ActivityChallengeRewardTemplate>("acr1");
             ASSERT_TRUE(r);
             // Comparing pointers shows that the reference resolved to the very row object a
             // direct lookup gives, not to a copy. MotorcycleTemplate comes later in the load
             // order, so resolving must not depend on the target standing earlier.
             EXPECT_EQ(r->motor, Fixture<MotorcycleTemplate>("mo1"));
             // A reference column can fill a single pointer and a List vector; with one key the
             // list holds just that pointer.
             EXPECT_EQ(r->motorList, Times(r->motor, 1));
             EXPECT_EQ(r->gemReward, 102);
         }},
        {"ActivityChallengeTemplate",
         "ac1",
         {{R, "rewards", "acr1,acr1"}, {R, "theme", "th1"}},
         [] {
             auto* r = Fixture<ActivityChallengeTemplate>("ac1");
             ASSERT_TRUE(r);
             // Duplicates are kept: "acr1,acr1" gives two entries, not one.
             EXPECT_EQ(r->rewardsList, Times(Fixture<ActivityChallengeRewardTemplate>("acr1"), 2));
             EXPECT_EQ(r->theme, Fixture<ThemeTemplate>("th1"));
         }},
        {"ActivityExchangeTemplate",
         "ae1",
         {{R, "weapon", "we1"},
          {I, "weaponPrice", "102"},
          {R, "weapon02", "we1,we1"},
          {I, "weaponPrice02", "104"},
          {I, "coinReward", "105"},
          {I, "coinPrice", "106"},
          {I, "gemReward", "107"},
          {I, "gemPrice", "108"}},
         [] {
             auto* r = Fixture<ActivityExchangeTemplate>("ae1");
             ASSERT_TRUE(r);
             auto* we = Fixture<WeaponTemplate>("we1");
             EXPECT_EQ(r->weaponList, Times(we, 1));
             EXPECT_EQ(r->weapon02List, Times(we, 2));
             // The single pointer is filled also when the cell holds more than one key.
             EXPECT_EQ(r->weapon02, we);
             EXPECT_EQ(r->weaponPrice, 102);
             EXPECT_EQ(r->weaponPrice02, 104);
             EXPECT_EQ(r->coinReward, 105);
             EXPECT_EQ(r->coinPrice, 106);
             EXPECT_EQ(r->gemReward, 107);
             EXPECT_EQ(r->gemPrice, 108);
         }},
        {"AITemplate",
         "ai1",
         {{T, "name", "name"},
          {R, "motor", "mo1,mo1"},
          {I, "motorLevel", "103"},
          {R, "weapon", "we1"},
          {I, "weaponLevel", "105"},
          {R, "hat", "1002,1002,1002"},
          {F, "waitingDistance", "7.5"},
          {I, "hurtToBeatBack", "108"},
          {I, "attackPossibility", "109"},
          {F, "radarCastDistance", "10.5"},
          {F, "speedScale", "11.5"},
          {F, "idlingScale", "12.5"},
          {F, "sprintScale", "13.5"},
          {F, "pursuitWidth", "14.5"},
          {F, "pursuitDistance", "15.5"}},
         [] {
             auto* r = Fixture<AITemplate>("ai1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->name, "name");
             // The three reference columns repeat their key 2, 1 and 3 times, so the list lengths
             // are checked along with the targets.
             EXPECT_EQ(r->motorList, Times(Fixture<MotorcycleTemplate>("mo1"), 2));
             EXPECT_EQ(r->motorLevel, 103);
             EXPECT_EQ(r->weaponList, Times(Fixture<WeaponTemplate>("we1"), 1));
             EXPECT_EQ(r->weaponLevel, 105);
             EXPECT_EQ(r->hatList, Times(Fixture<HatTemplate>("1002"), 3));
             EXPECT_FLOAT_EQ(r->waitingDistance, 7.5f);
             EXPECT_EQ(r->hurtToBeatBack, 108);
             EXPECT_EQ(r->attackPossibility, 109);
             EXPECT_FLOAT_EQ(r->radarCastDistance, 10.5f);
             EXPECT_FLOAT_EQ(r->speedScale, 11.5f);
             EXPECT_FLOAT_EQ(r->idlingScale, 12.5f);
             EXPECT_FLOAT_EQ(r->sprintScale, 13.5f);
             EXPECT_FLOAT_EQ(r->pursuitWidth, 14.5f);
             EXPECT_FLOAT_EQ(r->pursuitDistance, 15.5f);
         }},
        {"BossAttributeTemplate",
         "ba1",
         {{T, "triggerEffect", "triggerEffect"},
          {I, "ATK", "102"},
          {F, "attackCD", "3.5"},
          {I, "attackMinComb", "104"},
          {I, "attackMaxComb", "105"},
          {F, "attackCombInterval", "6.5"},
          {F, "generateRocketInterval", "7.5"},
          {F, "keepDistance", "8.5"}},
         [] {
             auto* r = Fixture<BossAttributeTemplate>("ba1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->triggerEffect, "triggerEffect");
             EXPECT_EQ(r->ATK, 102);
             EXPECT_FLOAT_EQ(r->attackCD, 3.5f);
             // Neighbouring ints differ by one, 104 and 105, so exchanging the minimum and the
             // maximum would fail both lines.
             EXPECT_EQ(r->attackMinComb, 104);
             EXPECT_EQ(r->attackMaxComb, 105);
             EXPECT_FLOAT_EQ(r->attackCombInterval, 6.5f);
             EXPECT_FLOAT_EQ(r->generateRocketInterval, 7.5f);
             EXPECT_FLOAT_EQ(r->keepDistance, 8.5f);
         }},
        {"BossTemplate",
         "bo1",
         {{E, "type", "copter"},
          {T, "modelPath", "modelPath"},
          {F, "driveHeight", "3.5"},
          {F, "halfRoadWidth", "4.5"},
          {I, "maxHP", "105"},
          {R, "attribute", "ba1,ba1"}},
         [] {
             auto* r = Fixture<BossTemplate>("bo1");
             ASSERT_TRUE(r);
             // The cell holds the member's name as text; "copter" must come out as the enumerator
             // of that name.
             EXPECT_EQ(r->type, BossType::copter);
             EXPECT_EQ(r->modelPath, "modelPath");
             EXPECT_FLOAT_EQ(r->driveHeight, 3.5f);
             EXPECT_FLOAT_EQ(r->halfRoadWidth, 4.5f);
             EXPECT_EQ(r->maxHP, 105);
             EXPECT_EQ(r->attributeList, Times(Fixture<BossAttributeTemplate>("ba1"), 2));
         }},
        {"CombKillTemplate",
         "ck1",
         {{T, "icon", "icon"}, {T, "numbericon", "numbericon"}, {T, "soundKey", "soundKey"}},
         [] {
             // This table is read through its list. One row was put, so the size must be exactly
             // 1, and the ASSERT keeps the index below valid.
             ASSERT_EQ(CombKillTemplate::Lis().size(), 1u);
             auto* r = CombKillTemplate::Lis()[0];
             // The key is cell 0 and has no entry among the cells above, so it is compared
             // separately.
             EXPECT_EQ(r->key, "ck1");
             EXPECT_EQ(r->icon, "icon");
             EXPECT_EQ(r->numbericon, "numbericon");
             EXPECT_EQ(r->soundKey, "soundKey");
         }},
        {"ConstantTemplate",
         "co1",
         {{I, "initialGem", "101"},
          {I, "initialCoin", "102"},
          {I, "authenticationGem", "103"},
          {I, "Home_Shield_OpenLevel", "104"},
          {I, "Home_AttributePanel_OpenLevel", "105"},
          {I, "Home_Weapon_OpenLevel", "106"},
          {I, "Home_Motor_OpenLevel", "107"},
          {I, "Home_Task_OpenLevel", "108"},
          {I, "Home_Signin_OpenLevel", "109"},
          {I, "Home_Exchange_OpenLevel", "110"},
          {I, "Home_Challenge_OpenLevel", "111"},
          {I, "Home_Newyear_OpenLevel", "112"},
          {S, "", "113"},
          {F, "Motorcycle_BrokenEffect_HP_Ratio", "14.5"},
          {F, "Pursuit_Range", "15.5"},
          {I, "DefeatPlayerCoinReward", "116"},
          {I, "BulletTime_GemReward", "117"},
          {F, "BulletTime_duration", "18.5"},
          {F, "BulletTime_timeScale", "19.5"},
          {F, "Sensitivity_min", "20.5"},
          {F, "Sensitivity_max", "21.5"},
          {F, "Motor_attribute_max", "22.5"},
          {F, "Weapon_attribute_max", "23.5"}},
         [] {
             auto* r = Fixture<ConstantTemplate>("co1");
             ASSERT_TRUE(r);
             // The first twelve cells are consecutive ints, gathered in column order so that one
             // loop can compare them. The order of this array matters: a field moved here without
             // its cell breaks the expected 101 + i.
             const int ints[] = {r->initialGem,
                                 r->initialCoin,
                                 r->authenticationGem,
                                 r->Home_Shield_OpenLevel,
                                 r->Home_AttributePanel_OpenLevel,
                                 r->Home_Weapon_OpenLevel,
                                 r->Home_Motor_OpenLevel,
                                 r->Home_Task_OpenLevel,
                                 r->Home_Signin_OpenLevel,
                                 r->Home_Exchange_OpenLevel,
                                 r->Home_Challenge_OpenLevel,
                                 r->Home_Newyear_OpenLevel};
             // i = 0 expects 101 and i = 11 expects 112; the message turns the index back into the
             // cell number. The bound must follow the length of the array.
             for (int i = 0; i < 12; ++i)
                 EXPECT_EQ(ints[i], 101 + i) << "cell " << i + 1;
             // Cell 13 is skipped and has no field, yet it still takes up a position: this field
             // must read 14.5 from cell 14, not the 113 before it.
             EXPECT_FLOAT_EQ(r->Motorcycle_BrokenEffect_HP_Ratio, 14.5f);
             EXPECT_FLOAT_EQ(r->Pursuit_Range, 15.5f);
             EXPECT_EQ(r->DefeatPlayerCoinReward, 116);
             EXPECT_EQ(r->BulletTime_GemReward, 117);
             EXPECT_FLOAT_EQ(r->BulletTime_duration, 18.5f);
             EXPECT_FLOAT_EQ(r->BulletTime_timeScale, 19.5f);
             EXPECT_FLOAT_EQ(r->Sensitivity_min, 20.5f);
             EXPECT_FLOAT_EQ(r->Sensitivity_max, 21.5f);
             EXPECT_FLOAT_EQ(r->Motor_attribute_max, 22.5f);
             EXPECT_FLOAT_EQ(r->Weapon_attribute_max, 23.5f);
         }},
        {"HatTemplate",
         "1002",
         {{T, "modelPath", "modelPath"}},
         [] {
             auto* r = Fixture<HatTemplate>("1002");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->modelPath, "modelPath");
         }},
        {"LevelTemplate",
         "le1",
         {{E, "type", "normal"},
          {E, "recommend", "motor"},
          {I, "gemReward", "103"},
          {T, "tips", "tips"},
          {R, "urgentTask", "ur1,ur1"},
          {T, "curvedMap", "curvedMap"},
          {T, "resPath", "resPath"},
          {R, "ai", "ai1,ai1,ai1"},
          {R, "boss", "bo1"}},
         [] {
             auto* r = Fixture<LevelTemplate>("le1");
             ASSERT_TRUE(r);
             // Both enum cells are parsed against their own enumeration: "normal" as a LevelType,
             // "motor" as a RecommendType.
             EXPECT_EQ(r->type, LevelType::normal);
             EXPECT_EQ(r->recommend, RecommendType::motor);
             EXPECT_EQ(r->gemReward, 103);
             EXPECT_EQ(r->tips, "tips");
             EXPECT_EQ(r->urgentTaskList, Times(Fixture<UrgentTaskTemplate>("ur1"), 2));
             EXPECT_EQ(r->curvedMap, "curvedMap");
             EXPECT_EQ(r->resPath, "resPath");
             EXPECT_EQ(r->aiList, Times(Fixture<AITemplate>("ai1"), 3));
             EXPECT_EQ(r->bossList, Times(Fixture<BossTemplate>("bo1"), 1));
         }},
        {"MainTemplate",
         "1001",
         {{R, "newyearLottery", "ny1"},
          {R, "constant", "co1"},
          {R, "themes", "tl1"},
          {R, "activityChallenge", "ac1"},
          {R, "activityExchange", "ae1"},
          {R, "TrialWeapon", "we1"},
          {R, "Shop_Weapon", "we1,we1"},
          {R, "Shop_Motorcycle", "mo1,mo1,mo1"}},
         [] {
             // Goes through the edition key rather than Tem. With a single row the first-row
             // fallback would return the same one, so the choice between rows is left to the main
             // row test; here only the columns count.
             auto* r = MainTemplate::ActiveRow("1001");
             ASSERT_TRUE(r);
             // Every cell of this row is a reference, and its targets refer on to further tables,
             // so the rows of many other tables must be in place.
             EXPECT_EQ(r->newyearLottery, Fixture<NewyearLotteryTemplate>("ny1"));
             EXPECT_EQ(r->constant, Fixture<ConstantTemplate>("co1"));
             EXPECT_EQ(r->themes, Fixture<ThemeListTemplate>("tl1"));
             EXPECT_EQ(r->activityChallenge, Fixture<ActivityChallengeTemplate>("ac1"));
             EXPECT_EQ(r->activityExchange, Fixture<ActivityExchangeTemplate>("ae1"));
             // Two columns refer to this same weapon; only the repeat count, 1 against 2,
             // separates their values.
             auto* we = Fixture<WeaponTemplate>("we1");
             EXPECT_EQ(r->TrialWeaponList, Times(we, 1));
             EXPECT_EQ(r->Shop_WeaponList, Times(we, 2));
             EXPECT_EQ(r->Shop_MotorcycleList, Times(Fixture<MotorcycleTemplate>("mo1"), 3));
         }},
        {"MessageTemplate",
         "notify:nextday",
         {{T, "text", "@15001"}},
         [] {
             auto* r = Fixture<MessageTemplate>("notify:nextday");
             ASSERT_TRUE(r);
             // The text is kept as written: "@15001" is not replaced by the StringTemplate row
             // with that key, though the fixture set has one.
             EXPECT_EQ(r->text, "@15001");
         }},
        {"MotorcycleAttributeTemplate",
         "ma1",
         {{I, "refValue", "101"},
          {I, "upgradeCoinCost", "102"},
          {F, "feverDuration", "3.5"},
          {I, "maxHP", "104"},
          {F, "mcf_max_motorTorque", "5.5"},
          {F, "mcf_max_rpm", "6.5"},
          {F, "mcf_accelerate_max_motorTorque", "7.5"},
          {F, "mcf_accelerate_max_rpm", "8.5"},
          {F, "mcf_accelerate_duration", "9.5"},
          {F, "mcf_accelerate_sprintForce", "10.5"},
          {F, "mcf_jump_sprintForce", "11.5"},
          {F, "mcf_bullet_time_velocity", "12.5"},
          {F, "mcf_idle_drive_rpm", "13.5"},
          {F, "mcf_max_brakeTorque", "14.5"},
          {F, "mcf_max_yaw_angle", "15.5"},
          {F, "mcf_yaw_sensitivity", "16.5"},
          {F, "mcf_horizontal_sensitivity", "17.5"}},
         [] {
             auto* r = Fixture<MotorcycleAttributeTemplate>("ma1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->refValue, 101);
             EXPECT_EQ(r->upgradeCoinCost, 102);
             EXPECT_FLOAT_EQ(r->feverDuration, 3.5f);
             EXPECT_EQ(r->maxHP, 104);
             // Cells 5 to 17 are floats in unbroken steps of one, listed in column order for the
             // loop.
             const float floats[] = {r->mcf_max_motorTorque,
                                     r->mcf_max_rpm,
                                     r->mcf_accelerate_max_motorTorque,
                                     r->mcf_accelerate_max_rpm,
                                     r->mcf_accelerate_duration,
                                     r->mcf_accelerate_sprintForce,
                                     r->mcf_jump_sprintForce,
                                     r->mcf_bullet_time_velocity,
                                     r->mcf_idle_drive_rpm,
                                     r->mcf_max_brakeTorque,
                                     r->mcf_max_yaw_angle,
                                     r->mcf_yaw_sensitivity,
                                     r->mcf_horizontal_sensitivity};
             // i = 0 expects 5.5 and i = 12 expects 17.5. Adding the int converts it to float,
             // which is exact at this size.
             for (int i = 0; i < 13; ++i)
                 EXPECT_FLOAT_EQ(floats[i], 5.5f + i) << "cell " << i + 5;
         }},
        {"MotorcycleTemplate",
         "mo1",
         {{T, "modelPath", "modelPath"},
          {E, "type", "slide"},
          {T, "stampBrush", "stampBrush"},
          {I, "stampSize", "104"},
          {T, "animatorPath", "animatorPath"},
          {T, "playerSkin", "playerSkin"},
          {R, "playerSkinTexture", "su1,su1"},
          {B, "needHat", "true"},
          {T, "thumbnail", "thumbnail"},
          {T, "icon", "icon"},
          {T, "name", "name"},
          {R, "quality", "qu1"},
          {T, "accelerateEffect", "accelerateEffect"},
          {T, "tireTrace", "tireTrace"},
          {T, "trailEffect", "trailEffect"},
          {E, "capacity", "fever"},
          {T, "capacityIcon", "capacityIcon"},
          {F, "capacityDuration", "18.5"},
          {B, "activityGet", "true"},
          {I, "unlockLevel", "120"},
          {S, "", "121"},
          {S, "", "122"},
          {I, "getGemPrice", "123"},
          {I, "getAdsTimes", "124"},
          {R, "attribute", "ma1,ma1,ma1"}},
         [] {
             auto* r = Fixture<MotorcycleTemplate>("mo1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->modelPath, "modelPath");
             EXPECT_EQ(r->type, VehicleType::slide);
             EXPECT_EQ(r->stampBrush, "stampBrush");
             EXPECT_EQ(r->stampSize, 104);
             EXPECT_EQ(r->animatorPath, "animatorPath");
             EXPECT_EQ(r->playerSkin, "playerSkin");
             // The column name does not tell the target table: playerSkinTexture refers to
             // SuitTemplate.
             EXPECT_EQ(r->playerSkinTextureList, Times(Fixture<SuitTemplate>("su1"), 2));
             // needHat and activityGet are both true, so their values do not tell them apart; the
             // descriptor comparison in the test pins the names to cells 8 and 19.
             EXPECT_TRUE(r->needHat);
             EXPECT_EQ(r->thumbnail, "thumbnail");
             EXPECT_EQ(r->icon, "icon");
             EXPECT_EQ(r->name, "name");
             EXPECT_EQ(r->quality, Fixture<QualityTemplate>("qu1"));
             EXPECT_EQ(r->accelerateEffect, "accelerateEffect");
             EXPECT_EQ(r->tireTrace, "tireTrace");
             EXPECT_EQ(r->trailEffect, "trailEffect");
             EXPECT_EQ(r->capacity, MotorCapacity::fever);
             EXPECT_EQ(r->capacityIcon, "capacityIcon");
             EXPECT_FLOAT_EQ(r->capacityDuration, 18.5f);
             EXPECT_TRUE(r->activityGet);
             EXPECT_EQ(r->unlockLevel, 120);
             // Cells 21 and 22 are skipped, so the price must come from cell 23.
             EXPECT_EQ(r->getGemPrice, 123);
             EXPECT_EQ(r->getAdsTimes, 124);
             EXPECT_EQ(r->attributeList, Times(Fixture<MotorcycleAttributeTemplate>("ma1"), 3));
         }},
        {"NewyearLotteryRewardTemplate",
         "nr1",
         {{E, "type", "gem"}, {I, "count", "102"}},
         [] {
             auto* r = Fixture<NewyearLotteryRewardTemplate>("nr1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->type, NewyearRewardType::gem);
             EXPECT_EQ(r->count, 102);
         }},
        {"NewyearLotteryTemplate",
         "ny1",
         {{R, "smallRewards", "nr1,nr1"},
          {R, "motor", "mo1"},
          {I, "gemReward", "103"},
          {I, "maxChallengeTimes", "104"},
          {I, "challengeCooldown", "105"},
          {I, "lotteryTimes", "106"},
          {R, "theme", "th1"}},
         [] {
             auto* r = Fixture<NewyearLotteryTemplate>("ny1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->smallRewardsList, Times(Fixture<NewyearLotteryRewardTemplate>("nr1"), 2));
             EXPECT_EQ(r->motor, Fixture<MotorcycleTemplate>("mo1"));
             EXPECT_EQ(r->gemReward, 103);
             EXPECT_EQ(r->maxChallengeTimes, 104);
             EXPECT_EQ(r->challengeCooldown, 105);
             EXPECT_EQ(r->lotteryTimes, 106);
             // Other tables refer to th1 as well; each must end up with the one shared row object.
             EXPECT_EQ(r->theme, Fixture<ThemeTemplate>("th1"));
         }},
        {"QualityTemplate",
         "qu1",
         {{I, "R", "101"},
          {I, "G", "102"},
          {I, "B", "103"},
          {T, "description", "description"},
          {I, "level", "105"}},
         [] {
             auto* r = Fixture<QualityTemplate>("qu1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->R, 101);
             EXPECT_EQ(r->G, 102);
             EXPECT_EQ(r->B, 103);
             EXPECT_EQ(r->description, "description");
             EXPECT_EQ(r->level, 105);
         }},
        {"SigninTemplate",
         "si1",
         {{T, "icon", "icon"},
          {R, "weaponReward", "we1"},
          {R, "motorReward", "mo1,mo1"},
          {I, "coinRewardCount", "104"},
          {I, "gemRewardCount", "105"}},
         [] {
             // Checks both ways in: the list has the single row, and the dictionary finds it by
             // key.
             ASSERT_EQ(SigninTemplate::Lis().size(), 1u);
             auto* r = SigninTemplate::Dic().Find("si1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->icon, "icon");
             EXPECT_EQ(r->weaponReward, Fixture<WeaponTemplate>("we1"));
             EXPECT_EQ(r->motorRewardList, Times(Fixture<MotorcycleTemplate>("mo1"), 2));
             EXPECT_EQ(r->coinRewardCount, 104);
             EXPECT_EQ(r->gemRewardCount, 105);
         }},
        {"SoundTemplate",
         "1012",
         {{T, "ClipPath", "ClipPath"}, {F, "Delay", "2.5"}, {F, "volume", "3.5"}, {B, "IsLoop", "true"}},
         [] {
             auto* r = Fixture<SoundTemplate>("1012");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->ClipPath, "ClipPath");
             EXPECT_FLOAT_EQ(r->Delay, 2.5f);
             // The 3.5 marks cell 3 and must come through unclamped.
             EXPECT_FLOAT_EQ(r->volume, 3.5f);
             EXPECT_TRUE(r->IsLoop);
         }},
        {"StringTemplate",
         "@15001",
         {{T, "text", "line one\nline {0}"}},
         [] {
             auto* r = Fixture<StringTemplate>("@15001");
             ASSERT_TRUE(r);
             // The line break inside the cell must not end the row, and the {0} placeholder must
             // come through unformatted. Cells and the parser have to agree on how such a cell is
             // written.
             EXPECT_EQ(r->text, "line one\nline {0}");
         }},
        {"SuitTemplate",
         "su1",
         {{T, "texPath", "texPath"}},
         [] {
             auto* r = Fixture<SuitTemplate>("su1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->texPath, "texPath");
         }},
        {"TaskTemplate",
         "ta1",
         {{T, "description", "description"},
          {I, "gemRewardCount", "102"},
          {E, "type", "meters"},
          {I, "value", "104"}},
         [] {
             auto* r = Fixture<TaskTemplate>("ta1");
             ASSERT_TRUE(r);
             // Tem and Lis must hand out the same object, and the list must contain nothing else.
             EXPECT_EQ(TaskTemplate::Lis(), std::vector<TaskTemplate*>{r});
             EXPECT_EQ(r->description, "description");
             EXPECT_EQ(r->gemRewardCount, 102);
             EXPECT_EQ(r->type, TaskType::meters);
             EXPECT_EQ(r->value, 104);
         }},
        {"ThemeListTemplate",
         "tl1",
         {{R, "iOS_inland", "th1"},
          {R, "iOS_oversea", "th1,th1"},
          {R, "Android_inland", "th1,th1,th1"},
          {R, "Android_oversea", "th1,th1,th1,th1"}},
         [] {
             auto* r = Fixture<ThemeListTemplate>("tl1");
             ASSERT_TRUE(r);
             // All four columns refer to this one theme, so only the list lengths 1, 2, 3 and 4
             // tell their values apart. A new column of this kind needs a length of its own.
             auto* th = Fixture<ThemeTemplate>("th1");
             EXPECT_EQ(r->iOS_inlandList, Times(th, 1));
             EXPECT_EQ(r->iOS_overseaList, Times(th, 2));
             EXPECT_EQ(r->Android_inlandList, Times(th, 3));
             EXPECT_EQ(r->Android_overseaList, Times(th, 4));
         }},
        {"ThemeTemplate",
         "th1",
         {{T, "name", "name"},
          {T, "skybox", "skybox"},
          {B, "enableStamp", "true"},
          {T, "defaultTireEffect", "defaultTireEffect"},
          {I, "fogR", "105"},
          {I, "fogG", "106"},
          {I, "fogB", "107"},
          {T, "icon", "icon"},
          {R, "level", "le1,le1"}},
         [] {
             auto* r = Fixture<ThemeTemplate>("th1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->name, "name");
             EXPECT_EQ(r->skybox, "skybox");
             EXPECT_TRUE(r->enableStamp);
             EXPECT_EQ(r->defaultTireEffect, "defaultTireEffect");
             EXPECT_EQ(r->fogR, 105);
             EXPECT_EQ(r->fogG, 106);
             EXPECT_EQ(r->fogB, 107);
             EXPECT_EQ(r->icon, "icon");
             // Levels lead on to ai and boss rows, and those to motorcycles, weapons, hats and
             // boss attributes, so one theme reaches through several tables.
             EXPECT_EQ(r->levelList, Times(Fixture<LevelTemplate>("le1"), 2));
         }},
        {"UrgentTaskTemplate",
         "ur1",
         {{T, "icon", "icon"},
          {T, "description", "description"},
          {I, "gemRewardCount", "103"},
          {E, "type", "hitObstacle"},
          {I, "value", "105"}},
         [] {
             auto* r = Fixture<UrgentTaskTemplate>("ur1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->icon, "icon");
             EXPECT_EQ(r->description, "description");
             EXPECT_EQ(r->gemRewardCount, 103);
             // "hitObstacle" is parsed as an UrgentTaskType, an enumeration separate from the
             // TaskType that the similar TaskTemplate uses.
             EXPECT_EQ(r->type, UrgentTaskType::hitObstacle);
             EXPECT_EQ(r->value, 105);
         }},
        {"WeaponAttributeTemplate",
         "wa1",
         {{I, "refValue", "101"},
          {I, "upgradeCoinCost", "102"},
          {I, "ATK", "103"},
          {F, "modelScale", "4.5"},
          {F, "attackDistance", "5.5"},
          {I, "attackTimes", "106"},
          {F, "attackInterval", "7.5"}},
         [] {
             auto* r = Fixture<WeaponAttributeTemplate>("wa1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->refValue, 101);
             EXPECT_EQ(r->upgradeCoinCost, 102);
             EXPECT_EQ(r->ATK, 103);
             EXPECT_FLOAT_EQ(r->modelScale, 4.5f);
             EXPECT_FLOAT_EQ(r->attackDistance, 5.5f);
             EXPECT_EQ(r->attackTimes, 106);
             EXPECT_FLOAT_EQ(r->attackInterval, 7.5f);
         }},
        {"WeaponMotionTemplate",
         "wm1",
         {{B, "mirror", "true"}, {B, "weaponMirror", "false"}, {F, "attackTriggerDelay", "3.5"}},
         [] {
             auto* r = Fixture<WeaponMotionTemplate>("wm1");
             ASSERT_TRUE(r);
             // The two neighbouring bools have opposite values, so swapping them would fail both
             // checks.
             EXPECT_TRUE(r->mirror);
             EXPECT_FALSE(r->weaponMirror);
             EXPECT_FLOAT_EQ(r->attackTriggerDelay, 3.5f);
         }},
        {"WeaponTemplate",
         "we1",
         {{T, "name", "name"},
          {R, "quality", "qu1,qu1"},
          {B, "activityGet", "true"},
          {I, "unlockLevel", "104"},
          {S, "", "105"},
          {S, "", "106"},
          {I, "getGemPrice", "107"},
          {I, "getAdsTimes", "108"},
          {T, "modelPath", "modelPath"},
          {T, "icon", "icon"},
          {R, "sound", "1012"},
          {R, "motion", "wm1,wm1"},
          {E, "type", "stick"},
          {B, "attackMultipleTargets", "true"},
          {F, "attackBufferTime", "15.5"},
          {T, "attackEffect", "attackEffect"},
          {T, "hitEffect", "hitEffect"},
          {B, "hitEffectToHead", "false"},
          {B, "singleHand", "true"},
          {R, "attribute", "wa1,wa1,wa1"}},
         [] {
             auto* r = Fixture<WeaponTemplate>("we1");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->name, "name");
             EXPECT_EQ(r->qualityList, Times(Fixture<QualityTemplate>("qu1"), 2));
             EXPECT_TRUE(r->activityGet);
             EXPECT_EQ(r->unlockLevel, 104);
             // Cells 5 and 6 are skipped; the price must be 107 from cell 7, not 105 or 106.
             EXPECT_EQ(r->getGemPrice, 107);
             EXPECT_EQ(r->getAdsTimes, 108);
             EXPECT_EQ(r->modelPath, "modelPath");
             EXPECT_EQ(r->icon, "icon");
             // A key made of digits is still a key: the cell is looked up in SoundTemplate, not
             // read as an int.
             EXPECT_EQ(r->sound, Fixture<SoundTemplate>("1012"));
             EXPECT_EQ(r->motionList, Times(Fixture<WeaponMotionTemplate>("wm1"), 2));
             EXPECT_EQ(r->type, WeaponType::stick);
             EXPECT_TRUE(r->attackMultipleTargets);
             EXPECT_FLOAT_EQ(r->attackBufferTime, 15.5f);
             EXPECT_EQ(r->attackEffect, "attackEffect");
             EXPECT_EQ(r->hitEffect, "hitEffect");
             // False while the next cell is true, so reading one cell too far shows.
             EXPECT_FALSE(r->hitEffectToHead);
             EXPECT_TRUE(r->singleHand);
             EXPECT_EQ(r->attributeList, Times(Fixture<WeaponAttributeTemplate>("wa1"), 3));
         }},
    };
    return cases;
}

// Joins the table fixture with a test parameter, the index into Cases(). The parameter stays a
// plain number, and the case itself is fetched inside the test.
class TableColumns : public TablesTest, public ::testing::WithParamInterface<size_t> {};

// Each run compares the columns of one table against the full fixture set. Descriptors come first
// and values second: names and kinds show a changed layout, values show a field bound to the wrong
// cell.
TEST_P(TableColumns, EveryColumnReadsItsOwnCell) {
    // All tables are put, not only the one under test: ThemeTemplate needs le1, whose ai1 needs
    // mo1, we1 and 1002, and so on. Without the targets the pointer comparisons in the checks
    // would fail.
    for (const TableCase& c : Cases()) {
        // The key leads the row; the listed cells follow from position 1.
        std::vector<std::string> cells{c.key};
        for (const CellSpec& cell : c.cells)
            cells.push_back(cell.text);
        // Just one row per table, which the checks on list size rely on.
        Put(c.table, Cells(cells));
    }
    const TableCase& c = Cases()[GetParam()];

    // Found by name, so this test does not depend on the registry's order.
    const tables::TableEntry* entry = tables::FindTable(c.table);
    ASSERT_NE(entry, nullptr);
    const std::vector<tables::ColumnInfo> columns = entry->columns();
    // An ASSERT, since the loop indexes both vectors with one counter. A column added to a table
    // without a cell in its case stops here.
    ASSERT_EQ(columns.size(), c.cells.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        // Skipped columns are compared too, with an empty name and the Skipped kind at their
        // position.
        EXPECT_EQ(columns[i].name, c.cells[i].column) << "cell " << i + 1;
        EXPECT_EQ(columns[i].kind, c.cells[i].kind) << "cell " << i + 1 << " " << c.cells[i].column;
    }
    // A failed ASSERT inside the check leaves only that function, so the log is still examined
    // afterwards.
    c.check();
    // Has to come after the check, whose lookups cause the parsing; before them a bad cell would
    // not yet have been logged.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << "every cell reads, every reference resolves";
}

// Guards the completeness of the list: a table registered without a case, or standing at another
// place, fails here. The size ASSERT also keeps the index into AllTables() in range.
TEST(TableColumnsCases, CoverEveryTableInLoadOrder) {
    ASSERT_EQ(Cases().size(), tables::AllTables().size());
    for (size_t i = 0; i < Cases().size(); ++i)
        EXPECT_EQ(Cases()[i].table, tables::AllTables()[i].name);
}

// The range is half open, so 28 gives the indices 0 to 27, one for each entry in Cases(). It must
// change together with the list: if too small, the last tables go unchecked, and if too large, the
// index runs past the end of the vector.
INSTANTIATE_TEST_SUITE_P(AllTables, TableColumns, ::testing::Range<size_t>(0, 28),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // GoogleTest wants these names unique and made of letters, digits and
                             // underscores, which the table names are. A failure then shows the
                             // table instead of a number.
                             return Cases()[info.param].table;
                         });

}  // namespace
