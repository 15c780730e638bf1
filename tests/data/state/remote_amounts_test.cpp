// Remote values the game grants or spends are checked where they are read: one below its floor or
// absurdly large is a broken configuration, and the default stands in for it with a warning line. A
// negative cost would pay for starting, a negative gift would take gems away.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "data/state/challenge_manager.h"
#include "data/state/state_fixture.h"

using namespace statetest;

namespace {

class RemoteAmounts : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        PutTables();
        Init();
    }
};

TEST_F(RemoteAmounts, OutsideTheirRangeTheDefaultStandsInWithAWarning) {
    struct Getter {
        const char* key;
        int (*read)();
        int fallback;
        int floor;
    };
    const Getter getters[] = {
        {"challengeCost", [] { return ChallengeManager::cost(); }, 3, 0},
        {"attGiftpackRewardCount", [] { return GameManager::attGiftpackRewardCount(); }, 300, 0},
        {"facebookFansRewardCount", [] { return GameManager::facebookFansRewardCount(); }, 300, 0},
        {"qqGiftpackRewardCount", [] { return GameManager::qqGiftpackRewardCount(); }, 100, 0},
        {"airdropRewardCount", [] { return GameManager::airdropRewardCount(); }, 60, 1},
        {"getfreeGemRewardCount", [] { return GameManager::getfreeGemRewardCount(); }, 50, 1},
    };
    constexpr int kMost = GamePlatform::kMostRemoteAmount;
    struct Value {
        int remote;
        bool kept;  // else the default, warned
    };
    for (const Getter& g : getters)
        for (const Value& v :
             {Value{-500, false}, Value{-1, false}, Value{0, g.floor <= 0}, Value{1, true}, Value{250, true},
              Value{kMost, true}, Value{kMost + 1, false}, Value{INT_MAX, false}, Value{INT_MIN, false}}) {
            SCOPED_TRACE(std::string(g.key) + " " + std::to_string(v.remote));
            platform.ints[g.key] = v.remote;
            log.Clear();
            EXPECT_EQ(g.read(), v.kept ? v.remote : g.fallback);
            EXPECT_EQ(log.Contains(engine::LogLevel::Warning, std::string("remote ") + g.key), !v.kept);
        }
}

}  // namespace
