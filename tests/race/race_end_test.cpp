// The end of a race on the start-up road: deaths, the revive offers of the three modes, the revive and
// the finish flows. Every panel the end of a race opens is a recording fake in its factory slot, so the
// tests see what the scene passed and answer as the player would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "app/loading_scene.h"
#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/state/theme_manager.h"
#include "data/tables/boss_template.h"
#include "data/tables/level_template.h"
#include "data/tables/task_template.h"
#include "data/tables/urgent_task_template.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/resources/resources.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "features/task_panel.h"
#include "garage/motorcycle_scene.h"
#include "garage/trial_panel.h"
#include "garage/weapon_scene.h"
#include "race/drag_to_control_panel.h"
#include "race/game_scene.h"
#include "race/game_scene_newyear_continue_panel.h"
#include "race/urgent_task_panel.h"
#include "results/game_scene_challenge_continue_panel.h"
#include "results/game_scene_challenge_result_panel.h"
#include "results/game_scene_continue_panel.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_lottery_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "results/rate_panel.h"
#include "support/race_scene_fixture.h"
#include "support/road_blockers.h"
#include "support/ui_tap.h"
#include "world/boss.h"
#include "world/follow_camera.h"
#include "world/game_world_map.h"
#include "world/map_element.h"
#include "world/map_element_walker.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"

namespace racetest {
namespace {

using Mode = GameScene::SceneMode;
using json = ZPApplication::AnalyticsParams;

// A trial offer that waits for the test's answer instead of closing on its first frame.
class HeldTrialPanel : public TrialPanel {
protected:
    void Start() override {}
};

// The fixture sits between the scene and its panels. SetUp swaps the panel factories for lambdas
// that store what the scene passed in offers, results and the counters; a test starts a race with
// Race, ends it with HitByRival, StrikeWalker or the map's finish event, lets time pass with Real
// and then calls the stored callbacks as the player's answer. Restart throws the whole run away,
// so that one test can go through a table of cases.
class RaceEndTest : public RaceSceneTest {
protected:
    // The same touch serves two purposes: in Race it sets the racer off, and after a revive it
    // ends the frozen wait.
    static constexpr engine::Vec2 kTouch{360.f, 700.f};

    // A revive offer as the scene opened it, with its two answers.
    struct Offer {
        // Set by the factory that was called, not read from the scene's mode, so comparing it with
        // the mode of the race shows that the right panel was opened.
        Mode kind;
        int coins = 0;
        bool beSlain = false;
        // Both callbacks take the behaviour text that ends up in the report. They are kept here
        // because a test answers long after the factory call has returned.
        std::function<void(const std::string&)> revive;
        std::function<void(const std::string&)> track;
    };
    // Offers in the order they opened. A revive does not clear the list, so the second death of
    // one race is found at index 1, and WaitForOffer counts the total and not the new ones.
    std::vector<Offer> offers;
    int taskPanels = 0;
    int ratings = 0;
    struct Result {
        // A tag given by the fake that was called: coins, gems, challenge or lottery. The last two
        // panels are handed nothing but their parent, so their other fields stay zero.
        const char* kind;
        float gameTime = 0.f;
        int continueTimes = 0, gemCount = 0, rank = 0, kills = 0;
        LevelTemplate* level = nullptr;
        // Plays the player closing the result. It is empty for the challenge and lottery results,
        // whose factories get no callback, so callers must test it before calling.
        std::function<void()> complete;
    };
    std::vector<Result> results;
    // The trial panel opened last, or null. Race sets it back to null after declining an offer
    // from the home page, so a value found at the end of a race can come from that race's finish
    // alone.
    TrialPanel* trial = nullptr;
    bool trialIsWeapon = false;

    // The base comes first, then the fakes go into the static factory slots. The lambdas hold this
    // fixture's address, so a factory replaced here needs its counterpart in RestorePanels, or the
    // slot would call into a destroyed fixture in a later test.
    void SetUp() override {
        RaceSceneTest::SetUp();
        GameSceneContinuePanel::factory.Replace(
            [this](engine::Node*, int coins, bool slain, auto revive, auto track) -> GameSceneContinuePanel* {
                offers.push_back({Mode::normal, coins, slain, revive, track});
                return nullptr;
            });
        GameSceneNewyearContinuePanel::factory.Replace([this](engine::Node*, auto revive, auto track) {
            offers.push_back({Mode::newyear, 0, false, revive, track});
        });
        GameSceneChallengeContinuePanel::factory.Replace([this](
                                                             engine::Node*, auto revive,
                                                             auto track) -> GameSceneChallengeContinuePanel* {
            // The challenge offer revives before it reports, and takes no behaviour.
            offers.push_back({Mode::challenge, 0, false, [revive](const std::string&) { revive(); }, track});
            return nullptr;
        });
        // The callback is called before the factory returns, so the finish flow goes on without a
        // further frame and the counter alone shows that the panel was asked for.
        TaskPanel::whenCompletedFactory.Replace(
            [this](engine::Node*, TaskPanel::Callback close) -> TaskPanel* {
                ++taskPanels;
                close();
                return nullptr;
            });
        // Answers false at once, which keeps the flow moving without a player. The counter tells a
        // test whether the question came up.
        RatePanel::factory.Replace([this](std::function<void(bool)> choose) {
            ++ratings;
            choose(false);
        });
        // Unlike the other result fakes this one builds a real component on a node under the
        // scene's parent. The scene gets that panel back through done, and the finish test later
        // looks the node up by its name to see that the scene has closed it.
        GameSceneResultPanel::factory.Replace([this](engine::Node* parent, float time, int continues,
                                                     int gems, int rank, int kills,
                                                     GameSceneResultPanel::Callback done) {
            auto* panel = parent->engine().CreateNode("FakeResult")->AddComponent<GameSceneResultPanel>();
            panel->node()->SetParent(parent, false);
            results.push_back(
                {"coins", time, continues, gems, rank, kills, nullptr, [done, panel] { done(panel); }});
            return panel;
        });
        // No panel is made here, so done gets null. The level is kept because a gem result is told
        // which level was won, where the coin result gets rank and kills.
        GameSceneGemResultPanel::factory.Replace([this](engine::Node*, LevelTemplate* level, int continues,
                                                        float time, int gems,
                                                        GameSceneGemResultPanel::Callback done) {
            results.push_back({"gems", time, continues, gems, 0, 0, level, [done] { done(nullptr); }});
            return nullptr;
        });
        GameSceneChallengeResultPanel::factory.Replace(
            [this](engine::Node*) -> GameSceneChallengeResultPanel* {
                results.push_back({"challenge", 0.f, 0, 0, 0, 0, nullptr, nullptr});
                return nullptr;
            });
        GameSceneLotteryResultPanel::factory.Replace([this](engine::Node*) -> GameSceneLotteryResultPanel* {
            results.push_back({"lottery", 0.f, 0, 0, 0, 0, nullptr, nullptr});
            return nullptr;
        });
        // One maker for both trial slots: the outer call fixes whether it stands for the weapon or
        // the vehicle panel, and the inner lambda notes that when the scene opens it. The node is
        // made without being put under the parent, and the panel stays until a test answers it.
        auto heldTrial = [this](bool weapon) {
            return [this, weapon](engine::Node* parent) -> TrialPanel* {
                trialIsWeapon = weapon;
                trial = parent->engine().CreateNode("FakeTrial")->AddComponent<HeldTrialPanel>();
                return trial;
            };
        };
        WeaponTrialPanel::factory.Replace(heldTrial(true));
        MotorTrialPanel::factory.Replace(heldTrial(false));
    }
    // The slots are given back while the fixture is still whole and before the base takes the
    // engine down, since the fakes write into members of this object.
    void TearDown() override {
        RestorePanels();
        RaceSceneTest::TearDown();
    }
    // Also called at the start of the test that plays with the real panels. TearDown then runs it
    // a second time, so restoring a slot that holds no fake has to stay harmless.
    void RestorePanels() {
        GameSceneContinuePanel::factory.Restore();
        GameSceneNewyearContinuePanel::factory.Restore();
        GameSceneChallengeContinuePanel::factory.Restore();
        TaskPanel::whenCompletedFactory.Restore();
        RatePanel::factory.Restore();
        GameSceneResultPanel::factory.Restore();
        GameSceneGemResultPanel::factory.Restore();
        GameSceneChallengeResultPanel::factory.Restore();
        GameSceneLotteryResultPanel::factory.Restore();
        WeaponTrialPanel::factory.Restore();
        MotorTrialPanel::factory.Restore();
    }

    // Ends this run; the next Reach starts another.
    void Restart() {
        // The order matters: the pointer to the app is dropped first, the engine is shut down
        // before it is destroyed, and process-wide and scene statics are reset only when no engine
        // is left. The fakes stay in their slots, so the next run records into the lists emptied
        // here.
        app = nullptr;
        engine->Shutdown();
        engine.reset();
        engine::ResetProcess();
        ResetSceneStatics();
        offers.clear();
        results.clear();
        taskPanels = ratings = 0;
        trial = nullptr;
        log.Clear();
    }
    // A running race of the first level in that mode (the scene is built for a normal race; the mode
    // decides only what its end does).
    GameScene* Race(Mode mode) {
        // Reach can fail, and then null is handed on; callers assert on it before they touch the
        // scene.
        GameScene* scene = Reach();
        if (!scene) return nullptr;
        // From the second level on the home page may offer a trial first: declined, the racer stands on
        // own gear.
        if (TrialPanel* offer = trial) {
            // The member is cleared before the answer is given, so the declined offer cannot be
            // mistaken for one made at the finish. The answer true means declined, the same as in
            // the finish test.
            trial = nullptr;
            offer->node()->engine().Destroy(offer->node());
            offer->onCallback(true);
            Frames(1);
        }
        Tap(kTouch);
        // Set after the touch, so loading and start have already run as usual. Reach would
        // otherwise have to load the mode's own scene, which is what the New-Year boss test does
        // through EnterMode.
        GameScene::sceneMode = mode;
        return scene;
    }
    // Waits on unscaled time, so it also ends while the world is slowed to 0.25 or stands at 0; a
    // wait on scaled time would then hang. The small tolerance keeps a rounding error in the
    // summed frame times from costing one more frame.
    void Real(double seconds) {
        const double end = engine->time().unscaledTime() + seconds;
        while (engine->time().unscaledTime() < end - 1e-6)
            Frames(1);
    }
    float timeScale() const { return engine->time().timeScale(); }
    // Frames until the scene has opened that many offers; where the wreck then lies.
    float WaitForOffer(GameScene* scene, size_t count) {
        // The limit of 600 frames keeps a missing offer from hanging the test. The caller has to
        // check the size of offers afterwards, because running out of frames is not reported here.
        for (int i = 0; i < 600 && offers.size() < count; ++i)
            Frames(1);
        // The wreck is read in the very frame the offer was found, which is where the meters are
        // counted to. The result is -1 when the scene holds no wreck.
        return scene->record().mDeadHost ? scene->record().mDeadHost->transform().position().z : -1.f;
    }

    // The first racer on the map that is not the player's, or null when there is none. Which one
    // it is makes no difference to the tests, as long as the blow does not come from the player.
    Motorcycle* Rival(GameScene* scene) const {
        for (Motorcycle* m : scene->map()->players())
            if (m != scene->mHost) return m;
        return nullptr;
    }
    engine::Collider* ColliderOf(Motorcycle* racer) const {
        std::vector<engine::Collider*> colliders;
        racer->node()->GetComponentsInChildren<engine::Collider>(colliders, true);
        return colliders.empty() ? nullptr : colliders.front();
    }
    // The hit points go to zero before the event is raised, because the listeners run inside Raise
    // and must already find a dead racer. The death has therefore begun when this returns: the
    // time scale can be checked on the next line.
    void HitByRival(GameScene* scene) {
        scene->mHost->HP = 0;
        scene->mHost->onBeAttacked.Raise(scene->mHost, Rival(scene), 0);
    }
    // The event is static and names who struck the walker by a collider, so one of the player's
    // own colliders makes it the player's accident. The hit points are left alone here, unlike in
    // HitByRival.
    void StrikeWalker(GameScene* scene) {
        MapElementWalker::onBeStriked.Raise(nullptr, ColliderOf(scene->mHost));
    }

    // The three modes keep separate failure counters. Tests compare a reading before the death
    // with one after it, so the count a run begins with does not matter. The -1 is reached just
    // for a value outside the enum.
    static int FailedTimes(Mode mode) {
        switch (mode) {
            case Mode::normal:
                return ThemeManager::Instance()->currentLevelfailedTimes();
            case Mode::challenge:
                return ChallengeManager::instance()->currentLevelfailedTimes();
            case Mode::newyear:
                return GameManager::newyearBeastCurrentLevelfailedTimes();
        }
        return -1;
    }
    static const char* EndEvent(Mode mode) {
        return mode == Mode::normal      ? "gt_end_play"
               : mode == Mode::challenge ? "gt_challenge_end"
                                         : "gt_newyear_end";
    }
    // The pointers lead into the app's own event list, so they should be read at once and not kept
    // across Restart or further play, which may add events.
    std::vector<const ZPApplication::AnalyticsParams*> Events(const std::string& name) const {
        std::vector<const ZPApplication::AnalyticsParams*> out;
        for (const auto& [event, params] : app->events)
            if (event == name) out.push_back(&params);
        return out;
    }
    // A parameter as its JSON text; "(none)" when it is missing.
    static std::string Dump(const json& p, const char* key) {
        return p.contains(key) ? p.at(key).dump() : "(none)";
    }
    // An event without a result reads as an empty text and so is not counted as either a success
    // or a fail.
    size_t EventsWith(const std::string& name, const char* result) const {
        size_t n = 0;
        for (const auto* p : Events(name))
            n += p->value("result", "") == result;
        return n;
    }
};

// --- Once per death, once per race ---

TEST_F(RaceEndTest, EachDeathFailsOnceAndTheFirstOfDeathAndFinishWinsInEveryMode) {
    enum class Way {
        walker,
        rival,
        twoInOneFrame,
        finishThenWalker,
        bossFallsThenRevive,
        bossFallsThenGiveUp
    };
    struct Case {
        const char* name;
        Way way;
        int failures;  // counter steps and offers
        int wins;      // result flows
        int fails;     // fail end-of-play events of the mode
    };
    // The cases with a falling boss show the rule best. The death has already cost one failure and
    // sent one fail report when the boss falls, so a revive yields one failure and one win in the
    // same race, while giving up leaves the win uncounted.
    const Case cases[] = {
        {"walker", Way::walker, 1, 0, 1},
        {"rival", Way::rival, 1, 0, 1},
        {"a rival and a walker in one frame", Way::twoInOneFrame, 1, 0, 1},
        {"a walker struck after the finish", Way::finishThenWalker, 0, 1, 0},
        {"the boss falls during the offer, revived", Way::bossFallsThenRevive, 1, 1, 1},
        {"the boss falls during the offer, given up", Way::bossFallsThenGiveUp, 1, 0, 1},
    };
    // Three modes times six ways make eighteen separate races. Each starts from a fresh engine
    // through Restart, and the trace names the case and mode when one fails.
    for (Mode mode : {Mode::normal, Mode::challenge, Mode::newyear}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(int(mode)));
            GameScene* scene = Race(mode);
            ASSERT_NE(scene, nullptr);
            const int failedBefore = FailedTimes(mode);
            switch (c.way) {
                case Way::walker:
                    StrikeWalker(scene);
                    break;
                case Way::rival:
                case Way::bossFallsThenRevive:
                case Way::bossFallsThenGiveUp:
                    HitByRival(scene);
                    break;
                case Way::twoInOneFrame:
                    // Both blows land without a frame between them, so the second one meets a race
                    // that is already over and must add no second failure, offer or report.
                    HitByRival(scene);
                    StrikeWalker(scene);
                    break;
                case Way::finishThenWalker:
                    scene->map()->onGameCompleted.Raise();
                    scene->map()->onGameCompleted.Raise();  // the boss's death reports it too
                    StrikeWalker(scene);
                    break;
            }
            // Two real seconds are enough for either ending: a death opens its offer after about
            // 1.5 s, slow motion included, and a finish shows its result after 1 s of scaled time.
            Real(2.);
            if (c.way == Way::bossFallsThenRevive || c.way == Way::bossFallsThenGiveUp) {
                ASSERT_EQ(offers.size(), 1u);
                // The finish arrives while the offer waits for an answer. With no death a result
                // would follow within about 1 s, so after the 2 s below an empty list proves that
                // the win was held back and is not merely late.
                scene->OnGameCompleted();
                Real(2.);
                EXPECT_TRUE(results.empty()) << "nothing is won while the offer is open";
                const bool revive = c.way == Way::bossFallsThenRevive;
                const std::string behavior = revive ? "noads" : "nothanks";
                // Normal and New-Year offers report first; the challenge offer revives first.
                if (mode != Mode::challenge || !revive) offers[0].track(behavior);
                if (revive) offers[0].revive(behavior);
                if (mode == Mode::challenge && revive) offers[0].track("ads");
                Real(2.);
            }
            // Every offer that opened is answered by giving up.
            if (c.way != Way::bossFallsThenRevive && c.way != Way::bossFallsThenGiveUp)
                for (Offer& offer : offers)
                    offer.track("autoskip");
            EXPECT_EQ(FailedTimes(mode) - failedBefore, c.failures);
            EXPECT_EQ(int(offers.size()), c.failures);
            for (const Offer& offer : offers)
                EXPECT_EQ(offer.kind, mode);
            EXPECT_EQ(int(results.size()), c.wins);
            EXPECT_EQ(int(EventsWith(EndEvent(mode), "fail")), c.fails);
            Restart();
        }
    }
}

TEST_F(RaceEndTest, ADeathAfterAReviveCountsAgainOnceTheFeverIsOver) {
    GameScene* scene = Race(Mode::normal);
    ASSERT_NE(scene, nullptr);
    // The counter goes up per death and not per race, which is why the test expects a step of 2
    // from a single race with one revive.
    const int failedBefore = FailedTimes(Mode::normal);
    HitByRival(scene);
    Real(2.);
    ASSERT_EQ(offers.size(), 1u);
    offers[0].track("noads");
    offers[0].revive("noads");
    Tap(kTouch);
    Real(0.5);
    StrikeWalker(scene);
    EXPECT_EQ(scene->raceOver(), RaceOver::none) << "the revived racer's fever spares it";
    // The strike 0.5 s after the touch was spared. This wait brings the next one to 3.5 s after
    // it, when the fever is over and the same blow has to kill again.
    Real(3.);
    StrikeWalker(scene);
    Real(2.);
    EXPECT_EQ(offers.size(), 2u);
    EXPECT_EQ(FailedTimes(Mode::normal) - failedBefore, 2);
    EXPECT_EQ(scene->record().mDeathType, "walker");
}

// --- The death's time line ---

TEST_F(RaceEndTest, TheDeathSlowsTheWorldOpensTheOfferAfterOneScaledSecondAndFreezesTwoSecondsLater) {
    GameScene* scene = Race(Mode::normal);
    ASSERT_NE(scene, nullptr);
    HitByRival(scene);
    EXPECT_FLOAT_EQ(timeScale(), 0.25f) << "at once";
    // The checks fall at 0.45, 0.65 and 0.85 s of real time, one in each phase: still slow up to
    // 0.5 s, on the ramp until 0.8 s, and at full speed after it. At 0.65 s the ramp is half way,
    // near 0.625.
    Real(0.45);
    EXPECT_FLOAT_EQ(timeScale(), 0.25f) << "half a real second of slow motion";
    Real(0.2);
    EXPECT_GT(timeScale(), 0.25f);
    EXPECT_LT(timeScale(), 1.f) << "on the way back over 0.3 s";
    Real(0.2);
    EXPECT_FLOAT_EQ(timeScale(), 1.f);
    // 0.125 + 0.1875 scaled seconds by 0.8 s real, so the remaining 0.6875 take until about 1.49 s.
    Real(0.55);
    EXPECT_TRUE(offers.empty()) << "1.4 s real is not yet 1 s scaled";
    Real(0.15);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_TRUE(offers[0].beSlain);
    EXPECT_EQ(offers[0].coins, GameManager::GetDefeatPlayerRewards(0));
    // The offer opened at about 1.49 s, so the freeze is due at about 3.49 s. The waits so far add
    // up to 1.55 s; this one leads to 3.45 s, just before the freeze, and the next to 3.90 s,
    // safely after it.
    Real(1.9);
    EXPECT_FLOAT_EQ(timeScale(), 1.f) << "the world runs under the offer for 2 s";
    Real(0.45);
    EXPECT_FLOAT_EQ(timeScale(), 0.f) << "then stands still";
}

// --- The revive ---

TEST_F(RaceEndTest, TheRevivedRacerStandsWhereTheOldOneDiedAndWaitsFrozenForTheTouch) {
    struct Case {
        const char* name;
        Mode mode;
        double answerAfter;  // real seconds from the offer: before or after the freeze
    };
    // An answer after 0.5 s comes while the world still runs and the freeze is pending, so that
    // freeze must not disturb the new racer later. An answer after 3 s comes when time already
    // stands at 0. Both must end in the same frozen wait.
    const Case cases[] = {
        {"normal, quick", Mode::normal, 0.5},
        {"normal, after the freeze", Mode::normal, 3.},
        {"challenge, quick", Mode::challenge, 0.5},
        {"New Year, quick", Mode::newyear, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Race(c.mode);
        ASSERT_NE(scene, nullptr);
        // A meters task to read what the race counts.
        TaskManager* tasks = TaskManager::Instance();
        // With no break in the loop the last meters row is taken. Any would do, since just the
        // counted value is read and not the goal.
        TaskTemplate* meters = nullptr;
        for (TaskTemplate* row : TaskTemplate::Lis())
            if (row->type == TaskType::meters) meters = row;
        ASSERT_NE(meters, nullptr);
        // The day's tasks are replaced by this single one, so index 0 is sure to be the meters
        // task, and it starts from zero in each case.
        tasks->taskNodes = {TaskNode(meters)};
        tasks->taskNodes[0].instanceValue = 0;

        // The racer must have covered some ground first. With a death at the start line the meters
        // would be 0 in every mode and the comparison below would prove nothing.
        Real(1.);
        MotorcycleHost* old = scene->mHost;
        ASSERT_GT(old->transform().position().z, 1.f) << "the racer has driven on";
        HitByRival(scene);
        // The flow counts the meters to where the wreck lies as the offer opens.
        const float countedZ = WaitForOffer(scene, 1);
        ASSERT_EQ(offers.size(), 1u);
        const int countedAtDeath = tasks->taskNodes[0].instanceValue;
        if (c.mode == Mode::normal) {
            EXPECT_EQ(countedAtDeath, int(countedZ)) << "meters from the start to the death";
        } else {
            EXPECT_EQ(countedAtDeath, 0) << "only a normal race counts them";
        }
        Real(c.answerAfter);
        // Read again just before the answer, because the wreck can go on sliding under the open
        // offer. The new racer has to stand here and not at countedZ.
        const engine::Vec3 place = scene->record().mDeadHost->transform().position();
        offers[0].revive(c.mode == Mode::challenge ? "" : "noads");
        Real(0.1);
        MotorcycleHost* host = scene->mHost;
        ASSERT_NE(host, nullptr);
        // A revive makes a new racer object. The pointer to the old one is merely compared from
        // here on and must not be followed, as its racer has been replaced.
        ASSERT_NE(host, old);
        ASSERT_EQ(scene->map()->host(), host) << "the map's racer";
        EXPECT_FLOAT_EQ(host->transform().position().x, place.x);
        EXPECT_FLOAT_EQ(host->transform().position().z, place.z);
        // This is the base for the next count of meters. Were it left at the start of the race,
        // the stretch before the first death would be counted twice.
        EXPECT_FLOAT_EQ(scene->record().mHostStartPosZ, place.z);
        EXPECT_EQ(scene->record().mDeadHost, nullptr);
        EXPECT_EQ(scene->record().mContinueTimes, 1);
        EXPECT_TRUE(DragToControlPanel::IsShown());

        // In the quick cases the freeze was due 2 s after the offer, and by the end of this wait
        // 3.6 s have gone by. A freeze or ramp left over from the death would have shown itself by
        // then.
        Real(3.);
        EXPECT_FLOAT_EQ(timeScale(), 0.f) << "no pending freeze or ramp moves the world before the touch";
        EXPECT_FLOAT_EQ(host->transform().position().z, place.z);
        EXPECT_FALSE(host->isFever);

        EXPECT_TRUE(scene->mGamePause);
        Tap(kTouch);
        EXPECT_FALSE(scene->mGamePause);
        EXPECT_TRUE(host->isFever) << "invincible from the touch";
        if (c.mode == Mode::challenge) {
            EXPECT_GT(host->accelerateSecondsLeft(), 1000.f) << "the challenge's endless boost";
        }
        EXPECT_FALSE(DragToControlPanel::IsShown());
        Real(0.35);
        EXPECT_FLOAT_EQ(timeScale(), 1.f) << "back to 1 over 0.3 s";
        if (c.mode == Mode::normal) {
            // The next death counts the meters from the place of the revive.
            Real(1.);
            HitByRival(scene);
            const float z = WaitForOffer(scene, 2);
            // The second count covers the new stretch alone and is cut to whole meters: a racer
            // revived at 31.4 who dies at 58.9 adds 27.
            EXPECT_EQ(tasks->taskNodes[0].instanceValue - countedAtDeath, int(z - place.z));
        }
        Restart();
    }
}

// A revived racer stands where the old one died, which is right behind what killed it: whatever the
// death, what lies there is cleared off the road and the new racer rolls on from the touch.
TEST_F(RaceEndTest, ARevivedRacerRollsOnPastWhatKilledItWhateverTheDeath) {
    // Only the car and the walker end the race by themselves. The crate just holds the racer, so
    // it needs the stroke of a rival on top, and the last two kinds put nothing on the road.
    enum class Kill { car, obstacle, walker, rival, boss };
    struct Case {
        const char* name;
        Kill kill;
        const char* element;  // packaged template put in the racer's lane ahead; none for the fights
        int ry;
        const char* deathType;
    };
    const Case cases[] = {
        {"a car rammed head-on", Kill::car, "Vehicle/car", 180, "car"},
        {"a rival's stroke against an obstacle", Kill::obstacle, "Obstacle/crate", 0, "AI"},
        {"a walker run down", Kill::walker, "Walker/walker", 180, "walker"},
        {"a rival's stroke", Kill::rival, nullptr, 0, "AI"},
        {"the boss's stroke", Kill::boss, nullptr, 0, "BOSS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start grid is drawn: the same one whatever ran before.
        engine::GlobalRandom().Seed(20261219);
        GameScene* scene = Race(Mode::normal);
        ASSERT_NE(scene, nullptr);
        if (c.kill == Kill::boss)
            for (LevelTemplate* row : LevelTemplate::Lis())
                if (row->type == LevelType::boss) {
                    // The type of the current level decides how a stroke is named: the same
                    // HitByRival gives the death type BOSS on a boss level and AI on the normal
                    // one. The race under way is switched over instead of loading such a level.
                    scene->mCurrentLevel = row;
                    break;
                }
        Real(1.);
        MotorcycleHost* old = scene->mHost;
        ASSERT_NE(old, nullptr);
        if (c.element) {
            engine::Resources* resources = engine::Resources::Of(*engine);
            ASSERT_NE(resources, nullptr);
            // Made under the map's own node for elements, so that it belongs to the road like
            // those the level brings along.
            engine::Node* made = resources->Instantiate(std::string("Entities/MapElement/") + c.element,
                                                        scene->map()->mapElementsNode());
            ASSERT_NE(made, nullptr);
            auto* element = made->GetComponent<MapElement>();
            ASSERT_NE(element, nullptr);
            const engine::Vec3 at = old->transform().position();
            // Despite its name the call takes the placement in. The element gets the racer's x,
            // which puts it in its lane, and lies 3.5 ahead for the car and 6 for the others; a
            // turn of 180 makes it face the racer. It enters the road only after it has its place.
            element->Serialize(
                {{"px", at.x}, {"pz", at.z + (c.kill == Kill::car ? 3.5f : 6.f)}, {"ry", c.ry}});
            element->Enter();
            if (old->hasShield()) old->ExpendShield();  // the first levels' one-hit shield
            // The rivals well behind, so that only the player's racer meets what is put in its lane.
            for (Motorcycle* rival : scene->map()->players())
                if (rival != old)
                    rival->transform().SetPosition(rival->transform().position() -
                                                   engine::Vec3(0.f, 0.f, 40.f));
            // Run into it; only the car and the walker kill by themselves.
            for (int i = 0; i < 300 && scene->raceOver() == RaceOver::none; ++i) {
                Frames(1);
                // The crate stands at 6 ahead and does not kill, so the loop ends once the racer
                // is past 3 and close behind it. The car and the walker end the loop through
                // raceOver.
                if (c.kill == Kill::obstacle && old->transform().position().z > at.z + 3.f) break;
            }
            if (c.kill == Kill::obstacle) {
                ASSERT_EQ(scene->raceOver(), RaceOver::none);
                ASSERT_LT(old->transform().position().z, at.z + 6.f) << "the racer is held behind the crate";
            }
        }
        // The car and the walker have already killed at this point. A second blow must not follow
        // there, or the death type would no longer be tested on its own.
        if (scene->raceOver() == RaceOver::none) HitByRival(scene);
        ASSERT_EQ(scene->raceOver(), RaceOver::death);
        EXPECT_EQ(scene->record().mDeathType, c.deathType);
        WaitForOffer(scene, 1);
        ASSERT_EQ(offers.size(), 1u);
        Real(3.);  // the wreck settles while the offer is open
        const engine::Vec3 place = scene->record().mDeadHost->transform().position();
        offers[0].revive("noads");
        Real(0.1);
        ASSERT_NE(scene->mHost, nullptr);
        EXPECT_EQ(testsupport::BlockersAhead(*engine, place), "") << "what killed it is off the road";
        // If the new racer were wrecked again its object could be gone within the next seconds.
        // The weak reference then reads as null and the test fails with a message, where a plain
        // pointer would dangle.
        engine::Weak<MotorcycleHost> host(scene->mHost);
        Tap(kTouch);
        Real(4.);
        ASSERT_TRUE(host) << "the revived racer is wrecked again: " << scene->record().mDeathType;
        EXPECT_EQ(scene->raceOver(), RaceOver::none);
        EXPECT_GT(host->transform().position().z - place.z, 20.f) << "4 s after the touch";
        Restart();
    }
}

// --- The finish ---

TEST_F(RaceEndTest, TheFinishLeadsByModeAndLevelTypeToItsResultAndOnward) {
    enum class Trial { none, weaponTaken, weaponDeclined, vehicleTaken };
    struct Case {
        const char* name;
        Mode mode;
        LevelType type;
        Trial trial;
        const char* result;
        const char* next;  // the scene asked for; empty: the panel goes on itself
        bool campaign;     // rating, tasks and the campaign's step
    };
    // Lent gear is offered for keeps only after a coin result. That is why the bonus level with a
    // lent weapon goes straight to the next race, while the same weapon on a normal level leads to
    // the weapon scene when it is taken.
    const Case cases[] = {
        {"normal level", Mode::normal, LevelType::normal, Trial::none, "coins", "GameScene", true},
        {"bonus level", Mode::normal, LevelType::bonus, Trial::none, "gems", "GameScene", true},
        {"boss level", Mode::normal, LevelType::boss, Trial::none, "gems", "GameScene", true},
        {"bonus level with lent gear", Mode::normal, LevelType::bonus, Trial::weaponTaken, "gems",
         "GameScene", true},
        {"lent weapon kept", Mode::normal, LevelType::normal, Trial::weaponTaken, "coins", "WeaponScene",
         true},
        {"lent weapon declined", Mode::normal, LevelType::normal, Trial::weaponDeclined, "coins", "GameScene",
         true},
        {"lent vehicle kept", Mode::normal, LevelType::normal, Trial::vehicleTaken, "coins",
         "MotorcycleScene", true},
        {"challenge", Mode::challenge, LevelType::normal, Trial::none, "challenge", "", false},
        {"New Year", Mode::newyear, LevelType::boss, Trial::none, "lottery", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Race(c.mode);
        ASSERT_NE(scene, nullptr);
        for (LevelTemplate* row : LevelTemplate::Lis())
            if (row->type == c.type) {
                scene->mCurrentLevel = row;
                break;
            }
        ShopManager* shop = ShopManager::Instance();
        ShopData* lent = nullptr;
        // An item the player has already selected serves as the lent one. What counts is its kind,
        // weapon or vehicle, as this decides which trial panel opens, and its address, which must
        // come back unchanged in the panel and in the next scene's selection.
        if (c.trial == Trial::weaponTaken || c.trial == Trial::weaponDeclined) lent = shop->selectedWeapon();
        if (c.trial == Trial::vehicleTaken) lent = shop->selectedMotorcycle();
        scene->mLastTrialShopData = lent;
        // Two different numbers, neither of them zero, so that kills and gems swapped on their way
        // to the result panel would be noticed.
        scene->record().mDefeatPlayerCount = 2;
        scene->record().mGemRewardCount = 7;
        const int played = ThemeManager::Instance()->playTimes;
        Real(1.);

        scene->map()->onGameCompleted.Raise();
        EXPECT_EQ(scene->raceOver(), RaceOver::finish);
        Real(0.9);
        EXPECT_TRUE(results.empty()) << "1 s of scaled time first";
        Real(0.3);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_STREQ(results[0].kind, c.result);
        EXPECT_EQ(taskPanels, c.campaign ? 1 : 0) << "the daily tasks only after a campaign level";
        EXPECT_EQ(ratings, 0) << "the first levels never ask";
        if (std::string(c.result) == "coins") {
            EXPECT_EQ(results[0].kills, 2);
            EXPECT_EQ(results[0].gemCount, 7);
            EXPECT_EQ(results[0].continueTimes, 0);
            // About 1 s of racing before the finish and the 1 s of scaled time until the result
            // opens make 2 s; the tolerance covers a few frames.
            EXPECT_NEAR(results[0].gameTime, 2.f, 0.1f);
        }
        if (std::string(c.result) == "gems") {
            EXPECT_EQ(results[0].level, scene->mCurrentLevel);
            EXPECT_EQ(results[0].gemCount, 7);
        }
        // Closing the result is what moves the campaign on, so playTimes is compared after this
        // call. For the challenge and New Year there is nothing to call and the count stays where
        // it was.
        if (results[0].complete) results[0].complete();
        EXPECT_EQ(ThemeManager::Instance()->playTimes, played + (c.campaign ? 1 : 0));
        const bool offered = lent && std::string(c.result) == "coins";
        EXPECT_EQ(trial != nullptr, offered);
        if (offered) {
            ASSERT_NE(trial, nullptr);
            EXPECT_EQ(trialIsWeapon, c.trial != Trial::vehicleTaken);
            EXPECT_EQ(trial->shopData, lent);
            EXPECT_EQ(trial->state, TrialPanel::State::get);
            // One frame lets the closing of the result take effect before the node is looked for.
            // The trial is answered after that, so both panels are never counted as open together.
            Frames(1);
            EXPECT_EQ(scene->FindNode("FakeResult"), nullptr) << "the result panel is closed first";
            trial->onCallback(c.trial == Trial::weaponDeclined);
        }
        if (*c.next) {
            EXPECT_TRUE(LoadingScene::Loading);
            EXPECT_EQ(LoadingScene::NextScene, c.next);
        } else {
            EXPECT_FALSE(LoadingScene::Loading) << "the panel goes on by itself";
        }
        // The lent weapon of the bonus level was never offered, so nothing may be selected there
        // even though the case says taken. The vehicle line needs no such condition, as its one
        // case is a coin level.
        EXPECT_EQ(WeaponScene::selected, c.trial == Trial::weaponTaken && offered ? lent : nullptr);
        EXPECT_EQ(MotorcycleScene::selected, c.trial == Trial::vehicleTaken ? lent : nullptr);
        // Both selections are static and outlive the scene, so they are emptied by hand before the
        // next case compares them with null.
        WeaponScene::selected = nullptr;
        MotorcycleScene::selected = nullptr;
        Restart();
    }
}

TEST_F(RaceEndTest, ADoneMissionPaysItsGemsOnceAtANormalFinishAndOnlyShowsItsStampInTheOtherModes) {
    struct Case {
        const char* name;
        Mode mode;
        bool done;
        bool paid;
    };
    const Case cases[] = {
        {"normal, done", Mode::normal, true, true},
        {"normal, not done", Mode::normal, false, false},
        {"challenge, done", Mode::challenge, true, false},
        {"New Year, done", Mode::newyear, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Race(c.mode);
        ASSERT_NE(scene, nullptr);
        UrgentTaskTemplate* row = nullptr;
        // A target of at least 2 leaves room for an unfinished mission with some kills, value - 1,
        // where a target of 1 would leave none to report. The last fitting row is used.
        for (UrgentTaskTemplate* r : UrgentTaskTemplate::Lis())
            if (r->type == UrgentTaskType::beat && r->value >= 2) row = r;
        ASSERT_NE(row, nullptr);
        scene->mUrgentTaskPanel = UrgentTaskPanel::Create(row);
        ASSERT_NE(scene->mUrgentTaskPanel, nullptr);
        // A done mission ignores the kills after its target.
        const int kills = c.done ? row->value + 2 : row->value - 1;
        for (int i = 0; i < kills; ++i)
            scene->ExcuteUrgentTask(UrgentTaskType::beat);
        const int gems = GameManager::gem();
        Real(1.);
        // Every mode shows a done mission's stamp in place of its count; only the payment differs.
        UrgentTaskPanel* panel = scene->mUrgentTaskPanel;
        ASSERT_NE(panel->ccgetted_RawImage.get(), nullptr);
        ASSERT_NE(panel->ccprogress_Text.get(), nullptr);
        EXPECT_FLOAT_EQ(panel->ccgetted_RawImage->color().a, c.done ? 1.f : 0.f);
        EXPECT_EQ(panel->ccprogress_Text->node()->activeSelf(), !c.done);
        // The finish is reported twice, as can happen when a boss falls. The gems and the report
        // must still come once.
        scene->map()->onGameCompleted.Raise();
        scene->map()->onGameCompleted.Raise();
        Real(1.5);
        ASSERT_EQ(results.size(), 1u);
        if (results[0].complete) results[0].complete();
        Real(0.5);
        EXPECT_EQ(GameManager::gem(), gems + (c.paid ? row->gemRewardCount : 0));
        const auto reports = Events("gt_urgent_task");
        ASSERT_EQ(reports.size(), c.mode == Mode::normal ? 1u : 0u)
            << "settled once, at a normal finish only";
        if (!reports.empty()) {
            EXPECT_EQ(reports[0]->value("result", ""), c.done ? "success" : "fail");
            // The reported count stops at the target. With a target of 3 the done case makes 5
            // kills and reports 3/3, and the unfinished one makes 2 and reports 2/3.
            EXPECT_EQ(
                reports[0]->value("percentage_desc", ""),
                std::to_string(c.done ? row->value : row->value - 1) + "/" + std::to_string(row->value));
        }
        Restart();
    }
}

// --- End-of-play reports ---

TEST_F(RaceEndTest, EachModeReportsTheEndOfPlayInItsOwnOrder) {
    struct Case {
        const char* name;
        Mode mode;
        bool won;
        // Expected parameters (only these are compared).
        std::vector<std::pair<const char*, std::string>> params;
    };
    const Case cases[] = {
        {"normal death",
         Mode::normal,
         false,
         {{"result", "fail"},
          {"kill_num", "3"},
          {"deathType", "AI"},
          {"continueTimes", "0"},
          {"behavior", "nothanks"},
          {"leveldiamond", "0"},
          {"multipleCoin", "0"},
          {"levelEndCoin", "0"}}},
        {"challenge death",
         Mode::challenge,
         false,
         {{"result", "fail"},
          {"kill_num", "3"},
          {"deathType", "AI"},
          {"continueTimes", "0"},
          {"behavior", "nothanks"}}},
        {"challenge won",
         Mode::challenge,
         true,
         {{"result", "success"},
          {"kill_num", "3"},
          {"percentage", "100%"},
          {"deathType", "none"},
          {"behavior", "none"}}},
        {"New-Year death",
         Mode::newyear,
         false,
         {{"result", "fail"}, {"percentage", "0%"}, {"continueTimes", "0"}, {"behavior", "nothanks"}}},
        {"New-Year won",
         Mode::newyear,
         true,
         {{"result", "success"}, {"percentage", "0%"}, {"behavior", "result"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Race(c.mode);
        ASSERT_NE(scene, nullptr);
        scene->record().mDefeatPlayerCount = 3;
        Real(1.);
        if (c.won) {
            scene->map()->onGameCompleted.Raise();
        } else {
            // The report of a death is not sent by the death itself but by the answer to the
            // offer, so track has to be called before the event can be looked for. A win reports
            // without an answer.
            HitByRival(scene);
            Real(2.);
            ASSERT_EQ(offers.size(), 1u);
            offers[0].track("nothanks");
        }
        Real(1.5);
        const auto sent = Events(EndEvent(c.mode));
        ASSERT_EQ(sent.size(), 1u);
        for (const auto& [key, value] : c.params) {
            // The parameters are a mix of texts and numbers. A text is taken bare, because its
            // JSON form would carry quotes, and a number through its JSON form, so that 3 compares
            // equal to the expected "3".
            const auto& p = *sent[0];
            ASSERT_TRUE(p.contains(key)) << key;
            EXPECT_EQ(p[key].is_string() ? p[key].get<std::string>() : p[key].dump(), value) << key;
        }
        // The scene keeps the place counted from 0 and reports it counted from 1, so a racer who
        // dies in the lead is reported with rank 1. New Year is left out of this check.
        if (!c.won && c.mode != Mode::newyear) {
            EXPECT_EQ(Dump(*sent[0], "rank"), std::to_string(scene->record().mDeathRank + 1))
                << "the place at the death";
        }
        Restart();
    }
}

TEST_F(RaceEndTest, ANewyearRaceReportsTheBossHPLeftAtTheDeathAndNoneLeftAtTheWin) {
    ASSERT_NE(Reach(), nullptr);
    // The mode's own scene is loaded here, where Race would merely set the mode, because the test
    // needs the boss on the road with its template and hit points.
    GameScene* scene = EnterMode(Mode::newyear);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(GameScene::sceneMode, Mode::newyear);
    ASSERT_NE(scene->mBoss, nullptr);
    ASSERT_NE(scene->mBoss->template_, nullptr);
    Tap(kTouch);
    Real(1.);
    const int maxHP = scene->mBoss->template_->maxHP;
    // Whole-number division, so the expected percentage below is worked out from the same maxHP /
    // 4 and not from a flat quarter: with 1002 points 250 are left, a little under 25 percent.
    scene->mBoss->HP = maxHP / 4;
    HitByRival(scene);
    EXPECT_EQ(scene->record().mDeathType, "BOSS");
    WaitForOffer(scene, 1);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].kind, Mode::newyear);
    // Reported before the boss falls and before the revive, which fixes two values of the first
    // event: the hit points left are still a quarter, and the count of continues is still 0.
    offers[0].track("noads");
    // A warhead thrown before the death brings the boss down while the offer is open.
    scene->mBoss->HP = 0;
    scene->mBoss->onDeath.Raise();
    EXPECT_TRUE(results.empty());
    offers[0].revive("noads");
    // No frame has passed since the revive, so the win that was held back is taken up inside that
    // call. The result panel follows after the usual second.
    EXPECT_EQ(scene->raceOver(), RaceOver::finish) << "won at the revive";
    Real(1.2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_STREQ(results[0].kind, "lottery");
    const auto sent = Events("gt_newyear_end");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->value("result", ""), "fail");
    EXPECT_EQ(sent[0]->value("percentage", ""), GameManager::PercentageOf(float(maxHP / 4) / float(maxHP)));
    EXPECT_EQ(Dump(*sent[0], "continueTimes"), "0") << "reported before the revive";
    EXPECT_EQ(sent[1]->value("result", ""), "success");
    EXPECT_EQ(sent[1]->value("percentage", ""), "0%");
    EXPECT_EQ(Dump(*sent[1], "continueTimes"), "1");
    EXPECT_EQ(sent[1]->value("behavior", ""), "result");
    EXPECT_EQ(Events("gt_newyear_revive").size(), 1u);
}

// --- The road with the panels as they are ---

TEST_F(RaceEndTest, OnTheRoadADeathGivesUpAndReloadsAndAFinishLeadsToTheNextLevel) {
    RestorePanels();  // every panel its own body again
    GameScene* scene = Race(Mode::normal);
    ASSERT_NE(scene, nullptr);
    Real(1.);
    HitByRival(scene);
    // The offer's 10 s countdown runs out, its interstitial ends, normal mode loads again.
    scene = AwaitReload([] {});
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(GameScene::sceneMode, Mode::normal);
    EXPECT_EQ(Events("gt_end_play").size(), 1u);
    EXPECT_EQ(Events("gt_end_play")[0]->value("behavior", ""), "autoskip");

    // Read only now, in the reloaded race, so the step of one checked at the end belongs to the
    // finish alone and not to the death before it.
    const int played = ThemeManager::Instance()->playTimes;
    Tap(kTouch);
    Real(1.);
    scene->map()->onGameCompleted.Raise();
    // The level's result pays its coins on the no-thanks button, then the next level loads.
    engine::Node* layer = scene->FindNode("PopupLayer");
    ASSERT_TRUE(Pump([&] { return testsupport::FindNamed(layer, "nothanks") != nullptr; }, 5));
    // The delay of the button is worked out from the play count before the finish, the same number
    // the result was opened with, and half a second is added so that the tap does not come too
    // early.
    Real(GameSceneResultPanel::NoThanksDelay(played) + 0.5);
    // The tap goes in as the action that sets off the reload, and scene is overwritten with the
    // new one. The layer belongs to the old scene and must not be used after this line.
    scene = AwaitReload([&] { testsupport::TapNamed(*engine, layer, "nothanks"); });
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ThemeManager::Instance()->playTimes, played + 1) << "the next campaign level";
    EXPECT_EQ(scene->mCurrentLevel, ThemeManager::Instance()->currentLevel);
    EXPECT_EQ(scene->raceOver(), RaceOver::none);
}

}  // namespace
}  // namespace racetest
