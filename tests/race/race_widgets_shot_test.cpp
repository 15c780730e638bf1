// The race's widgets as a player meets them, drawn by OpenGL over the race and read back, in each
// language: the urgent mission's banner at the start, the "+N" tip over the rider beside the mission's
// thumbnail, the cooldown ring, the drag hint over the race frozen after the pause, and the completed
// mission's stamp. A few pixels are checked; the pictures go to $MC_SCREENSHOT_WIDGETS_DIR (default the
// working folder) as widgets_<what>_<language>.png to be looked at. On the display when there is one
// (ctest runs it once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <string>

#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/urgent_task_template.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/resources/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "features/pause_panel.h"
#include "race/attack_cooldown_tips.h"
#include "race/currency_tips.h"
#include "race/drag_to_control_panel.h"
#include "race/game_scene.h"
#include "race/race_languages.h"
#include "race/urgent_task_panel.h"
#include "support/race_scene_fixture.h"
#include "world/game_world_map.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"

using namespace engine;

namespace racetest {
namespace {

using testsupport::Count;
using testsupport::ScreenRect;

class WidgetsShot : public RaceSceneShotOf<PanelSceneTest>, public ::testing::WithParamInterface<Language> {
protected:
    std::shared_ptr<Texture> Shot(const std::string& what) {
        return Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_WIDGETS_DIR",
                                                  "widgets_" + what + "_" + GetParam().name + ".png"));
    }
};

TEST_P(WidgetsShot, TheMissionTheTipTheRingAndTheDragHintOverTheRace) {
    ASSERT_NE(Reach(GetParam().appTag), nullptr) << backendError;
    // The third level has an urgent mission.
    ThemeManager* themes = ThemeManager::Instance();
    themes->playTimes = 2;
    themes->RefreshData();
    GameScene* scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->mCurrentLevel->urgentTaskList.empty());
    Tap(Vec2(kW * 0.5f, kH * 0.55f));
    UrgentTaskPanel* mission = scene->mUrgentTaskPanel;
    ASSERT_NE(mission, nullptr);
    Unscaled(0.8);

    auto banner = Shot("banner");
    ASSERT_TRUE(banner);
    ASSERT_NE(mission->ccentry_RectTransform.get(), nullptr);
    // The ribbon's deep purple across the middle of the screen, its white mission text on it.
    const Rect entry = ScreenRect(mission->ccentry_RectTransform.node());
    EXPECT_GT(entry.width, kW * 0.9f) << "the banner spans the screen";
    EXPECT_GT(Count(banner, entry, [](Color c) { return c.b > c.g + 0.1f && c.r < 0.35f && c.b > 0.15f; }),
              int(entry.width * entry.height * 0.3f));
    EXPECT_GT(Count(banner, ScreenRect(mission->ccdesc_Text.node()),
                    [](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }),
              80);

    // As a race goes: the first attack takes the level's tip away, then a kill shows the "+N" over the
    // rider.
    Unscaled(2.2);
    scene->mHost->onTriggerAttack.Raise();
    Unscaled(0.5);
    Motorcycle* victim = nullptr;
    for (Motorcycle* m : scene->map()->players())
        if (m != scene->mHost) victim = m;
    ASSERT_NE(victim, nullptr);
    victim->HP = 0;
    scene->map()->onAIBeAttacked.Raise(victim, scene->mHost, 0);
    scene->OnGunAttackOver(2.f);
    Unscaled(0.4);
    auto tip = Shot("tip_ring");
    ASSERT_TRUE(tip);
    CurrencyTips* live = CurrencyTips::sLastCurrencyTips.get();
    ASSERT_NE(live, nullptr);
    EXPECT_GT(Count(tip, ScreenRect(live->cccount_Text.node()),
                    [](Color c) { return c.r > 0.85f && c.g > 0.7f && c.b < 0.5f; }),
              40)
        << "the yellow amount";
    EXPECT_GT(Count(tip, ScreenRect(mission->ccthumbnail_RectTransform.node()),
                    [](Color c) { return c.b > c.g + 0.1f && c.r < 0.45f; }),
              2000)
        << "the mission's card";

    // The ring once the kill banner has gone from over the rider.
    Unscaled(2.5);
    scene->OnGunAttackOver(2.f);
    Unscaled(1.2);
    auto ring = Shot("ring");
    ASSERT_TRUE(ring);
    ASSERT_NE(scene->mAttackCooldownTips, nullptr);
    EXPECT_GT(Count(ring, ScreenRect(scene->mAttackCooldownTips->ccvalue_Image.node()),
                    [](Color c) { return c.r > 0.85f && c.g > 0.35f && c.b < 0.35f; }),
              30)
        << "the orange part of the ring filled so far";

    // The pause panel's continue: the race waits frozen under the hint.
    auto fake = PausePanel::factory.Scoped([](Node*, auto close, auto) {
        close();
        return nullptr;
    });
    scene->OnClickPause();
    Unscaled(0.6);
    ASSERT_TRUE(DragToControlPanel::IsShown());
    auto hint = Shot("drag_hint");
    ASSERT_TRUE(hint);
    DragToControlPanel* panel = DragToControlPanel::instance.get();
    EXPECT_GT(Count(hint, ScreenRect(panel->ccImage.node()),
                    [](Color c) { return c.r > 0.85f && c.g > 0.7f && c.b < 0.4f; }),
              300)
        << "the yellow arrows of the hint";

    // The mission done: the stamp on the grown card.
    Tap(Vec2(kW * 0.5f, kH * 0.55f));
    const UrgentTaskTemplate* row = mission->mUrgentTask->template_;
    for (int i = 0; i < row->value; ++i)
        scene->ExcuteUrgentTask(row->type);
    Unscaled(1.2);
    auto done = Shot("done");
    ASSERT_TRUE(done);
    EXPECT_GT(Count(done, ScreenRect(mission->ccgetted_RawImage.node()),
                    [](Color c) { return c.g > 0.5f && c.r < 0.4f && c.b < 0.45f; }),
              1500)
        << "the green stamp";
}

INSTANTIATE_TEST_SUITE_P(Languages, WidgetsShot, ::testing::ValuesIn(kLanguages), LanguageName);

}  // namespace
}  // namespace racetest
