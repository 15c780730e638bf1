// The track editor page as a developer meets it, drawn by OpenGL on the packaged content: a theme
// picked, three segments appended by tapping their entries, the camera settled on the road. A few
// things are checked; the picture goes to $MC_SCREENSHOT_EDITOR_OUT (default editor_scene.png in the
// working folder) to be looked at. On the display when there is one (ctest runs it once more under
// Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/editor_scene.h"
#include "app/editor_scene_map_item.h"
#include "core/resources_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/input/input.h"
#include "engine/resources/texture.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "main/app_components.h"
#include "support/gl_ui_shot.h"
#include "world/game_world_map.h"

using namespace engine;

namespace {

using testsupport::At;

class EditorShot : public testsupport::GlUiShotOf<> {
protected:
    void SetUp() override {
        engine::ResetProcess();
        GlUiShotOf::SetUp();
        if (res) RegisterAppComponents(res->components());
    }
    void TearDown() override {
        GlUiShotOf::TearDown();
        engine::ResetProcess();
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

    auto shot = Shoot(testsupport::ShotOut("MC_SCREENSHOT_EDITOR_OUT", "editor_scene.png"), 0);
    ASSERT_TRUE(shot);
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
