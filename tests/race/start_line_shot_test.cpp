// The start line of each mode as a player sees it, drawn by OpenGL in the test's hidden window (under
// Xvfb when ctest runs it there) and read back: a few pixels are checked, the pictures are kept to be
// looked at, start_line_<mode>_<language>.png in $MC_RACE_SHOT_DIR (else the working folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/state/farsi_shaper.h"
#include "support/race_scene_fixture.h"

namespace racetest {
namespace {

class StartLineShot : public RaceSceneShot {
protected:
    std::shared_ptr<engine::Texture> ShootMode(GameScene::SceneMode mode, const std::string& language) {
        GameScene* scene = EnterMode(mode);
        if (!scene) return nullptr;
        Frames(90);  // fades, the bar's entrance and the racers settled on the line
        const char* dir = std::getenv("MC_RACE_SHOT_DIR");
        static const char* const names[] = {"normal", "challenge", "newyear"};
        const std::string file = "start_line_" + std::string(names[int(mode)]) + "_" + language + ".png";
        return Shoot("MC_RACE_SHOT_UNUSED", (dir && *dir ? std::string(dir) + "/" : std::string()) + file);
    }
    // Rows from the top, as the picture is looked at.
    static engine::Color At(const std::shared_ptr<engine::Texture>& t, float x, float y) {
        return t->GetPixel(int(x * float(t->width())), int(y * float(t->height())));
    }
    // Pixels of a yellow like the drag hint's arrows or the coin in the box, fractions of the picture from
    // the top.
    static int Yellow(const std::shared_ptr<engine::Texture>& t, float x0, float y0, float x1, float y1) {
        int n = 0;
        for (int y = int(y0 * float(t->height())); y < int(y1 * float(t->height())); ++y)
            for (int x = int(x0 * float(t->width())); x < int(x1 * float(t->width())); ++x) {
                const engine::Color c = t->GetPixel(x, y);
                n += c.r > 0.85f && c.g > 0.55f && c.b < 0.4f;
            }
        return n;
    }

    void ShootEveryMode(const char* appTag, const std::string& language) {
        ASSERT_NE(Reach(appTag), nullptr);
        ASSERT_TRUE(backendError.empty()) << backendError;
        for (GameScene::SceneMode mode :
             {GameScene::SceneMode::normal, GameScene::SceneMode::challenge, GameScene::SceneMode::newyear}) {
            SCOPED_TRACE(int(mode));
            auto shot = ShootMode(mode, language);
            ASSERT_NE(shot, nullptr);
            const bool normal = mode == GameScene::SceneMode::normal;
            // The drag hint's left arrow under the rider, only on the campaign's start line.
            EXPECT_EQ(Yellow(shot, 0.28f, 0.745f, 0.40f, 0.787f) > 300, normal);
            // The orange back arrow at the top left in place of the gear, and no coin bar above it.
            const engine::Color arrow = At(shot, 0.02f, 0.14f);
            EXPECT_EQ(arrow.r > 0.5f && arrow.r > arrow.g + 0.2f && arrow.b < 0.3f, !normal);
            EXPECT_EQ(Yellow(shot, 0.02f, 0.02f, 0.1f, 0.065f) > 200, normal)
                << "the coin of the currency bar";
        }
        // Every button of the home page at once, as the layout places them for the later levels.
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        ASSERT_NE(scene, nullptr);
        for (const char* name :
             {"signinBtn", "taskBtn", "exchangeBtn", "realNameBtn", "facebookBtn", "challengeBtn",
              "newyearBtn", "arvelEnter", "motorBtn", "weaponBtn", "shieldBtn", "setting", "pause"})
            if (engine::Node* n = scene->FindNode(name)) n->SetActive(true);
        Frames(30);
        const char* dir = std::getenv("MC_RACE_SHOT_DIR");
        ASSERT_NE(Shoot("MC_RACE_SHOT_UNUSED", (dir && *dir ? std::string(dir) + "/" : std::string()) +
                                                   "home_buttons_" + language + ".png"),
                  nullptr);
        EXPECT_EQ(ErrorCount(), 0u) << Errors();
    }
};

TEST_F(StartLineShot, English) {
    ShootEveryMode("plindo", "en");
}

TEST_F(StartLineShot, Chinese) {
    ShootEveryMode("cn_ios", "zh");
}

TEST_F(StartLineShot, Farsi) {
    FarsiShaper::Install();
    ShootEveryMode("en_arab", "fa");
}

}  // namespace
}  // namespace racetest
