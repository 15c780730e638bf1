// The campaign's home page as a player sees it, drawn by OpenGL and read back: the first level's (the
// drag hint, the gear and the shield), a bonus level's with its description, and a later one's with every
// side button, the upgrade strip's place and the gift box landed. A few pixels are checked; the pictures go
// to $MC_SCREENSHOT_HOME_DIR (default the working folder) as home_first_level.png, home_bonus_level.png,
// home_later_level.png (and
// falling_home_later_level.png with the box on its way down), home_later_level_tall.png from a taller
// window and home_later_level_wide.png from a wider one. On the display when there is one (ctest runs it
// once more under Xvfb), else SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/resources/texture.h"
#include "engine/ui/text.h"
#include "race/game_scene.h"
#include "race/game_scene_airdrop_giftbox.h"
#include "race/game_scene_level_info.h"
#include "support/gl_window.h"
#include "support/race_scene_fixture.h"

namespace racetest {
namespace {

using testsupport::Count;
using testsupport::ScreenRect;

class HomePageShot : public RaceSceneShotOf<PanelSceneTest> {
protected:
    std::string Out(const std::string& file) const {
        const char* dir = std::getenv("MC_SCREENSHOT_HOME_DIR");
        return (dir && *dir ? std::string(dir) + "/" : std::string()) + file;
    }
    // The page after p levels, a later visit of the process with the gift box on its way down at once.
    GameScene* Home(int p) {
        ThemeManager* themes = ThemeManager::Instance();
        if (!themes) return nullptr;
        themes->playTimes = p;
        themes->RefreshData();
        GameScene::sHasDisplayTaskPanel = true;
        GameScene::sLastShowTrialLevel = p + 1;
        GameSceneAirdropGiftbox::sNextShowTime = 0.f;
        return EnterMode(GameScene::SceneMode::normal);
    }
    void ShootLaterLevel(const std::string& file);
    static bool Blue(engine::Color c) { return c.b > 0.6f && c.r < 0.5f; }
    static bool Red(engine::Color c) { return c.r > 0.8f && c.g < 0.35f && c.b < 0.35f; }
    static bool Yellow(engine::Color c) { return c.r > 0.85f && c.g > 0.65f && c.b < 0.3f; }
};

TEST_F(HomePageShot, TheFirstLevel) {
    ASSERT_NE(Reach("en_gp"), nullptr) << backendError;
    GameScene* scene = Home(0);
    ASSERT_NE(scene, nullptr);
    Frames(90);
    auto shot = Shoot("MC_SCREENSHOT_HOME_UNUSED", Out("home_first_level.png"));
    ASSERT_NE(shot, nullptr);
    // Only the gear and the shield among the buttons; the side columns stay empty.
    EXPECT_TRUE(scene->FindNode("setting")->activeInHierarchy());
    EXPECT_TRUE(scene->FindNode("shieldBtn")->activeInHierarchy());
    EXPECT_FALSE(scene->FindNode("signinBtn")->activeInHierarchy());
    // The shield's blue button, and the drag hint's yellow arrows across the lower half of the road.
    EXPECT_GT(Count(shot, ScreenRect(scene->FindNode("shieldBtn")), Blue), 400);
    EXPECT_GT(Count(shot, engine::Rect(0, 0, float(kW), kH * 0.5f), Yellow), 1000);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(HomePageShot, ABonusLevelWithItsDescriptionBetweenTheColumns) {
    ASSERT_NE(Reach("en_gp"), nullptr) << backendError;
    GameScene* scene = Home(3);
    ASSERT_NE(scene, nullptr);
    Frames(90);
    auto shot = Shoot("MC_SCREENSHOT_HOME_UNUSED", Out("home_bonus_level.png"));
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(scene->mLevelInfo, nullptr);
    engine::Node* description = scene->mLevelInfo->ccdescription_Text.node();
    ASSERT_TRUE(description && description->activeInHierarchy());
    // Its white letters between the side columns.
    EXPECT_GT(Count(shot, ScreenRect(description),
                    [](engine::Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }),
              200);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(HomePageShot, ALaterLevelWithEveryButtonAndTheGiftBoxLanded) {
    ShootLaterLevel("home_later_level.png");
}

// A taller phone: the same page in a window of its own (ctest runs it in a process of its own).
class HomePageTallShot : public HomePageShot {
protected:
    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(540, 1170, testsupport::GlSurface::DisplayFirst, why);
    }
};

TEST_F(HomePageTallShot, ALaterLevelOnATallerScreen) {
    if (window->drawableSize().y < 1100.f) GTEST_SKIP() << "this process's window is not the tall one";
    ShootLaterLevel("home_later_level_tall.png");
}

// A wider screen, as a tablet's: the same page in a window of its own.
class HomePageWideShot : public HomePageShot {
protected:
    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(768, 1024, testsupport::GlSurface::DisplayFirst, why);
    }
};

TEST_F(HomePageWideShot, ALaterLevelOnAWiderScreen) {
    if (window->drawableSize().x < 700.f) GTEST_SKIP() << "this process's window is not the wide one";
    ShootLaterLevel("home_later_level_wide.png");
}

// The guide hand the first time the challenge button shows, then the New-Year button: home_guide_hand_
// {challenge,newyear}.png.
TEST_F(HomePageShot, TheGuideHandOnTheChallengeAndNewYearButtons) {
    ASSERT_NE(Reach("en_gp"), nullptr) << backendError;
    GameManager::SetGuideFirstUpgrade(false);
    GameManager::SetGuideFirstClickNewyearBeast(true);
    for (bool challenge : {true, false}) {
        GameManager::SetGuideFirstClickChallenge(challenge);
        GameScene* scene = Home(10);
        ASSERT_NE(scene, nullptr);
        Frames(40);
        const char* button = challenge ? "challengeBtn" : "newyearBtn";
        EXPECT_NE(scene->FindNode(button)->Find("finger"), nullptr) << button;
        EXPECT_NE(Shoot("MC_SCREENSHOT_HOME_UNUSED", Out(std::string("home_guide_hand_") +
                                                         (challenge ? "challenge" : "newyear") + ".png")),
                  nullptr);
    }
}

void HomePageShot::ShootLaterLevel(const std::string& file) {
    remoteValues.insert(1, "\"facebookFansEnable\": true, ");
    ASSERT_NE(Reach("en_gp"), nullptr) << backendError;
    // A red dot waits on the vehicle garage: enough gems for the first vehicle on sale.
    GameManager::SetGem(5000);
    GameScene* scene = Home(10);
    ASSERT_NE(scene, nullptr);
    // The two edition-bound buttons, shown here to see them in their places.
    for (const char* name : {"realNameBtn", "arvelEnter"})
        if (engine::Node* n = scene->FindNode(name)) n->SetActive(true);
    engine::Node* box = scene->home()->mAirdropGiftbox->node();
    for (int i = 0; i < 8 * 60 && box->transform().localPosition().y > 250.f; ++i)
        Frames(1);
    // Under its parachute on the way down.
    ASSERT_NE(Shoot("MC_SCREENSHOT_HOME_UNUSED", Out("falling_" + file)), nullptr);
    EXPECT_TRUE(scene->home()->mAirdropGiftbox->ccgiftTop->activeInHierarchy());
    for (int i = 0; i < 8 * 60 && !scene->home()->mAirdropGiftbox->landed(); ++i)
        Frames(1);
    ASSERT_TRUE(scene->home()->mAirdropGiftbox->landed());
    Frames(30);
    auto shot = Shoot("MC_SCREENSHOT_HOME_UNUSED", Out(file));
    ASSERT_NE(shot, nullptr);
    for (const char* name : {"signinBtn", "taskBtn", "exchangeBtn", "facebookBtn", "challengeBtn",
                             "newyearBtn", "motorBtn", "weaponBtn", "shieldBtn", "setting"})
        EXPECT_TRUE(scene->FindNode(name)->activeInHierarchy()) << name;
    // The gift box's blue under the middle of the screen, and the dot's red on the vehicle button.
    EXPECT_GT(Count(shot, ScreenRect(scene->home()->mAirdropGiftbox->ccgiftbox.get()), Blue), 200);
    engine::Node* dot = scene->FindNode("motorBtn")->Find("HomeDotHint");
    ASSERT_NE(dot, nullptr);
    EXPECT_GT(Count(shot, ScreenRect(dot), Red), 50);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

}  // namespace
}  // namespace racetest
