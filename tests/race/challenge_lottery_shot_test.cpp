// The New-Year lottery and the challenge's panels as a player meets them in the race scene, drawn by
// OpenGL and read back: the lottery with its boxes closed and with one opened, the challenge revive offer
// and the challenge result, in English and in Farsi. A few pixels are checked; the pictures go to the
// folder $MC_SCREENSHOT_CHALLENGE_LOTTERY_DIR (default the working folder) as <panel>_<language>.png to
// be looked at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <string>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/resources/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "race/game_scene.h"
#include "race/game_scene_level_info.h"
#include "results/game_scene_challenge_continue_panel.h"
#include "results/game_scene_challenge_result_panel.h"
#include "results/game_scene_lottery_result_panel.h"
#include "support/engine_fixture.h"
#include "support/race_driver.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"

using namespace engine;

namespace racetest {
namespace {

enum class Panel { lotteryClosed, lotteryOpened, challengeContinue, challengeResult };

struct Picture {
    const char* name;
    const char* appTag;
    Panel panel;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Picture& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::Count;
using testsupport::ScreenRect;

class ChallengeLotteryShot : public RaceSceneShotOf<PanelSceneTest>,
                             public ::testing::WithParamInterface<Picture> {
protected:
    // The race is started as a player starts it, by a tap on the free area (which takes the start line's
    // back arrow away), and runs a little, so that the world behind the panel is a race.
    GameScene* RaceIn(GameScene::SceneMode mode, const char* appTag) {
        if (!Reach(appTag)) return nullptr;
        if (mode == GameScene::SceneMode::challenge) {
            ChallengeManager* run = ChallengeManager::instance();
            run->Start();
            run->SetLevelIndex(3);
        } else {
            GameManager::SetNewyearLotteryTimes(4);
        }
        GameScene* scene = EnterMode(mode);
        if (!scene) return nullptr;
        testsupport::RaceDriver finger(*engine);
        finger.Press();
        engine->Step(testsupport::kFrame);
        finger.Release();
        engine->Step(testsupport::kFrame);
        if (!scene->mIsGamePlaying) return nullptr;
        Unscaled(1.);
        return scene;
    }
    // The start line's back arrow has left the screen.
    bool BackArrowGone(GameScene* scene) {
        Node* back = scene->FindNode("setting");
        return !back || !back->activeInHierarchy() || ScreenRect(back).xMax() <= 0.f;
    }
    template <class T>
    T* Await() {
        if (!Pump([&] { return Opened<T>() != nullptr; }, 5)) return nullptr;
        Unscaled(1.5);  // the entrance
        return Opened<T>();
    }
    static bool Red(Color c) { return c.r > 0.6f && c.g < 0.35f && c.b < 0.35f; }
    static bool Green(Color c) { return c.g > 0.55f && c.r < 0.6f && c.b < 0.5f; }
};

TEST_P(ChallengeLotteryShot, ThePanelOverTheRace) {
    const Picture& p = GetParam();
    std::shared_ptr<Texture> shot;
    const std::string file =
        testsupport::ShotIn("MC_SCREENSHOT_CHALLENGE_LOTTERY_DIR", std::string(p.name) + ".png");
    switch (p.panel) {
        case Panel::lotteryClosed:
        case Panel::lotteryOpened: {
            GameScene* scene = RaceIn(GameScene::SceneMode::newyear, p.appTag);
            ASSERT_NE(scene, nullptr) << backendError;
            scene->OnGameCompleted();
            auto* panel = Await<GameSceneLotteryResultPanel>();
            ASSERT_NE(panel, nullptr);
            Node* cell = panel->cells().at(4);
            if (p.panel == Panel::lotteryOpened) {
                cell = panel->cells().at(0);
                testsupport::TapNode(*engine, cell);
                Unscaled(1.);
                ASSERT_NE(panel->state(), GameSceneLotteryResultPanel::State::lottery);
            }
            shot = Shoot(nullptr, file);
            ASSERT_TRUE(shot);
            // A closed box is red; an opened one light with its prize.
            const Rect r = ScreenRect(cell);
            if (p.panel == Panel::lotteryClosed) {
                EXPECT_GT(Count(shot, r, Red), int(r.width * r.height * 0.1f));
            } else {
                EXPECT_GT(Count(shot, r, [](Color c) { return c.r > 0.9f && c.g > 0.8f && c.b > 0.45f; }),
                          int(r.width * r.height * 0.25f));
                EXPECT_TRUE(panel->ccnothanks_Text.node()->activeInHierarchy());
            }
            EXPECT_GT(Count(shot, ScreenRect(panel->ccrewardIcon_Image.node()), [](Color) { return true; }),
                      0);
            break;
        }
        case Panel::challengeContinue: {
            GameScene* scene = RaceIn(GameScene::SceneMode::challenge, p.appTag);
            ASSERT_NE(scene, nullptr) << backendError;
            scene->record().mDefeatPlayerCount = 1;
            scene->TriggerFailed("AI");
            auto* panel = Await<GameSceneChallengeContinuePanel>();
            ASSERT_NE(panel, nullptr);
            Unscaled(2.);
            EXPECT_TRUE(BackArrowGone(scene)) << "a started race shows no back arrow";
            shot = Shoot(nullptr, file);
            ASSERT_TRUE(shot);
            const Rect b = ScreenRect(panel->cccontinue_CustomButton.node());
            EXPECT_GT(Count(shot, b, Green), int(b.width * b.height * 0.35f));
            EXPECT_GT(Count(shot, ScreenRect(panel->cclevel_Text.node()), Red), 100);
            break;
        }
        case Panel::challengeResult: {
            GameScene* scene = RaceIn(GameScene::SceneMode::challenge, p.appTag);
            ASSERT_NE(scene, nullptr) << backendError;
            scene->OnGameCompleted();
            auto* panel = Await<GameSceneChallengeResultPanel>();
            ASSERT_NE(panel, nullptr);
            shot = Shoot(nullptr, file);
            ASSERT_TRUE(shot);
            const Rect b = ScreenRect(panel->ccconfirm_CustomButton.node());
            EXPECT_GT(Count(shot, b, Green), int(b.width * b.height * 0.35f));
            EXPECT_GT(Count(shot, ScreenRect(panel->cctitle_Text.node()), Green), 100);
            break;
        }
    }
    EXPECT_EQ(shot->width(), screenWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, ChallengeLotteryShot,
    ::testing::Values(Picture{"lottery_closed_en", "en_gp", Panel::lotteryClosed},
                      Picture{"lottery_opened_en", "en_gp", Panel::lotteryOpened},
                      Picture{"challenge_continue_en", "en_gp", Panel::challengeContinue},
                      Picture{"challenge_result_en", "en_gp", Panel::challengeResult},
                      Picture{"lottery_closed_fa", "en_arab", Panel::lotteryClosed},
                      Picture{"lottery_opened_fa", "en_arab", Panel::lotteryOpened},
                      Picture{"challenge_continue_fa", "en_arab", Panel::challengeContinue},
                      Picture{"challenge_result_fa", "en_arab", Panel::challengeResult}),
    [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace racetest
