// Bullet time over a rocket ramp and the boss's rockets, on the start-up road: the racer drives over the
// first rocket ramp of a harbor level, the treasure drops in, and the touch (or none) decides; on the
// boss level a picked-up rocket is thrown at the boss on scaled time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/state/theme_manager.h"
#include "data/state/urgent_task.h"
#include "data/tables/constant_template.h"
#include "data/tables/level_template.h"
#include "data/tables/task_template.h"
#include "data/tables/urgent_task_template.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/render/vignette.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "features/task_panel.h"
#include "race/currency_tips.h"
#include "race/game_scene.h"
#include "race/game_scene_gunsight.h"
#include "race/urgent_task_panel.h"
#include "results/game_scene_continue_panel.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "results/rate_panel.h"
#include "support/race_scene_fixture.h"
#include "ui/custom_button.h"
#include "ui/sample_sound2d.h"
#include "ui/zp_utils.h"
#include "world/boss.h"
#include "world/game_world_map.h"
#include "world/map_element_jumping_platform.h"
#include "world/map_element_walker.h"
#include "world/motorcycle_host.h"
#include "world/player.h"
#include "world/rocket.h"
#include "world/treasure.h"

namespace racetest {
namespace {

using Mode = GameScene::SceneMode;
using Taptic = ZPApplication::TapticImpactType;

class BulletTimeTest : public RaceSceneTest {
protected:
    static constexpr engine::Vec2 kTouch{360.f, 700.f};
    // The first rocket ramp of this normal level is 100 m from the start.
    static constexpr const char* kRampLevel = "1005";
    static constexpr const char* kBonusLevel = "1004";
    static constexpr const char* kBossLevel = "1010";

    std::vector<std::string> sounds;
    std::vector<int> gemResults;
    std::vector<std::function<void(const std::string&)>> revives;

    decltype(GameSceneGemResultPanel::factory.Scoped(nullptr)) gemResultFake =
        GameSceneGemResultPanel::factory.Scoped(
            [this](engine::Node*, LevelTemplate*, int, float, int gems, GameSceneGemResultPanel::Callback) {
                gemResults.push_back(gems);
                return nullptr;
            });
    int coinResults = 0;
    decltype(GameSceneResultPanel::factory.Scoped(nullptr)) coinResultFake =
        GameSceneResultPanel::factory.Scoped([this](engine::Node*, float, int, int, int, int,
                                                    GameSceneResultPanel::Callback) -> GameSceneResultPanel* {
            ++coinResults;
            return nullptr;
        });
    decltype(TaskPanel::whenCompletedFactory.Scoped(nullptr)) taskFake =
        TaskPanel::whenCompletedFactory.Scoped([](engine::Node*, TaskPanel::Callback close) -> TaskPanel* {
            close();
            return nullptr;
        });
    decltype(RatePanel::factory.Scoped(nullptr)) rateFake =
        RatePanel::factory.Scoped([](std::function<void(bool)> choose) { choose(false); });
    decltype(GameSceneContinuePanel::factory.Scoped(nullptr)) continueFake =
        GameSceneContinuePanel::factory.Scoped(
            [this](engine::Node*, int, bool, auto revive, auto) -> GameSceneContinuePanel* {
                revives.push_back(revive);
                return nullptr;
            });

    void TearDown() override {
        SampleSound2D::OnKey2Audio = nullptr;
        RaceSceneTest::TearDown();
    }
    void Restart() {
        SampleSound2D::OnKey2Audio = nullptr;
        app = nullptr;
        engine->Shutdown();
        engine.reset();
        engine::ResetProcess();
        sounds.clear();
        gemResults.clear();
        revives.clear();
        log.Clear();
    }

    // A started race of that campaign level in that mode (the mode decides only what the race's end and
    // the pause button do).
    GameScene* Race(const char* level, Mode mode = Mode::normal) {
        if (!Reach()) return nullptr;
        LevelTemplate* row = LevelTemplate::Tem(std::string(level));
        if (!row) return nullptr;
        ThemeManager::Instance()->currentLevel = row;
        GameScene* scene = EnterMode(Mode::normal);
        if (!scene) return nullptr;
        auto played = SampleSound2D::OnKey2Audio;
        SampleSound2D::OnKey2Audio = [this, played](const std::string& key) {
            sounds.push_back(key);
            return played ? played(key) : std::nullopt;
        };
        Tap(kTouch);
        GameScene::sceneMode = mode;
        return scene;
    }
    void Real(double seconds) {
        const double end = engine->time().unscaledTime() + seconds;
        while (engine->time().unscaledTime() < end - 1e-6)
            Frames(1);
    }
    void Scaled(double seconds) {
        const double end = engine->time().time() + seconds;
        while (engine->time().time() < end - 1e-6)
            Frames(1);
    }
    float timeScale() const { return engine->time().timeScale(); }
    size_t Haptics(Taptic type) const {
        return size_t(std::count(app->haptics.begin(), app->haptics.end(), type));
    }
    static int RampGems() { return (*ConstantTemplate::Dic().begin())->BulletTime_GemReward; }

    // Frames until the condition holds; false after max frames. Every frame checks the invariant.
    bool Until(const std::function<bool()>& done, int max, const std::function<void()>& every = nullptr) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            Frames(1);
            if (every) every();
        }
        return done();
    }
    // Driving on until the rider has taken the ramp's rocket and the treasure is in place.
    bool DriveIntoBulletTime(GameScene* scene) {
        auto invariant = [scene] {
            // The touch that throws is only there in bullet time.
            if (scene->bulletTime()->hangTimeTouchRegistered()) {
                EXPECT_TRUE(scene->bulletTime()->isBulletTiming());
            }
        };
        if (!Until([scene] { return scene->bulletTime()->isBulletTiming(); }, 900, invariant)) return false;
        return Until([scene] { return scene->bulletTime()->hangTimeTouchRegistered(); }, 120, invariant);
    }
    // A touch with the treasure's sight held where it hits (or well off the box).
    void Throw(GameScene* scene, bool onTarget) {
        Treasure* treasure = scene->bulletTime()->lastTreasure();
        ASSERT_NE(treasure, nullptr);
        ASSERT_NE(treasure->gunSight, nullptr);
        // Input comes before the tweens in a frame, so the sweep has not moved it when the touch lands.
        treasure->gunSight->transform().SetLocalPosition({onTarget ? 0.f : 3.f, 0.f, 0.f});
        Tap(kTouch);
    }
    static std::string State(Player* rider) {
        if (!rider || !rider->animator) return "(no animator)";
        for (const char* name : {"drive", "rocket_attack_start", "rocket_attack", "hurt"})
            if (rider->animator->GetNextAnimatorStateInfo(0).IsName(name)) return name;
        for (const char* name : {"drive", "rocket_attack_start", "rocket_attack", "hurt"})
            if (rider->animator->GetCurrentAnimatorStateInfo(0).IsName(name)) return name;
        return "(other)";
    }
    float PauseX(GameScene* scene) {
        engine::Node* pause = scene->FindNode("pause");
        auto* rect = pause ? pause->GetComponent<engine::RectTransform>() : nullptr;
        return rect ? rect->anchoredPosition().x : -1.f;
    }
    static engine::Vignette* VignetteOf(GameScene* scene) {
        engine::Node* camera = scene->FindNode("MainCamera");
        return camera ? camera->GetComponent<engine::Vignette>() : nullptr;
    }
    static float CameraPitch(GameScene* scene) {
        float x = scene->FindNode("MainCamera")->transform().localEulerAngles().x;
        return x > 180.f ? x - 360.f : x;
    }
    engine::Collider* ColliderOf(Motorcycle* racer) const {
        std::vector<engine::Collider*> colliders;
        racer->node()->GetComponentsInChildren<engine::Collider>(colliders, true);
        return colliders.empty() ? nullptr : colliders.front();
    }
    // A walker wrecks the racer.
    void Wreck(GameScene* scene) { MapElementWalker::onBeStriked.Raise(nullptr, ColliderOf(scene->mHost)); }
};

// --- Bullet time ---

// Without a touch the rider lands with the rocket unthrown: the treasure leaves, the world ramps back to
// 1 over 0.3 s, nothing is paid, and the pause button comes back in normal mode only.
TEST_F(BulletTimeTest, LandingWithoutATouchLetsTheTreasureLeaveAndPaysNothing) {
    for (Mode mode : {Mode::normal, Mode::challenge}) {
        SCOPED_TRACE(mode == Mode::normal ? "normal" : "challenge");
        GameScene* scene = Race(kRampLevel, mode);
        ASSERT_NE(scene, nullptr);
        const int gems = GameManager::gem();
        const int count = scene->record().mGemRewardCount;
        ASSERT_TRUE(DriveIntoBulletTime(scene)) << "the racer never reached bullet time over the ramp";
        Player* rider = scene->mHost->player;
        Treasure* treasure = scene->bulletTime()->lastTreasure();
        ASSERT_NE(treasure, nullptr);
        EXPECT_EQ(State(rider), "rocket_attack_start");
        EXPECT_FALSE(rider->weaponVisiable());
        ASSERT_NE(scene->bulletTime()->lastRocket(), nullptr);
        EXPECT_EQ(scene->bulletTime()->lastRocket()->node()->parent(), rider->rockectMountPoint());
        EXPECT_EQ(rider->ikTarget.get(), treasure->gunSight) << "the rider aims at the treasure";
        ASSERT_NE(scene->bulletTime()->gunsight(), nullptr);
        EXPECT_EQ(scene->bulletTime()->gunsight()->target.get(), treasure);
        Real(0.65);
        EXPECT_NEAR(timeScale(), (*ConstantTemplate::Dic().begin())->BulletTime_timeScale, 1e-4);
        EXPECT_GT(PauseX(scene), 100.f) << "the pause button is out during bullet time";
        engine::Vignette* vignette = VignetteOf(scene);
        ASSERT_NE(vignette, nullptr);
        EXPECT_TRUE(vignette->enabled());
        EXPECT_NEAR(vignette->intensity, 4.f, 1e-3);
        EXPECT_NEAR(vignette->chromaticAberration, 8.f, 1e-3);
        EXPECT_NEAR(CameraPitch(scene), -8.f, 0.05f);

        ASSERT_TRUE(Until([scene] { return !scene->bulletTime()->isBulletTiming(); }, 900,
                          [scene] {
                              if (scene->bulletTime()->hangTimeTouchRegistered()) {
                                  EXPECT_TRUE(scene->bulletTime()->isBulletTiming());
                              }
                          }))
            << "never landed";
        EXPECT_FALSE(scene->bulletTime()->hangTimeTouchRegistered());
        EXPECT_LT(timeScale(), 1.f);
        EXPECT_EQ(treasure->followTarget.get(), nullptr) << "the treasure leaves";
        EXPECT_EQ(scene->bulletTime()->lastRocket(), nullptr);
        EXPECT_EQ(rider->ikTarget.get(), nullptr);
        EXPECT_TRUE(rider->weaponVisiable());
        EXPECT_EQ(State(rider), "drive");
        Real(0.32);
        EXPECT_FLOAT_EQ(timeScale(), 1.f);
        EXPECT_FALSE(vignette->enabled()) << "off once its fade is over";
        Real(0.8);
        EXPECT_EQ(GameManager::gem(), gems);
        EXPECT_EQ(scene->record().mGemRewardCount, count);
        if (mode == Mode::normal)
            EXPECT_NEAR(PauseX(scene), 0.f, 0.5f) << "back in a normal race";
        else
            EXPECT_GT(PauseX(scene), 100.f) << "no pause button outside normal mode";
        EXPECT_NEAR(CameraPitch(scene), 0.f, 0.05f);
        Restart();
    }
}

// The touch throws at once, also counting as an ordinary touch; a hit pays the ramp's gems at once, into
// the balance and the race's count, with a gem tip, the daily task and the urgent mission; a miss pays
// nothing. Both shake the camera hard.
TEST_F(BulletTimeTest, ATouchThrowsAndOnlyAHitPaysAtOnce) {
    for (bool onTarget : {true, false}) {
        SCOPED_TRACE(onTarget ? "hit" : "miss");
        GameScene* scene = Race(kRampLevel);
        ASSERT_NE(scene, nullptr);
        TaskTemplate* treasureTask = nullptr;
        for (TaskTemplate* row : TaskTemplate::Lis())
            if (row->type == TaskType::treasure) treasureTask = row;
        ASSERT_NE(treasureTask, nullptr);
        TaskManager* tasks = TaskManager::Instance();
        tasks->taskNodes = {TaskNode(treasureTask)};
        UrgentTaskTemplate* urgentRow = UrgentTaskTemplate::Tem("1006");
        ASSERT_NE(urgentRow, nullptr);
        ASSERT_EQ(urgentRow->type, UrgentTaskType::treasure);
        scene->mUrgentTaskPanel = UrgentTaskPanel::Create(urgentRow);
        ASSERT_NE(scene->mUrgentTaskPanel, nullptr);

        ASSERT_TRUE(DriveIntoBulletTime(scene));
        MotorcycleHost* host = scene->mHost;
        Treasure* treasure = scene->bulletTime()->lastTreasure();
        const int gems = GameManager::gem();
        const int count = scene->record().mGemRewardCount;
        const size_t heavy = Haptics(Taptic::Heavy);
        host->targetX = host->transform().position().x + 3.f;
        host->drive = false;
        Throw(scene, onTarget);
        EXPECT_FALSE(scene->bulletTime()->isBulletTiming()) << "the throw ends bullet time";
        EXPECT_FALSE(scene->bulletTime()->hangTimeTouchRegistered());
        EXPECT_TRUE(host->drive) << "the ordinary touch ran too";
        EXPECT_NEAR(host->targetX, host->transform().position().x, 0.5f) << "and re-centred the racer";
        EXPECT_EQ(State(host->player), "rocket_attack");
        EXPECT_NE(treasure->warhead.get(), nullptr) << "the warhead is on its way";
        EXPECT_EQ(scene->bulletTime()->gunsight()->target.get(), nullptr) << "the aim marker is gone";

        ASSERT_TRUE(Until([&] { return Haptics(Taptic::Heavy) > heavy; }, 600)) << "no result";
        const int paid = onTarget ? RampGems() : 0;
        EXPECT_EQ(GameManager::gem(), gems + paid);
        EXPECT_EQ(scene->record().mGemRewardCount, count + paid);
        EXPECT_EQ(tasks->taskNodes[0].instanceValue, onTarget ? 1 : 0);
        EXPECT_EQ(scene->mUrgentTaskPanel->mUrgentTask->instanceValue, onTarget ? 1 : 0);
        CurrencyTips* tip = CurrencyTips::sLastCurrencyTips.get();
        EXPECT_EQ(tip != nullptr && !tip->isBeingDestroyed(), onTarget);
        if (onTarget && tip) {
            EXPECT_EQ(tip->cccount_Text->text(), "+" + std::to_string(RampGems()));
        }
        // Landing after the throw only puts the weapon back and the rocket away.
        ASSERT_TRUE(Until([&] { return scene->bulletTime()->lastRocket() == nullptr; }, 900));
        EXPECT_TRUE(host->player->weaponVisiable());
        Restart();
    }
}

// A bonus level won after one treasure hit: the hit was paid, so the gem result panel (which pays what
// it is handed, times its multiple) gets the race's count without it.
TEST_F(BulletTimeTest, TheGemResultOfABonusLevelIsHandedTheCountWithoutThePaidTreasure) {
    GameScene* scene = Race(kRampLevel);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(DriveIntoBulletTime(scene));
    const size_t heavy = Haptics(Taptic::Heavy);
    Throw(scene, true);
    ASSERT_TRUE(Until([&] { return Haptics(Taptic::Heavy) > heavy; }, 600));
    ++scene->record().mGemRewardCount;  // a gem picked up on the road
    const int count = scene->record().mGemRewardCount;
    ASSERT_EQ(scene->paidGemCount(), RampGems());
    scene->mCurrentLevel = LevelTemplate::Tem(kBonusLevel);
    ASSERT_EQ(scene->mCurrentLevel->type, LevelType::bonus);
    scene->map()->onGameCompleted.Raise();
    ASSERT_TRUE(Until([&] { return !gemResults.empty(); }, 600));
    EXPECT_EQ(gemResults, std::vector<int>{count - RampGems()});
}

// A death in bullet time leaves it: no touch handler, no aim marker, the vignette fading out, the camera
// level, no aim, no mounted rocket, the treasure gone, the death's own time ramps and no pause button.
// After the revive a touch only starts the new racer: the dead rider's rocket is never thrown.
TEST_F(BulletTimeTest, ADeathInBulletTimeLeavesItAndTheTouchAfterTheReviveThrowsNothing) {
    GameScene* scene = Race(kRampLevel);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(DriveIntoBulletTime(scene));
    Real(0.4);
    Treasure* treasure = scene->bulletTime()->lastTreasure();
    Player* deadRider = scene->mHost->player;
    Wreck(scene);
    ASSERT_EQ(scene->raceOver(), RaceOver::death);
    EXPECT_FALSE(scene->bulletTime()->isBulletTiming());
    EXPECT_FALSE(scene->bulletTime()->hangTimeTouchRegistered());
    EXPECT_EQ(scene->bulletTime()->gunsight()->target.get(), nullptr);
    EXPECT_EQ(deadRider->ikTarget.get(), nullptr);
    EXPECT_EQ(scene->bulletTime()->lastRocket(), nullptr);
    EXPECT_EQ(treasure->followTarget.get(), nullptr) << "the treasure leaves";
    EXPECT_FLOAT_EQ(timeScale(), 0.25f) << "the death's slow motion";
    Real(0.4);
    EXPECT_FLOAT_EQ(timeScale(), 0.25f) << "no bullet-time ramp to 1 runs under the death's";
    EXPECT_FALSE(VignetteOf(scene)->enabled());
    Real(0.5);
    EXPECT_GT(PauseX(scene), 100.f) << "the pause button stays out";
    EXPECT_NEAR(CameraPitch(scene), 0.f, 0.05f);

    ASSERT_TRUE(Until([&] { return !revives.empty(); }, 900)) << "no revive offer";
    revives[0]("noads");
    const int gems = GameManager::gem();
    Tap(kTouch);
    Real(3.);
    EXPECT_EQ(treasure->warhead.get(), nullptr) << "nothing was thrown";
    EXPECT_EQ(GameManager::gem(), gems);
    EXPECT_FALSE(scene->bulletTime()->isBulletTiming());
    EXPECT_NE(State(scene->mHost->player), "rocket_attack");
    EXPECT_TRUE(scene->mHost->drive) << "the touch started the revived racer";
}

// A finish inside the air time leaves the pause button out and the bars hidden when the bullet time
// ends, as the finish set them.
TEST_F(BulletTimeTest, ABulletTimeEndingAfterTheFinishLeavesTheHudAsTheFinishSetIt) {
    GameScene* scene = Race(kRampLevel);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(DriveIntoBulletTime(scene));
    scene->map()->onGameCompleted.Raise();
    ASSERT_TRUE(Until([scene] { return !scene->bulletTime()->isBulletTiming(); }, 900));
    Real(1.);
    ASSERT_EQ(GameScene::instance.get(), scene);
    EXPECT_GT(PauseX(scene), 100.f);
    EXPECT_FALSE(scene->FindNode("pause")->GetComponent<CustomButton>()->onClick.size() > 0)
        << "no pause to tap over the result";
    EXPECT_FLOAT_EQ(timeScale(), 1.f) << "the result flow waits on a running world";
}

// --- Boss rockets ---

// A picked-up rocket rides on the rider's mount and is thrown at the boss 1 s of scaled time later,
// then put away 0.6 s after that; a racer wrecked in between throws nothing and puts nothing away.
TEST_F(BulletTimeTest, ABossRocketIsThrownAfterOneScaledSecondAndPutAwayAtOnePointSix) {
    struct Case {
        const char* name;
        double wreckAt;  // scaled seconds after the pick-up; negative: never
    };
    const Case cases[] = {{"kept racing", -1.}, {"wrecked before the throw", 0.5}, {"wrecked after it", 1.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Race(kBossLevel);
        ASSERT_NE(scene, nullptr);
        Boss* boss = scene->mBoss;
        ASSERT_NE(boss, nullptr);
        Real(0.5);
        MotorcycleHost* host = scene->mHost;
        Player* rider = host->player;
        engine::Node* pickup = ZPUtils::Instantiate(Boss::kRocketPath);
        ASSERT_NE(pickup, nullptr);
        engine::Node* rocket = pickup->Find("weaponRocket");
        ASSERT_NE(rocket, nullptr);
        rocket->transform().SetLocalScale(engine::Vec3(2.f));
        const size_t heavy = Haptics(Taptic::Heavy);
        host->onGetRocket.Raise(pickup->GetComponent<engine::Collider>());
        const double picked = engine->time().time();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "1032"), 1);
        EXPECT_EQ(rocket->parent(), rider->rockectMountPoint());
        EXPECT_NEAR(glm::length(rocket->transform().localPosition()), 0.f, 1e-5f);
        EXPECT_NEAR(rocket->transform().localScale().x, 1.f, 1e-5f);
        EXPECT_EQ(rider->ikTarget.get(), boss->attackTarget);
        EXPECT_FALSE(rider->weaponVisiable());
        engine::Weak<engine::Node> weakRocket(rocket), weakPickup(pickup);
        engine::Node* warhead = rocket->FindDeep("warhead");
        Frames(1);
        EXPECT_EQ(weakPickup.get(), nullptr) << "the pick-up is gone";
        EXPECT_EQ(State(rider), "rocket_attack_start");

        auto until = [&](double at) {
            while (engine->time().time() - picked < at - 1e-6) {
                if (c.wreckAt >= 0. && engine->time().time() - picked >= c.wreckAt &&
                    scene->raceOver() == RaceOver::none)
                    Wreck(scene);
                Frames(1);
            }
        };
        until(0.95);
        EXPECT_EQ(boss->warhead(), nullptr) << "not before 1 s";
        until(1.05);
        const bool throws = c.wreckAt < 0. || c.wreckAt > 1.;
        EXPECT_EQ(boss->warhead() == warhead && warhead, throws);
        if (throws && c.wreckAt < 0.) {
            EXPECT_GT(Haptics(Taptic::Heavy), heavy);
            EXPECT_EQ(State(rider), "rocket_attack");
        }
        until(1.55);
        EXPECT_NE(weakRocket.get(), nullptr) << "not put away before 1.6 s";
        until(1.7);
        if (c.wreckAt < 0.) {
            EXPECT_EQ(weakRocket.get(), nullptr);
            EXPECT_EQ(rider->ikTarget.get(), nullptr);
            EXPECT_EQ(State(rider), "drive");
        } else {
            EXPECT_NE(weakRocket.get(), nullptr) << "the wreck keeps what it held";
        }
        Restart();
    }
}

}  // namespace
}  // namespace racetest
