// A race as a player sees it a moment after the first kill, drawn by OpenGL and read back: the kill
// banner stamped in over the road. A few pixels are checked; the picture goes to
// $MC_SCREENSHOT_KILL_OUT (default race_kill_banner.png in the working folder) to be looked at. On the
// display when there is one (ctest runs it under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/startup_fixture.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene.h"
#include "support/gl_window.h"
#include "world/game_world_map.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"

namespace startuptest {
namespace {

constexpr int kW = 540, kH = 960;

class RaceShot : public StartupTest {
protected:
    static inline engine::Window* window = nullptr;
    static inline std::string why;
    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(kW, kH, testsupport::GlSurface::DisplayFirst, why);
    }

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        StartupTest::SetUp();
        GameScene::ResetForTests();
        const engine::Vec2 size = window->drawableSize();
        screenWidth = int(size.x);
        screenHeight = int(size.y);
        renderBackend = [](engine::Resources& res) {
            std::string error;
            auto backend = engine::MakeGlBackend(
                error, [&res](const std::string& path) { return res.Load<engine::Texture>(path); });
            if (!backend) ADD_FAILURE() << "the context is not usable: " << error;
            return backend;
        };
    }
    void TearDown() override {
        if (!window) return;
        StartupTest::TearDown();
        GameScene::ResetForTests();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->Step(testsupport::kFrame);
    }
    engine::Vec2 Center(engine::Node* n) {
        engine::UiSystem::Of(*engine)->UpdateLayout();
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
        return engine::Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    }
};

TEST_F(RaceShot, TheKillBannerStampsInOverTheRace) {
    StartGame("plindo", false);
    ASSERT_TRUE(Pump([&] { return InGameScene(); }));
    GameScene* scene = GameScene::instance.get();
    ASSERT_NE(scene, nullptr);
    auto* input = engine::Input::Of(*engine);
    const engine::Vec2 touch(kW * 0.5f, kH * 0.55f);
    input->InjectMouseMove(touch);
    input->InjectMouseButton(engine::PointerButton::Left, true, touch);
    Frames(1);
    input->InjectMouseButton(engine::PointerButton::Left, false, touch);
    Frames(150);  // the race is under way

    Motorcycle* victim = nullptr;
    for (Motorcycle* m : scene->map()->players())
        if (m != scene->mHost) victim = m;
    ASSERT_NE(victim, nullptr);
    // As a race goes: the first attack takes the level's tip away, the stroke wrecks the rival.
    scene->mHost->onTriggerAttack.Raise();
    Frames(30);
    victim->HP = 0;
    scene->map()->onAIBeAttacked.Raise(victim, scene->mHost, 0);
    victim->Death(2.f);
    Frames(45);  // the banner has landed; the world still in slow motion

    engine::RenderSystem* rs = engine::RenderSystem::Of(*engine);
    ASSERT_NE(rs, nullptr);
    auto shot = rs->ReadPixels();
    ASSERT_TRUE(shot);
    const char* out = std::getenv("MC_SCREENSHOT_KILL_OUT");
    std::string error;
    EXPECT_TRUE(engine::SavePng(*shot, out && *out ? out : "race_kill_banner.png", error)) << error;
    EXPECT_LT(engine->time().timeScale(), 1.f) << "still in slow motion";

    // The banner's middle is drawn bright over the darker road.
    const engine::Vec2 c = Center(scene->FindNode("combKill"));
    int bright = 0;
    for (int dy = -20; dy <= 20; dy += 4)
        for (int dx = -60; dx <= 60; dx += 6) {
            const int x = int(c.x) + dx, y = int(c.y) + dy;
            if (x < 0 || y < 0 || x >= shot->width() || y >= shot->height()) continue;
            const engine::Color p = shot->GetPixel(x, shot->height() - 1 - y);
            bright += (p.r + p.g + p.b) > 1.8f;
        }
    EXPECT_GT(bright, 10) << "no banner where \"combKill\" is";
}

}  // namespace
}  // namespace startuptest
