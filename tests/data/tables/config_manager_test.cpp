// Loading the table texts: the language choice, missing resources, once per run; the main row and the
// enumerations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/tables/comb_kill_template.h"
#include "data/tables/constant_template.h"
#include "data/tables/hat_template.h"
#include "data/tables/main_template.h"
#include "data/tables/string_template.h"
#include "data/tables/tables_fixture.h"
#include "data/tables/weapon_motion_template.h"
#include "engine/core/process_reset.h"

using namespace tablestest;

namespace {

// Drives table loading from resource texts that name themselves, so the value a lookup returns
// tells which resource was read. Texts, language provider and conversion hooks are set first; the
// first lookup or an explicit Initialize then reads the tables, and the language stays fixed until
// a restart. Other tests cover missing resources, a process without an engine, the choice of the
// main row and the numbering of the enumerations.
class TableLanguage : public TablesTest {
protected:
    // Each resource says its own name, so a lookup tells which one was read.
    void PutAllVariants() {
        for (const char* suffix : {"", "_Arabic", "_Chinese", "_ChineseTraditional", "_Farsi", "_French",
                                   "_German", "_Japanese", "_Korean", "_Portuguese", "_Russian"})
            Put(std::string("StringTemplate") + suffix,
                Cells({"@1", std::string("StringTemplate") + suffix}));
        for (const char* suffix : {"", "_Chinese", "_ChineseTraditional", "_Korean"})
            Put(std::string("CombKillTemplate") + suffix,
                Row("c1", 3, {{1, std::string("CombKillTemplate") + suffix}}));
    }
    // Says "(none)" for a missing row instead of dereferencing null. The lookup itself starts the
    // loading, so texts, provider and hooks must be in place before the first call.
    std::string StringSource() {
        return StringTemplate::Tem("@1") ? StringTemplate::Tem("@1")->text : "(none)";
    }
    std::string CombKillSource() {
        return CombKillTemplate::Lis().empty() ? "(none)" : CombKillTemplate::Lis()[0]->icon;
    }
};

TEST_F(TableLanguage, TheLanguageWordPicksTheVariantsOfBothLanguageTables) {
    PutAllVariants();
    using Rule = std::function<std::string(std::string)>;
    // The edition rule of the desktop builds that keep traditional Chinese apart.
    const Rule traditional = [](std::string w) {
        // The word arrives already folded: "chinesetraditional" from the system reaches a rule as
        // "chinese", and only the rule's answer brings the traditional variant back.
        return w == "chinese" ? std::string("chinesetraditional") : w;
    };
    struct Case {
        const char* system;  // null: no provider
        // Zero, one or several subscribers. With two, the later one's answer counts: german then
        // japanese reads the Japanese strings.
        std::vector<Rule> hook;
        const char* strings;
        const char* combKill;
    };
    // A language with no CombKillTemplate variant, such as French, expects the plain table there,
    // while a word without any variant, such as klingon, expects both plain tables.
    const Case cases[] = {
        {nullptr, {}, "StringTemplate", "CombKillTemplate"},
        {"english", {}, "StringTemplate", "CombKillTemplate"},
        {"French", {}, "StringTemplate_French", "CombKillTemplate"},
        {"chinesesimplified", {}, "StringTemplate_Chinese", "CombKillTemplate_Chinese"},
        {"chinesetraditional", {}, "StringTemplate_Chinese", "CombKillTemplate_Chinese"},
        {"chinesetraditional",
         {traditional},
         "StringTemplate_ChineseTraditional",
         "CombKillTemplate_ChineseTraditional"},
        {"english", {traditional}, "StringTemplate", "CombKillTemplate"},
        {"english",
         {[](std::string) { return std::string("farsi"); }},
         "StringTemplate_Farsi",
         "CombKillTemplate"},
        {"korean", {}, "StringTemplate_Korean", "CombKillTemplate_Korean"},
        {"arabic", {}, "StringTemplate_Arabic", "CombKillTemplate"},
        {"russian", {}, "StringTemplate_Russian", "CombKillTemplate"},
        {"klingon", {}, "StringTemplate", "CombKillTemplate"},
        {"english",
         {[](std::string) { return std::string("german"); },
          [](std::string) { return std::string("japanese"); }},
         "StringTemplate_Japanese",
         "CombKillTemplate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system ? c.system : "(no provider)");
        // Each case needs a fresh run because the language is chosen once. The resources put
        // before the loop must outlive this restart, and provider and hooks are set after it.
        Restart();
        if (c.system) ConfigManager::SetSystemLanguageProvider([s = std::string(c.system)] { return s; });
        for (const Rule& rule : c.hook)
            ConfigManager::onLanguageConvert.Subscribe(rule);
        EXPECT_EQ(StringSource(), c.strings);
        EXPECT_EQ(CombKillSource(), c.combKill);
    }
}

TEST_F(TableLanguage, TheHookSeesTheFoldedLowerCaseWordAndRunsOnce) {
    PutAllVariants();
    std::vector<std::string> seen;
    ConfigManager::SetSystemLanguageProvider([] { return std::string("ChineseTraditional"); });
    ConfigManager::onLanguageConvert.Subscribe([&](std::string w) {
        // Records each word and passes it on unchanged, so the hook does not affect the choice.
        seen.push_back(w);
        return w;
    });
    ConfigManager::Initialize();
    // Too late to matter: had the second Initialize chosen again, the French strings would be read
    // and the hook would have seen a second word.
    ConfigManager::SetSystemLanguageProvider([] { return std::string("french"); });
    ConfigManager::Initialize();
    EXPECT_EQ(StringSource(), "StringTemplate_Chinese") << "the language is fixed for the run";
    EXPECT_EQ(seen, std::vector<std::string>{"chinese"});
}

TEST_F(TableLanguage, AMissingVariantFallsBackToTheBaseTableAndLaterTablesStillLoad) {
    // Only base tables are put, so the Korean variant of either language table is absent.
    Put("StringTemplate", Cells({"@1", "StringTemplate"}));
    Put("CombKillTemplate", Row("c1", 3, {{1, "CombKillTemplate"}}));
    Put("MainTemplate", Row("1001", 8, {}));
    Put("WeaponMotionTemplate", Row("attack01", 3, {{3, "0.25"}}));
    ConfigManager::SetSystemLanguageProvider([] { return std::string("korean"); });

    EXPECT_EQ(CombKillSource(), "CombKillTemplate");
    EXPECT_EQ(StringSource(), "StringTemplate");
    // Finding rows here and below shows that the two fallbacks did not stop the load.
    EXPECT_NE(MainTemplate::Tem("1001"), nullptr);
    ASSERT_NE(WeaponMotionTemplate::Tem("attack01"), nullptr);
    EXPECT_FLOAT_EQ(WeaponMotionTemplate::Tem("attack01")->attackTriggerDelay, 0.25f);
    EXPECT_TRUE(log.Contains(
        engine::LogLevel::Warning,
        "language variant 'CombKillTemplate_Korean' is missing, reading 'CombKillTemplate' instead"));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "language variant 'StringTemplate_Korean' is missing"));
}

TEST_F(TableLanguage, AMissingTableStaysEmptyAndTheOthersLoad) {
    Put("HatTemplate", Row("1002", 1, {{1, "Hats/cap"}}));
    // An absent resource gives an empty list, and the lookup in another table after it is
    // unaffected.
    EXPECT_TRUE(ConstantTemplate::Lis().empty());
    ASSERT_NE(HatTemplate::Tem("1002"), nullptr);
    EXPECT_EQ(HatTemplate::Tem("1002")->modelPath, "Hats/cap");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "table resource 'ConstantTemplate' is missing"));
}

TEST_F(TableLanguage, AnExplicitLoadBeforeTheFirstLookupKeepsEveryText) {
    Put("HatTemplate", Row("1002", 1, {{1, "Hats/cap"}}));
    ConfigManager::Initialize();
    EXPECT_TRUE(ConfigManager::sInitialized);
    // After Initialize the text is held unparsed, exactly as it was put.
    EXPECT_EQ(HatTemplate::sCSV, Row("1002", 1, {{1, "Hats/cap"}}));
    EXPECT_FALSE(HatTemplate::sInitialized) << "parsed only at the first lookup";
    HatTemplate* hat = HatTemplate::Tem("1002");
    ASSERT_NE(hat, nullptr);
    EXPECT_TRUE(HatTemplate::sInitialized);
    // A repeated lookup must return the same row object, so pointers to rows stay usable across
    // lookups.
    EXPECT_EQ(HatTemplate::Tem("1002"), hat);
}

// Uses a plain TEST, not the fixture that puts resources. ResetProcess before, between and after
// keeps the state of one part from reaching the next part or a later test.
TEST(TableLoad, WithoutPackagedResourcesTablesAreEmptyAndSayWhy) {
    engine::LogCapture log;
    engine::ResetProcess();
    EXPECT_EQ(StringTemplate::Tem("@1"), nullptr) << "no engine at all";
    engine::ResetProcess();
    {
        // Lives only for this block; the log is checked after it is gone.
        engine::Engine bare;
        EXPECT_EQ(MainTemplate::ActiveRow("1001"), nullptr) << "an engine with no content";
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "no packaged resources attached, cannot read 'StringTemplate'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MainTemplate has no rows"));
    engine::ResetProcess();
}

using MainRow = TablesTest;

TEST_F(MainRow, TheEditionKeyPicksTheRowElseTheFirstRow) {
    // 1005 comes first although it is not the smallest key, so the fallback shows row order, not
    // key order.
    Put("MainTemplate", Rows({Row("1005", 8, {}), Row("1001", 8, {}), Row("1008", 8, {})}));
    struct Case {
        const char* key;
        const char* active;
    };
    const Case cases[] = {
        {"1001", "1001"}, {"1008", "1008"}, {"1005", "1005"}, {"9999", "1005"}, {"", "1005"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(MainTemplate::ActiveRow(c.key), nullptr);
        EXPECT_EQ(MainTemplate::ActiveRow(c.key)->key, c.active);
    }
}

// Quantity equals the number of members: VehicleType runs from horse 0 to slide 3, then Quantity
// is 4. MotorCapacity has both a member none, 2 in its order, and the separate None, -1.
TEST(TableEnums, MembersAreNumberedAlphabeticallyFromZeroWithNoneAndQuantity) {
    struct Case {
        int value;
        int expected;
    };
    const Case cases[] = {
        {int(VehicleType::None), -1},
        {int(VehicleType::horse), 0},
        {int(VehicleType::slide), 3},
        {int(VehicleType::Quantity), 4},
        {int(WeaponType::stick), 1},
        {int(WeaponType::Quantity), 2},
        {int(LevelType::normal), 2},
        {int(BossType::copter), 2},
        {int(MotorCapacity::none), 2},
        {int(MotorCapacity::None), -1},
        {int(RecommendType::weapon), 2},
        {int(TaskType::fullBloodPass), 3},
        {int(TaskType::win), 7},
        {int(TaskType::Quantity), 8},
        {int(UrgentTaskType::hitObstacle), 3},
        {int(UrgentTaskType::Quantity), 6},
        {int(NewyearRewardType::gem), 1},
        {int(NewyearRewardType::None), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].value, cases[i].expected) << "case " << i;
}

}  // namespace
