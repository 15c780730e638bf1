// The revive offers as a player meets them in the race scene, drawn by OpenGL over the race a touch
// started and a rival's hit ended, frozen under the offer, and read back: the free first revive, the paid one
// (reached by tapping the free one first) and the New-Year one, in English and in Farsi, and the paid one in
// Chinese. A few pixels are checked; the pictures go to the folder $MC_SCREENSHOT_REVIVE_DIR (default the
// working folder) as revive_<offer>_<language>.png to be looked at. On the display when there is one (ctest
// runs it once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene.h"
#include "race/game_scene_level_info.h"
#include "race/rival_death_fixture.h"
#include "results/game_scene_continue_panel.h"
#include "support/race_scene_fixture.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"

using namespace engine;

namespace racetest {
namespace {

constexpr int kW = 540, kH = 960;

struct Offer {
    const char* name;
    const char* appTag;
    GameScene::SceneMode mode;
    bool paid;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Offer& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::Count;
using testsupport::ScreenRect;

class ReviveOfferShot : public RaceSceneShotOf<RivalDeathSceneTest>,
                        public ::testing::WithParamInterface<Offer> {};

TEST_P(ReviveOfferShot, TheOfferOverTheFrozenRace) {
    const Offer& offer = GetParam();
    GameScene* scene = ReachMode(offer.mode, offer.appTag);
    ASSERT_NE(scene, nullptr) << backendError;
    // The race starts by a touch and runs a little, so that the world behind the offer is the race
    // where the player meets it, frozen 2 s after the offer opens.
    Ride(scene, 1.5);
    GameSceneContinuePanel* panel = Die(scene);
    ASSERT_NE(panel, nullptr);
    if (offer.paid) {
        // The free revive goes first; the next death, once the revived racer's fever is over, offers
        // the ad.
        Unscaled(1.);  // the offer's entrance
        TapPanel("continue");
        Unscaled(0.2);
        ASSERT_EQ(Opened<GameSceneContinuePanel>(), nullptr);
        Ride(scene, 4.0);
        panel = Die(scene);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->ccadsIcon->activeSelf());
    }
    EXPECT_FALSE(scene->FindNode("HomePage")->activeInHierarchy()) << "over the race, not the home page";
    Unscaled(2.5);  // "nothanks" has grown in
    auto shot = Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_REVIVE_DIR",
                                                   std::string("revive_") + offer.name + ".png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), screenWidth);
    // The continue button: green over most of its rect.
    Node* button = panel->cccontinue_CustomButton.node();
    const Rect b = ScreenRect(button);
    EXPECT_GT(Count(shot, b, [](Color c) { return c.g > 0.55f && c.r < 0.6f && c.b < 0.5f; }),
              int(b.width * b.height * 0.35f));
    // The countdown ring: its yellow-orange part still shows.
    Node* ring = panel->cccountDownValue_Image->node();
    EXPECT_GT(Count(shot, ScreenRect(ring), [](Color c) { return c.r > 0.85f && c.g > 0.4f && c.b < 0.35f; }),
              300);
    // The title in red letters on the card.
    EXPECT_GT(Count(shot, ScreenRect(panel->cctitle_Text->node()),
                    [](Color c) { return c.r > 0.75f && c.g < 0.45f && c.b < 0.4f; }),
              150);
    // The level bar's place stays clear of the title the offer lays over the race.
    Node* place = scene->mLevelInfo->ccdescription_Text.node();
    ASSERT_NE(place, nullptr);
    const Rect p = ScreenRect(place), t = ScreenRect(panel->cctitle_Text->node());
    if (place->activeInHierarchy() && !place->GetComponent<Text>()->text().empty()) {
        EXPECT_TRUE(p.x + p.width <= t.x || t.x + t.width <= p.x || p.y + p.height <= t.y ||
                    t.y + t.height <= p.y)
            << "the place lies on the title";
    }
    // Light letters of "nothanks" on the dimmed race only where one may decline.
    const int light = Count(shot, ScreenRect(panel->ccnothanks_Text.node()),
                            [](Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.85f; });
    if (offer.paid) {
        EXPECT_GT(light, 100);
    } else {
        EXPECT_LT(light, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offers, ReviveOfferShot,
    ::testing::Values(Offer{"free_en", "en_gp", GameScene::SceneMode::normal, false},
                      Offer{"paid_en", "en_gp", GameScene::SceneMode::normal, true},
                      Offer{"newyear_en", "en_gp", GameScene::SceneMode::newyear, true},
                      Offer{"free_fa", "en_arab", GameScene::SceneMode::normal, false},
                      Offer{"paid_fa", "en_arab", GameScene::SceneMode::normal, true},
                      Offer{"newyear_fa", "en_arab", GameScene::SceneMode::newyear, true},
                      Offer{"paid_zh", "cn_ios", GameScene::SceneMode::normal, true}),
    [](const ::testing::TestParamInfo<Offer>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace racetest
