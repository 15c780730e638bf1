// The running race as a player meets it, drawn by OpenGL and read back in each language, each moment
// with a toast up: the start line, then one and four seconds into a normal, bonus, boss, challenge and
// New-Year race (and the start line's toast carried into its first fifth of a second), and bullet time
// over a ramp with a hit's damage numbers rising. The pictures are kept to be looked at,
// race_layout_<moment>[_start|_carried|_4s]_<language>.png in $MC_RACE_SHOT_DIR (else the working
// folder); the layout check (home_layout_test.cpp) measures the same moments on three screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "race/game_scene_level_info.h"
#include "race/race_languages.h"
#include "support/race_scene_fixture.h"
#include "world/game_world_map.h"
#include "world/motorcycle_ai.h"
#include "world/motorcycle_host.h"

namespace racetest {
namespace {

class RaceLayoutShot : public RaceSceneShotOf<PanelSceneTest>,
                       public ::testing::WithParamInterface<Language> {
protected:
    void Keep(const std::string& moment) {
        const char* dir = std::getenv("MC_RACE_SHOT_DIR");
        const std::string file = "race_layout_" + moment + "_" + GetParam().name + ".png";
        EXPECT_NE(Shoot("MC_RACE_SHOT_UNUSED", (dir && *dir ? std::string(dir) + "/" : std::string()) + file),
                  nullptr)
            << moment;
    }
    void Race(const std::string& moment, const char* level, GameScene::SceneMode mode) {
        SCOPED_TRACE(moment);
        GameScene* scene = EnterLevel(level, mode);
        ASSERT_NE(scene, nullptr);
        Frames(60);
        Toast();
        Keep(moment + "_start");
        StartRace();
        // The start line's toast carried into the race, as the race's banners come in.
        Unscaled(0.2);
        Keep(moment + "_carried");
        Unscaled(0.3);
        Toast();
        Keep(moment);
        Unscaled(2.5);
        Toast();
        Keep(moment + "_4s");
    }
};

TEST_P(RaceLayoutShot, EveryModeWithAToastUp) {
    ASSERT_NE(Reach(GetParam().appTag), nullptr);
    ASSERT_TRUE(backendError.empty()) << backendError;
    Race("normal", "1006", GameScene::SceneMode::normal);
    Race("bonus", "1004", GameScene::SceneMode::normal);
    Race("boss", "1010", GameScene::SceneMode::normal);
    Race("challenge", nullptr, GameScene::SceneMode::challenge);
    Race("newyear", nullptr, GameScene::SceneMode::newyear);

    GameScene* scene = EnterLevel("1005", GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    StartRace();
    ASSERT_TRUE(UntilBulletTime(scene)) << "never in bullet time";
    ASSERT_NE(HitTheRivalAhead(scene), nullptr) << "no rival ahead to hit";
    Toast();
    Keep("bullet_time");
}

INSTANTIATE_TEST_SUITE_P(Languages, RaceLayoutShot, ::testing::ValuesIn(kLanguages), LanguageName);

}  // namespace
}  // namespace racetest
