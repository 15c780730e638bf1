// The challenge popup and the challenge race's top bar as a player meets them, drawn by OpenGL in each
// shipped language: the panel waiting (then its start tapped, which loads the challenge race and its
// strip; later a level further on with a death marked), during a run and after a full run, with the
// prize show of the collect; and the toast of a flag too few. A few pixels are checked; the pictures go
// to $MC_SCREENSHOT_CHALLENGE_DIR (default the working folder) as challenge_<view>_<language>.png to be
// looked at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's offscreen
// driver.
#include <gtest/gtest.h>

#include <string>

#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "engine/resources/texture.h"
#include "features/challenge_fixture.h"
#include "race/race_languages.h"
#include "support/gl_window.h"
#include "ui/tips.h"

using namespace engine;

namespace challengetest {
namespace {

using racetest::Language;
using testsupport::Count;
using testsupport::ScreenRect;

class ChallengeShot : public racetest::RaceSceneShotOf<ChallengeTest>,
                      public ::testing::WithParamInterface<Language> {
protected:
    std::shared_ptr<Texture> Picture(const char* view) {
        return Shoot(nullptr,
                     testsupport::ShotIn("MC_SCREENSHOT_CHALLENGE_DIR",
                                         std::string("challenge_") + view + "_" + GetParam().name + ".png"));
    }
    // What the home page's caller hides before it opens the panel (the home layer and the level bar).
    void HideHomeLayer() {
        GameScene* scene = GameScene::instance.get();
        for (const char* name : {"HomePage", "setting", "GameSceneLevelInfo"})
            if (Node* n = scene ? scene->FindNode(name) : nullptr) n->SetActive(false);
    }
    ChallengePanel* OpenOverHome() {
        HideHomeLayer();
        return Open();
    }
    static bool Gold(Color c) { return c.r > 0.85f && c.g > 0.7f && c.b < 0.35f; }
};

TEST_P(ChallengeShot, ThePanelInItsThreeStatesAndTheChallengeRacesTopBar) {
    const Language& lang = GetParam();
    if (lang.farsi) FarsiShaper::Install();
    ASSERT_NE(Home(lang.appTag), nullptr) << backendError << Errors();
    SetRun({State::waitChallenge, 0, 0, false});
    SetFlags(ChallengeManager::cost());

    ChallengePanel* panel = OpenOverHome();
    ASSERT_NE(panel, nullptr) << Errors();
    auto shot = Picture("wait");
    ASSERT_TRUE(shot);
    const Rect start = ScreenRect(Named(panel->node(), "challenge"));
    EXPECT_GT(Count(shot, start, [](Color c) { return c.g > 0.55f && c.r < 0.6f && c.b < 0.5f; }),
              int(start.width * start.height * 0.3f));

    // The start tapped: the challenge race comes up with its strip in the top bar.
    GameScene* race = AwaitReload([&] { TapPanel("challenge"); });
    ASSERT_NE(race, nullptr) << Errors();
    Frames(20);
    shot = Picture("bar");
    ASSERT_TRUE(shot);
    Node* strip = Named(race->FindNode("challengeLevelsNode"), "ChallengeLevelsInfo");
    ASSERT_NE(strip, nullptr);
    EXPECT_GT(
        Count(shot, ScreenRect(strip), [](Color c) { return c.r > 0.85f && c.g > 0.75f && c.b < 0.3f; }), 20)
        << "the current dot yellow";

    // Further on, the fifth level: four dots green; a death marked on the current one as the revive offer
    // marks it.
    challenge()->SetLevelIndex(4);
    race = EnterMode(GameScene::SceneMode::challenge);
    ASSERT_NE(race, nullptr) << Errors();
    Frames(20);
    strip = Named(race->FindNode("challengeLevelsNode"), "ChallengeLevelsInfo");
    ASSERT_NE(strip, nullptr);
    strip->GetComponent<ChallengeLevelsInfo>()->MarkDeath();
    Frames(2);
    shot = Picture("bar_death");
    ASSERT_TRUE(shot);
    EXPECT_GT(Count(shot, ScreenRect(strip), [](Color c) { return c.g > 0.8f && c.r < 0.3f && c.b < 0.3f; }),
              20)
        << "the cleared dots green";

    // During a run: three levels cleared in gold, the frame on the fourth.
    ASSERT_NE(EnterMode(GameScene::SceneMode::normal), nullptr) << Errors();
    SetRun({State::challenging, 3, 0, false});
    panel = OpenOverHome();
    ASSERT_NE(panel, nullptr);
    shot = Picture("run");
    ASSERT_TRUE(shot);
    const Rect first = ScreenRect(panel->ccgrids->child(0));
    EXPECT_GT(Count(shot, first, Gold), int(first.width * first.height * 0.3f));
    engine->DestroyImmediate(panel->node());

    // A full run to collect, then the prize show.
    SetRun({State::rewards, 8, 9, false});
    panel = OpenOverHome();
    ASSERT_NE(panel, nullptr);
    shot = Picture("rewards");
    ASSERT_TRUE(shot);
    const Rect big = ScreenRect(panel->ccbigItem_Image->node());
    EXPECT_GT(Count(shot, big, Gold), int(big.width * big.height * 0.2f));
    TapPanel("getRewards");
    Seconds(0.5);
    shot = Picture("prize");
    ASSERT_TRUE(shot);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

// One flag short, the start tapped: the toast that says so lies clear of the panel's title, its close
// cross and the start button, where the toast line's usual height would cover the first two.
TEST_P(ChallengeShot, TheTooFewFlagsToastLiesClearOfThePanelsTitleCrossAndStart) {
    const Language& lang = GetParam();
    if (lang.farsi) FarsiShaper::Install();
    ASSERT_NE(Home(lang.appTag), nullptr) << backendError << Errors();
    SetRun({State::waitChallenge, 0, 0, false});
    SetFlags(ChallengeManager::cost() - 1);
    ChallengePanel* panel = OpenOverHome();
    ASSERT_NE(panel, nullptr) << Errors();
    TapPanel("challenge");
    Frames(30);
    ASSERT_TRUE(Picture("toast"));
    Tips* tips = Tips::sLastTips.get();
    ASSERT_NE(tips, nullptr);
    ASSERT_EQ(tips->ccText_Text->text(), GameManager::GetText("@26034"));
    const Rect toast = ScreenRect(tips->node());
    for (const char* name : {"header", "@26040", "close", "challenge"}) {
        Node* n = Named(panel->node(), name);
        ASSERT_NE(n, nullptr) << name;
        const Rect r = ScreenRect(n);
        EXPECT_FALSE(toast.x < r.xMax() && r.x < toast.xMax() && toast.y < r.yMax() && r.y < toast.yMax())
            << "the toast on " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ChallengeShot, ::testing::ValuesIn(racetest::kLanguages),
                         racetest::LanguageName);

}  // namespace
}  // namespace challengetest
