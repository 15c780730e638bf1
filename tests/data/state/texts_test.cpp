// Composite formatting, texts by key, compact numbers and the small services built on them.
#include <gtest/gtest.h>

#include "data/state/composite_format.h"
#include "data/state/farsi_shaper.h"
#include "data/state/state_fixture.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_template.h"
#include "engine/ui/text_shaper.h"

using namespace statetest;

namespace {

TEST(CompositeFormat, PlaceholdersAndNumberFormats) {
    struct Case {
        const char* text;
        FormatArgs args;
        const char* out;
    };
    // The zeros in a pattern and the number after d set a least width in digits: -5 becomes -05 as
    // the sign is not counted, and 277777 is not cut. A # drops a digit that is not needed, so 2.0
    // gives 2 and 0.5 under #.## loses its leading zero. A result that rounds to zero loses its
    // minus sign. A positive width after the comma aligns right, a negative one left, and doubled
    // braces give single ones.
    const Case cases[] = {
        {"{0}", {7}, "7"},
        {"{0} and {1}", {"a", "b"}, "a and b"},
        {"{1}{0}{1}", {1, 2}, "212"},
        {"{0:00}:{1:00}:{2:00}", {1, 2, 34}, "01:02:34"},
        {"{0:00}", {123}, "123"},
        {"{0:00}", {-5}, "-05"},
        {"{0:d2}:{1:d2}", {3, 45}, "03:45"},
        {"{0:D3}", {-7}, "-007"},
        {"{0:d2}", {277777}, "277777"},
        {"{0:0.#}", {1.5}, "1.5"},
        {"{0:0.#}", {2.0}, "2"},
        {"{0:0.#}", {0.95}, "1"},    // 0.95 is 0.9499... in binary; read as decimal it rounds up
        {"{0:0.#}", {1.25}, "1.3"},  // half away from zero
        {"{0:0.#}", {-1.25}, "-1.3"},
        {"{0:0.#}", {-0.04}, "0"},
        {"{0:0.00}", {3.14159}, "3.14"},
        {"{0:#.##}", {0.5}, ".5"},
        {"{0:0.#}", {12}, "12"},
        {"{0:F1}", {2.25}, "2.3"},
        {"{0:f}", {2}, "2.00"},
        {"{0}", {1.5}, "1.5"},
        {"{0}", {0.1f}, "0.1"},
        {"{0:0.#}", {0.95f}, "1"},
        {"{0}", {true}, "True"},
        {"{0}%", {50}, "50%"},
        {"{{0}} is {0}", {9}, "{0} is 9"},
        {"{0,4}|{1,-3}|", {7, "x"}, "   7|x  |"},
        // Placeholders without their argument stay as written.
        {"{0} of {1}", {3}, "3 of {1}"},
        {"{1:00} left", {}, "{1:00} left"},
        {"{x} {0", {1}, "{x} {0"},
        {"plain", {1}, "plain"},
    };
    // The trace names the failing pattern, since the expectation is the same line for every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CompositeFormat(c.text, c.args), c.out);
    }
}

TEST(CompositeFormat, AnUnknownStandardFormatIsWrittenPlainlyAndLogged) {
    // Capturing starts before the calls, so their errors can be looked up afterwards.
    engine::LogCapture log;
    EXPECT_EQ(CompositeFormat("{0:Q}", {12}), "12");
    // The d format is for whole numbers; given 1.5 it falls back to the plain text in the same way
    // as an unknown letter.
    EXPECT_EQ(CompositeFormat("{0:d2}", {1.5}), "1.5");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "number format"));
}

TEST(KM, CompactNumbersNeverShowMoreThanTheTrueValue) {
    struct Case {
        int64_t n;
        const char* out;
    };
    // Below a million the digits after the tenth are cut off: 1999 gives 1.9K and 999999 gives
    // 999.9K, so it does not turn into 1000K. From a million on the tenth is rounded: 1049999
    // gives 1M and 1050000 gives 1.1M. Numbers under a thousand, negative ones included, are
    // written in full, and a tenth of zero is left out.
    const Case cases[] = {
        {0, "0"},        {999, "999"},      {-5000, "-5000"},  {1000, "1K"},       {1049, "1K"},
        {1050, "1K"},    {1149, "1.1K"},    {1150, "1.1K"},    {1200, "1.2K"},     {1949, "1.9K"},
        {1999, "1.9K"},  {2049, "2K"},      {12345, "12.3K"},  {999999, "999.9K"}, {1000000, "1M"},
        {1049999, "1M"}, {1050000, "1.1M"}, {1500000, "1.5M"}, {25000000, "25M"},  {2147483647, "2147.5M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(GameManager::KM(c.n), c.out);
    }
}

// Every test in this group starts with the tables filled and Init done; the tables go in first.
class Texts : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
        Init();
    }
};

TEST_F(Texts, TextsByKeyAreFormattedThenShaped) {
    EXPECT_EQ(GameManager::GetText("@23004"), "{0}th");  // no arguments: not formatted
    EXPECT_EQ(GameManager::GetText("@23004", {4}), "4th");
    // One argument for a text with two places: the second place stays as written, as in
    // CompositeFormat itself.
    EXPECT_EQ(GameManager::GetText("@2014", {3}), "Lv.3 of {1}");
    // The appended part is joined to the text before formatting, so both draw on one list of
    // arguments.
    EXPECT_EQ(GameManager::GetTextWithAppendText("@6002", " {0:00}:{1:00}:{2:00}", {5, 4, 3}),
              "refresh in 05:04:03");

    // The brackets make shaping visible: one pair around the whole result shows that it ran once,
    // after formatting, and that the appended part was inside.
    engine::TextShaper::Install([](std::string_view s) { return "<" + std::string(s) + ">"; });
    engine::TextShaper::SetEnabled(true);
    EXPECT_EQ(GameManager::GetText("@23004", {4}), "<4th>");
    EXPECT_EQ(GameManager::GetTextWithAppendText("@6002", " {0}", {1}), "<refresh in 1>");
}

TEST_F(Texts, TheFarsiEditionFormatsFirstThenShapes) {
    FarsiShaper::Install();
    engine::TextShaper::SetEnabled(true);
    // The number is in the text before it is joined and laid out, so it lands after the word as read.
    EXPECT_EQ(GameManager::GetText("@3006", {12}), "\uFEB3\uFEFC\uFEE1 12");
    // Text with no Farsi letters in it comes through the installed shaper unchanged.
    EXPECT_EQ(GameManager::GetText("@23004", {4}), "4th");
}

// The key takes the place of the text, and an appended part is still formatted behind it. Three
// lookups of the same key leave a single line in the log.
TEST_F(Texts, AMissingKeyReadsAsItselfAndIsLoggedOnce) {
    EXPECT_EQ(GameManager::GetText("@99999"), "@99999");
    EXPECT_EQ(GameManager::GetText("@99999", {1}), "@99999");
    EXPECT_EQ(GameManager::GetTextWithAppendText("@99999", " {0}", {2}), "@99999 2");
    size_t lines = 0;
    // The comparison adds 1 for each record that names the key in quotes.
    for (const auto& r : log.records())
        lines += r.message.find("'@99999'") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

// The index is one less than the rank shown: 3 gives 4th and 11 gives 12th.
TEST_F(Texts, RanksCountFromZero) {
    EXPECT_EQ(GameManager::GetRank(0), "1st");
    EXPECT_EQ(GameManager::GetRank(1), "2nd");
    EXPECT_EQ(GameManager::GetRank(2), "3rd");
    EXPECT_EQ(GameManager::GetRank(3), "4th");
    EXPECT_EQ(GameManager::GetRank(11), "12th");
}

// The switch falls at 00:00 on 8 October. Month and day are compared within the year, so 31
// December is still after it and 1 January is before it again.
TEST_F(Texts, TheTimeLimitChangesOnTheEighthOfOctober) {
    struct Case {
        int month, day, hour;
        const char* out;
    };
    for (const Case c : {Case{10, 7, 23, "until the seventh"}, Case{10, 8, 0, "after the seventh"},
                         Case{11, 2, 12, "after the seventh"}, Case{12, 31, 23, "after the seventh"},
                         Case{1, 1, 0, "until the seventh"}, Case{9, 30, 12, "until the seventh"}}) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day));
        clock.Set(2026, c.month, c.day, c.hour);
        EXPECT_EQ(GameManager::GetTimeLimitDescription(), c.out);
    }
}

TEST_F(Texts, RaceRewards) {
    struct Case {
        int rank, rankReward;
    };
    // The reward falls by 5 a rank from 100: rank 1 gives 95, rank 19 gives 5. From rank 20 on it
    // stays at zero and does not go negative.
    for (const Case c : {Case{0, 100}, Case{1, 95}, Case{19, 5}, Case{20, 0}, Case{25, 0}}) {
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(GameManager::GetRankRewards(c.rank), c.rankReward);
    }
    EXPECT_EQ(GameManager::GetDefeatPlayerRewards(3), 60);
    // The beaten players come first and the rank second: 60 for three players plus 95 for rank 1
    // makes 155.
    EXPECT_EQ(GameManager::GetRewards(3, 1), 155);
}

TEST_F(Texts, AttributeIndexIsThePlaceInTheTemplatesList) {
    WeaponAttributeTemplate a, b, other;
    WeaponTemplate weapon;
    weapon.attributeList = {&a, &b};
    EXPECT_EQ(GameManager::GetAttributeIndex(&weapon, &a), 0);
    EXPECT_EQ(GameManager::GetAttributeIndex(&weapon, &b), 1);
    // An attribute outside the list gives 0, the same answer as for the first one, so a 0 does not
    // tell a caller that the attribute belongs to the template.
    EXPECT_EQ(GameManager::GetAttributeIndex(&weapon, &other), 0);
    // The cast picks the weapon overload; a bare nullptr would fit the motorcycle one as well.
    EXPECT_EQ(GameManager::GetAttributeIndex(static_cast<WeaponTemplate*>(nullptr), &a), 0);
    MotorcycleAttributeTemplate m1, m2, m3;
    MotorcycleTemplate motor;
    motor.attributeList = {&m1, &m2, &m3};
    EXPECT_EQ(GameManager::GetAttributeIndex(&motor, &m3), 2);
}

TEST_F(Texts, SensitivityIsClampedOnWriteAndSpreadOverTheConstantsRange) {
    int raised = 0;
    // The event must come after the save, so a listener that reads the store finds the new factor
    // there.
    GameManager::onSensitivityChanged.Subscribe([&] {
        EXPECT_FALSE(kv->hasUnsavedChanges());
        ++raised;
    });
    // Nothing is stored yet, so this is the default, half way along the range.
    EXPECT_FLOAT_EQ(GameManager::sensitivityFactor(), 0.5f);
    EXPECT_FLOAT_EQ(GameManager::sensitivityValue(), 2.f);  // 1 + (3 - 1) x 0.5
    struct Case {
        float written, stored, value;
    };
    // Written 1.7 is stored as 1 and gives 1 + 2 x 1 = 3; -0.2 is stored as 0 and gives 1; 0.25
    // gives 1 + 2 x 0.25 = 1.5.
    for (const Case c : {Case{1.7f, 1.f, 3.f}, Case{-0.2f, 0.f, 1.f}, Case{0.25f, 0.25f, 1.5f}}) {
        SCOPED_TRACE(c.written);
        GameManager::SetSensitivityFactor(c.written);
        // The fallback of -1 lies outside the range, so a factor that was never stored cannot pass
        // for one that was.
        EXPECT_FLOAT_EQ(kv->GetFloat("SensitivityFactor", -1.f), c.stored);
        EXPECT_FLOAT_EQ(GameManager::sensitivityValue(), c.value);
    }
    EXPECT_EQ(raised, 3);
    // NaN cannot be clamped into a range, so the write is dropped and no event is raised.
    GameManager::SetSensitivityFactor(std::nanf(""));
    EXPECT_EQ(raised, 3);
    // A factor saved out of range by an older build is read as stored, and clamped where it is used.
    kv->SetFloat("SensitivityFactor", 4.f);
    EXPECT_FLOAT_EQ(GameManager::sensitivityFactor(), 4.f);
    EXPECT_FLOAT_EQ(GameManager::sensitivityValue(), 3.f);
}

TEST_F(Texts, TheNationalDayNeverEnds) {
    EXPECT_TRUE(GameManager::isInNationalDay());
    EXPECT_TRUE(GameManager::hasNationalDayActivity());
    EXPECT_EQ(GameManager::remainingNationalDayTime(), 999999999);
    // 277777 hours are 999997200 seconds, and the 2799 left over are 46 minutes and 39 seconds.
    // Hours are not folded into days, so the first part can run past two digits.
    EXPECT_EQ(GameManager::nationalDayCountdownString(), "277777:46:39");
}

TEST_F(Texts, RemoteTunablesHaveTheirDefaultsUntilTheRemoteSaysOtherwise) {
    EXPECT_FALSE(GameManager::ratingsGuide());
    EXPECT_EQ(GameManager::qqGiftpackRewardCount(), 100);
    EXPECT_EQ(GameManager::qqGiftpackMaxDisplayTimes(), 3);
    EXPECT_EQ(GameManager::attGiftpackRewardCount(), 300);
    EXPECT_EQ(GameManager::attGiftpackMaxDisplayTimes(), 3);
    EXPECT_TRUE(GameManager::attAppStoreReview());
    EXPECT_FALSE(GameManager::attInduce());
    EXPECT_EQ(GameManager::airdropRewardCount(), 60);
    EXPECT_EQ(GameManager::facebookFansRewardCount(), 300);
    EXPECT_EQ(GameManager::gameRewardGetfreeMultiple(), 4);
    EXPECT_EQ(GameManager::getfreeGemRewardMultiple(), 2);
    EXPECT_EQ(GameManager::getfreeGemRewardCount(), 50);
    EXPECT_EQ(GameManager::signinGetfreeMultiple(), 3);
    EXPECT_FALSE(GameManager::qqGiftpackEnable());
    EXPECT_FALSE(GameManager::attGiftpackEnable());
    EXPECT_FALSE(GameManager::facebookFansEnable());

    // The values are changed after Init and seen by the very next calls, so the getters ask the
    // platform each time and do not keep what they read at the start.
    platform.ints["gameRewardGetfreeMultiple"] = 6;
    platform.bools["attAppStoreReview"] = false;
    platform.strings["facebookFansUrl"] = "https://fans.example.test/page";
    platform.strings["qqGiftpackQQGroupNumber"] = "123456";
    EXPECT_EQ(GameManager::gameRewardGetfreeMultiple(), 6);
    EXPECT_FALSE(GameManager::attAppStoreReview());
    EXPECT_EQ(GameManager::facebookFansUrl(), "https://fans.example.test/page");
    EXPECT_EQ(GameManager::qqGiftpackQQGroupNumber(), "123456");
}

}  // namespace
