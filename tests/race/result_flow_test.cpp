// A won level in the race scene: the scene's own finish flow (with the race's kills, place and gems,
// no rating question and no finished daily task due) opens the coin result on a normal level and the gem
// result on a bonus or boss level; both ways out are tapped through the UI input, the ad answered by the
// scripted bridge. The campaign goes one level on, once, and the balances and the campaign's progress
// are read back from the store once the run is over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "features/task_panel.h"
#include "race/game_scene.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "support/race_scene_fixture.h"
#include "world/motorcycle_host.h"

using testsupport::AdAnswer;

namespace racetest {
namespace {

class ResultFlowTest : public PanelSceneTest {
protected:
    static constexpr engine::Vec2 kTouch{360.f, 700.f};

    void SetUp() override {
        PanelSceneTest::SetUp();
        TaskPanel::whenCompletedFactory.Replace([](engine::Node*, TaskPanel::Callback close) -> TaskPanel* {
            close();  // no daily task finished
            return nullptr;
        });
    }
    void TearDown() override {
        TaskPanel::whenCompletedFactory.Restore();
        PanelSceneTest::TearDown();
    }
    // The campaign at that many finished levels, its scene loaded and the race started.
    GameScene* RaceAt(int playTimes) {
        if (!ReachMode(GameScene::SceneMode::normal)) return nullptr;
        GameManager::SetRateInGameTimes(2);  // the rating question is not due
        ThemeManager* themes = ThemeManager::Instance();
        themes->playTimes = playTimes;
        themes->RefreshData();
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        if (!scene) return nullptr;
        Tap(kTouch);
        Unscaled(1.);
        return scene;
    }
};

struct Win {
    const char* what;
    int playTimes;  // the level: 1001 normal, 1002 normal, 1004 bonus, 1010 boss
    LevelType type;
    int rank, kills, gems;
    bool ad;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Win& c, std::ostream* os) {
    *os << c.what;
}

class ResultFlowWin : public ResultFlowTest, public ::testing::WithParamInterface<Win> {};

TEST_P(ResultFlowWin, TheFinishOpensTheLevelsResultWhichPaysOnceAndTheCampaignGoesOneLevelOn) {
    const Win& c = GetParam();
    GameScene* scene = RaceAt(c.playTimes);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->mCurrentLevel, nullptr);
    ASSERT_EQ(scene->mCurrentLevel->type, c.type);
    LevelTemplate* won = scene->mCurrentLevel;
    const int coin = GameManager::coin(), gem = GameManager::gem(), flag = GameManager::flag();
    bridge->rewardedAnswer = c.ad ? AdAnswer::yes : AdAnswer::no;
    scene->record().mDefeatPlayerCount = c.kills;
    scene->record().mGemRewardCount = c.gems;
    ASSERT_NE(scene->mHost, nullptr);
    scene->mHost->rank = c.rank;
    scene->OnGameCompleted();

    const bool coins = c.type == LevelType::normal;
    int multiple = 1;
    if (coins) {
        ASSERT_TRUE(Pump([&] { return Opened<GameSceneResultPanel>() != nullptr; }, 5));
        GameSceneResultPanel* panel = Opened<GameSceneResultPanel>();
        EXPECT_EQ(panel->mRank, c.rank);
        EXPECT_EQ(panel->mDefeatPlayerCount, c.kills);
        EXPECT_EQ(panel->mGemCount, c.gems);
        if (c.ad) multiple = panel->mMultiple;
    } else {
        ASSERT_TRUE(Pump([&] { return Opened<GameSceneGemResultPanel>() != nullptr; }, 5));
        GameSceneGemResultPanel* panel = Opened<GameSceneGemResultPanel>();
        EXPECT_EQ(panel->mLevel, scene->mCurrentLevel);
        EXPECT_EQ(panel->mGemCount, c.gems);
        if (c.ad) multiple = panel->mMultiple;
    }
    EXPECT_EQ(Opened<GameSceneResultPanel>() != nullptr, coins);
    Unscaled(2.5);  // the entrance and the no-thanks button
    TapPanel(c.ad ? "getfree" : "nothanks");
    EXPECT_EQ(bridge->rewardedRequests, c.ad ? 1 : 0);

    const int levelCoins = coins ? GameManager::GetRewards(c.kills, c.rank) : 0;
    const int paidCoins = levelCoins * multiple;
    const int paidGems = coins ? 0 : c.gems * multiple;
    EXPECT_EQ(GameManager::coin(), coin + paidCoins);
    EXPECT_EQ(GameManager::gem(), gem + paidGems);
    EXPECT_EQ(GameManager::flag(), flag + (coins ? 1 : 0));
    const auto ends = bridge->Events("gt_end_play");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->Param("result"), "success");
    EXPECT_EQ(ends[0]->Param("kill_num"), std::to_string(coins ? c.kills : 0));
    EXPECT_EQ(ends[0]->Param("rank"), std::to_string(coins ? c.rank + 1 : 2));
    EXPECT_EQ(ends[0]->Param("leveldiamond"), std::to_string(c.gems));
    EXPECT_EQ(ends[0]->Param("levelEndCoin"), std::to_string(levelCoins));
    EXPECT_EQ(ends[0]->Param("multipleCoin"), std::to_string(multiple));

    // 1 s of game time, the interstitial, then the next level.
    const int played = ThemeManager::Instance()->playTimes;
    EXPECT_EQ(played, c.playTimes);
    Unscaled(1.2);
    EXPECT_EQ(bridge->interstitialRequests, 1);
    scene = AwaitReload([&] { EXPECT_TRUE(bridge->CloseInterstitial()); });
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ThemeManager::Instance()->playTimes, c.playTimes + 1) << "one level on, once";
    EXPECT_NE(scene->mCurrentLevel, won);
    EXPECT_EQ(scene->mCurrentLevel, ThemeManager::Instance()->currentLevel);
    EXPECT_EQ(bridge->Events("gt_end_play").size(), 1u);
    for (const auto& r : log.records())
        if (r.level >= engine::LogLevel::Error) ADD_FAILURE() << r.message;

    const int64_t wantCoin = coin + paidCoins, wantGem = gem + paidGems, wantFlag = flag + (coins ? 1 : 0);
    auto store = ReopenStore();
    // A balance never written reads as its start value.
    EXPECT_EQ(store->GetInt("coin", paidCoins ? -1 : int(wantCoin)), wantCoin);
    EXPECT_EQ(store->GetInt("gem", paidGems ? -1 : int(wantGem)), wantGem);
    EXPECT_EQ(store->GetInt("flag", coins ? -1 : int(wantFlag)), wantFlag);
    EXPECT_EQ(store->GetInt("gamePlayTimes", -1), c.playTimes + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ResultFlowWin,
    ::testing::Values(Win{"normal_first_with_3_kills_no_thanks", 0, LevelType::normal, 0, 3, 4, false},
                      Win{"normal_second_without_kills_ad", 1, LevelType::normal, 1, 0, 2, true},
                      Win{"bonus_ad", 3, LevelType::bonus, 0, 0, 12, true},
                      Win{"boss_no_thanks", 9, LevelType::boss, 0, 0, 9, false}),
    [](const ::testing::TestParamInfo<Win>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace racetest
