// The running race on the start-up road: touches injected through the engine's input on
// "FullScreenEvent", the stepped clock, and what the scene then tells the platform (events, haptics)
// and the world (time scale, steering, wrecks).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/state/theme_manager.h"
#include "data/tables/comb_kill_template.h"
#include "data/tables/level_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/task_template.h"
#include "data/tables/weapon_template.h"
#include "engine/anim/skeletal_animation_2d.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/render/particle_system.h"
#include "engine/resources/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "features/pause_panel.h"
#include "race/attack_cooldown_tips.h"
#include "race/currency_tips.h"
#include "race/drag_to_control_panel.h"
#include "race/game_scene.h"
#include "race/urgent_task_panel.h"
#include "support/race_scene_fixture.h"
#include "ui/sample_sound2d.h"
#include "ui/token_box.h"
#include "ui/widget_event.h"
#include "ui/zp_utils.h"
#include "world/game_world_map.h"
#include "world/map_element_vehicle.h"
#include "world/map_element_walker.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace racetest {
namespace {

using Taptic = ZPApplication::TapticImpactType;

// Fixture for tests that drive a whole race. The usual path is Reach for a home page, Touch to
// start the race, then injected input or an event raised on the racer or the map. The outcome is
// read back from the scene's record, the time scale, and the sounds, events and haptics collected
// here. A test that needs several games in one body calls Restart between them.
class RaceControlTest : public RaceSceneTest {
protected:
    // In the same units as the injected pointer positions: a drag from x = 0 to x = kWidth is the
    // full-width case of the steering test.
    static constexpr float kWidth = 720.f;
    static constexpr float kHeight = 1280.f;
    // A point of "FullScreenEvent" with nothing of the home page over it.
    static constexpr engine::Vec2 kTouch{360.f, 700.f};

    // Keys in the order they were asked for. Tests that count a single step clear the list first,
    // and Restart empties it too.
    std::vector<std::string> sounds;
    // Missions the race asked for; the panel itself is not built.
    int urgentPanels = 0;
    // The row of the latest request, null until there is one. Like urgentPanels it is not reset by
    // Restart, so a test with several games would see the values carried over.
    UrgentTaskTemplate* urgentRow = nullptr;
    // Held as a member so that the replacement covers the whole test and ends with the fixture. It
    // is declared after the counter and the row because the lambda writes to both through this.
    // Returning null means the scene has to get along without a panel object.
    decltype(UrgentTaskPanel::factory.Scoped(nullptr)) urgentFake =
        UrgentTaskPanel::factory.Scoped([this](UrgentTaskTemplate* row) -> UrgentTaskPanel* {
            ++urgentPanels;
            urgentRow = row;
            return nullptr;
        });

    // The later levels' loan offers are declined: these races ride own gear.
    NoTrialOffers noTrials;

    // The base class goes first; the counter is then zeroed so that anything asked for during the
    // base set-up is not counted in the test.
    void SetUp() override {
        RaceSceneTest::SetUp();
        urgentPanels = 0;
    }
    // The sound hook is static and its lambda holds this, so it is dropped before the base tears
    // the game down. Otherwise a later sound request would write into a fixture that is gone.
    void TearDown() override {
        SampleSound2D::OnKey2Audio = nullptr;
        RaceSceneTest::TearDown();
    }

    // Ends this run of the game; the next Reach starts another on the same data folder.
    void Restart() {
        // The order matters: first the hook that points into this fixture, then the shutdown while
        // the engine object still exists, then its release, and only after that the process-wide
        // and scene statics. Node and scene pointers a test took before this call must not be used
        // afterwards.
        SampleSound2D::OnKey2Audio = nullptr;
        app = nullptr;
        engine->Shutdown();
        engine.reset();
        engine::ResetProcess();
        ResetSceneStatics();
        // Both collections start empty for the next game, so a table-driven test can expect exact
        // counts in each of its cases.
        sounds.clear();
        log.Clear();
    }
    // Hides the base Reach in order to add the recorder. It is installed once the base has the
    // game up, because it wraps whatever sound hook is in place at that moment. ReachLevel goes
    // through here as well, so it records too.
    GameScene* Reach() {
        GameScene* scene = RaceSceneTest::Reach();
        RecordSounds();
        return scene;
    }
    // The campaign at another level: a new home page of that level.
    GameScene* ReachLevel(int playTimes) {
        if (!Reach()) return nullptr;
        ThemeManager* themes = ThemeManager::Instance();
        // The count is zero-based: 0 is the first level and 2 the third. It is written before
        // RefreshData, and both come before EnterMode, so that the new home page is built for the
        // new level.
        themes->playTimes = playTimes;
        themes->RefreshData();
        return EnterMode(GameScene::SceneMode::normal);
    }
    // Every sound key the game asks for, then played as it would be.
    void RecordSounds() {
        // The earlier hook is copied and captured by value, since the next statement overwrites
        // the static. Calling RecordSounds again without a reset in between would nest two
        // recorders, and one request would then push its key twice.
        auto played = SampleSound2D::OnKey2Audio;
        SampleSound2D::OnKey2Audio = [this, played](const std::string& key) {
            sounds.push_back(key);
            // With no earlier hook the key is still recorded and the lookup answers with an empty
            // optional.
            return played ? played(key) : std::nullopt;
        };
    }
    size_t Sounds(const std::string& key) const {
        return size_t(std::count(sounds.begin(), sounds.end(), key));
    }

    engine::Input* input() { return engine::Input::Of(*engine); }
    // The pause button, once it has slid in.
    void TapPause(GameScene* scene) {
        engine::Node* pause = scene->FindNode("pause");
        // A failed ASSERT leaves this helper only, not the test that called it, so the calling
        // test goes on to its own checks. The wait below counts unscaled time, which lets the
        // button be tapped in slow motion as well.
        ASSERT_NE(pause, nullptr);
        Real(0.8);
        ASSERT_TRUE(pause->activeInHierarchy());
        Tap(Center(pause));
    }
    void Frame() { Frames(1); }
    // Moves the pointer first so that the button goes down at p, then runs one frame to have the
    // input handled. The button stays down until Release, so Press, MoveTo and Release together
    // make one drag.
    void Press(engine::Vec2 p) {
        input()->InjectMouseMove(p);
        input()->InjectMouseButton(engine::PointerButton::Left, true, p);
        Frame();
    }
    void MoveTo(engine::Vec2 p) {
        input()->InjectMouseMove(p);
        Frame();
    }
    void Release(engine::Vec2 p) {
        input()->InjectMouseButton(engine::PointerButton::Left, false, p);
        Frame();
    }
    void Touch() { Tap(kTouch); }
    // Real (unscaled) seconds of frames, whatever the time scale.
    void Real(double seconds) {
        // The end is fixed once and frames run until the unscaled clock reaches it; the 1e-6 keeps
        // a rounding error from costing one more frame. Zero or negative seconds run no frame. It
        // relies on each frame advancing the unscaled clock, even at time scale 0.
        const double end = engine->time().unscaledTime() + seconds;
        while (engine->time().unscaledTime() < end - 1e-6)
            Frame();
    }
    float timeScale() const { return engine->time().timeScale(); }

    // Collects the parameters of the events with exactly this name, in the order sent. The
    // pointers lead into app->events, so read them before more events are sent or Restart is
    // called.
    std::vector<const ZPApplication::AnalyticsParams*> Events(const std::string& name) const {
        std::vector<const ZPApplication::AnalyticsParams*> out;
        for (const auto& [event, params] : app->events)
            if (event == name) out.push_back(&params);
        return out;
    }
    // A running total for the current app. A test therefore takes the number before its step and
    // compares with that number plus one, or clears app->haptics first.
    size_t Haptics(Taptic type) const {
        return size_t(std::count(app->haptics.begin(), app->haptics.end(), type));
    }

    // All racers of the map except the player's, in the map's order. The list is a copy, so it
    // does not follow racers that are added or removed later.
    std::vector<Motorcycle*> Rivals(GameScene* scene) const {
        std::vector<Motorcycle*> out;
        for (Motorcycle* m : scene->map()->players())
            if (m != scene->mHost) out.push_back(m);
        return out;
    }
    // A rival wrecked by the player's racer, reported as the map reports it.
    void Kill(GameScene* scene, Motorcycle* victim, int combo = 0) {
        // The HP must be 0 before the report goes out: the same report about a rival with HP left
        // is treated as a plain hit and counts no kill.
        victim->HP = 0;
        scene->map()->onAIBeAttacked.Raise(victim, scene->mHost, combo);
    }
    // The first collider found on the racer or below it, or null when there is none. The collision
    // tests hand it to the scene, which has to work out from it whose racer was hit.
    engine::Collider* ColliderOf(Motorcycle* racer) const {
        std::vector<engine::Collider*> colliders;
        racer->node()->GetComponentsInChildren<engine::Collider>(colliders, true);
        return colliders.empty() ? nullptr : colliders.front();
    }
    // Gives an empty string when the node, its image or the sprite is missing, so a comparison
    // with an icon name fails cleanly instead of dereferencing null.
    std::string SpriteOf(GameScene* scene, const char* node) const {
        engine::Node* n = scene->FindNode(node);
        auto* image = n ? n->GetComponent<engine::Image>() : nullptr;
        return image && image->sprite() ? image->sprite()->name() : std::string();
    }
};

// --- The race start ---

TEST_F(RaceControlTest, OnlyTheFirstTouchStartsTheRace) {
    GameScene* scene = ReachLevel(2);  // the third level has urgent missions
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->mCurrentLevel->urgentTaskList.empty());
    EXPECT_FALSE(scene->mIsGamePlaying);
    // Taken before the touch because reaching the home page may already have caused light ticks.
    const size_t lightTicks = Haptics(Taptic::Light);

    Touch();
    EXPECT_TRUE(scene->mIsGamePlaying);
    EXPECT_TRUE(scene->map()->host()->isPlaying()) << "the map set the racers going";
    EXPECT_EQ(Haptics(Taptic::Light), lightTicks + 1);
    EXPECT_FALSE(scene->FindNode("HomePage")->activeSelf());

    // Two further touches follow, one right after the start and one a second later. The counts of
    // exactly one below show that neither of them ran the start again.
    Touch();
    Seconds(1);
    ASSERT_NE(TokenBox::instance.get(), nullptr);
    EXPECT_EQ(TokenBox::instance->ccTokenBox_CanvasGroup->alpha(), 0.f) << "the currency bar went away";
    Touch();
    EXPECT_EQ(Events("gt_start_play").size(), 1u) << "one start event";
    EXPECT_EQ(Sounds("2002"), 1u) << "the race music once";
    EXPECT_EQ(urgentPanels, 1) << "one mission asked for";
    EXPECT_EQ(urgentRow, scene->mCurrentLevel->urgentTaskList.front()) << "the first pass takes the first";
}

TEST_F(RaceControlTest, TheStartEventNamesTheModeAndTheGearAsBuiltTrialItemsIncluded) {
    struct Case {
        const char* name;
        GameScene::SceneMode mode;
        bool trialWeapon;
        const char* event;
    };
    const Case cases[] = {
        {"normal, own gear", GameScene::SceneMode::normal, false, "gt_start_play"},
        {"normal, a trial weapon", GameScene::SceneMode::normal, true, "gt_start_play"},
        {"challenge", GameScene::SceneMode::challenge, false, "gt_challenge_start"},
        {"New Year", GameScene::SceneMode::newyear, false, "gt_newyear_start"},
    };
    // The expected event is looked up by name and must occur once, so each case ends with Restart
    // and begins with a new game.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Reach();
        ASSERT_NE(scene, nullptr);
        ShopManager* shop = ShopManager::Instance();
        ShopDataWeapon* trial = nullptr;
        if (c.trialWeapon) {
            // Takes the last weapon that is not the selected one and has more than one level. The
            // level matters because a trial weapon is reported with its maxLevel, and a top level
            // of 1 could not be told from an ordinary starting level.
            for (ShopDataWeapon* w : shop->weapons)
                if (w != shop->selectedWeapon() && w->maxLevel > 1) trial = w;
            ASSERT_NE(trial, nullptr);
            // The trial item is set before CreateHost, since the gear is settled when the racer is
            // built. The old racer is destroyed and given a frame to go first, so that two player
            // racers do not stand in the scene together.
            scene->mLastTrialShopData = trial;
            engine->Destroy(scene->mHost->node());
            Frame();
            scene->mHost = scene->CreateHost(0.f, 0.f, 0.f);
            Frame();
        }
        // Only the New Year case reads this number back, as newyear_lev; in the other cases it has
        // no effect on what is checked.
        GameManager::SetNewyearLotteryTimes(3);
        GameScene::sceneMode = c.mode;  // the set-up by mode is not what is tested here
        Touch();
        EXPECT_EQ(scene->FindNode("pause")->activeSelf(), c.mode == GameScene::SceneMode::normal)
            << "the pause exists in normal races only";
        const auto events = Events(c.event);
        ASSERT_EQ(events.size(), 1u);
        const auto& params = *events.front();
        switch (c.mode) {
            case GameScene::SceneMode::normal: {
                EXPECT_EQ(params["play_type"], "normal");
                // Only the weapon is on trial: the motorbike's key and level are still expected
                // from the selected one in the shop.
                const WeaponTemplate* weapon = trial ? trial->template_ : shop->selectedWeapon()->template_;
                EXPECT_EQ(params["equ1_id"], weapon->key);
                EXPECT_EQ(params["equ2_id"], shop->selectedMotorcycle()->template_->key);
                EXPECT_EQ(params["playermotorlevel"], shop->selectedMotorcycle()->level);
                EXPECT_EQ(params["playerweaponlevel"],
                          trial ? trial->maxLevel : shop->selectedWeapon()->level);
                break;
            }
            case GameScene::SceneMode::challenge:
                EXPECT_EQ(params["challenge_lev"], 1);
                EXPECT_GT(scene->mHost->accelerateSecondsLeft(), 1000.f) << "boosted from start to end";
                break;
            case GameScene::SceneMode::newyear:
                EXPECT_EQ(params["newyear_lev"], 3);
                break;
        }
        Restart();
    }
}

// --- Steering ---

TEST_F(RaceControlTest, DraggingAcrossTheScreenMovesTheTargetSixteenUnitsPerWidth) {
    struct Case {
        const char* name;
        engine::Vec2 from, to;
        float targetMove;
    };
    // The expected move is 16 * dx / 720. From x = 540 to 180 is -360, half the width, which gives
    // -8; from 200 to 380 is 180, a quarter, which gives 4. The vertical part of a drag has no
    // influence, as the last two rows show.
    const Case cases[] = {
        {"the full width to the right", {0.f, 700.f}, {kWidth, 700.f}, 16.f},
        {"half the width to the left", {540.f, 700.f}, {180.f, 700.f}, -8.f},
        {"straight up", {360.f, 300.f}, {360.f, 1100.f}, 0.f},
        {"a quarter to the right and down", {200.f, 900.f}, {380.f, 300.f}, 4.f},
    };
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    MotorcycleHost* host = scene->mHost;
    Touch();  // the race runs
    // The racer clamps its target to the road every frame: the target is read right after the
    // scene's drag handler, and each drag is one move.
    auto* relay = scene->FindNode("FullScreenEvent")->GetComponent<WidgetEvent>();
    std::vector<float> afterDrag;
    // Stores the target as it stands when the drag event is delivered. Reading it after the frame
    // would be too late, because by then the racer may have clamped it to the road.
    relay->onDrag.Subscribe([&](WidgetEvent::Data&) { afterDrag.push_back(host->targetX); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the size check below proves that one MoveTo gave exactly
        // one drag event.
        afterDrag.clear();
        Press(c.from);
        // Read after the press and not before it: the press moves the target back to the racer's
        // own position, and the drag is measured from there.
        const float start = host->targetX;
        EXPECT_NEAR(start, host->transform().position().x, 0.05f) << "a press re-centres on the racer";
        EXPECT_TRUE(host->drive);
        EXPECT_FALSE(host->idlingDrive);
        MoveTo(c.to);
        ASSERT_EQ(afterDrag.size(), 1u);
        EXPECT_NEAR(afterDrag.back() - start, c.targetMove, 1e-3f);
        Release(c.to);
        EXPECT_TRUE(host->drive) << "released: it rolls on";
        EXPECT_TRUE(host->idlingDrive) << "at idle speed";
    }
}

// --- Kills ---

TEST_F(RaceControlTest, AKillDropsTheWorldTo015OnTheNextFrameAndRampsItBackOverOneRealSecond) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    Touch();
    ASSERT_FALSE(Rivals(scene).empty());
    Kill(scene, Rivals(scene).front());
    // The scale drops inside the report itself, before any frame has run.
    EXPECT_FLOAT_EQ(timeScale(), 0.15f);
    Frame();
    EXPECT_NEAR(timeScale(), 0.15f, 0.02f) << "the ramp starts from the 0.15 written after it";
    struct Point {
        double realSeconds;
        float scale;
    };
    // The ramp is linear, 0.15 + 0.85 * t with t in real seconds, and stays at 1 once t reaches 1.
    // At 0.25 s that is 0.15 + 0.2125 = 0.3625, and at 0.5 s it is 0.575.
    const Point points[] = {{0.25, 0.3625f}, {0.5, 0.575f}, {0.75, 0.7875f}, {1.0, 1.f}, {2.0, 1.f}};
    const double start = engine->time().unscaledTime();
    for (const Point& p : points) {
        // Each wait is worked out from the common start, so the small overshoot of one wait does
        // not add up over the points. The tolerance of 0.03 equals about 0.035 s of the ramp.
        Real(start + p.realSeconds - engine->time().unscaledTime());
        EXPECT_NEAR(timeScale(), p.scale, 0.03f) << "at " << p.realSeconds << " s";
    }
    EXPECT_EQ(scene->record().mDefeatPlayerCount, 1);
}

TEST_F(RaceControlTest, TwoKillsWithinATipsLifeShowOneTipOverTheRiderAndCountBoth) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    Touch();
    const std::vector<Motorcycle*> rivals = Rivals(scene);
    ASSERT_GE(rivals.size(), 2u);
    const int coins = GameManager::coin();
    // Looks at the direct children of the root canvas on each call, so it can be asked again after
    // every step. A tip already marked for destruction may still hang in the tree and is left out;
    // without a canvas the list is empty.
    auto tips = [] {
        std::vector<CurrencyTips*> out;
        engine::Canvas* canvas = ZPUtils::RootCanvas();
        for (size_t i = 0; canvas && i < canvas->node()->childCount(); ++i)
            if (auto* t = canvas->node()->child(i)->GetComponent<CurrencyTips>())
                if (!t->isBeingDestroyed()) out.push_back(t);
        return out;
    };
    Kill(scene, rivals[0]);
    ASSERT_EQ(tips().size(), 1u);
    const std::string shown = "+" + GameManager::KM(GameManager::GetDefeatPlayerRewards(1));
    EXPECT_EQ(tips()[0]->cccount_Text->text(), shown);
    EXPECT_EQ(tips()[0]->mTarget.get(), scene->mHost->player->spinePoint) << "over the player's rider";
    EXPECT_EQ(Sounds("1009"), 1u);
    Real(0.5);
    Kill(scene, rivals[1]);
    EXPECT_EQ(tips().size(), 1u) << "the second amount is not shown";
    EXPECT_EQ(Sounds("1009"), 1u);
    EXPECT_EQ(scene->record().mDefeatPlayerCount, 2) << "both kills count for the result";
    EXPECT_EQ(GameManager::coin(), coins) << "the tip pays nothing: the result panel does";
    // 0.5 s and 0.8 s make 1.3 s since the first kill, past the 1.15 s a tip lives. Had the second
    // kill renewed the tip, it would be only 0.8 s old here and still on show.
    Real(0.8);
    EXPECT_TRUE(tips().empty()) << "1.15 s of real time, slow motion or not";
}

TEST_F(RaceControlTest, TheEndOfAGunBurstShowsTheCooldownRingOverTheRacerMadeOnce) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    Touch();
    EXPECT_EQ(scene->mAttackCooldownTips, nullptr) << "made on first use";
    scene->OnGunAttackOver(0.5f);
    AttackCooldownTips* ring = scene->mAttackCooldownTips;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->mTarget.get(), scene->mHost);
    Real(0.25);
    EXPECT_GT(ring->ccAttackCooldownTips_CanvasGroup->alpha(), 0.9f);
    EXPECT_GT(ring->ccvalue_Image->fillAmount(), 0.3f);
    // Asked for again half-way through the first 0.5 s ring, which is the moment a second one
    // could be built beside it. The full second that follows outlasts the renewed cooldown.
    scene->OnGunAttackOver(0.5f);
    EXPECT_EQ(scene->mAttackCooldownTips, ring) << "kept for the scene";
    Real(1.);
    EXPECT_EQ(ring->ccAttackCooldownTips_CanvasGroup->alpha(), 0.f);
}

TEST_F(RaceControlTest, TheKillBannerShowsTheRowOfTheKillCountAndTheLastRowBeyondTheTable) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    const std::vector<CombKillTemplate*> rows = CombKillTemplate::Lis();
    ASSERT_GE(rows.size(), 2u);
    const int last = int(rows.size());
    const struct {
        int kills;
        // Rows are counted from 1 here. With a table of five rows, 6 and 10 kills would both show
        // row 5, and a count of 0 falls back to row 1.
        int row;
    } cases[] = {{1, 1}, {2, 2}, {last, last}, {last + 1, last}, {last + 5, last}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kills);
        sounds.clear();
        scene->ShowCombKill(c.kills);
        // The row number becomes a zero-based index; the cases keep it between 1 and the table's
        // size, so it stays in bounds.
        const CombKillTemplate* row = rows[size_t(c.row - 1)];
        EXPECT_EQ(SpriteOf(scene, "combKill"), row->icon);
        EXPECT_EQ(SpriteOf(scene, "combKillCount"), row->numbericon);
        EXPECT_EQ(Sounds(row->soundKey), 1u);
    }
    // The banner stays 3 s of real time, also in slow motion, then fades.
    engine->time().SetTimeScale(0.15f);
    auto* image = scene->FindNode("combKill")->GetComponent<engine::Image>();
    // Timed from the last ShowCombKill of the loop. At 2.9 s the banner must still be opaque, and
    // at 3.3 s it must be gone, which leaves the fade no more than 0.3 s after the 3 s hold.
    Real(2.9);
    EXPECT_NEAR(image->color().a, 1.f, 1e-3f);
    Real(0.4);
    EXPECT_NEAR(image->color().a, 0.f, 1e-3f);
}

TEST_F(RaceControlTest, AWreckCountsOnceHoweverOftenItIsReported) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    Touch();
    std::vector<Motorcycle*> rivals = Rivals(scene);
    ASSERT_GE(rivals.size(), 2u);
    // Today's tasks with a takedown task of a far target, so every counted kill shows.
    TaskTemplate* beatRow = nullptr;
    // Picks the takedown task with the largest target. A target of at least 3 leaves room for
    // three wrongly counted reports to show up in the progress.
    for (TaskTemplate* row : TaskTemplate::Lis())
        if (row->type == TaskType::beat && (!beatRow || row->value > beatRow->value)) beatRow = row;
    ASSERT_NE(beatRow, nullptr);
    ASSERT_GE(beatRow->value, 3);
    TaskManager* tasks = TaskManager::Instance();
    ASSERT_NE(tasks, nullptr);
    // The day's list is replaced by this single task, so front() below is sure to be the one that
    // takedowns advance.
    tasks->taskNodes.assign(1, TaskNode(beatRow));
    // Two colliders of one stroke, then a hit in the frame of the death.
    Kill(scene, rivals[0], 0);
    Kill(scene, rivals[0], 1);
    Kill(scene, rivals[0], 2);
    EXPECT_EQ(scene->record().mDefeatPlayerCount, 1);
    EXPECT_EQ(Sounds(CombKillTemplate::Lis().front()->soundKey), 1u) << "one banner";
    EXPECT_EQ(tasks->taskNodes.front().instanceValue, 1) << "one takedown for the daily task";
    Kill(scene, rivals[1]);
    EXPECT_EQ(scene->record().mDefeatPlayerCount, 2) << "another rival counts";
    EXPECT_EQ(tasks->taskNodes.front().instanceValue, 2);
    // A hit on a rival still alive is no kill: an unhappy face and a shake.
    const size_t medium = Haptics(Taptic::Medium);
    // Raised by hand instead of through Kill, which would set the HP to 0 and turn the hit into a
    // wreck.
    rivals.back()->HP = 5;
    scene->map()->onAIBeAttacked.Raise(rivals.back(), scene->mHost, 1);
    EXPECT_EQ(scene->record().mDefeatPlayerCount, 2);
    EXPECT_EQ(Haptics(Taptic::Medium), medium + 1) << "a combo hit shakes medium";
}

// --- Revenge ---

TEST_F(RaceControlTest, KillingTheMarkedRivalSettlesTheRevengeWithTheSkinOfTheLanguage) {
    struct Case {
        const char* appTag;
        bool farsi;
        const char* skin;
    };
    const Case cases[] = {
        {"plindo", false, "revenge_en"}, {"cn_ios", false, "revenge_zh"}, {"en_arab", true, "revenge_fa"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appTag);
        // Installed before the game starts, so that the shaper is in place when the first texts
        // are set.
        if (c.farsi) FarsiShaper::Install();
        StartGame(c.appTag, false);
        // This is why the test uses StartGame and not Reach: the flag has to be set after the game
        // has started but before the race scene is up, because the scene marks its rival while it
        // is being set up.
        GameManager::SetNeedRevenge(true);
        ASSERT_TRUE(Pump([&] { return InGameScene(); }));
        // Reach is bypassed here, so its recorder has to be added by hand.
        RecordSounds();
        GameScene* scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
        Motorcycle* marked = scene->mLastRevengedMotorcycle;
        ASSERT_NE(marked, nullptr) << "the revenge draw marked a rival";
        Touch();
        Motorcycle* other = nullptr;
        // Any rival but the marked one will do; the loop keeps the last it finds.
        for (Motorcycle* m : Rivals(scene))
            if (m != marked) other = m;
        ASSERT_NE(other, nullptr);

        Kill(scene, other);
        EXPECT_EQ(scene->mLastRevengedMotorcycle, marked) << "another kill settles nothing";
        EXPECT_TRUE(GameManager::needRevenge());
        EXPECT_TRUE(Events("gt_revenge").empty());

        Kill(scene, marked);
        EXPECT_EQ(scene->mLastRevengedMotorcycle, nullptr);
        EXPECT_FALSE(GameManager::needRevenge());
        EXPECT_EQ(Events("gt_revenge").size(), 1u);
        engine::Node* canvas = ZPUtils::RootCanvas()->node();
        engine::Node* anim = canvas->FindDeep("revenge");
        ASSERT_NE(anim, nullptr) << "the revenge animation under the root canvas";
        auto* skeleton = anim->GetComponent<engine::SkeletalAnimation2D>();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->skin(), c.skin);
        Seconds(5.5);
        EXPECT_EQ(canvas->FindDeep("revenge"), nullptr) << "gone after 5 s";
        Restart();
    }
}

TEST_F(RaceControlTest, BeingWreckedMovesTheRevengeMarkToTheKillerInNormalModeOnly) {
    struct Case {
        const char* name;
        GameScene::SceneMode mode;
        bool moves;
    };
    const Case cases[] = {
        {"normal", GameScene::SceneMode::normal, true},
        {"challenge", GameScene::SceneMode::challenge, false},
        {"New Year", GameScene::SceneMode::newyear, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Reach();
        ASSERT_NE(scene, nullptr);
        GameManager::SetNeedRevenge(false);
        Touch();
        std::vector<Motorcycle*> rivals = Rivals(scene);
        ASSERT_GE(rivals.size(), 2u);
        // With the revenge flag off there is no draw to rely on, so the mark is put on rivals[0]
        // by hand. The hits below come from rivals[1], which makes a moved mark easy to tell from
        // one that stayed.
        scene->mLastRevengedMotorcycle = rivals[0];
        rivals[0]->MarkRevenged();
        // Changed only after the race has started, so all three cases share the same normal set-up
        // and differ only in how the wreck is handled.
        GameScene::sceneMode = c.mode;

        // A hit the racer survives: the hitter is happy, nothing is marked.
        scene->mHost->HP = 10;
        scene->mHost->onBeAttacked.Raise(scene->mHost, rivals[1], 0);
        EXPECT_EQ(scene->mLastRevengedMotorcycle, rivals[0]);
        EXPECT_TRUE(scene->record().mDeathType.empty());

        scene->mHost->HP = 0;
        scene->mHost->onBeAttacked.Raise(scene->mHost, rivals[1], 0);
        EXPECT_EQ(scene->record().mDeathType, "AI");
        EXPECT_EQ(scene->mLastRevengedMotorcycle, c.moves ? rivals[1] : rivals[0]);
        EXPECT_EQ(GameManager::needRevenge(), c.moves);
        EXPECT_EQ(scene->raceOver(), RaceOver::death) << "the death flow runs";
        Restart();
    }
}

// --- Pause ---

TEST_F(RaceControlTest, ThePauseHoldsTheWorldAtZeroUntilTheNextTouchAlsoDuringARamp) {
    struct Case {
        const char* name;
        std::function<void(GameScene*)> before;
    };
    const Case cases[] = {
        {"a plain race", [](GameScene*) {}},
        {"during a kill's recovery",
         [this](GameScene* s) {
             // The recovery runs 1 s of real time from the next frame: the pause button is tapped
             // 0.8 s in, while the ramp is still writing the scale.
             Kill(s, Rivals(s).front());
         }},
        {"before the first attack's delayed ramp",
         [this](GameScene* s) {
             // The first attack on the first level holds 0.15 for 2 s of real time. 0.5 s here and
             // the 0.8 s in TapPause put the pause at about 1.3 s, before the ramp begins. The 3 s
             // wait in the loop then runs past the moment it would have started.
             s->mHost->onTriggerAttack.Raise();
             Real(0.5);
         }},
    };
    // The panel's continue, at once.
    auto fake = PausePanel::factory.Scoped([](engine::Node*, auto close, auto) {
        // The callback runs while the scene is still inside the call that opens the panel, and
        // null is returned afterwards. The scene must therefore cope with a panel that has closed
        // before it was handed over.
        close();
        return nullptr;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Reach();
        ASSERT_NE(scene, nullptr);
        Touch();
        c.before(scene);
        TapPause(scene);
        EXPECT_EQ(timeScale(), 0.f);
        EXPECT_TRUE(scene->mGamePause) << "the panel closed at once: waiting for a touch";
        EXPECT_TRUE(DragToControlPanel::IsShown());
        // Works at time scale 0 because Real follows the unscaled clock; waiting for scaled
        // seconds would not end.
        Real(3);
        EXPECT_EQ(timeScale(), 0.f) << "nothing thawed the world under the panel";

        // A press alone has to resume the race, so the button is held down through the ramp and
        // released only after the checks. The scale climbs from 0 to 1 in 0.3 s of real time:
        // about 0.5 after 0.15 s, and 1 after 0.35 s.
        Press(kTouch);
        EXPECT_FALSE(scene->mGamePause);
        EXPECT_FALSE(DragToControlPanel::IsShown());
        Real(0.15);
        EXPECT_NEAR(timeScale(), 0.5f, 0.06f);
        Real(0.2);
        EXPECT_FLOAT_EQ(timeScale(), 1.f);
        Release(kTouch);
        Restart();
    }
}

TEST_F(RaceControlTest, TheMainMenuOfThePauseReportsAnIncompleteRaceAndReloads) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    Touch();
    Seconds(4);
    Kill(scene, Rivals(scene).front());
    scene->record().mContinueTimes = 1;
    // Rank and time record are taken before the tap, since going to the main menu reloads the
    // scene and the report can then only be compared with saved values. The rank is zero-based and
    // the event gives it plus one.
    const int rank = scene->mHost->rank;
    const double record = scene->record().mPlayTimeRecord;
    // The panel's main menu.
    auto fake = PausePanel::factory.Scoped([](engine::Node*, auto, auto goback) {
        goback();
        return nullptr;
    });
    // Noted before the tap because the replaced panel asks for the main menu at once.
    const int loads = gameSceneLoads;
    TapPause(scene);
    const double played = Now() - record;  // the world stands still from the tap on
    EXPECT_GT(played, 4.0);
    const auto ends = Events("gt_end_play");
    ASSERT_EQ(ends.size(), 1u);
    const auto& p = *ends.front();
    EXPECT_EQ(p["result"], "incomplete");
    // Rounded to the nearest second, so 4.3 s is reported as 4 and 4.8 s as 5. The percentage
    // below is cut off instead: a progress of 0.127 gives 12%.
    EXPECT_EQ(p["duration"], int(played + 0.5));
    EXPECT_EQ(p["kill_num"], 1);
    const float progress = scene->map()->gameProgress;  // the map stops with the world
    EXPECT_GT(progress, 0.f);
    EXPECT_EQ(p["percentage"], std::to_string(int(progress * 100.f)) + "%");
    EXPECT_EQ(p["rank"], rank + 1);
    EXPECT_EQ(p["continueTimes"], 1);
    // The load count has to rise as well, because InGameScene alone could already hold for the old
    // scene that is about to be replaced.
    ASSERT_TRUE(Pump([&] { return gameSceneLoads > loads && InGameScene(); }));
    EXPECT_EQ(timeScale(), 1.f) << "the new home page runs";
    EXPECT_FALSE(GameScene::instance->mIsGamePlaying);
}

// --- Collisions ---

TEST_F(RaceControlTest, WalkersAndTrafficWreckAPlainRacerSpendAShieldAndSpareAFeveredOne) {
    enum class Racer { plain, shielded, fevered };
    enum class Hit { walker, traffic, trafficWithoutBody, walkerOnARival };
    struct Case {
        const char* name;
        Racer racer;
        Hit hit;
        const char* death;  // empty: the racer lives
        bool feedback;      // heavy shake and the hit's sound
    };
    // A shield or fever saves the racer, yet the shake and the sound still come. The last two rows
    // expect no feedback at all: traffic that reports no rigidbody is ignored, and a walker hit by
    // a rival does not concern the player.
    const Case cases[] = {
        {"walker, plain", Racer::plain, Hit::walker, "walker", true},
        {"walker, shielded", Racer::shielded, Hit::walker, "", true},
        {"walker, fevered", Racer::fevered, Hit::walker, "", true},
        {"traffic, plain", Racer::plain, Hit::traffic, "car", true},
        {"traffic, shielded", Racer::shielded, Hit::traffic, "", true},
        {"traffic, fevered", Racer::fevered, Hit::traffic, "", true},
        {"traffic without a body", Racer::plain, Hit::trafficWithoutBody, "", false},
        {"a walker run over by a rival", Racer::plain, Hit::walkerOnARival, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* scene = Reach();
        ASSERT_NE(scene, nullptr);
        Touch();
        MotorcycleHost* host = scene->mHost;
        if (c.racer == Racer::shielded) host->AppendShield();
        if (c.racer == Racer::fevered) host->StartFever(10.f);
        // Read after the shield or the fever has been given, so that the comparison below covers
        // the hit alone.
        const int hp = host->HP;
        const size_t heavy = Haptics(Taptic::Heavy);
        // The walker run over by a rival also ends up with the traffic key here, but its sound
        // count is not compared further down.
        const char* sound = c.hit == Hit::walker ? "1007" : "1005";
        const size_t sounded = Sounds(sound);
        Motorcycle* rival = Rivals(scene).front();
        switch (c.hit) {
            case Hit::walker:
                MapElementWalker::onBeStriked.Raise(nullptr, ColliderOf(host));
                break;
            case Hit::walkerOnARival:
                MapElementWalker::onBeStriked.Raise(nullptr, ColliderOf(rival));
                break;
            case Hit::traffic:
            case Hit::trafficWithoutBody: {
                engine::Collision collision;
                collision.collider = ColliderOf(host);
                // The rigidbody is the only difference between the two traffic hits; the collider
                // is the player's in both.
                collision.rigidbody = c.hit == Hit::traffic ? host->mainRigidbody : nullptr;
                MapElementVehicle::onBeStriked.Raise(nullptr, collision);
                break;
            }
        }
        EXPECT_EQ(scene->record().mDeathType, c.death);
        // Looks at the first character of the text: an empty death type begins with the
        // terminating zero and so means that the racer lives.
        EXPECT_EQ(host->isDead(), *c.death != 0);
        if (!*c.death) {
            EXPECT_EQ(host->HP, hp);
        }
        if (c.racer == Racer::shielded) {
            EXPECT_FALSE(host->hasShield()) << "the shield is spent";
        }
        EXPECT_EQ(Haptics(Taptic::Heavy), heavy + (c.feedback ? 1 : 0));
        if (c.hit != Hit::walkerOnARival) {
            EXPECT_EQ(Sounds(sound), sounded + (c.feedback ? 1 : 0));
        }
        if (c.hit == Hit::walkerOnARival) {
            EXPECT_TRUE(rival->isDead()) << "a rival dies the same way";
            EXPECT_EQ(scene->record().mDefeatPlayerCount, 0) << "and counts no kill";
        }
        Restart();
    }
}

TEST_F(RaceControlTest, RamsAndObstaclesShakeByStrength) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    Touch();
    struct Case {
        std::function<void()> hit;
        Taptic tick;
        const char* sound;
    };
    // The first two rows sit on either side of the limit: a ram of exactly 100 is still light, and
    // 100.5 is medium. A null sound means that the row makes no claim about sounds.
    const Case cases[] = {
        {[&] { scene->mHost->onStrikeAI.Raise(100.f); }, Taptic::Light, "1004"},
        {[&] { scene->mHost->onStrikeAI.Raise(100.5f); }, Taptic::Medium, "1004"},
        {[&] { scene->mHost->onHitObstacle.Raise(); }, Taptic::Light, nullptr},
        {[&] { scene->mHost->onHitWalker.Raise(); }, Taptic::Heavy, "1007"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the single haptic found afterwards must come from this hit.
        app->haptics.clear();
        sounds.clear();
        c.hit();
        ASSERT_EQ(app->haptics.size(), 1u);
        EXPECT_EQ(app->haptics.front(), c.tick);
        if (c.sound) {
            EXPECT_EQ(Sounds(c.sound), 1u);
        }
    }
}

// --- Boost and the first attack ---

TEST_F(RaceControlTest, TheBoostSoundPlaysWhileBoostingExceptOnAHorse) {
    for (const bool horse : {false, true}) {
        SCOPED_TRACE(horse ? "horse" : "motorbike");
        GameScene* scene = Reach();
        ASSERT_NE(scene, nullptr);
        if (horse) {
            ShopManager* shop = ShopManager::Instance();
            // A horse is given to the racer as a trial item, which avoids buying and selecting
            // one. The racer has to be built anew to take it, and the type check after that makes
            // sure it did.
            for (ShopDataMotorcycle* m : shop->motorcycles)
                if (m->template_->type == VehicleType::horse) scene->mLastTrialShopData = m;
            ASSERT_NE(scene->mLastTrialShopData, nullptr);
            engine->Destroy(scene->mHost->node());
            Frame();
            scene->mHost = scene->CreateHost(0.f, 0.f, 0.f);
            Frame();
            ASSERT_EQ(scene->mHost->template_->type, VehicleType::horse);
        }
        Touch();
        scene->mHost->onAccelerate.Raise(true);
        EXPECT_EQ(Sounds("1027"), horse ? 0u : 1u);
        // The sounds list tells that the key was asked for, while sSoundKeys tells that it is
        // still held as playing. Both are needed, because stopping the boost is seen only in the
        // second.
        EXPECT_EQ(SampleSound2D::sSoundKeys.count("1027"), horse ? 0u : 1u);
        ASSERT_NE(scene->mAccEffect, nullptr) << "the speed lines";
        EXPECT_EQ(scene->mAccEffect->parent(), scene->FindNode("MainCamera"));
        std::vector<engine::ParticleSystem*> lines;
        scene->mAccEffect->GetComponentsInChildren<engine::ParticleSystem>(lines, true);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.front()->isPlaying());
        scene->mHost->onAccelerate.Raise(false);
        EXPECT_EQ(SampleSound2D::sSoundKeys.count("1027"), 0u) << "stopped";
        EXPECT_FALSE(lines.front()->isEmitting()) << "the lines stop with the boost";
        // Kept to compare addresses: a second boost has to use the same effect node again instead
        // of adding another set of lines under the camera.
        engine::Node* made = scene->mAccEffect;
        scene->mHost->onAccelerate.Raise(true);
        EXPECT_EQ(scene->mAccEffect, made) << "made once";
        EXPECT_TRUE(lines.front()->isEmitting()) << "and played again";
        Restart();
    }
}

TEST_F(RaceControlTest, TheFirstAttackOfTheFirstLevelIsSlowMotionOncePerRacer) {
    struct Case {
        int playTimes;
        bool slow;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.playTimes);
        GameScene* scene = c.playTimes == 0 ? Reach() : ReachLevel(c.playTimes);
        ASSERT_NE(scene, nullptr);
        Touch();
        scene->mHost->onTriggerAttack.Raise();
        EXPECT_FLOAT_EQ(timeScale(), c.slow ? 0.15f : 1.f);
        // The slow motion holds for 2 s and then takes 0.3 s to return. 1.9 s is just before the
        // end of the hold, and 1.9 + 0.5 = 2.4 s is just after 2.3 s, when the scale is back at 1.
        Real(1.9);
        EXPECT_FLOAT_EQ(timeScale(), c.slow ? 0.15f : 1.f) << "2 s of real time in slow motion";
        Real(0.5);
        EXPECT_FLOAT_EQ(timeScale(), 1.f) << "then 0.3 s back to 1";

        scene->mHost->onTriggerAttack.Raise();
        EXPECT_FLOAT_EQ(timeScale(), 1.f) << "once per racer";
        // The memory of the first attack goes with the racer, so a rebuilt one on the first level
        // slows the world again. On the second level it changes nothing.
        engine->Destroy(scene->mHost->node());
        Frame();
        scene->mHost = scene->CreateHost(0.f, 0.f, 0.f);
        Frame();
        scene->mHost->onTriggerAttack.Raise();
        EXPECT_FLOAT_EQ(timeScale(), c.slow ? 0.15f : 1.f) << "a new racer shows it again";
        Restart();
    }
}

TEST_F(RaceControlTest, TheLevelTipStaysOnTheFirstLevelUntilTheFirstAttackAndFadesAfter8sLater) {
    for (const int playTimes : {0, 1}) {
        SCOPED_TRACE(playTimes);
        GameScene* scene = playTimes == 0 ? Reach() : ReachLevel(playTimes);
        ASSERT_NE(scene, nullptr);
        ASSERT_FALSE(scene->mCurrentLevel->tips.empty());
        Touch();
        engine::Node* banner = scene->FindNode("gameTipsNode");
        ASSERT_TRUE(banner->activeInHierarchy());
        auto* group = banner->GetComponent<engine::CanvasGroup>();
        auto* text = scene->FindNode("gameTips")->GetComponent<engine::Text>();
        EXPECT_EQ(text->text(), GameManager::GetText(scene->mCurrentLevel->tips));
        Seconds(1);
        EXPECT_FLOAT_EQ(group->alpha(), 1.f);
        // Makes 8.5 s in total, just past the 8 s limit. The second level's tip has faded by then,
        // while the first level's is still waiting for an attack.
        Seconds(7.5);
        EXPECT_FLOAT_EQ(group->alpha(), playTimes == 0 ? 1.f : 0.f) << "8 s of race time";
        scene->mHost->onTriggerAttack.Raise();
        // Long enough for the 2 s of slow motion and the 0.3 s return that the first attack sets
        // off on the first level.
        Real(2.5);  // real time: the first level's first attack slows the world down
        EXPECT_FLOAT_EQ(group->alpha(), 0.f) << "the first attack takes it away";
        Restart();
    }
}

// --- A scene without its racer ---

TEST_F(RaceControlTest, WithoutARacerTouchesAndReportsAreIgnored) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    // As while the trial offer waits for its answer: the racer is not built.
    engine->Destroy(scene->mHost->node());
    Frame();
    // A full gesture of press, drag and release, so that the start of the race and the steering
    // both meet the missing racer.
    Press(kTouch);
    MoveTo(kTouch + engine::Vec2(100.f, 0.f));
    Release(kTouch);
    EXPECT_FALSE(scene->mIsGamePlaying) << "no race without a racer";
    EXPECT_TRUE(Events("gt_start_play").empty());
    // The handlers are called directly because the racer whose events would lead to them has been
    // destroyed. Each has to return without touching the host; a crash would show in the log count
    // at the end.
    scene->OnHostAccelerate(true);
    scene->OnHostAccelerate(false);
    scene->OnHostTriggerAttack();
    scene->OnGunAttackOver(1.f);
    scene->OnHostStrikeAI(500.f);
    scene->OnGemHostGetted();
    scene->OnHostStartJump();
    scene->OnPauseMainMenu();
    EXPECT_EQ(Sounds("1027"), 0u);
    EXPECT_EQ(LogCount("crash"), 0u);
}

}  // namespace
}  // namespace racetest
