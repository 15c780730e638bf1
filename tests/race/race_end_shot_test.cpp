// The end of a race as a player sees it, drawn by OpenGL and read back: the wreck under the revive
// offer over the stopped world, and the finish under the near camera before the result. The pictures
// go to $MC_SCREENSHOT_DEATH_OUT and $MC_SCREENSHOT_FINISH_OUT (default race_death.png and
// race_finish.png in the working folder) to be looked at. On the display when there is one (ctest runs
// it under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include "race/game_scene.h"
#include "support/race_scene_fixture.h"
#include "world/game_world_map.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"

namespace racetest {
namespace {

class RaceEndShot : public RaceSceneShot {
protected:
    GameScene* RaceUnderWay() {
        GameScene* scene = Reach();
        if (!scene) return nullptr;
        Tap(engine::Vec2(kW * 0.5f, kH * 0.55f));
        Frames(150);
        return scene;
    }
    // Mean brightness of a band of rows, 0..1, as a player would judge dark or light.
    static float Brightness(const engine::Texture& shot, float fromY, float toY) {
        double sum = 0;
        int n = 0;
        for (int y = int(fromY * shot.height()); y < int(toY * shot.height()); y += 8)
            for (int x = 0; x < shot.width(); x += 8) {
                const engine::Color p = shot.GetPixel(x, y);
                sum += (p.r + p.g + p.b) / 3.f;
                ++n;
            }
        return n ? float(sum / n) : 0.f;
    }
};

TEST_F(RaceEndShot, TheWreckLiesUnderTheReviveOfferOverTheStoppedWorld) {
    GameScene* scene = RaceUnderWay();
    ASSERT_NE(scene, nullptr);
    MotorcycleHost* host = scene->mHost;
    host->Death(1.f);
    host->onBeAttacked.Raise(host, nullptr, 0);
    // The offer opens about 1.5 s later and the world stops 2 s after that.
    for (int i = 0; i < 600 && engine->time().timeScale() > 0.f; ++i)
        Frames(1);
    auto shot = Shoot("MC_SCREENSHOT_DEATH_OUT", "race_death.png");
    ASSERT_TRUE(shot) << backendError;
    EXPECT_EQ(scene->raceOver(), RaceOver::death);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 0.f) << "the world stands still under the offer";
    EXPECT_GT(Brightness(*shot, 0.3f, 0.7f), 0.05f) << "something is drawn";
}

TEST_F(RaceEndShot, TheFinishRollsOutUnderTheNearCamera) {
    GameScene* scene = RaceUnderWay();
    ASSERT_NE(scene, nullptr);
    scene->map()->onGameCompleted.Raise();
    Frames(45);  // the camera is on its way back, the result not yet open
    auto shot = Shoot("MC_SCREENSHOT_FINISH_OUT", "race_finish.png");
    ASSERT_TRUE(shot) << backendError;
    EXPECT_EQ(scene->raceOver(), RaceOver::finish);
    EXPECT_GT(Brightness(*shot, 0.3f, 0.7f), 0.05f) << "something is drawn";
}

}  // namespace
}  // namespace racetest
