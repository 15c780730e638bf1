// The scene switcher through the packaged loading scene: what a second call does in each phase of a
// switch, what a failed load leaves behind, and how every game scene starts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/scene_fixture.h"
#include "core/resources_manager.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "race/game_scene.h"

namespace scenetest {
namespace {

// Gives -1 when there is no cover or it has no image. That is below any real alpha, so the
// fading-in and loading phases cannot be taken as reached before the cover exists.
float CoverAlpha(engine::Engine& engine) {
    engine::Node* cover = engine.Find("LoadingScene/cover");
    auto* image = cover ? cover->GetComponent<engine::Image>() : nullptr;
    return image ? image->color().a : -1.f;
}

// A moment within a switch, recognised from the outside by the cover's alpha and by whether the
// target scene is loaded.
struct Phase {
    const char* name;
    // True from the frame the phase has been reached.
    std::function<bool(engine::Engine&)> reached;
};

TEST_F(SceneTest, ASecondSwitchInAnyPhaseChangesNothing) {
    // The phases are told apart by two signs: a full cover without "Garage" means the target is
    // still loading, and a thinning cover with "Garage" present means the switch is almost done.
    const std::vector<Phase> phases = {
        {"same frame", [](engine::Engine&) { return true; }},
        {"cover fading in", [](engine::Engine& e) { return CoverAlpha(e) > 0.2f && CoverAlpha(e) < 0.8f; }},
        {"target loading",
         [](engine::Engine& e) { return CoverAlpha(e) >= 1.f && !e.scenes().GetSceneByName("Garage"); }},
        {"cover fading out",
         [](engine::Engine& e) { return e.scenes().GetSceneByName("Garage") && CoverAlpha(e) < 0.8f; }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        // Each pass begins without "Garage" loaded. If it were left from the pass before, the
        // phases that look for it would be judged wrongly.
        engine.scenes().LoadScene("Plain");
        Frames(1);
        LoadingScene::GotoScene("Garage", "LoadingScene");
        int guard = 0;
        // The phase is tested before a frame is run, so "same frame" makes the second call with no
        // frame in between. The guard turns a phase that is never reached into a failure, not an
        // endless loop.
        while (!phase.reached(engine) && ++guard < 200)
            Frames(1);
        ASSERT_LT(guard, 200) << "phase never reached";
        // The second call only means something while the first switch is still running.
        ASSERT_TRUE(LoadingScene::Loading);
        // Asks for a different target, so a call that was wrongly accepted would show in NextScene
        // and in the scene reached.
        LoadingScene::GotoScene("GameScene", "LoadingScene");
        EXPECT_EQ(LoadingScene::NextScene, "Garage");
        ASSERT_TRUE(FinishSwitch());
        EXPECT_EQ(ActiveScene(), "Garage");
        EXPECT_EQ(engine.Find("LoadingScene"), nullptr) << "the loading object outlived its switch";
        EXPECT_EQ(engine.scenes().GetSceneByName("GameScene"), nullptr);
    }
}

TEST_F(SceneTest, AFailedLoadEndsTheSwitchAndTheNextOneRuns) {
    struct Case {
        const char* name;
        std::string target, loading;
        std::string reached;  // the scene shown afterwards
    };
    // An unknown target leaves the old scene standing. A loading scene that is missing or has no
    // switcher only costs the transition: the target is still reached.
    const std::vector<Case> cases = {
        {"unknown target", "NoSuchScene", "LoadingScene", "Plain"},
        {"unknown loading scene", "Garage", "NoSuchLoading", "Garage"},
        {"loading scene without a switcher", "Garage", "Plain", "Garage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.scenes().LoadScene("Plain");
        Frames(1);
        LoadingScene::GotoScene(c.target, c.loading);
        ASSERT_TRUE(FinishSwitch()) << "the switcher stayed busy";
        EXPECT_EQ(ActiveScene(), c.reached);
        EXPECT_EQ(engine.Find("LoadingScene"), nullptr);
        // The log tells the two kinds of failure apart: a target that cannot be loaded, or a
        // switch made without the loading scene.
        EXPECT_GE(LogCount(c.target == "NoSuchScene" ? "failed to load" : "without it"), 1u);
        // The switcher takes the next call.
        LoadingScene::GotoScene("Garage", "LoadingScene");
        // A Loading flag left set by the failure would make this second call do nothing.
        ASSERT_TRUE(FinishSwitch());
        EXPECT_EQ(ActiveScene(), "Garage");
    }
}

TEST_F(SceneTest, EveryGameSceneStartsAtNormalTimeWithItsPagesBend) {
    // A slow-motion ramp still running, and a world frozen by a pause: the switch runs on unscaled
    // time either way and the new scene starts at 1, also after the ramp's next frames.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::string target;
        float curveY;
    };
    const std::vector<Case> cases = {
        {"over a running ramp", [] { GameManager::SetTimeScale(0.15f, 5.f, 0.f); }, "GameScene",
         SceneBase::kGameSceneCurveY},
        {"from a frozen world", [this] { engine.time().SetTimeScale(0.f); }, "Garage", 0.f},
        {"ramp with a delay", [] { GameManager::SetTimeScale(0.25f, 1.f, 0.5f); }, "GameScene",
         SceneBase::kGameSceneCurveY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.scenes().LoadScene("Plain");
        Frames(2);
        // The case before may have left the world frozen or slowed, so time is put back to normal
        // first.
        engine.time().SetTimeScale(1.f);
        // A bend left over on purpose; the check for 0 on this axis below then proves that the
        // switch clears it.
        render->globals().SetFloat("_Global_WorldCurved_X", 3.f);
        c.before();
        // Lets the ramp or the freeze take hold before the switch begins.
        Frames(3);
        LoadingScene::GotoScene(c.target, "LoadingScene");
        ASSERT_TRUE(FinishSwitch());
        EXPECT_EQ(ActiveScene(), c.target);
        // A ramp that survived the switch would move the scale away from 1 during these two
        // seconds.
        Seconds(2);
        EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.f);
        EXPECT_FLOAT_EQ(Curve("Y"), c.curveY);
        EXPECT_FLOAT_EQ(Curve("X"), 0.f);
        EXPECT_FLOAT_EQ(Curve("Z"), 0.f);
        EXPECT_NE(render->globals().GetTexture("_Global_ShadowMap"), nullptr);
    }
}

TEST_F(SceneTest, ASwitchRecordsItsTargetAndTheCampaignLevelForTheResourceRecord) {
    InitPlayerState();
    // The level is recorded as text, so 12 is expected as "12".
    ThemeManager::Instance()->playTimes = 12;
    LoadingScene::GotoScene("Garage", "LoadingScene");
    // Read before any frame has run: GotoScene itself writes the record.
    EXPECT_EQ(ResourcesManager::Record().curScene, "Garage");
    EXPECT_EQ(ResourcesManager::Record().curLevel, "12");
    // Lets the switch end within the test, so it is not torn down halfway.
    ASSERT_TRUE(FinishSwitch());
}

TEST_F(SceneTest, SwitchingToTheSceneShownBuildsItAfresh) {
    LoadingScene::GotoScene("Garage", "LoadingScene");
    ASSERT_TRUE(FinishSwitch());
    ASSERT_EQ(GarageController::created, 1);
    // A weak handle turns false once its node is destroyed, which shows that the old scene went
    // away and was not reused.
    engine::Weak<engine::Node> first(engine.Find("Garage"));
    LoadingScene::GotoScene("Garage", "LoadingScene");
    ASSERT_TRUE(FinishSwitch());
    // Counted in Awake, so 2 means that a second controller was really built.
    EXPECT_EQ(GarageController::created, 2);
    EXPECT_FALSE(first);
    EXPECT_NE(engine.Find("Garage"), nullptr);
}

TEST_F(SceneTest, TheGameSceneHasItsLayersAndNoLoadingCanvasEverShadowsIt) {
    engine.scenes().LoadScene("Plain");
    Frames(1);
    LoadingScene::GotoScene("GameScene", "LoadingScene");
    // Mid-switch the loading scene is loaded too; its cover must not be the root canvas.
    Frames(3);
    ASSERT_TRUE(LoadingScene::Loading);
    // Find goes by name, so a "Canvas" in the loading scene could be returned in place of the
    // game's own root canvas.
    EXPECT_EQ(engine.Find("Canvas"), nullptr);
    ASSERT_TRUE(FinishSwitch());
    engine::Node* canvas = engine.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(engine.Find("PopupLayer"), nullptr);
    EXPECT_NE(engine.Find("TopLayer"), nullptr);
    EXPECT_NE(engine.Find("GameScene")->GetComponent<GameScene>(), nullptr);
}

}  // namespace
}  // namespace scenetest
