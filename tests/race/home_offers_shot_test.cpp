// The home page's upgrade strip, the trial offer in its three states and the recommended item offer
// reached by tapping the strip at the top level, drawn by OpenGL over the race scene and read back, in
// English and in Farsi. A few pixels are checked; the pictures go to $MC_SCREENSHOT_HOME_OFFER_DIR
// (default the working folder) as offer_<what>_<language>.png to be looked at.
#include <gtest/gtest.h>

#include <string>

#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/resources/texture.h"
#include "garage/game_attribute_panel.h"
#include "garage/item_change_panel.h"
#include "garage/trial_panel.h"
#include "race/game_scene.h"
#include "support/race_scene_fixture.h"
#include "ui/zp_utils.h"

using namespace engine;

namespace racetest {
namespace {

// strip and recommend share one road through the test, where recommend is the strip tapped at its
// top level. The three trial values open one and the same panel and differ in its state.
enum class What { strip, trialFree, trialAds, trialGet, recommend };

// One picture. The name ends the file's name, so trial_ads_fa is written to
// offer_trial_ads_fa.png, and appTag chooses the language the scene comes up in: en_gp for the
// English pictures, en_arab for the Farsi ones.
struct Offer {
    const char* name;
    const char* appTag;
    What what;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Offer& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::Count;
using testsupport::ScreenRect;

class HomeOfferShot : public RaceSceneShotOf<PanelSceneTest>, public ::testing::WithParamInterface<Offer> {
protected:
    // The cap on red and blue keeps white captions out of the count: (0.4, 0.8, 0.2) passes, while
    // (1, 1, 1) fails on red.
    static bool Green(Color c) { return c.g > 0.55f && c.r < 0.65f && c.b < 0.55f; }
    // Green is left open, so a sky blue such as (0.2, 0.7, 1) counts too, while white fails on
    // red.
    static bool Blue(Color c) { return c.b > 0.55f && c.r < 0.5f; }
};

TEST_P(HomeOfferShot, TheOfferOverTheHomePage) {
    const Offer& offer = GetParam();
    noTrials.reset();
    GameScene* scene = Reach(offer.appTag);
    ASSERT_NE(scene, nullptr) << backendError;
    // Turned off where it is present, so that it is not drawn into the picture.
    if (Node* hint = scene->FindNode("drag2Play")) hint->SetActive(false);
    ShopManager* shop = ShopManager::Instance();
    ASSERT_NE(shop, nullptr);
    ThemeManager::Instance()->playTimes = 3;
    // While this guide is pending the strip hangs a hand on the weapon's button, which is the
    // button whose pixels are counted below.
    GameManager::SetGuideFirstUpgrade(false);
    Node* layer = PopupLayer();
    Node* checked = nullptr;
    bool green = true;
    auto weapon = [&](const char* key) { return shop->weaponDic.at(key); };
    switch (offer.what) {
        case What::strip:
        case What::recommend: {
            ShopDataWeapon* w = shop->selectedWeapon();
            GameManager::SetCoin(600);
            // At the top level a tap on the weapon's button recommends another weapon instead of
            // upgrading this one. The level is written directly, so OnLevelUpdate is called by
            // hand after it.
            if (offer.what == What::recommend) {
                w->level = w->maxLevel;
                w->OnLevelUpdate();
            }
            // The weapon's recommendation opens the offer on the popup layer, as the tap below
            // needs. The vehicle gets no such callback, since its button is not tapped here.
            GameAttributePanel* strip = GameAttributePanel::Create(
                scene->FindNode("HomePage"), [](ShopDataWeapon*, ShopDataMotorcycle*) {},
                [layer](ShopDataWeapon* found) { WeaponChangePanel::Create(found, layer, [] {}); }, nullptr);
            ASSERT_NE(strip, nullptr);
            strip->SetData(w, false, shop->selectedMotorcycle(), false);
            // The strip rises into place first, since the tap and the counted rectangle both use
            // the button's position at that moment.
            Unscaled(1.);
            if (offer.what == What::recommend) {
                Tap(CenterOf(strip->ccweapon_CustomButton.node()));
                Unscaled(1.);
                ItemChangePanel* panel = Opened<ItemChangePanel>();
                ASSERT_NE(panel, nullptr);
                checked = panel->ccAdsBuy_CustomButton.node();
            } else {
                checked = strip->ccweapon_CustomButton.node();
                green = false;
            }
            break;
        }
        case What::trialFree:
        case What::trialAds:
        case What::trialGet: {
            TrialPanel* panel = WeaponTrialPanel::Create(layer);
            ASSERT_NE(panel, nullptr);
            // The state picks which of the three buttons shows, so it has to agree with the button
            // chosen as checked below.
            panel->state = offer.what == What::trialFree  ? TrialPanel::State::trial
                           : offer.what == What::trialAds ? TrialPanel::State::trialAds
                                                          : TrialPanel::State::get;
            panel->shopData = weapon("1003");
            // Long enough for the close button, which pops up after one second in the states that
            // have it, to be in the picture.
            Unscaled(1.5);
            checked = offer.what == What::trialFree  ? panel->cctrial_CustomButton.node()
                      : offer.what == What::trialAds ? panel->cctrialAds_CustomButton.node()
                                                     : panel->ccget_CustomButton.node();
            // The button for keeping the weapon is blue, as the strip's is; the two trial buttons
            // are green.
            green = offer.what != What::trialGet;
            break;
        }
    }
    auto shot = Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_HOME_OFFER_DIR",
                                                   std::string("offer_") + offer.name + ".png"));
    ASSERT_TRUE(shot);
    ASSERT_NE(checked, nullptr);
    const Rect b = ScreenRect(checked);
    // Three tenths of the button must have its colour, which leaves room for caption and icon: a
    // button of 200 by 80 pixels has 16000 and needs more than 4800.
    EXPECT_GT(Count(shot, b, green ? Green : Blue), int(b.width * b.height * 0.3f));
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

// Five pictures in each of two languages. The names must differ and hold just letters, digits and
// underscores, since gtest uses them as test names and the shot as file names.
INSTANTIATE_TEST_SUITE_P(
    Offers, HomeOfferShot,
    ::testing::Values(
        Offer{"strip_en", "en_gp", What::strip}, Offer{"trial_free_en", "en_gp", What::trialFree},
        Offer{"trial_ads_en", "en_gp", What::trialAds}, Offer{"trial_get_en", "en_gp", What::trialGet},
        Offer{"recommend_en", "en_gp", What::recommend}, Offer{"strip_fa", "en_arab", What::strip},
        Offer{"trial_free_fa", "en_arab", What::trialFree}, Offer{"trial_ads_fa", "en_arab", What::trialAds},
        Offer{"trial_get_fa", "en_arab", What::trialGet}, Offer{"recommend_fa", "en_arab", What::recommend}),
    [](const ::testing::TestParamInfo<Offer>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace racetest
