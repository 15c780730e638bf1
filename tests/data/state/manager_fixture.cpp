/*
 * Writes the small tables that the manager tests play on and starts the game over them. Helper
 * functions turn number ranges and short gear descriptions into row text, and SetUp puts those
 * texts over the base fixture's tables, with keys in one table naming rows of another. SetUp
 * leaves the game unstarted, so a test can seed the store before it calls Init. Relaunch repeats
 * the start on the same store, which is how a test sees what was really kept.
 */
#include "data/state/manager_fixture.h"

#include <fstream>

#include "core/resources_manager.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/quality_template.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_template.h"

namespace statetest {

namespace {

// Both ends are included: Keys("ma", 1, 5) gives "ma1,ma2,ma3,ma4,ma5". The separator goes in
// front of each key but the first, so nothing trails, and a range with from above to gives an
// empty string.
std::string Keys(const std::string& prefix, int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i)
        out += (out.empty() ? "" : ",") + prefix + std::to_string(i);
    return out;
}

// "from,from+1,...,to".
std::string Levels(int from, int to) {
    return Keys("", from, to);
}

// Builds five rows whose keys are the prefix and the level, with values growing in step: "ma3" has
// refValue 30 and costs 300 coins. GearRows lists the same five keys, so a change of the count
// here must be made there too.
template <class Attribute>
std::string Attributes(const std::string& prefix) {
    std::vector<std::string> rows;
    for (int level = 1; level <= 5; ++level)
        rows.push_back(Named<Attribute>(
            prefix + std::to_string(level),
            {{"refValue", std::to_string(10 * level)}, {"upgradeCoinCost", std::to_string(100 * level)}}));
    return Rows(rows);
}

// The defaults describe a free item that needs no unlocking. SetUp fills the fields by position,
// so their order matters: {"m5", 300, 0, false, 10} is 300 gems, no ads, not event-only, unlock
// level 10.
struct Gear {
    std::string key;
    int gems = 0;
    int ads = 0;
    bool eventOnly = false;
    int unlockLevel = 0;
};

// Keeps the order of the list. All items of one kind share the same attribute rows, so their
// upgrade costs are equal, and each name is "@" plus the key, to be looked up in StringTemplate.
template <class Row>
std::string GearRows(const std::vector<Gear>& gear, const std::string& attributePrefix) {
    std::vector<std::string> rows;
    for (const Gear& g : gear)
        rows.push_back(Named<Row>(g.key, {{"name", "@" + g.key},
                                          {"quality", "q1"},
                                          {"activityGet", g.eventOnly ? "true" : "false"},
                                          {"unlockLevel", std::to_string(g.unlockLevel)},
                                          {"getGemPrice", std::to_string(g.gems)},
                                          {"getAdsTimes", std::to_string(g.ads)},
                                          {"attribute", Keys(attributePrefix, 1, 5)}}));
    return Rows(rows);
}

}  // namespace

// The base tables go first because Put replaces a table of the same name; run later, PutTables
// would bring back its own MainTemplate over the one written here.
void ManagerTest::SetUp() {
    StateTest::SetUp();
    PutTables();
    Put("QualityTemplate", Named<QualityTemplate>("q1", {{"level", "1"}}));
    Put("MotorcycleAttributeTemplate", Attributes<MotorcycleAttributeTemplate>("ma"));
    Put("WeaponAttributeTemplate", Attributes<WeaponAttributeTemplate>("wa"));
    Put("MotorcycleTemplate",
        GearRows<MotorcycleTemplate>(
            {{"m1"}, {"m2", 100, 3}, {"m3", 200, 5}, {"m4", 50, 2, true}, {"m5", 300, 0, false, 10}}, "ma"));
    Put("WeaponTemplate",
        GearRows<WeaponTemplate>({{"w1"}, {"w2", 100, 3}, {"w3", 40, 1, true}, {"w4", 0, 4}, {"wt", 100, 2}},
                                 "wa"));

    std::vector<std::string> levels;
    // Only the keys matter, so the other cells stay empty. The themes below divide 101 to 120
    // among the campaign and give 201 to 209 to the challenge; a level added to a theme needs its
    // row here.
    for (int i = 101; i <= 120; ++i)
        levels.push_back(Named<LevelTemplate>(std::to_string(i), {}));
    for (int i = 201; i <= 209; ++i)
        levels.push_back(Named<LevelTemplate>(std::to_string(i), {}));
    Put("LevelTemplate", Rows(levels));
    // The fog cells of "tb" lie outside 0 to 255, and the result tells wrapping from clamping: cut
    // to a byte, 511, -1 and 256 become 255, 255 and 0, but clamped they become 255, 0 and 255.
    Put("ThemeTemplate",
        Rows({Named<ThemeTemplate>("ta", {{"skybox", "Materials/Skybox/test_sky"},
                                          {"fogR", "255"},
                                          {"fogG", "128"},
                                          {"fogB", "0"},
                                          {"level", Levels(101, 105)}}),
              Named<ThemeTemplate>("tb", {{"skybox", "Materials/Skybox/not_painted_yet"},
                                          {"fogR", "511"},
                                          {"fogG", "-1"},
                                          {"fogB", "256"},
                                          {"level", Levels(106, 115)}}),
              Named<ThemeTemplate>("tc", {{"level", Levels(116, 120)}}),
              Named<ThemeTemplate>("tch", {{"level", Levels(201, 209)}}), Named<ThemeTemplate>("te", {})}));
    // Order differs as well as content: for iOS_oversea "tc" stands before "ta", so levels 116 to
    // 120 are listed ahead of 101 to 105.
    Put("ThemeListTemplate", Rows({Named<ThemeListTemplate>("tl", {{"iOS_inland", "tc"},
                                                                   {"iOS_oversea", "tc,ta"},
                                                                   {"Android_inland", "ta,tb,tc"},
                                                                   {"Android_oversea", "ta,tb,tc"}}),
                                   Named<ThemeListTemplate>("tle", {{"iOS_inland", "te"},
                                                                    {"iOS_oversea", "te"},
                                                                    {"Android_inland", "te"},
                                                                    {"Android_oversea", "te"}})}));
    Put("ActivityChallengeTemplate", Rows({Named<ActivityChallengeTemplate>("ac", {{"theme", "tch"}}),
                                           Named<ActivityChallengeTemplate>("ace", {{"theme", "te"}})}));
    // "1001" has to stay first, because the first row is the fallback when the platform's key
    // finds none. A test gets the row "empty" only by asking for its key.
    Put("MainTemplate", Rows({Named<MainTemplate>("1001", {{"newyearLottery", "n1"},
                                                           {"constant", "c1"},
                                                           {"themes", "tl"},
                                                           {"activityChallenge", "ac"},
                                                           {"TrialWeapon", "w2,wt,w3"},
                                                           {"Shop_Weapon", "w1,w2,w3,w4"},
                                                           {"Shop_Motorcycle", "m1,m2,m3,m4,m5"}}),
                              Named<MainTemplate>("empty", {{"newyearLottery", "n1"},
                                                            {"constant", "c1"},
                                                            {"themes", "tle"},
                                                            {"activityChallenge", "ace"},
                                                            {"Shop_Weapon", "w1"},
                                                            {"Shop_Motorcycle", "m1"}})}));
    Put("StringTemplate", Rows({Cells({"@2013", "MAX"}), Cells({"@2014", "Lv.{0}"}), Cells({"@m2", "Hornet"}),
                                Cells({"@w2", "Bat"})}));
    // An output stream does not create folders; without this line the material would silently not
    // be written.
    std::filesystem::create_directories(dir / "Materials/Skybox");
    std::ofstream(dir / "Materials/Skybox/test_sky.mat") << R"({"shader": "Skybox/Gradient"})";
}

void ManagerTest::TearDown() {
    StateTest::TearDown();
}

// The services must be set before GameManager::Init, which already works with them. Passing the
// bridge lets a test choose the channel and see the values handed to native code.
void ManagerTest::Init() {
    GameManager::SetServices({kv.get(), &clock, &engine, &bridge, &reports, &random});
    GameManager::Init();
}

// Counts exact tag matches at Error level; warnings and longer tags that merely contain the text
// are left out.
size_t ManagerTest::Errors(std::string_view tag) const {
    size_t n = 0;
    for (const engine::LogRecord& r : log.records())
        n += r.level == engine::LogLevel::Error && r.tag == tag;
    return n;
}

// Manager pointers fetched before this call belong to the earlier run and must be fetched again.
void ManagerTest::Relaunch() {
    Restart();
    Init();
}

}  // namespace statetest
