// The pause popup and its settings block over a running race, tapped and dragged through the engine's
// input: the switches with the click and the tick a player notices, the stored settings read back from
// the reopened store, the slider's knob and the factor a release stores, continue with the frozen race
// until a touch, the main menu chosen once however often it is hit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/image.h"
#include "features/pause_fixture.h"
#include "world/game_world_map.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"

using namespace pausetest;
using Taptic = ZPApplication::TapticImpactType;

namespace {

// The cases share one paused race and run in order, and what an earlier case switches off stays
// off for the later ones. With vibration off after the first case, the music and sound cases
// expect no tick at all.
TEST_F(PauseTest, EachSwitchAppliesAndStoresItsSettingThenClicksAndTicksUnlessItSilencedThem) {
    PausePanel* panel = RaceAndPause();
    ASSERT_NE(panel, nullptr) << Errors();
    SettingDashboard* block = Dashboard(panel);
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* node;
        SettingDashboard::FunctionSwitch* widget;
        // Vibration is kept as "on" while music and sound effects are kept as "mute", so the last
        // two readers negate theirs to give all three the same sense.
        std::function<bool()> on;  // the setting as the game reads it
    };
    GameApplication* game = GameApplication::Instance();
    const Case cases[] = {
        {"vibrationNode", block->vibrationSwitch(), [game] { return game->IsTapticImpactOpened(); }},
        {"musicNode", block->musicSwitch(), [] { return !SampleSound2D::IsBackgroundMute(); }},
        {"soundNode", block->soundSwitch(), [] { return !SampleSound2D::IsSoundEffectMute(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_TRUE(c.widget->isOpened()) << "all on by default";
        // Starting from on, the taps go off, on, off. Ending on off leaves a value in the store
        // that differs from the default, so the check after the reopen cannot pass on defaults.
        for (bool to : {false, true, false}) {
            // Both counts are running totals over the whole test, so the checks below compare
            // against these baselines.
            const size_t clicks = Heard("1012"), ticks = Felt(Taptic::Medium);
            testsupport::TapNode(*engine, SwitchBg(panel, c.node));
            EXPECT_EQ(c.widget->isOpened(), to);
            EXPECT_EQ(c.on(), to);
            // The click and the tick come after the new setting: silent while sound effects are off,
            // felt while vibration is on (off after the first case's last tap).
            EXPECT_EQ(Heard("1012") - clicks, SampleSound2D::IsSoundEffectMute() ? 0u : 1u);
            EXPECT_EQ(Felt(Taptic::Medium) - ticks, game->IsTapticImpactOpened() ? 1u : 0u);
            // The check above follows whatever the mute state now is. This one ties the click to
            // the tap itself: none when sound effects go off, one when they come back.
            if (std::string(c.node) == "soundNode") {
                EXPECT_EQ(Heard("1012") - clicks, to ? 1u : 0u);
            }
            if (std::string(c.node) == "vibrationNode") {
                EXPECT_EQ(Felt(Taptic::Medium) - ticks, to ? 1u : 0u);
            }
            // The wait runs on unscaled time because the pause holds the time scale at 0. After it
            // the dot rests at 40 or -40 with its scale back at 1.
            Unscaled(0.35);
            EXPECT_FLOAT_EQ(c.widget->dot()->node()->transform().localPosition().x, to ? 40.f : -40.f);
            const engine::Color bg = c.widget->switchBackground()->color();
            const engine::Color want = to ? SettingDashboard::FunctionSwitch::kOpenColor
                                          : SettingDashboard::FunctionSwitch::kCloseColor;
            EXPECT_NEAR(bg.r, want.r, 1e-4f);
            EXPECT_NEAR(bg.b, want.b, 1e-4f);
            EXPECT_FLOAT_EQ(c.widget->dot()->node()->transform().localScale().x, 1.f);
        }
    }
    EXPECT_EQ(timeScale(), 0.f) << "all of it while the race is frozen";
    EXPECT_EQ(Opened<PausePanel>(), panel);

    // Reading from a reopened store shows that the values were really saved, and the default of -1
    // tells a missing key from a stored 0. Off reads as 0 for the vibration flag but as 1 for the
    // two mute flags.
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("IsTapticImpactOpened", -1), 0);
    EXPECT_EQ(store->GetInt("IsBackgroundMute", -1), 1);
    EXPECT_EQ(store->GetInt("IsSoundEffectMute", -1), 1);
}

TEST_F(PauseTest, ASecondTapDuringTheAnimationEndsTheFirstAtOnce) {
    PausePanel* panel = RaceAndPause();
    ASSERT_NE(panel, nullptr) << Errors();
    SettingDashboard::FunctionSwitch* music = Dashboard(panel)->musicSwitch();
    testsupport::TapNode(*engine, SwitchBg(panel, "musicNode"));  // off: the dot heads for -40
    // Strictly between both ends means the first animation is still running, without which the
    // second tap would interrupt nothing.
    const float midway = music->dot()->node()->transform().localPosition().x;
    EXPECT_GT(midway, -40.f);
    EXPECT_LT(midway, 40.f);
    testsupport::TapNode(*engine, SwitchBg(panel, "musicNode"));  // on again, 2 frames later
    // The first animation jumped to its end; the new one has barely left it.
    EXPECT_LT(music->dot()->node()->transform().localPosition().x, -30.f);
    EXPECT_NEAR(music->switchBackground()->color().b, SettingDashboard::FunctionSwitch::kCloseColor.b, 0.05f);
    EXPECT_TRUE(music->isOpened());
    // The second animation must still run its full course: the dot at 40, the scale restored and
    // the music heard, with nothing left over from the one cut short.
    Unscaled(0.35);
    EXPECT_FLOAT_EQ(music->dot()->node()->transform().localPosition().x, 40.f);
    EXPECT_FLOAT_EQ(music->dot()->node()->transform().localScale().y, 1.f);
    EXPECT_FALSE(SampleSound2D::IsBackgroundMute());
}

TEST_F(PauseTest, TheKnobShowsTheStoredFactorAndAReleaseStoresTheFactorUnderTheFinger) {
    struct Place {
        float stored;
        float knob;
    };
    struct Release {
        const char* name;
        float from, to;  // local x on the bar; equal for a press and release without moving
        float factor;
    };
    // The bar spans -210 to 210, so x 105 gives (105 + 210) / 420 = 0.75, and points beyond the
    // ends clamp to 0 or 1. The tap at 10 is expected to store 0.5, not the plain 220 / 420 =
    // 0.524.
    const Release releases[] = {
        {"past the right end", 0.f, 400.f, 1.f},
        {"past the left end", 0.f, -400.f, 0.f},
        {"10 right of the middle, without moving", 10.f, 10.f, 0.5f},
        {"at x 105", -150.f, 105.f, 0.75f},
    };
    // The knob belongs at (factor * 2 - 1) * 210 with the factor clamped to 0..1, so 1.7 shows at
    // 210 and -0.2 at -210. There is one more place than releases: the first is just looked at,
    // and place i is followed by release i - 1.
    const Place places[] = {{-0.2f, -210.f}, {0.5f, 0.f}, {1.f, 210.f}, {0.f, -210.f}, {1.7f, 210.f}};
    GameScene* scene = ReachMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    int changes = 0;
    GameManager::onSensitivityChanged.Subscribe([&] { ++changes; }, this);
    // The event is static and the handler refers to a local counter, so the handler must go when
    // the test ends. A destructor does this even when a failed ASSERT returns early, and it runs
    // before the counter's lifetime ends.
    struct Unsubscribe {
        const void* owner;
        ~Unsubscribe() { GameManager::onSensitivityChanged.UnsubscribeOwner(owner); }
    } unsubscribe{this};
    engine::Node* layer = PopupLayer();
    for (size_t i = 0; i < std::size(places); ++i) {
        const Place& p = places[i];
        SCOPED_TRACE("stored " + std::to_string(p.stored));
        // Written as a damaged or older save could hold it, past the setter's clamp.
        engine::KeyValueStore::Of(*engine)->SetFloat("SensitivityFactor", p.stored);
        // A new panel is created after each write, so its knob has to come from the value just
        // stored.
        PausePanel* panel = PausePanel::Create(layer, nullptr, nullptr);
        ASSERT_NE(panel, nullptr);
        Unscaled(0.6);
        EXPECT_FLOAT_EQ(KnobX(panel), p.knob);
        if (i > 0) {
            const Release& r = releases[i - 1];
            SCOPED_TRACE(r.name);
            const int before = changes;
            if (r.from == r.to)
                Tap(BarPoint(panel, r.from));
            else
                Drag(BarPoint(panel, r.from), BarPoint(panel, r.to));
            EXPECT_EQ(changes - before, 1) << "one change per gesture, on release";
            EXPECT_FLOAT_EQ(GameManager::sensitivityFactor(), r.factor);
            // The knob must agree with the stored factor and not with the raw finger position:
            // 0.75 puts it at 105, and the tap at 10 puts it at 0.
            EXPECT_NEAR(KnobX(panel), (r.factor * 2.f - 1.f) * 210.f, 0.01f);
        }
        panel->Close();
        Unscaled(0.1);
    }
    auto store = ReopenStore();
    EXPECT_FLOAT_EQ(store->GetFloat("SensitivityFactor", -1.f), 0.75f) << "the last release's factor";
}

TEST_F(PauseTest, ContinueLeavesTheRaceFrozenWithTheHintUntilATouchEasesItBackAlsoDuringSlowMotion) {
    struct Case {
        const char* name;
        bool slowMotion;
    };
    for (const Case& c : {Case{"a plain race", false}, Case{"during a kill's slow motion", true}}) {
        SCOPED_TRACE(c.name);
        // The callback runs once the race is under way and before the pause button is tapped, so
        // the slow motion is already active when the pause arrives.
        PausePanel* panel = RaceAndPause("en_gp", [&](GameScene* s) {
            if (!c.slowMotion) return;
            for (Motorcycle* m : s->map()->players())
                if (m != s->mHost) {
                    // The first rider other than the host is put at zero HP and the attack event
                    // raised by hand, which brings on the kill's slow motion without playing out a
                    // fight.
                    m->HP = 0;
                    s->map()->onAIBeAttacked.Raise(m, s->mHost, 0);
                    break;
                }
            Unscaled(0.3);
            // Without this check the second case could quietly turn into a repeat of the plain
            // race.
            EXPECT_LT(timeScale(), 1.f) << "the kill's slow motion runs";
        });
        ASSERT_NE(panel, nullptr) << Errors();
        GameScene* scene = GameScene::instance.get();
        EXPECT_EQ(timeScale(), 0.f);
        TapPanel("continue");
        Unscaled(0.1);
        EXPECT_EQ(Opened<PausePanel>(), nullptr);
        EXPECT_TRUE(scene->mGamePause);
        EXPECT_TRUE(DragToControlPanel::IsShown());
        // Three unscaled seconds give a thaw driven by a timer the chance to show itself.
        Unscaled(3.0);
        EXPECT_EQ(timeScale(), 0.f) << "frozen until a touch";

        Tap(kTouch);
        EXPECT_FALSE(DragToControlPanel::IsShown());
        EXPECT_FALSE(scene->mGamePause);
        // At 0.12 s the scale must lie strictly between 0 and 1, which rules out a jump. By 0.32 s
        // it must be 1 in both cases, so the slow motion's lower scale does not come back.
        Unscaled(0.12);
        EXPECT_GT(timeScale(), 0.f);
        EXPECT_LT(timeScale(), 1.f);
        Unscaled(0.2);
        EXPECT_FLOAT_EQ(timeScale(), 1.f);
        Restart();
    }
}

TEST_F(PauseTest, MainMenuIsChosenOnceAndContinueAfterItCannotThawTheRace) {
    PausePanel* panel = RaceAndPause();
    ASSERT_NE(panel, nullptr) << Errors();
    GameScene* old = GameScene::instance.get();
    // The baseline is taken before the first tap, so that a second reload caused by the repeated
    // choices would be counted.
    const int loads = gameSceneLoads;
    TapPanel("mainMenu");
    TapPanel("mainMenu");
    TapPanel("continue");
    // Taps in the frame of the first, before the loading cover is up, reach the handlers themselves.
    panel->OnClickMainMenu();
    panel->OnClickContinue();
    EXPECT_FALSE(panel->closing()) << "continue is off once main menu was chosen";
    // Continue would have left mGamePause true and the hint shown, as the test above expects, so
    // both being false shows that it did nothing here.
    EXPECT_FALSE(old->mGamePause);
    EXPECT_FALSE(DragToControlPanel::IsShown());
    Tap(kTouch);  // under the loading cover
    EXPECT_EQ(timeScale(), 0.f) << "the old race stays frozen until it goes";
    ASSERT_TRUE(Pump([&] { return gameSceneLoads > loads && InGameScene(); }));
    // The extra second gives a second reload time to appear before the loads are counted.
    Unscaled(1.0);
    EXPECT_EQ(gameSceneLoads, loads + 1) << "one reload";
    size_t incomplete = 0;
    for (const auto* e : bridge->Events("gt_end_play"))
        incomplete += e->Param("result") == "incomplete";
    EXPECT_EQ(incomplete, 1u);
    // Together with the count above, this says that the abandoned race reported its end once, as
    // incomplete, and with no other result beside it.
    EXPECT_EQ(bridge->Events("gt_end_play").size(), 1u);
    EXPECT_EQ(timeScale(), 1.f) << "the home page runs";
    EXPECT_FALSE(GameScene::instance->mIsGamePlaying);
    EXPECT_EQ(Opened<PausePanel>(), nullptr);
}

TEST_F(PauseTest, ASensitivityChosenWhilePausedSteersTheRacerFromTheFirstTouch) {
    PausePanel* panel = RaceAndPause();
    ASSERT_NE(panel, nullptr) << Errors();
    GameScene* scene = GameScene::instance.get();
    ASSERT_NE(scene->mHost, nullptr);
    const float before = scene->mHost->mcf_horizontal_sensitivity;
    // The racer starts out with the stored sensitivity, so a difference found later comes from the
    // drag made during the pause.
    EXPECT_FLOAT_EQ(before, GameManager::sensitivityValue());
    Drag(BarPoint(panel, 0.f), BarPoint(panel, 300.f));
    EXPECT_FLOAT_EQ(GameManager::sensitivityFactor(), 1.f);
    TapPanel("continue");
    Unscaled(0.1);
    Tap(kTouch);
    EXPECT_FLOAT_EQ(scene->mHost->mcf_horizontal_sensitivity, GameManager::sensitivityValue());
    // Equality alone would also hold if the drag had left the value as it was, so the value must
    // have changed as well.
    EXPECT_NE(scene->mHost->mcf_horizontal_sensitivity, before);
}

}  // namespace
