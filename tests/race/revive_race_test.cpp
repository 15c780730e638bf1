// A revive as a player meets it on a level with traffic: the race driver's finger steers into the next
// crossing car, the offer's free revive is tapped, and the finger rides on. The new racer stands where
// the old one died, right behind the car's wreck; it must roll on from there.
#include <gtest/gtest.h>

#include <string>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "features/task_panel.h"
#include "race/game_scene.h"
#include "results/game_scene_continue_panel.h"
#include "support/race_driver.h"
#include "support/race_scene_fixture.h"
#include "support/road_blockers.h"
#include "support/ui_tap.h"
#include "world/motorcycle_host.h"

namespace racetest {
namespace {

using Mode = GameScene::SceneMode;

class ReviveRace : public PanelSceneTest {
protected:
    void SetUp() override {
        PanelSceneTest::SetUp();
        engine::GlobalRandom().Seed(20261219);
    }
    // Steps with the finger on until the race is over; false when it never is within the seconds.
    bool DriveUntilOver(GameScene* scene, testsupport::RaceDriver& driver, double seconds) {
        const double end = engine->time().unscaledTime() + seconds;
        while (engine->time().unscaledTime() < end) {
            driver.Frame();
            engine->Step(testsupport::kFrame);
            if (scene->raceOver() != RaceOver::none) {
                driver.Frame();  // the finger lifts
                return true;
            }
        }
        return false;
    }
    // The revive offer, once its buttons are in; the finished daily tasks' panel is closed on the way.
    GameSceneContinuePanel* AwaitOffer(double seconds = 20.) {
        const double end = engine->time().unscaledTime() + seconds;
        while (engine->time().unscaledTime() < end) {
            if (Opened<GameSceneContinuePanel>()) {
                Unscaled(2.5);
                return Opened<GameSceneContinuePanel>();
            }
            if (Opened<TaskPanel>()) {
                Unscaled(2.);
                engine::Node* out = testsupport::FindNamed(PopupLayer(), "nothanks");
                if (!out || !out->activeInHierarchy()) out = testsupport::FindNamed(PopupLayer(), "close");
                if (out) testsupport::TapNode(*engine, out);
                continue;
            }
            Frames(1);
        }
        return nullptr;
    }
};

TEST_F(ReviveRace, ARacerRevivedAfterACrossingCarRollsOnPastTheWreck) {
    ASSERT_NE(ReachMode(Mode::normal), nullptr);
    GameManager::SetRateInGameTimes(2);  // the rating question is not due
    ThemeManager* themes = ThemeManager::Instance();
    themes->playTimes = 6;  // level 1007, with crossing cars
    themes->RefreshData();
    GameScene* scene = EnterMode(Mode::normal);
    ASSERT_NE(scene, nullptr);

    testsupport::RaceDriver driver(*engine);
    driver.seekDeath = true;
    ASSERT_TRUE(driver.CloseHomePopups(testsupport::kFrame));
    driver.Press();
    ASSERT_TRUE(DriveUntilOver(scene, driver, 200.));
    ASSERT_EQ(scene->raceOver(), RaceOver::death);
    ASSERT_EQ(scene->record().mDeathType, "car");

    ASSERT_NE(AwaitOffer(), nullptr);
    TapPanel("continue");  // the free first revive
    Frames(2);
    ASSERT_EQ(scene->raceOver(), RaceOver::none);
    ASSERT_NE(scene->mHost, nullptr);
    const float revivedAt = scene->mHost->transform().position().z;
    EXPECT_EQ(testsupport::BlockersAhead(*engine, scene->mHost->transform().position()), "")
        << "the car's wreck is off the road";

    driver.seekDeath = false;
    driver.Press();
    const double end = engine->time().time() + 10.;
    while (engine->time().time() < end && scene->raceOver() == RaceOver::none) {
        driver.Frame();
        engine->Step(testsupport::kFrame);
    }
    ASSERT_EQ(scene->raceOver(), RaceOver::none) << scene->record().mDeathType;
    EXPECT_GT(scene->mHost->transform().position().z - revivedAt, 60.f) << "10 s of race after the revive";
}

}  // namespace
}  // namespace racetest
