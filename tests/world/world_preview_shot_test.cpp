// The race world as a player meets it, drawn by OpenGL: a packaged harbor track with its road, scenery and
// elements and its crossing traffic, four riders on their vehicles a second into the race, seen from behind
// the leader; each kind of boss ahead on its level with a walker at the roadside; a katana's stroke with its
// trail; deep snow on a frost road. A few pixels are checked; the pictures go to $MC_SCREENSHOT_WORLD_OUT
// (default world_preview.png in the working folder) and beside it, named by the boss, the stroke or the
// snow, to be looked at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/tables/boss_template.h"
#include "driving_fixture.h"
#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "support/gl_window.h"
#include "world/boss.h"
#include "world/melee_weapon_trail.h"

using namespace drivingtest;

namespace {

constexpr int kW = 540, kH = 960;

class WorldPreview : public DrivingTest {
protected:
    static inline engine::Window* window = nullptr;
    static inline std::string why;
    engine::RenderSystem* rs = nullptr;

    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(kW, kH, testsupport::GlSurface::DisplayFirst, why);
    }
    // The theme's night or day, a sun, fog; a camera that follows the leader for the steps.
    engine::Node* Light(const char* skybox) {
        auto& settings = rs->settings();
        settings.skybox = resources->Load<engine::Material>(skybox);
        settings.fog = true;
        settings.fogColor = engine::Color(34 / 255.f, 46 / 255.f, 88 / 255.f, 1.f);
        settings.fogStartDistance = 30.f;
        settings.fogEndDistance = 140.f;
        settings.ambientLight = engine::Color(0.45f, 0.45f, 0.55f, 1.f);
        engine::Node* sun = engine.CreateNode("Sun");
        sun->transform().SetLocalRotation(engine::math::Euler(50, -30, 0));
        sun->AddComponent<engine::Light>();
        return sun;
    }
    engine::Node* Follow(Motorcycle* lead, int steps) {
        engine::Node* cam = engine.CreateNode("Main Camera");
        cam->SetTag("MainCamera");
        auto* camera = cam->AddComponent<engine::Camera>();
        camera->fieldOfView = 55.f;
        camera->farClipPlane = 300.f;
        for (int i = 0; i < steps; ++i) {
            const engine::Vec3 p = lead->transform().position();
            cam->transform().SetPositionAndRotation(p + engine::Vec3(0.f, 3.2f, -6.5f),
                                                    engine::math::Euler(14, 0, 0));
            Steps(1);
        }
        return cam;
    }
    static std::string OutPath(const std::string& suffix) {
        const char* out = std::getenv("MC_SCREENSHOT_WORLD_OUT");
        std::string base = out && *out ? out : "world_preview.png";
        if (suffix.empty()) return base;
        const size_t dot = base.rfind(".png");
        return (dot == std::string::npos ? base : base.substr(0, dot)) + "_" + suffix + ".png";
    }

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        DrivingTest::SetUp();
        std::string error;
        auto backend = engine::MakeGlBackend(
            error, [this](const std::string& path) { return resources->Load<engine::Texture>(path); });
        if (!backend) GTEST_SKIP() << "the context is not usable: " << error;
        rs = &engine.AddSubsystem<engine::RenderSystem>(engine, std::move(backend));
        const engine::Vec2 size = window->drawableSize();
        engine::Input::Of(engine)->SetScreenSize(int(size.x), int(size.y));
    }
};

TEST_F(WorldPreview, RidersOnTheirVehiclesOnAHarborRoadWithScenery) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_07"));
    Light("Materials/Skybox/harbor_night");

    // Some 500 m down the road, where the first crossing car comes the other way.
    const float z = 500.f;
    MotorcycleHost* lead = AddRacer("1001", 1, 0.f, z);
    ASSERT_TRUE(lead);
    Motorcycle* others[] = {AddRacer("1002", 1, -2.5f, z + 6.f), AddRacer("1003", 1, 2.5f, z + 10.f),
                            AddRacer("1004", 1, -1.f, z + 16.f)};
    for (Motorcycle* m : others)
        ASSERT_TRUE(m);
    Start(lead);
    for (Motorcycle* m : others)
        m->drive = true;
    lead->drive = true;

    Follow(lead, 60);
    auto shot = rs->ReadPixels();
    ASSERT_TRUE(shot);
    std::string error;
    EXPECT_TRUE(engine::SavePng(*shot, OutPath(""), error)) << error;

    // The leader's red tank right ahead of the camera, and the dark road below the horizon.
    int red = 0, road = 0;
    for (int y = 0; y < shot->height(); ++y)
        for (int x = 0; x < shot->width(); ++x) {
            engine::Color c = shot->GetPixel(x, y);
            red += c.r > 0.5f && c.g < 0.35f && c.b < 0.35f;
            road += y > shot->height() * 2 / 3 && c.r < 0.3f && c.g < 0.3f && c.b < 0.35f;
        }
    EXPECT_GT(red, 200) << "the leader's vehicle is drawn";
    EXPECT_GT(road, shot->width() * shot->height() / 20) << "the road is drawn";
}

// The finish line's banner seen from over the player's racer a few metres before it, looking down the
// road (world_preview_finish.png, to be looked at): "FINISH" reads left to right and upright from the
// rider's side. Its orientation is asserted where the track elements are tested.
TEST_F(WorldPreview, TheFinishBannerSeenFromTheRidersSide) {
    ASSERT_TRUE(LoadTrack("Tracks/harbor_01"));
    Light("Materials/Skybox/harbor_night");
    ASSERT_LT(map->length, 5000.f) << "the track has a finish";
    MotorcycleHost* lead = AddRacer("1001", 1, 0.f, map->length - 4.f);
    ASSERT_TRUE(lead);
    engine::Node* cam = engine.CreateNode("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->fieldOfView = 55.f;
    cam->transform().SetPositionAndRotation({0.f, 6.f, map->length - 6.f}, engine::math::Euler(55, 0, 0));
    StepSeconds(0.5);
    auto shot = rs->ReadPixels();
    ASSERT_TRUE(shot);
    std::string error;
    EXPECT_TRUE(engine::SavePng(*shot, OutPath("finish"), error)) << error;
    engine.Destroy(cam);
}

// Each kind of boss on its level's road ahead of the leader, a walker strolling at the roadside: the
// pictures go next to the first one, named by the boss (world_preview_iron_hauler.png, ...). The boss's
// paint must show where it drives.
TEST_F(WorldPreview, EachKindOfBossAheadOnItsLevelAndAWalkerAtTheRoadside) {
    struct Case {
        const char* track;
        const char* skybox;
        const char* boss;  // its row
        const char* name;  // for the picture
    };
    const Case cases[] = {
        {"Tracks/harbor_10", "Materials/Skybox/harbor_night", "1001", "iron_hauler"},
        {"Tracks/canyon_10", "Materials/Skybox/canyon_dusk", "1002", "dune_behemoth"},
        {"Tracks/frost_10", "Materials/Skybox/frost_day", "1003", "whiteout_gunship"},
        {"Tracks/newyear_01", "Materials/Skybox/newyear_night", "1004", "lantern_beast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadTrack(c.track));
        engine::Node* sun = Light(c.skybox);
        BossTemplate* row = nullptr;
        for (BossTemplate* r : BossTemplate::Lis())
            if (r->key == c.boss) row = r;
        ASSERT_TRUE(row);
        const float z = 120.f;
        MotorcycleHost* lead = AddRacer("1001", 1, 0.f, z);
        ASSERT_TRUE(lead);
        Boss* boss = Boss::Create(row);
        ASSERT_TRUE(boss);
        boss->transform().SetPosition({0.f, row->driveHeight, z + 16.f});
        boss->target = engine::Weak<engine::Node>(lead->node());
        engine::Node* walker = resources->Instantiate("Entities/MapElement/Walker/walker", nullptr);
        ASSERT_TRUE(walker);
        walker->transform().SetPositionAndRotation({-3.5f, 0.f, z + 9.f}, engine::math::Euler(0, 90, 0));
        if (auto* animator = walker->GetComponent<engine::Animator>()) animator->SetBool("walking", true);
        Start(lead);
        lead->drive = true;
        engine::Node* cam = Follow(lead, 45);
        auto shot = rs->ReadPixels();
        ASSERT_TRUE(shot);
        std::string error;
        EXPECT_TRUE(engine::SavePng(*shot, OutPath(c.name), error)) << error;

        // The same frame drawn again without the boss: what changes is the boss (nothing changes when
        // it is not drawn), and it must cover a body of some size.
        boss->node()->SetActive(false);
        rs->Render();
        auto without = rs->ReadPixels();
        ASSERT_TRUE(without);
        int changed = 0;
        for (int y = 0; y < shot->height(); ++y)
            for (int x = 0; x < shot->width(); ++x) {
                const engine::Color a = shot->GetPixel(x, y), b = without->GetPixel(x, y);
                changed +=
                    std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) > 0.1f;
            }
        EXPECT_GT(changed, shot->width() * shot->height() / 1000) << "the boss is drawn";
        boss->node()->SetActive(true);
        for (engine::Node* n : {boss->node(), walker, lead->node(), cam, sun})
            engine.DestroyImmediate(n);
    }
}

}  // namespace

namespace {

// A stroke of the neon katana in its rider's space, seen from beside: the ribbon behind the blade is its
// own colours, blended over the sky and fading out, not a solid white slab. The picture goes next to the
// first one as world_preview_trail_stroke.png.
TEST_F(WorldPreview, AKatanaStrokeLeavesAColouredRibbonThatFades) {
    Light("Materials/Skybox/harbor_night");
    engine::Node* rider = engine.CreateNode("rider");
    rider->transform().SetPosition(engine::Vec3(0.f, 1.f, 0.f));
    engine::Node* hand = rider->CreateChild("hand");
    engine::Node* katana = resources->Instantiate("Entities/Weapon/neon_katana", hand);
    ASSERT_TRUE(katana);
    auto* trail = katana->FindDeep("trail")->GetComponent<MeleeWeaponTrail>();
    ASSERT_TRUE(trail);
    trail->root = rider;
    engine::Node* cam = engine.CreateNode("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>()->fieldOfView = 50.f;
    cam->transform().SetPositionAndRotation(engine::Vec3(0.f, 1.8f, -4.5f), engine::math::Euler(8, 0, 0));
    // A swing over the rider's head from one side to the other in 0.7 s, the oldest points well faded.
    for (int i = 0; i <= 35; ++i) {
        hand->transform().SetLocalRotation(engine::math::Euler(0, 0, -80.f + 160.f * float(i) / 35.f));
        Steps(1);
    }
    auto shot = rs->ReadPixels();
    ASSERT_TRUE(shot);
    std::string error;
    EXPECT_TRUE(engine::SavePng(*shot, OutPath("trail_stroke"), error)) << error;

    int coloured = 0, white = 0;
    for (int y = 0; y < shot->height(); ++y)
        for (int x = 0; x < shot->width(); ++x) {
            engine::Color c = shot->GetPixel(x, y);
            coloured += c.b > 0.45f && c.g < 0.4f && c.b > c.g + 0.2f;
            white += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
        }
    EXPECT_GT(coloured, 4000) << "the ribbon's pink and violet over the night sky";
    EXPECT_LT(white, 2000) << "no white slab";
}

}  // namespace

namespace {

// The deep snow that slows riders on frost and New-Year roads, just ahead of a rider: banks and drifts of
// white and ice blue, not a flat white slab. The picture goes next to the first one as
// world_preview_deep_snow.png.
TEST_F(WorldPreview, DeepSnowLiesInDriftsAcrossTheRoad) {
    ASSERT_TRUE(LoadTrack("Tracks/frost_01"));
    Light("Materials/Skybox/frost_day");
    const float z = 300.f;
    engine::Node* snow = resources->Instantiate("Entities/MapElement/SlowZone/snow_deep");
    ASSERT_TRUE(snow);
    snow->transform().SetPosition(engine::Vec3(0.f, 0.f, z + 9.f));
    MotorcycleHost* lead = AddRacer("1001", 1, 0.f, z);
    ASSERT_TRUE(lead);
    Start(lead);
    engine::Node* cam = engine.CreateNode("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->fieldOfView = 55.f;
    camera->farClipPlane = 300.f;
    cam->transform().SetPositionAndRotation(engine::Vec3(0.f, 3.2f, z - 6.5f), engine::math::Euler(14, 0, 0));
    Steps(2);
    auto shot = rs->ReadPixels();
    ASSERT_TRUE(shot);
    std::string error;
    EXPECT_TRUE(engine::SavePng(*shot, OutPath("deep_snow"), error)) << error;

    // Over the patch's middle 6 m (its drifted edges aside), between its near and far ends: snow in lit
    // white and in the ice blue of the drifts' shaded sides and the ruts, where a slab burnt out to one
    // white. Rows run down from the top of the picture, screen points up from the bottom; the far end is
    // narrower.
    const engine::Vec3 nearEnd = camera->WorldToScreenPoint(engine::Vec3(0.f, 0.1f, z + 4.5f));
    const engine::Vec3 farLeft = camera->WorldToScreenPoint(engine::Vec3(-3.f, 0.1f, z + 13.5f));
    const engine::Vec3 farRight = camera->WorldToScreenPoint(engine::Vec3(3.f, 0.1f, z + 13.5f));
    int lit = 0, shaded = 0;
    for (int y = shot->height() - int(farRight.y); y < shot->height() - int(nearEnd.y); ++y)
        for (int x = int(farLeft.x); x < int(farRight.x); ++x) {
            const engine::Color c = shot->GetPixel(x, y);
            if (std::min(c.r, std::min(c.g, c.b)) > 0.9f)
                ++lit;
            else if (c.b > 0.6f && c.b > c.r + 0.04f)
                ++shaded;
        }
    EXPECT_GT(lit, 1000) << "the snow is drawn";
    EXPECT_GT(shaded, 1200) << "drifts and ruts shaded in ice blue";
}

}  // namespace
