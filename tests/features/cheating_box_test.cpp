// The debug box reached as a tester reaches it (remote "cheating" on, nine taps on the settings panel's
// version label, 2 s) and tapped through the engine's input: the currency buttons through the ordinary
// currency path under "cheating", the plain buttons without the click sound, the level buttons with the
// fixed Chinese label and the reload they ask for on close, and the whole screen held by the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/text.h"
#include "features/setting_fixture.h"
#include "ui/sample_sound2d.h"

using namespace settingtest;

namespace {

class CheatingTest : public SettingTest {
protected:
    std::vector<std::string> heard;

    void TearDown() override {
        SampleSound2D::OnKey2Audio = nullptr;
        SettingTest::TearDown();
    }
    // The box through the hidden entry, with the click sounds recorded from then on.
    CheatingBox* OpenDebugBox() {
        SettingPanel* panel = OpenSettings();
        if (!panel) return nullptr;
        for (int i = 0; i < 9; ++i)
            TapIn(panel->node(), "version");
        Unscaled(2.1);
        auto played = SampleSound2D::OnKey2Audio;
        SampleSound2D::OnKey2Audio = [this, played](const std::string& key) {
            heard.push_back(key);
            return played ? played(key) : std::nullopt;
        };
        return OnRoot<CheatingBox>();
    }
    std::string Level(CheatingBox* box) { return box->cclevel_Text->text(); }
    size_t Clicks() const { return size_t(std::count(heard.begin(), heard.end(), "1012")); }
    // The "gt_get_coins" reports of that kind with the "cheating" label.
    size_t Reports(const char* coinType) const {
        size_t n = 0;
        for (const auto* e : bridge->Events("gt_get_coins"))
            n += e->Param("coin_type") == coinType && e->Param("method") == "cheating";
        return n;
    }
};

TEST_F(CheatingTest, EachCurrencyButtonAddsItsAmountOnEveryTapWithoutAClick) {
    ASSERT_NE(Start("\"cheating\": true"), nullptr) << Errors();
    CheatingBox* box = OpenDebugBox();
    ASSERT_NE(box, nullptr) << Errors();
    struct Case {
        const char* node;
        std::function<int()> balance;
        const char* coinType;
        int amount;
    };
    const Case cases[] = {
        {"addcoin100", &GameManager::coin, "coin", 100},
        {"addcoin1000", &GameManager::coin, "coin", 1000},
        {"addcoin10000", &GameManager::coin, "coin", 10000},
        {"addgem100", &GameManager::gem, "diamond", 100},
        {"addgem1000", &GameManager::gem, "diamond", 1000},
        {"addgem10000", &GameManager::gem, "diamond", 10000},
        {"addflag100", &GameManager::flag, "flag", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const int before = c.balance();
        const size_t reports = Reports(c.coinType);
        TapIn(box->node(), c.node);
        TapIn(box->node(), c.node);
        EXPECT_EQ(c.balance(), before + 2 * c.amount);
        EXPECT_EQ(Reports(c.coinType) - reports, 2u);
    }
    EXPECT_EQ(Clicks(), 0u) << "plain buttons: no click sound";
    // The balances are stored as they grow.
    const int gems = GameManager::gem();
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("gem", -1), gems);
}

TEST_F(CheatingTest, LevelButtonsMoveTheCampaignAndTheCloseReloadsTheHomePage) {
    struct Case {
        const char* name;
        int finished;  // levels finished before the box opens
        const char* node;
        int taps;
        const char* before;
        const char* after;
        int finishedAfter;
    };
    const Case cases[] = {
        {"three times on at level 5", 4, "nextLevel", 3, "第5关", "第8关", 7},
        {"back at the first level", 0, "preLevel", 1, "第1关", "第1关", 0},
        {"back from level 3", 2, "preLevel", 1, "第3关", "第2关", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Start("\"cheating\": true"), nullptr) << Errors();
        // The cases share a data folder: the campaign is set back to the case's level first.
        ThemeManager* campaign = ThemeManager::Instance();
        while (campaign->playTimes > 0)
            campaign->JumpToPreLevel();
        for (int i = 0; i < c.finished; ++i)
            campaign->CompleteGame();
        CheatingBox* box = OpenDebugBox();
        ASSERT_NE(box, nullptr) << Errors();
        EXPECT_EQ(Level(box), c.before);
        for (int i = 0; i < c.taps; ++i)
            TapIn(box->node(), c.node);
        EXPECT_EQ(Level(box), c.after);
        EXPECT_EQ(ThemeManager::Instance()->playTimes, c.finishedAfter);
        EXPECT_TRUE(box->needReloadScene);
        GameScene* reloaded = AwaitReload([&] { TapIn(box->node(), "close"); });
        ASSERT_NE(reloaded, nullptr) << "closing reloads the race scene";
        EXPECT_EQ(OnRoot<CheatingBox>(), nullptr) << "the box went with the old scene";
        EXPECT_EQ(ThemeManager::Instance()->playTimes, c.finishedAfter);
        EXPECT_EQ(reloaded->mCurrentLevel, ThemeManager::Instance()->currentLevel);
        EXPECT_EQ(ErrorCount(), 0u) << Errors();
        auto store = ReopenStore();
        EXPECT_EQ(store->GetInt("gamePlayTimes", -1), c.finishedAfter);
        store.reset();
        Restart();
    }
}

TEST_F(CheatingTest, CloseWithoutALevelChangeRemovesTheBoxAndKeepsTheScene) {
    ASSERT_NE(Start("\"cheating\": true"), nullptr) << Errors();
    CheatingBox* box = OpenDebugBox();
    ASSERT_NE(box, nullptr);
    TapIn(box->node(), "addcoin100");
    const int loads = gameSceneLoads;
    GameScene* scene = GameScene::instance.get();
    TapIn(box->node(), "close");
    Unscaled(1.0);
    EXPECT_EQ(OnRoot<CheatingBox>(), nullptr);
    EXPECT_EQ(gameSceneLoads, loads);
    EXPECT_EQ(GameScene::instance.get(), scene);
    EXPECT_EQ(Clicks(), 1u) << "close is the one button with the click";
}

TEST_F(CheatingTest, TheBoxHoldsThePointerOverTheWholeScreen) {
    ASSERT_NE(Start("\"cheating\": true"), nullptr) << Errors();
    CheatingBox* box = OpenDebugBox();
    ASSERT_NE(box, nullptr);
    // Below the box's panel, on the road where a tap would start the race (beside the shield button).
    const engine::Vec2 road(260.f, 120.f);
    Tap(road);
    Unscaled(0.5);
    EXPECT_TRUE(GameScene::instance->FindNode("HomePage")->activeSelf())
        << "the race did not start behind the box";
    TapIn(box->node(), "close");
    Frames(2);
    Tap(road);
    Unscaled(0.5);
    EXPECT_FALSE(GameScene::instance->FindNode("HomePage")->activeSelf())
        << "without the box the same tap starts it";
}

}  // namespace
