// The settings popup as a player meets it on the home page, with every row the remote switches can show,
// then the redeem box reached through its row and the debug box behind the version label, drawn by
// OpenGL over the race scene and read back in each shipped language. A few pixels are checked; the
// pictures go to $MC_SCREENSHOT_SETTINGS_DIR (default the working folder) as
// settings_<language>.png, redeem_<language>.png and debug_<language>.png to be looked at.
#include <gtest/gtest.h>

#include <string>

#include "data/state/farsi_shaper.h"
#include "engine/resources/texture.h"
#include "engine/ui/text.h"
#include "features/setting_fixture.h"
#include "race/race_languages.h"
#include "support/gl_window.h"

using namespace engine;

namespace settingtest {
namespace {

using racetest::Language;
using testsupport::Count;
using testsupport::ScreenRect;

class SettingShot : public racetest::RaceSceneShotOf<SettingTest>,
                    public ::testing::WithParamInterface<Language> {
protected:
    std::shared_ptr<Texture> Picture(const std::string& what) {
        return Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_SETTINGS_DIR",
                                                  what + "_" + GetParam().name + ".png"));
    }
    // Most of a button's rect in its colour.
    template <class Pred>
    void ExpectFilled(const std::shared_ptr<Texture>& shot, Node* n, Pred pred, const char* what) {
        ASSERT_NE(n, nullptr) << what;
        const Rect r = ScreenRect(n);
        EXPECT_GT(Count(shot, r, pred), int(r.width * r.height * 0.3f)) << what;
    }
};

TEST_P(SettingShot, TheSettingsWithEveryRowThenTheRedeemBoxAndTheDebugBox) {
    const Language& lang = GetParam();
    if (lang.farsi) FarsiShaper::Install();
    const std::string remote =
        "\"redeem\": true, \"facebookFansEnable\": true, \"qqGiftpackEnable\": true, "
        "\"qqGiftpackQQGroupNumber\": \"735201948\", \"difference_showquitbutton\": true, "
        "\"difference_showuserprivacy\": true, \"difference_showhealthmsg\": true, "
        "\"difference_showsupportemail\": true, \"cheating\": true";
    ASSERT_NE(Start(remote, lang.appTag), nullptr) << backendError << Errors();
    auto blue = [](Color c) { return c.b > 0.6f && c.r < 0.5f; };

    SettingPanel* panel = OpenSettings();
    ASSERT_NE(panel, nullptr) << Errors();
    Unscaled(0.5);
    auto settings = Picture("settings");
    ASSERT_TRUE(settings);
    for (const char* row : {"redeem", "facebook", "qqgroup", "quit"})
        ExpectFilled(settings, Named(panel->node(), row), blue, row);
    for (const char* key : {"@50011", "@50019", "@50061", "@50046", "@50047", "qqgroupContent", "user",
                            "privacy", "support", "version"}) {
        Node* label = Named(panel->node(), key);
        ASSERT_NE(label, nullptr) << key;
        EXPECT_FALSE(label->GetComponent<Text>()->text().empty()) << key;
    }

    TapIn(panel->node(), "redeem");
    Unscaled(0.8);
    RedeemBox* box = OnRoot<RedeemBox>();
    ASSERT_NE(box, nullptr);
    auto redeem = Picture("redeem");
    ASSERT_TRUE(redeem);
    ExpectFilled(
        redeem, Named(box->node(), "confirm"),
        [](Color c) { return c.g > 0.55f && c.r < 0.6f && c.b < 0.5f; }, "confirm");
    TapIn(box->node(), "cancel");
    Frames(2);

    SettingPanel* again = OpenSettings();
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 9; ++i)
        TapIn(again->node(), "version");
    Unscaled(2.2);
    CheatingBox* debug = OnRoot<CheatingBox>();
    ASSERT_NE(debug, nullptr);
    auto shot = Picture("debug");
    ASSERT_TRUE(shot);
    for (const char* action : {"addcoin100", "addgem10000", "nextLevel"})
        ExpectFilled(shot, Named(debug->node(), action), blue, action);
    // The fixed Chinese label drawn in glyphs, not as missing boxes: dark ink over the level label.
    const Rect level = ScreenRect(Named(debug->node(), "level"));
    EXPECT_GT(Count(shot, level, [](Color c) { return c.r < 0.35f && c.g < 0.35f; }), 150);
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingShot, ::testing::ValuesIn(racetest::kLanguages),
                         racetest::LanguageName);

}  // namespace
}  // namespace settingtest
