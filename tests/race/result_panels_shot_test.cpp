// The level results as a player meets them in the race scene, drawn by OpenGL over the finished race and
// read back: the coin result of a normal level and the gem result of a bonus and a boss level, each reached
// by tapping the race into motion and winning it through the scene's finish flow, in English and in Farsi,
// and the coin result once more with a native card making room. A few pixels are checked; the pictures go
// to the folder $MC_SCREENSHOT_RESULT_DIR (default the working folder) as result_<panel>_<language>.png to
// be looked at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <string>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/render/render_system.h"
#include "engine/resources/texture.h"
#include "engine/ui/text.h"
#include "features/task_panel.h"
#include "race/game_scene.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "world/motorcycle_host.h"

using namespace engine;

namespace racetest {
namespace {

struct Result {
    const char* name;
    const char* appTag;
    int playTimes;  // 1002 normal, 1004 bonus, 1010 boss
    bool card;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Result& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::Count;
using testsupport::ScreenRect;

class ResultPanelShot : public RaceSceneShotOf<PanelSceneTest>, public ::testing::WithParamInterface<Result> {
protected:
    void SetUp() override {
        RaceSceneShotOf<PanelSceneTest>::SetUp();
        TaskPanel::whenCompletedFactory.Replace([](Node*, TaskPanel::Callback close) -> TaskPanel* {
            close();
            return nullptr;
        });
    }
    void TearDown() override {
        TaskPanel::whenCompletedFactory.Restore();
        RaceSceneShotOf<PanelSceneTest>::TearDown();
    }
};

TEST_P(ResultPanelShot, TheResultOverTheFinishedRace) {
    const Result& c = GetParam();
    ASSERT_NE(ReachMode(GameScene::SceneMode::normal, c.appTag), nullptr) << backendError;
    GameManager::SetRateInGameTimes(2);
    ThemeManager::Instance()->playTimes = c.playTimes;
    ThemeManager::Instance()->RefreshData();
    GameScene* scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    bridge->nativeReady = c.card;
    if (Node* hint = scene->FindNode("drag2Play")) hint->SetActive(false);
    Tap(CenterOf(scene->FindNode("PopupLayer")));
    Unscaled(1.5);
    ASSERT_NE(scene->mHost, nullptr);
    scene->record().mDefeatPlayerCount = 3;
    scene->record().mGemRewardCount = 24;
    scene->mHost->rank = 1;
    scene->OnGameCompleted();
    const bool coins = std::string(c.name).rfind("coins", 0) == 0;
    ASSERT_TRUE(Pump(
        [&] {
            return coins ? Opened<GameSceneResultPanel>() != nullptr
                         : Opened<GameSceneGemResultPanel>() != nullptr;
        },
        5));
    Unscaled(2.6);  // the entrance, "nothanks" grown in
    auto shot = Shoot(
        nullptr, testsupport::ShotIn("MC_SCREENSHOT_RESULT_DIR", std::string("result_") + c.name + ".png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), screenWidth);
    Node* layer = PopupLayer();
    // The ad button: green over much of its rect.
    const Rect b = ScreenRect(testsupport::FindNamed(layer, "getfree"));
    EXPECT_GT(Count(shot, b, [](Color px) { return px.g > 0.55f && px.r < 0.6f && px.b < 0.5f; }),
              int(b.width * b.height * 0.3f));
    // The title in orange letters on the card.
    EXPECT_GT(Count(shot, ScreenRect(testsupport::FindNamed(layer, "title")),
                    [](Color px) { return px.r > 0.8f && px.g > 0.35f && px.g < 0.7f && px.b < 0.3f; }),
              100);
    // The amount in its colour: coins yellow, gems light blue.
    Node* amount = testsupport::FindNamed(layer, coins ? "coinCount" : "gemCount");
    EXPECT_GT(Count(
                  shot, ScreenRect(amount),
                  coins ? +[](Color px) { return px.r > 0.85f && px.g > 0.7f && px.b < 0.4f; }
                        : +[](Color px) { return px.r < 0.65f && px.g > 0.75f && px.b > 0.85f; }),
              60);
    // Light letters of "nothanks" on the dimmed race.
    EXPECT_GT(Count(shot, ScreenRect(testsupport::FindNamed(layer, "nothanks")),
                    [](Color px) { return px.r > 0.8f && px.g > 0.8f && px.b > 0.85f; }),
              80);
}

INSTANTIATE_TEST_SUITE_P(
    Results, ResultPanelShot,
    ::testing::Values(Result{"coins_en", "en_gp", 1, false}, Result{"bonus_en", "en_gp", 3, false},
                      Result{"boss_en", "en_gp", 9, false}, Result{"coins_fa", "en_arab", 1, false},
                      Result{"bonus_fa", "en_arab", 3, false}, Result{"boss_fa", "en_arab", 9, false},
                      Result{"coins_card_en", "en_gp", 1, true}),
    [](const ::testing::TestParamInfo<Result>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace racetest
