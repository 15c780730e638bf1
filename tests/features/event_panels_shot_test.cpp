// The flag exchange (one weapon owned, the other affordable; in English also with only the coin pack
// affordable) and the New-Year entry (with attempts and with none left), each opened by a tap on its
// button of a later level's home page, drawn by OpenGL and read back, in each shipped language. A few pixels
// are checked; the pictures go to $MC_SCREENSHOT_EVENT_DIR (default the working folder) as
// <what>_<language>.png to be looked at. On the display when there is one (ctest runs it once more under
// Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <string>

#include "data/state/farsi_shaper.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/activity_exchange_template.h"
#include "data/tables/weapon_template.h"
#include "engine/resources/texture.h"
#include "features/activity_exchange_panel.h"
#include "features/event_panel_fixture.h"
#include "features/newyear_panel.h"
#include "race/game_scene.h"

using namespace engine;

namespace eventtest {
namespace {

enum class What { exchange, exchangeShort, newyearAttempts, newyearNone };

struct Picture {
    const char* name;
    const char* appTag;
    bool farsi;
    What what;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Picture& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::Count;
using testsupport::ScreenRect;

class EventPanelShot : public racetest::RaceSceneShotOf<EventPanelTest>,
                       public ::testing::WithParamInterface<Picture> {
protected:
    static bool Green(Color c) { return c.g > 0.55f && c.r < 0.65f && c.b < 0.55f; }
    static bool Blue(Color c) { return c.b > 0.7f && c.r < 0.5f; }
};

TEST_P(EventPanelShot, ThePanelOverTheHomePage) {
    const Picture& p = GetParam();
    if (p.farsi) FarsiShaper::Install();
    GameScene* scene = Reach(p.appTag);
    ASSERT_NE(scene, nullptr) << backendError;
    // The page of a later level, where both buttons have opened: each panel opens by its button.
    ThemeManager::Instance()->playTimes = 10;
    ThemeManager::Instance()->RefreshData();
    GameScene::sLastShowTrialLevel = 11;
    scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    Node* green = nullptr;
    Node* blue = nullptr;
    Node* dark = nullptr;
    if (p.what == What::exchange || p.what == What::exchangeShort) {
        const ActivityExchangeTemplate& row = *GameManager::config->activityExchange;
        ShopManager::Instance()->weaponDic.at(row.weapon02->key)->Get("gem");
        // Exactly the first weapon's price, which covers both packs too; or only the coin pack's.
        GameManager::SetFlag(p.what == What::exchange ? row.weaponPrice : row.coinPrice);
        Unscaled(1.);
        ASSERT_TRUE(TapNode("exchangeBtn"));
        Unscaled(1.);
        auto* panel = Opened<ActivityExchangePanel>();
        ASSERT_NE(panel, nullptr);
        green = p.what == What::exchange ? Named(Named(panel->node(), "weaponNode1"), "weaponExchange")
                                         : Named(panel->node(), "coinExchange");
        if (p.what == What::exchangeShort) dark = Named(panel->node(), "gemExchange");
        EXPECT_TRUE(Visible(Named(panel->node(), "weaponNode2"), "weaponGetted"));
    } else {
        if (p.what == What::newyearAttempts)
            GameManager::ClearChallengeTime();
        else
            AttemptsLeft(0, 1925);
        Unscaled(1.);
        ASSERT_TRUE(TapNode("newyearBtn"));
        Unscaled(1.);
        auto* panel = Opened<NewyearPanel>();
        ASSERT_NE(panel, nullptr);
        if (p.what == What::newyearAttempts)
            green = Named(panel->node(), "challenge");
        else
            blue = Named(panel->node(), "getfree");
    }
    auto shot = Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_EVENT_DIR", std::string(p.name) + ".png"));
    ASSERT_TRUE(shot);
    if (green) {
        const Rect b = ScreenRect(green);
        EXPECT_GT(Count(shot, b, Green), int(b.width * b.height * 0.3f));
    }
    if (dark) {
        // Black, faded to 0.6 over the light card.
        const Rect b = ScreenRect(dark);
        EXPECT_GT(Count(shot, b, [](Color c) { return c.r < 0.5f && c.g < 0.5f && c.b < 0.5f; }),
                  int(b.width * b.height * 0.3f));
    }
    if (blue) {
        const Rect b = ScreenRect(blue);
        EXPECT_GT(Count(shot, b, Blue), int(b.width * b.height * 0.3f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, EventPanelShot,
    ::testing::Values(Picture{"exchange_en", "en_gp", false, What::exchange},
                      Picture{"exchange_short_en", "en_gp", false, What::exchangeShort},
                      Picture{"newyear_attempts_en", "en_gp", false, What::newyearAttempts},
                      Picture{"newyear_none_en", "en_gp", false, What::newyearNone},
                      Picture{"exchange_fa", "en_arab", true, What::exchange},
                      Picture{"newyear_attempts_fa", "en_arab", true, What::newyearAttempts},
                      Picture{"newyear_none_fa", "en_arab", true, What::newyearNone},
                      Picture{"exchange_zh", "cn_ios", false, What::exchange},
                      Picture{"newyear_attempts_zh", "cn_ios", false, What::newyearAttempts},
                      Picture{"newyear_none_zh", "cn_ios", false, What::newyearNone}),
    [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eventtest
