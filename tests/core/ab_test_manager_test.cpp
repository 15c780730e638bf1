// A/B groups: drawn once per app version and kept, redrawn when the stored group is outside the
// weights, weights that leave nothing to draw from, and the split of the game's weights.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ab_test_manager.h"
#include "core/archive.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/core/random.h"
#include "engine/services/device.h"
#include "engine/services/key_value_store.h"
#include "engine/services/services.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using engine::KeyValueStore;

namespace {

// Drives the static functions of ABTestManager against an in-memory archive and a scripted random
// source, so a test decides what is stored and what a draw returns, then checks the group, the key
// and the writes. The fixture plugs both in anew for its tests, because they are reached through
// static members that outlive a test. The launch test leaves the fixture and sends the group
// through the real key-value store of two engines in turn. The weights here sum to 5: draws 0 and
// 1 give group 0, and draws 2, 3 and 4 give groups 1, 2 and 3.
const std::vector<int> kGameWeights = {2, 1, 1, 1};

// Counts writes and saves, so "reads without writing" can be seen.
struct RecordingArchive : IArchive {
    std::map<std::string, int, std::less<>> values;
    int writes = 0;
    int saves = 0;
    int GetInt(std::string_view key) override {
        auto it = values.find(key);
        // An absent key reads like a stored 0; HasKey is what tells the two apart.
        return it == values.end() ? 0 : it->second;
    }
    bool GetBool(std::string_view key, bool defaultValue) override {
        // With a key present the default no longer counts: a stored 2 reads false even over a
        // default of true.
        return HasKey(key) ? GetInt(key) == 1 : defaultValue;
    }
    void SetInt(std::string_view key, int value) override {
        ++writes;
        values[std::string(key)] = value;
    }
    void SetBool(std::string_view key, bool value) override { SetInt(key, value ? 1 : 0); }
    bool HasKey(std::string_view key) override { return values.find(key) != values.end(); }
    void Save() override { ++saves; }
    void Clear() {
        // The counters go back to 0 with the values, so a case can compare them with exact
        // numbers.
        values.clear();
        writes = saves = 0;
    }
};

class ABTestTest : public testsupport::EngineTest {
protected:
    RecordingArchive archive;
    // The draw the next SetWithWeights gets; none: a draw is a test failure.
    std::optional<int> nextDraw;
    int draws = 0;
    std::vector<std::pair<int, int>> ranges;

    // The reset runs before the plugging in, so it cannot undo what is set here. The archive
    // pointer and the captured this refer to the fixture and are good only while it lives.
    void SetUp() override {
        engine::ResetProcess();
        Archive::archiveInterface = &archive;
        ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
        ABTestManager::SetRandomSource([this](int lo, int hi) {
            ++draws;
            ranges.emplace_back(lo, hi);
            EXPECT_TRUE(nextDraw.has_value()) << "no draw was expected";
            // Without a scripted draw the lowest value is returned, so the test is marked failed
            // but still runs to its end.
            return nextDraw.value_or(lo);
        });
    }
    void TearDown() override { engine::ResetProcess(); }
};

// Each row prepares the store, calls SetWithWeights once and compares group, draws, writes and
// log. With weights 2, 1, 1, 1 a draw of 3 is not below the running sums 2 and 3 but is below 4,
// which gives group 2.
TEST_F(ABTestTest, TheGroupIsDrawnByTheWeightsAndKeptUnlessTheWeightsNoLongerCoverIt) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        std::vector<int> weights;
        std::optional<int> draw;  // none: no draw may happen
        int group;
        bool written;
    };
    // For {0, 0, 5} the running sums are 0, 0, 5, so even a draw of 0 passes the two empty groups.
    // For {0, 0} no sum can exceed a draw, and the group becomes 2, one past the last index; as a
    // stored value that counts as outside again, hence the write in the row after it.
    const Case cases[] = {
        {"first launch draws and stores", std::nullopt, kGameWeights, 3, 2, true},
        {"a stored group is kept without a write", 3, kGameWeights, std::nullopt, 3, false},
        {"stored 0 is kept", 0, kGameWeights, std::nullopt, 0, false},
        {"stored 7 with four weights is redrawn", 7, kGameWeights, 0, 0, true},
        {"stored -1 is redrawn like one beyond the weights", -1, kGameWeights, 4, 3, true},
        {"{0, 0, 5}: the lowest draw gives 2", std::nullopt, {0, 0, 5}, 0, 2, true},
        {"{0, 0, 5}: the highest draw gives 2", std::nullopt, {0, 0, 5}, 4, 2, true},
        {"{0, 0}: nothing to draw from, the group is the count", std::nullopt, {0, 0}, std::nullopt, 2, true},
        {"{0, 0} with its stored 2 stays 2", 2, {0, 0}, std::nullopt, 2, true},
        {"no weights: group 0", std::nullopt, {}, std::nullopt, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        archive.Clear();
        // Emptied together with the archive, so a row does not start with what the previous one
        // left in the manager's static state.
        ABTestManager::functions.clear();
        draws = 0;
        ranges.clear();
        // Put straight into the map, not through SetInt, so the preparation does not count as a
        // write.
        if (c.stored) archive.values["abtest_v1.0.0"] = *c.stored;
        nextDraw = c.draw;

        engine::LogCapture log;
        ABTestManager::SetWithWeights(c.weights);
        // A row with nothing stored expects no warning. The valid range is 0 up to but not
        // including the number of weights, so 2 with two weights is outside.
        const bool outside = c.stored && (*c.stored < 0 || *c.stored >= static_cast<int>(c.weights.size()));
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning,
                               "abtest_v1.0.0 group " + std::to_string(c.stored.value_or(0))),
                  outside);

        EXPECT_EQ(draws, c.draw ? 1 : 0);
        if (c.draw) {
            // Both sets of weights that reach a draw, {2, 1, 1, 1} and {0, 0, 5}, sum to 5, so one
            // expected range serves all rows.
            EXPECT_EQ(ranges.at(0), std::make_pair(0, 5)) << "r is drawn from 0 <= r < the sum";
        }
        EXPECT_EQ(ABTestManager::Get(), c.group);
        EXPECT_EQ(archive.values.at("abtest_v1.0.0"), c.group);
        EXPECT_EQ(archive.writes, c.written ? 1 : 0);
        EXPECT_EQ(archive.saves, archive.writes) << "a write is saved at once";
        EXPECT_EQ(ABTestManager::abtValue(), "v1.0.0." + std::to_string(c.group));
    }
}

TEST_F(ABTestTest, EachDrawFallsOnTheFirstGroupWhoseRunningSumExceedsIt) {
    const int expected[] = {0, 0, 1, 2, 3};  // weights 2, 1, 1, 1
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        // A group left from the previous round would lie within the weights and be kept, and r
        // would never be drawn.
        archive.Clear();
        nextDraw = r;
        // The overload with a name stores under "abtest_" plus that name instead of the app
        // version.
        ABTestManager::SetWithWeights("split", kGameWeights);
        EXPECT_EQ(ABTestManager::Get("split"), expected[r]);
        EXPECT_EQ(archive.values.at("abtest_split"), expected[r]);
    }
}

TEST_F(ABTestTest, ASeededSourceSplitsNewPlayersTwoToOneToOneToOne) {
    engine::Random random(20261218);
    // Replaces the scripted source of SetUp, so nextDraw plays no part here. The lambda refers to
    // a local generator and must not be called after the test body.
    ABTestManager::SetRandomSource([&random](int lo, int hi) { return random.Range(lo, hi); });
    int counts[4] = {};
    const int players = 5000;
    for (int i = 0; i < players; ++i) {
        archive.Clear();
        ABTestManager::SetWithWeights(kGameWeights);
        const int g = ABTestManager::Get();
        // Checked before the group is used as an index, since a group equal to the number of
        // weights is a possible result and would write past counts.
        ASSERT_GE(g, 0);
        ASSERT_LT(g, 4);
        ++counts[g];
    }
    // Of 5000 players 2000 are expected in group 0 and 1000 in each other group, all within 200.
    EXPECT_NEAR(counts[0], players * 2 / 5, players / 25);
    for (int g = 1; g < 4; ++g)
        EXPECT_NEAR(counts[g], players / 5, players / 25) << "group " << g;
}

TEST_F(ABTestTest, BeforeTheDrawTheGroupReadsZero) {
    EXPECT_EQ(ABTestManager::Get(), 0);
    EXPECT_EQ(ABTestManager::Get("unknown"), 0);
    EXPECT_EQ(ABTestManager::abtValue(), "v1.0.0.0");
}

// Two launches of the same version on one data folder, the app version coming from the device.
TEST(ABTestLaunches, TheSecondLaunchReadsTheFirstLaunchsGroupWithoutDrawingOrWriting) {
    // Made outside the loop, so the second engine opens the data the first one left.
    testsupport::TempDir dir;
    int draws = 0;
    int firstGroup = -1;
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch == 0 ? "first launch" : "second launch");
        engine::ResetProcess();
        engine::Engine engine;
        engine::ServiceSettings settings;
        settings.dataDir = dir.path();
        settings.appVersion = "1.4.2";
        engine::AddServices(engine, settings);
        ABTestManager::SetRandomSource([&draws](int, int) {
            ++draws;
            // A draw of 4 is below only the last running sum, 5, which gives group 3.
            return 4;
        });
        KeyValueStore& store = *KeyValueStore::Of(engine);
        EXPECT_EQ(ABTestManager::autoName(), "v1.4.2");

        ABTestManager::SetWithWeights(kGameWeights);

        // The counter runs across both launches, so a second draw would make it 2 here.
        EXPECT_EQ(draws, 1) << "drawn once, at the first launch";
        EXPECT_FALSE(store.hasUnsavedChanges());
        if (launch == 0) firstGroup = ABTestManager::Get();
        EXPECT_EQ(firstGroup, 3);
        EXPECT_EQ(ABTestManager::Get(), firstGroup);
        EXPECT_EQ(store.GetInt("abtest_v1.4.2", -1), firstGroup);
        EXPECT_EQ(ABTestManager::abtValue(), "v1.4.2.3");
    }
    engine::ResetProcess();
}

}  // namespace
