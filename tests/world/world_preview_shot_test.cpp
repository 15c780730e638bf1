// The race world as a player meets it, drawn by OpenGL: a packaged harbor track with its road, scenery and
// elements and its crossing traffic, four riders on their vehicles a second into the race, seen from behind the leader. A few
// pixels are checked; the picture goes to $MC_SCREENSHOT_WORLD_OUT (default world_preview.png in the
// working folder) to be looked at. On the display when there is one (ctest runs it once more under Xvfb),
// else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driving_fixture.h"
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
    auto& settings = rs->settings();
    settings.skybox = resources->Load<engine::Material>("Materials/Skybox/harbor_night");
    settings.fog = true;
    settings.fogColor = engine::Color(34 / 255.f, 46 / 255.f, 88 / 255.f, 1.f);
    settings.fogStartDistance = 30.f;
    settings.fogEndDistance = 140.f;
    settings.ambientLight = engine::Color(0.45f, 0.45f, 0.55f, 1.f);
    engine::Node* sun = engine.CreateNode("Sun");
    sun->transform().SetLocalRotation(engine::math::Euler(50, -30, 0));
    sun->AddComponent<engine::Light>();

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

    engine::Node* cam = engine.CreateNode("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->fieldOfView = 55.f;
    camera->farClipPlane = 300.f;
    for (int i = 0; i < 60; ++i) {
        const engine::Vec3 p = lead->transform().position();
        cam->transform().SetPositionAndRotation(p + engine::Vec3(0.f, 3.2f, -6.5f), engine::math::Euler(14, 0, 0));
        Steps(1);
    }
    auto shot = rs->ReadPixels();
    ASSERT_TRUE(shot);
    const char* out = std::getenv("MC_SCREENSHOT_WORLD_OUT");
    std::string error;
    EXPECT_TRUE(engine::SavePng(*shot, out && *out ? out : "world_preview.png", error)) << error;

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

}  // namespace
