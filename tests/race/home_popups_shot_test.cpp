// The sign-in popup in its three states (opened by a tap on a later level's sign-in button) and both
// gift packs, as the home page opens them in the race scene, drawn by OpenGL and read back, in English and in
// Farsi. A few pixels are checked; the pictures go to $MC_SCREENSHOT_HOME_POPUP_DIR (default the working
// folder) as popup_<what>_<language>.png to be looked at. On the display when there is one (ctest runs it
// once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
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

using testsupport::Count;
using testsupport::ScreenRect;

class HomePopupShot : public RaceSceneShotOf<PanelSceneTest>, public ::testing::WithParamInterface<Popup> {
protected:
    static bool Green(Color c) { return c.g > 0.55f && c.r < 0.65f && c.b < 0.55f; }
};

TEST_P(HomePopupShot, ThePopupOverTheHomePage) {
    const Popup& popup = GetParam();
    // The pacing's values and a group number, as the game API sends them.
    remoteValues.insert(1, "\"qqGiftpackQQGroupNumber\": \"735201948\", ");
    GameScene* scene = Reach(popup.appTag);
    ASSERT_NE(scene, nullptr) << backendError;
    if (Node* hint = scene->FindNode("drag2Play")) hint->SetActive(false);
    Node* checked = nullptr;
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
            checked = popup.what == What::complete ? nullptr
                      : popup.what == What::waiting ? nullptr
                                                    : ZPUtils::FindSceneNodeByNameInAllChildren(panel->node(), "get");
            break;
        }
        case What::attPack:
        case What::groupPack:
            if (popup.what == What::attPack)
                scene->ShowATTGiftpack();
            else
                scene->ShowQQGiftpack();
            Unscaled(2.5);  // "close" has come
            checked = ZPUtils::FindSceneNodeByNameInAllChildren(ZPUtils::RootCanvas()->node(), "feature");
            ASSERT_NE(checked, nullptr);
            break;
    }
    auto shot = Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_HOME_POPUP_DIR",
                                                   std::string("popup_") + popup.name + ".png"));
    ASSERT_TRUE(shot);
    if (checked) {
        // The collect or feature button: green over much of its rect.
        const Rect b = ScreenRect(checked);
        EXPECT_GT(Count(shot, b, Green), int(b.width * b.height * 0.3f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Popups, HomePopupShot,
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
    [](const ::testing::TestParamInfo<Popup>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace racetest
