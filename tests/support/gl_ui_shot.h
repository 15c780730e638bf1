#pragma once
// A UI drawn for real: the test's hidden OpenGL window (on the display when there is one, which ctest
// gives it under Xvfb, else SDL's offscreen driver), an engine on the packaged content with the UI kit
// and the world registered, its render system on OpenGL, and the UI system sized to the window. The
// frame is read back with the helpers of support/gl_window.h. KitShotOf adds the player state of the UI
// kit on an in-memory store, every static of the kit back at its start around each test.
//
// Extend these fixtures for a new need rather than copying them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/gl_window.h"
#include "support/pinned_clock.h"
#include "ui/ui_kit_components.h"
#include "ui/ui_kit_fixture.h"
#include "world/world_components.h"

namespace testsupport {

// A plain colour over the whole canvas, the page's sky behind the panels of a picture.
inline engine::Node* Backdrop(engine::Node* canvas, const engine::Color& color) {
    engine::Node* sky = canvas->CreateChild("sky");
    auto* rect = sky->AddComponent<engine::RectTransform>();
    rect->SetAnchorMin(engine::Vec2(0.f));
    rect->SetAnchorMax(engine::Vec2(1.f));
    rect->SetSizeDelta(engine::Vec2(0.f));
    sky->AddComponent<engine::Image>()->SetColor(color);
    return sky;
}

// Base is ::testing::Test or ::testing::TestWithParam<...>.
template <class Base = ::testing::Test>
class GlUiShotOf : public Base {
protected:
    static constexpr int kW = 540, kH = 960;
    static inline engine::Window* window = nullptr;
    static inline std::string why;

    // A suite that wants another screen hides this with its own, calling OpenWindow.
    static void SetUpTestSuite() { OpenWindow(kW, kH); }
    static void OpenWindow(int width, int height) {
        window = SharedGlWindow(width, height, GlSurface::DisplayFirst, why);
    }

    std::unique_ptr<engine::Engine> engine;
    engine::RenderSystem* rs = nullptr;
    engine::Resources* res = nullptr;
    engine::Input* input = nullptr;

    // Skips the test when there is no window or its context cannot draw; a derived SetUp returns when
    // this->IsSkipped().
    void SetUp() override {
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        engine = std::make_unique<engine::Engine>();
        const char* roots = std::getenv("MC_CONTENT_DIR");
        if (!roots || !*roots) roots = MC_CONTENT_DIR;
        res = &engine->AddSubsystem<engine::Resources>(*engine, engine::Resources::SplitRoots(roots));
        engine::RegisterEngineComponents(*res);
        RegisterUiKitComponents(res->components());
        RegisterWorldComponents(*res);
        std::string error;
        auto backend = engine::MakeGlBackend(
            error, [this](const std::string& path) { return res->Load<engine::Texture>(path); });
        if (!backend) GTEST_SKIP() << "the context is not usable: " << error;
        rs = &engine->AddSubsystem<engine::RenderSystem>(*engine,
                                                         std::make_unique<DrawOnAsk>(std::move(backend)));
        input = &engine->AddSubsystem<engine::UiSystem>(*engine).input();
        const engine::Vec2 size = window->drawableSize();
        input->SetScreenSize(int(size.x), int(size.y));
    }
    void TearDown() override {
        if (engine) engine->Shutdown();
        engine.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->Step(1.0 / 60.0);
    }
    // The frame after `frames` more (the kit's fades and tweens done by then), written to `path`.
    std::shared_ptr<engine::Texture> Shoot(const std::string& path, int frames = 45) {
        Frames(frames);
        auto shot = DrawAndRead(*engine);
        if (!shot) return nullptr;
        SaveShot(*shot, path);
        return shot;
    }
};

// With the UI kit's player state: InitPlayerState starts GameManager on the packaged tables and an
// in-memory store, so balances are real.
template <class Base = ::testing::Test>
class KitShotOf : public GlUiShotOf<Base> {
protected:
    uikittest::MemoryArchive archive;
    GamePlatform platform;
    PinnedLocalClock pinnedClock;

    void SetUp() override {
        engine::ResetProcess();
        GlUiShotOf<Base>::SetUp();
    }
    // After the language is chosen, which the tables read as they load.
    void InitPlayerState() {
        Archive::archiveInterface = &archive;
        ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
        pinnedClock.Follow(this->engine);
        GameManager::SetServices(
            {&archive.kv, &pinnedClock, this->engine.get(), &platform, nullptr, nullptr});
        GameManager::Init();
    }
    void TearDown() override {
        GlUiShotOf<Base>::TearDown();
        engine::ResetProcess();
    }
};

}  // namespace testsupport
