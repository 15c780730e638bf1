// The pause panel as a player meets it: a race under way, its pause button tapped, drawn by OpenGL over
// the frozen race and read back, in each shipped language. A few pixels are checked; the pictures go to
// $MC_SCREENSHOT_PAUSE_DIR (default the working folder) as pause_<language>.png to be looked at. On the
// display when there is one (ctest runs it once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/state/farsi_shaper.h"
#include "engine/resources/texture.h"
#include "engine/ui/text.h"
#include "features/pause_fixture.h"
#include "race/race_languages.h"

using namespace engine;

namespace pausetest {
namespace {

using racetest::Language;
using testsupport::Count;
using testsupport::ScreenRect;

class PauseShot : public racetest::RaceSceneShotOf<PauseTest>,
                  public ::testing::WithParamInterface<Language> {};

TEST_P(PauseShot, ThePanelOverTheFrozenRace) {
    const Language& lang = GetParam();
    if (lang.farsi) FarsiShaper::Install();
    PausePanel* panel = RaceAndPause(lang.appTag);
    ASSERT_NE(panel, nullptr) << backendError << Errors();
    // The music off, so that both looks of a switch are in the picture.
    testsupport::TapNode(*engine, SwitchBg(panel, "musicNode"));
    Unscaled(0.5);
    EXPECT_EQ(timeScale(), 0.f);
    auto shot = Shoot(
        nullptr, testsupport::ShotIn("MC_SCREENSHOT_PAUSE_DIR", std::string("pause_") + lang.name + ".png"));
    ASSERT_TRUE(shot);
    // The continue button green over most of its rect, the main-menu one blue.
    const Rect go = ScreenRect(Named(panel->node(), "continue"));
    EXPECT_GT(Count(shot, go, [](Color c) { return c.g > 0.55f && c.r < 0.6f && c.b < 0.5f; }),
              int(go.width * go.height * 0.35f));
    const Rect menu = ScreenRect(Named(panel->node(), "mainMenu"));
    EXPECT_GT(Count(shot, menu, [](Color c) { return c.b > 0.7f && c.r < 0.5f; }),
              int(menu.width * menu.height * 0.35f));
    // The vibration switch orange (on), the music one blue-grey (off).
    EXPECT_GT(Count(shot, ScreenRect(SwitchBg(panel, "vibrationNode")),
                    [](Color c) { return c.r > 0.85f && c.g > 0.45f && c.g < 0.75f && c.b < 0.2f; }),
              200);
    EXPECT_GT(Count(shot, ScreenRect(SwitchBg(panel, "musicNode")),
                    [](Color c) { return std::abs(c.r - 0.42f) < 0.08f && std::abs(c.b - 0.7f) < 0.08f; }),
              200);
    // Every label has its text.
    for (const char* key : {"@50012", "@50013", "@50014", "@50015", "@50016", "@50017", "@50018"}) {
        Node* label = Named(panel->node(), key);
        ASSERT_NE(label, nullptr) << key;
        EXPECT_FALSE(label->GetComponent<Text>()->text().empty()) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PauseShot, ::testing::ValuesIn(racetest::kLanguages),
                         racetest::LanguageName);

}  // namespace
}  // namespace pausetest
