// Bullet time and a boss rocket as a player sees them, drawn by OpenGL and read back: the tilted camera
// with the vignette and the aim marker on the treasure over the first rocket ramp of a harbor level, the
// marker on the sight it stands for on three screens, and a rocket on its way to the boss. The pictures
// go to $MC_SCREENSHOT_BULLET_TIME_OUT, $MC_SCREENSHOT_BULLET_TIME_AIM_DIR and
// $MC_SCREENSHOT_BOSS_ROCKET_OUT (default bullet_time.png, bullet_time_aim_<case>.png and boss_rocket.png
// in the working folder). On the display when there is one (ctest runs it under Xvfb), else SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader_globals.h"
#include "engine/render/vignette.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "race/game_scene.h"
#include "race/game_scene_gunsight.h"
#include "support/engine_fixture.h"
#include "support/gl_window.h"
#include "support/race_driver.h"
#include "support/race_scene_fixture.h"
#include "ui/zp_utils.h"
#include "world/boss.h"
#include "world/curved_map_controller.h"
#include "world/motorcycle_host.h"
#include "world/treasure.h"

namespace racetest {
namespace {

class BulletTimeShot : public RaceSceneShot {
protected:
    GameScene* Race(const char* level) {
        if (!Reach()) return nullptr;
        LevelTemplate* row = LevelTemplate::Tem(std::string(level));
        if (!row) return nullptr;
        ThemeManager::Instance()->currentLevel = row;
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        if (scene) StartRace();
        return scene;
    }
};

TEST_F(BulletTimeShot, TheTreasureUnderTheAimMarkerThroughTheTiltedVignettedCamera) {
    GameScene* scene = Race("1005");
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 1800 && !scene->bulletTime()->hangTimeTouchRegistered(); ++i)
        Frames(1);
    ASSERT_TRUE(scene->bulletTime()->hangTimeTouchRegistered()) << "never in bullet time";
    Frames(40);  // the camera tilted, the vignette and the marker faded in
    auto shot = Shoot("MC_SCREENSHOT_BULLET_TIME_OUT", "bullet_time.png");
    ASSERT_TRUE(shot) << backendError;
    auto* vignette = scene->FindNode("MainCamera")->GetComponent<engine::Vignette>();
    EXPECT_TRUE(vignette && vignette->isVisible());
    ASSERT_NE(scene->bulletTime()->gunsight(), nullptr);
    EXPECT_EQ(scene->bulletTime()->gunsight()->target.get(), scene->bulletTime()->lastTreasure());
    // The marker's red ring drawn where the marker is, and the vignette's dark edges: the bottom corners
    // darker than the road between them.
    engine::Node* marker = scene->bulletTime()->gunsight()->ccgunsight.get();
    ASSERT_NE(marker, nullptr);
    const auto red = [](engine::Color p) { return p.r > 0.75f && p.g < 0.3f && p.b < 0.3f; };
    EXPECT_GT(testsupport::Count(shot, testsupport::ScreenRect(marker), red), 150);
    const auto light = [&](float x, float y) {
        float sum = 0.f;
        for (int dy = 0; dy < 40; ++dy)
            for (int dx = 0; dx < 40; ++dx) {
                const engine::Color p = testsupport::At(shot, int(x) + dx, int(y) + dy);
                sum += p.r + p.g + p.b;
            }
        return sum / (40.f * 40.f * 3.f);
    };
    const float road = light(kW * 0.5f + 60.f, 120.f);
    EXPECT_LT(light(0.f, 0.f), road * 0.7f) << "no vignette in the lower left";
    EXPECT_LT(light(kW - 40.f, 0.f), road * 0.7f) << "no vignette in the lower right";
}

struct Screen {
    const char* name;
    int width, height;
};

// Bullet time on one screen size, in this process's window: ctest runs each case in a process of its
// own, and the first case of a process run whole opens the window for all.
// A screen and the levels played before the one raced: levels 5 and 6 come to a rocket ramp early.
using AimCase = std::tuple<Screen, int>;
std::string CaseName(const AimCase& c) {
    return std::string(std::get<0>(c).name) + "_level" + std::to_string(std::get<1>(c) + 1);
}

class AimMarkerShot : public BulletTimeShot, public ::testing::WithParamInterface<AimCase> {
protected:
    static void SetUpTestSuite() {}
    void SetUp() override {
        const Screen screen = std::get<0>(GetParam());
        window = testsupport::SharedGlWindow(screen.width, screen.height,
                                             testsupport::GlSurface::DisplayFirst, why);
        if (window && window->drawableSize() != engine::Vec2(float(screen.width), float(screen.height)))
            GTEST_SKIP() << "this process's window is another size";
        BulletTimeShot::SetUp();
    }

    // The loans the later levels offer on the home page are declined.
    NoTrialOffers noTrials;

    // The campaign's level after `playTimes` levels, as the home page brings it up, ridden by the
    // driver's finger onto a rocket ramp: the scene once the treasure is in place, none when that
    // never comes.
    GameScene* RideToBulletTime(int playTimes) {
        if (!Reach()) return nullptr;
        ThemeManager* themes = ThemeManager::Instance();
        themes->playTimes = playTimes;
        themes->RefreshData();
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        if (!scene) return nullptr;
        testsupport::RaceDriver driver(*engine);
        if (!driver.CloseHomePopups(testsupport::kFrame)) return nullptr;
        driver.Press();
        const double end = engine->time().unscaledTime() + 150.0;
        while (engine->time().unscaledTime() < end) {
            if (GameScene::instance.get() != scene || scene->raceOver() != RaceOver::none) return nullptr;
            if (scene->bulletTime()->hangTimeTouchRegistered()) return scene;
            // In the air the finger stays down: a new press would throw.
            if (!scene->bulletTime()->isBulletTiming()) driver.Frame();
            engine->Step(testsupport::kFrame);
        }
        return nullptr;
    }
};

// A frame of a window drawing the race with software OpenGL, slower than the stepped clock's.
constexpr float kSlowFrame = 0.05f;

// The box of the pixels that differ between two frames; empty when hardly any do.
engine::Rect Changed(const std::shared_ptr<engine::Texture>& a, const std::shared_ptr<engine::Texture>& b) {
    if (!a || !b) return {};
    engine::Vec2 lo(1e9f), hi(-1e9f);
    int changed = 0;
    for (int y = 0; y < a->height(); ++y)
        for (int x = 0; x < a->width(); ++x) {
            const engine::Color p = testsupport::At(a, x, y), q = testsupport::At(b, x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 0.1f) continue;
            ++changed;
            lo = glm::min(lo, engine::Vec2(float(x), float(y)));
            hi = glm::max(hi, engine::Vec2(float(x), float(y)) + engine::Vec2(1.f));
        }
    return changed > 20 ? engine::Rect::MinMax(lo, hi) : engine::Rect();
}

// Where the world shader draws the probe, alone: every other renderer, the marker and the vignette's
// fringes left out of the frame for the moment.
engine::Rect DrawnAlone(engine::Engine& engine, engine::Renderer& probe, GameSceneGunsight& sight,
                        engine::Vignette* vignette) {
    auto* group = sight.ccGameSceneGunsight_CanvasGroup.get();
    const float alpha = group ? group->alpha() : 0.f;
    if (group) group->SetAlpha(0.f);
    const bool fringes = vignette && vignette->enabled();
    if (vignette) vignette->SetEnabled(false);
    std::vector<engine::Renderer*> others;
    for (engine::Renderer* r : engine::RenderSystem::Of(engine)->renderers())
        if (r != &probe && r->enabled()) others.push_back(r);
    for (engine::Renderer* r : others)
        r->SetEnabled(false);
    probe.SetEnabled(true);
    auto with = testsupport::DrawAndRead(engine);
    probe.SetEnabled(false);
    auto without = testsupport::DrawAndRead(engine);
    for (engine::Renderer* r : others)
        r->SetEnabled(true);
    if (vignette) vignette->SetEnabled(fringes);
    if (group) group->SetAlpha(alpha);
    return Changed(with, without);
}

// The marker stands for the treasure's sweeping sight, which decides the throw: it must be drawn where
// the bent road draws the sight, frame by frame as a slow window steps the sweep, the camera's tilt and
// its follow, with the curve the race sets. A flat tile at the marker's point under the sight, drawn by
// the world shader, shows where that is. The picture at the sweep's middle goes to
// $MC_SCREENSHOT_BULLET_TIME_AIM_DIR (default: the working folder) as bullet_time_aim_<case>.png.
TEST_P(AimMarkerShot, TheAimMarkerSitsOnTheSightAsTheBentRoadDrawsIt) {
    GameScene* scene = RideToBulletTime(std::get<1>(GetParam()));
    ASSERT_NE(scene, nullptr) << "never in bullet time";
    GameSceneGunsight* sight = scene->bulletTime()->gunsight();
    ASSERT_NE(sight, nullptr);
    Treasure* treasure = sight->target.get();
    ASSERT_TRUE(treasure && treasure->gunSight);
    engine::Node* tile = treasure->gunSight->Find("ring_h");
    auto* probe = tile ? tile->GetComponent<engine::Renderer>() : nullptr;
    ASSERT_NE(probe, nullptr);
    if (engine::Node* other = treasure->gunSight->Find("ring_v")) other->SetActive(false);
    tile->transform().SetLocalPosition(engine::Vec3(0.f, GameSceneGunsight::kDrop, 0.f));
    tile->transform().SetLocalScale(engine::Vec3(0.4f, 0.4f, 0.01f));
    probe->SetEnabled(false);
    auto* vignette = scene->FindNode("MainCamera")->GetComponent<engine::Vignette>();
    engine::Node* marker = sight->ccgunsight.get();
    ASSERT_NE(marker, nullptr);

    float worst = 0.f;
    std::ostringstream where;
    bool shot = false;
    for (int frame = 0; frame < 30; ++frame) {
        engine->Step(kSlowFrame);
        ASSERT_EQ(sight->target.get(), treasure) << "bullet time ended at slow frame " << frame;
        const engine::Rect drawn = DrawnAlone(*engine, *probe, *sight, vignette);
        ASSERT_GT(drawn.width, 0.f) << "the sight is not in the frame at slow frame " << frame;
        const engine::Vec2 off = testsupport::ScreenRect(marker).center() - drawn.center();
        const float x = treasure->gunSight->transform().localPosition().x;
        if (glm::length(off) > worst) {
            worst = glm::length(off);
            where.str("");
            where << "(" << off.x << ", " << off.y << ") px at slow frame " << frame << ", the sight at x "
                  << x;
        }
        // The sweep's middle, where a throw hits: the marker on the chest.
        if (!shot && std::fabs(x) < 0.5f) {
            shot = true;
            auto picture =
                Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_BULLET_TIME_AIM_DIR",
                                                   "bullet_time_aim_" + CaseName(GetParam()) + ".png"));
            ASSERT_TRUE(picture) << backendError;
            const auto red = [](engine::Color p) { return p.r > 0.75f && p.g < 0.3f && p.b < 0.3f; };
            EXPECT_GT(testsupport::Count(picture, testsupport::ScreenRect(marker), red), 150)
                << "the marker is not drawn where it is placed";
        }
    }
    EXPECT_TRUE(shot) << "the sweep never passed its middle";
    EXPECT_LT(worst, 2.f) << "the marker is off the sight as drawn by " << where.str();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AimMarkerShot,
    ::testing::Combine(::testing::Values(Screen{"window", 540, 960}, Screen{"taller", 540, 1170},
                                         Screen{"wider", 768, 1024}),
                       ::testing::Values(4, 5)),
    [](const ::testing::TestParamInfo<AimMarkerShot::ParamType>& info) { return CaseName(info.param); });

TEST_F(BulletTimeShot, ARocketFliesAtTheBoss) {
    GameScene* scene = Race("1010");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->mBoss, nullptr);
    Frames(60);
    engine::Node* pickup = ZPUtils::Instantiate(Boss::kRocketPath);
    ASSERT_NE(pickup, nullptr);
    scene->mHost->onGetRocket.Raise(pickup->GetComponent<engine::Collider>());
    for (int i = 0; i < 300 && !scene->mBoss->warhead(); ++i)
        Frames(1);
    ASSERT_NE(scene->mBoss->warhead(), nullptr) << "never thrown";
    Frames(12);
    auto shot = Shoot("MC_SCREENSHOT_BOSS_ROCKET_OUT", "boss_rocket.png");
    ASSERT_TRUE(shot) << backendError;
    // The red warhead on its way, between the rider's shoulders and the boss (the red of the HUD is
    // above this band, the vehicle's below it).
    const auto red = [](engine::Color p) { return p.r > 0.7f && p.g < 0.3f && p.b < 0.3f; };
    EXPECT_GT(testsupport::Count(shot, engine::Rect(0.f, kH * 0.27f, float(kW), kH * 0.26f), red), 200);
}

}  // namespace
}  // namespace racetest
