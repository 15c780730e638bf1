// The sign-in popup in its three states (opened by a tap on a later level's sign-in button) and both
// gift packs, as the home page opens them in the race scene, drawn by OpenGL and read back, in English and in
// Farsi. A few pixels are checked; the pictures go to $MC_SCREENSHOT_HOME_POPUP_DIR (default the working
// folder) as popup_<what>_<language>.png to be looked at. On the display when there is one (ctest runs it
// once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/resources/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "features/signin_panel.h"
#include "race/game_scene.h"
#include "support/race_scene_fixture.h"
#include "ui/zp_utils.h"

using namespace engine;

namespace racetest {
namespace {

enum class What { collectable, waiting, complete, weapon, attPack, groupPack };

struct Popup {
    const char* name;
    const char* appTag;
    What what;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Popup& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::Count;
using testsupport::ScreenRect;

class HomePopupShot : public RaceSceneShotOf<PanelSceneTest>, public ::testing::WithParamInterface<Popup> {
protected:
    static bool Green(Color c) { return c.g > 0.55f && c.r < 0.65f && c.b < 0.55f; }
    // The waiting countdown's plain grey button.
    static bool Grey(Color c) {
        return c.r > 0.5f && c.r < 0.9f && std::abs(c.r - c.g) < 0.06f && std::abs(c.g - c.b) < 0.1f;
    }
    // The dark letters of a line of text on the light page.
    static bool Ink(Color c) { return c.r < 0.35f && c.g < 0.35f && c.b < 0.4f; }
};

TEST_P(HomePopupShot, ThePopupOverTheHomePage) {
    const Popup& popup = GetParam();
    // The pacing's values and a group number, as the game API sends them.
    remoteValues.insert(1, "\"qqGiftpackQQGroupNumber\": \"735201948\", ");
    GameScene* scene = Reach(popup.appTag);
    ASSERT_NE(scene, nullptr) << backendError;
    if (Node* hint = scene->FindNode("drag2Play")) hint->SetActive(false);
    // The node that shows the popup's state, what most of it looks like, and how much of it does.
    Node* checked = nullptr;
    bool (*looks)(Color) = Green;
    float share = 0.3f;
    switch (popup.what) {
        case What::collectable:
        case What::waiting:
        case What::complete:
        case What::weapon: {
            const int s = popup.what == What::complete ? 10 : popup.what == What::weapon ? 4 : 3;
            // The page of a later level, where the button has opened.
            ThemeManager::Instance()->playTimes = 10;
            ThemeManager::Instance()->RefreshData();
            GameScene::sLastShowTrialLevel = 11;
            scene = EnterMode(GameScene::SceneMode::normal);
            ASSERT_NE(scene, nullptr);
            GameManager::SetSigninTimes(s);
            // Collected today, or one day before (as far as the calendar is concerned).
            if (popup.what != What::waiting) GameManager::sNextSigninTime = 0;
            Unscaled(1.);
            ASSERT_TRUE(TapNode("signinBtn"));
            Unscaled(1.);
            SigninPanel* panel = Opened<SigninPanel>();
            ASSERT_NE(panel, nullptr);
            // The collect button; the countdown to the next day; the line that every day is collected.
            const char* shows = popup.what == What::complete  ? "completed"
                                : popup.what == What::waiting ? "remainingTime"
                                                              : "get";
            checked = ZPUtils::FindSceneNodeByNameInAllChildren(panel->node(), shows);
            ASSERT_NE(checked, nullptr) << shows;
            EXPECT_TRUE(checked->activeInHierarchy()) << shows;
            if (popup.what == What::waiting) looks = Grey;
            if (popup.what == What::complete) {
                looks = Ink;
                share = 0.03f;
            }
            break;
        }
        case What::attPack:
        case What::groupPack:
            if (popup.what == What::attPack)
                scene->home()->ShowATTGiftpack();
            else
                scene->home()->ShowQQGiftpack();
            Unscaled(2.5);  // "close" has come
            checked = ZPUtils::FindSceneNodeByNameInAllChildren(ZPUtils::RootCanvas()->node(), "feature");
            ASSERT_NE(checked, nullptr);
            break;
    }
    auto shot = Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_HOME_POPUP_DIR",
                                                   std::string("popup_") + popup.name + ".png"));
    ASSERT_TRUE(shot);
    // The collect or feature button green over much of its rect; the countdown's button grey and the
    // completed line's letters dark, with no green button there.
    const Rect b = ScreenRect(checked);
    EXPECT_GT(Count(shot, b, looks), int(b.width * b.height * share));
    if (looks != Green) {
        EXPECT_LT(Count(shot, b, Green), int(b.width * b.height * 0.02f));
    }
}

INSTANTIATE_TEST_SUITE_P(Popups, HomePopupShot,
                         ::testing::Values(Popup{"signin_collectable_en", "en_gp", What::collectable},
                                           Popup{"signin_waiting_en", "en_gp", What::waiting},
                                           Popup{"signin_complete_en", "en_gp", What::complete},
                                           Popup{"signin_weapon_en", "en_gp", What::weapon},
                                           Popup{"att_pack_en", "en_gp", What::attPack},
                                           Popup{"group_pack_en", "en_gp", What::groupPack},
                                           Popup{"signin_collectable_fa", "en_arab", What::collectable},
                                           Popup{"signin_waiting_fa", "en_arab", What::waiting},
                                           Popup{"signin_complete_fa", "en_arab", What::complete},
                                           Popup{"signin_weapon_fa", "en_arab", What::weapon},
                                           Popup{"att_pack_fa", "en_arab", What::attPack},
                                           Popup{"group_pack_fa", "en_arab", What::groupPack}),
                         [](const ::testing::TestParamInfo<Popup>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace racetest
