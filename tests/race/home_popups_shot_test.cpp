// The sign-in popup in its three states and both gift packs, as the home page's buttons open them in
// the race scene, drawn by OpenGL and read back, in English and in Farsi. A few pixels are checked; the
// pictures go to $MC_SCREENSHOT_HOME_POPUP_DIR (default the working folder) as popup_<what>_<language>.png
// to be looked at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/state/game_manager.h"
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

class HomePopupShot : public RaceSceneShotOf<PanelSceneTest>, public ::testing::WithParamInterface<Popup> {
protected:
    static Color At(const std::shared_ptr<Texture>& t, int x, int y) { return t->GetPixel(x, t->height() - 1 - y); }
    static Rect ScreenRect(Node* n) {
        Vec3 c[4];
        UiSystem::GetWorldCorners(n->GetComponent<RectTransform>(), c);
        Vec2 lo(c[0]), hi(c[0]);
        for (const Vec3& p : c) {
            lo = glm::min(lo, Vec2(p));
            hi = glm::max(hi, Vec2(p));
        }
        return Rect::MinMax(lo, hi);
    }
    template <class Fn>
    static int Count(const std::shared_ptr<Texture>& t, const Rect& r, Fn fn) {
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(t->height(), int(r.yMax())); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(t->width(), int(r.xMax())); ++x)
                n += fn(At(t, x, y)) ? 1 : 0;
        return n;
    }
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
            GameManager::SetSigninTimes(s);
            // Collected today, or one day before (as far as the calendar is concerned).
            if (popup.what != What::waiting) GameManager::sNextSigninTime = 0;
            scene->OnClickSignin();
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
    const char* dir = std::getenv("MC_SCREENSHOT_HOME_POPUP_DIR");
    auto shot = Shoot(nullptr, (dir && *dir ? std::string(dir) + "/" : std::string()) + "popup_" + popup.name + ".png");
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
