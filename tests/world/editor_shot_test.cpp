// The track editor page as a developer meets it, drawn by OpenGL on the packaged content: a theme
// picked, three segments appended by tapping their entries, the camera settled on the road. A few
// things are checked; the picture goes to $MC_SCREENSHOT_EDITOR_OUT (default editor_scene.png in the
// working folder) to be looked at. On the display when there is one (ctest runs it once more under
// Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/resources_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/gl_window.h"
#include "ui/ui_kit_components.h"
#include "world/editor_scene.h"
#include "world/editor_scene_map_item.h"
#include "world/game_world_map.h"
#include "world/world_components.h"

using namespace engine;

namespace {

constexpr int kW = 540, kH = 960;

class EditorShot : public ::testing::Test {
protected:
    static inline Window* window = nullptr;
    static inline std::string why;

    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(kW, kH, testsupport::GlSurface::DisplayFirst, why);
    }

    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
    Resources* res = nullptr;
    Input* input = nullptr;

    void SetUp() override {
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        ResourcesManager::ResetForTests();
        engine = std::make_unique<Engine>();
        const char* roots = std::getenv("MC_CONTENT_DIR");
        if (!roots || !*roots) roots = MC_CONTENT_DIR;
        res = &engine->AddSubsystem<Resources>(*engine, Resources::SplitRoots(roots));
        RegisterEngineComponents(*res);
        RegisterUiKitComponents(res->components());
        RegisterWorldComponents(*res);
        std::string error;
        auto backend =
            MakeGlBackend(error, [this](const std::string& path) { return res->Load<Texture>(path); });
        if (!backend) GTEST_SKIP() << "the context is not usable: " << error;
        rs = &engine->AddSubsystem<RenderSystem>(*engine, std::move(backend));
        input = &engine->AddSubsystem<UiSystem>(*engine).input();
        Vec2 size = window->drawableSize();
        input->SetScreenSize(int(size.x), int(size.y));
    }
    void TearDown() override {
        if (engine) engine->Shutdown();
        engine.reset();
        ResourcesManager::ResetForTests();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->Step(1.0 / 60.0);
    }
    Vec2 Centre(Node* n) {
        UiSystem::Of(*engine)->UpdateLayout();
        Vec3 c[4];
        UiSystem::GetWorldCorners(n->GetComponent<RectTransform>(), c);
        return Vec2((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
    }
    void Tap(Node* n) {
        input->InjectTap(Centre(n));
        Frames(2);
    }
    static Color At(const std::shared_ptr<Texture>& t, int x, int y) {
        return t->GetPixel(x, t->height() - 1 - y);
    }
};

TEST_F(EditorShot, ThreeSegmentsAppendedByTappingTheirEntries) {
    engine->scenes().LoadScene("EditorScene");
    Frames(3);
    Node* root = engine->Find("EditorScene");
    ASSERT_TRUE(root);
    auto* page = root->GetComponent<EditorScene>();
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->mThemes.empty());
    Node* list = page->ccContent_RectTransform->node();
    ASSERT_GE(list->childCount(), 2u);
    // Tap the first entry, the second, then the first again.
    for (size_t i : {0u, 1u, 0u}) {
        Tap(list->child(i));
        Frames(30);
    }
    ASSERT_EQ(page->ccMapRoot_GameWorldMap->mapSegmentsNode()->childCount(), 3u);
    // The road starts 20 m or 40 m behind 0 and each segment follows the last.
    EXPECT_NE(page->ccmapLength_Text->text(), "0 m");
    Frames(30);

    auto shot = rs->ReadPixels();
    ASSERT_TRUE(shot);
    const char* out = std::getenv("MC_SCREENSHOT_EDITOR_OUT");
    std::string error;
    EXPECT_TRUE(SavePng(*shot, out && *out ? out : "editor_scene.png", error)) << error;
    ASSERT_EQ(shot->width(), kW);
    // The list's previews: something besides the list's plain background inside the first entry.
    Vec2 entry = Centre(list->child(0));
    const Color listBackground(0.16f, 0.18f, 0.22f, 1.f);
    int drawn = 0;
    for (int y = int(entry.y) - 150; y < int(entry.y) + 150; y += 3)
        for (int x = int(entry.x) - 100; x < int(entry.x) + 100; x += 3) {
            Color c = At(shot, x, y);
            drawn += std::abs(c.r - listBackground.r) + std::abs(c.g - listBackground.g) +
                         std::abs(c.b - listBackground.b) >
                     0.1f;
        }
    EXPECT_GT(drawn, 100) << "no preview drawn in the first entry";
}

}  // namespace
