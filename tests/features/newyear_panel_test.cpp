// The New-Year popup on the race scene's popup layer, tapped through the UI input on a local clock the
// test sets: the button and the countdown by the attempts left, an attempt coming back while it is open,
// the race entered spending one attempt (by the button, or after the refill advert), a failed advert
// changing nothing, one attempt however often the player taps during the scene switch, a row without a
// cooldown, and its labels shaped on the right-to-left edition.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "data/state/local_clock.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_manager.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/string_template.h"
#include "engine/core/engine.h"
#include "engine/resources/texture.h"
#include "engine/services/key_value_store.h"
#include "features/event_panel_fixture.h"
#include "features/newyear_panel.h"
#include "race/game_scene.h"

using namespace eventtest;
using testsupport::AdAnswer;
using Mode = GameScene::SceneMode;

namespace {

// Checks the New-Year popup end to end: what it shows for the attempts left, and what its buttons
// do to the stored challenge time and the scene. A case first reaches a scene, since the row and
// the popup layer come from it, then sets the challenge time and opens the panel. From there it
// taps, or moves the clock, and reads labels, buttons, the game state and sometimes the store
// file. A replaced row must be in place before the attempts are set, because the challenge time is
// worked out from that row's cooldown. Taps that enter the race run inside AwaitReload, which
// hands back the new scene.
class NewyearTest : public EventPanelTest {
protected:
    int closed = 0;

    // The result of Create is dropped and the panel looked up after 30 frames, so null here means
    // no panel is standing on the layer.
    NewyearPanel* Open() {
        NewyearPanel::Create(PopupLayer(), [this] { ++closed; });
        Frames(30);
        return Opened<NewyearPanel>();
    }
    // Looked up on every call, so after UseNewyearRow it gives the replaced row; a reference taken
    // earlier would still be to the packaged one.
    const NewyearLotteryTemplate& Row() const { return *GameManager::config->newyearLottery; }
    // One word for both buttons, so a single comparison also fails when the two show together or
    // neither does.
    std::string Buttons(NewyearPanel* p) const {
        const bool c = Visible(p->node(), "challenge"), g = Visible(p->node(), "getfree");
        return c && g ? "both" : c ? "challenge" : g ? "getfree" : "none";
    }
    // Tells whether the button takes taps, not whether it is seen. A missing node or component
    // also reads as off, so a false result alone doesn't prove the button exists.
    bool On(NewyearPanel* p, const char* name) const {
        engine::Node* n = Named(p->node(), name);
        auto* b = n ? n->GetComponent<CustomButton>() : nullptr;
        return b && b->enabled();
    }
    // Wraps the time in the current language's sentence: "62:05" becomes "Next attempt in 62:05"
    // in English.
    std::string Countdown(const std::string& t) const { return GameManager::GetText("@29019", {t}); }
};

TEST_F(NewyearTest, FullAttemptsShowTheMostOfTheMostAndNoCountdown) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameManager::ClearChallengeTime();
    GameManager::SetNewyearLotteryTimes(4);
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr) << Errors();
    const NewyearLotteryTemplate& row = Row();
    EXPECT_EQ(Buttons(panel), "challenge");
    EXPECT_EQ(TextOf(panel->node(), "challengeText"),
              GameManager::GetText("@29006", {row.maxChallengeTimes, row.maxChallengeTimes}));
    // The line above builds its expectation from the same lookup the panel may use; the literal
    // also pins the wording and the packaged most of 3.
    EXPECT_EQ(TextOf(panel->node(), "challengeText"), "Race the Beast (3/3)");
    EXPECT_EQ(TextOf(panel->node(), "countdown"), "");
    EXPECT_EQ(TextOf(panel->node(), "rewardTips"), GameManager::GetText("@29004", {row.lotteryTimes}));
    EXPECT_EQ(TextOf(panel->node(), "lotteryTimes"), GameManager::GetText("@29005", {4}));
    EXPECT_EQ(TextOf(panel->node(), "getfreeText"), GameManager::GetText("@29007", {row.maxChallengeTimes}));
    // Three seconds of ticking must not bring up a countdown while the attempts are full.
    Tick(3);
    EXPECT_EQ(TextOf(panel->node(), "countdown"), "");
}

TEST_F(NewyearTest, ThePrizeIconIsTheMotorcycleUntilItIsOwnedThenTheBox) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    ShopDataMotorcycle* prize = ShopManager::Instance()->motorcycleDic.at(Row().motor->key);
    ASSERT_FALSE(prize->getted);
    // The order matters: owning the prize lasts into the next pass, so the unowned case has to
    // come first.
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "not owned");
        if (owned) prize->Get("lottery");
        NewyearPanel* panel = Open();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->mMotorcycleData, prize);
        auto* icon = Named(panel->node(), "icon")->GetComponent<engine::Image>();
        ASSERT_NE(icon->sprite(), nullptr);
        EXPECT_EQ(icon->sprite()->name(), owned ? std::string("newyear_diamondbox") : Row().motor->icon);
        // The first panel has to be gone before the second pass, or the lookup could find it with
        // the icon of the unowned prize.
        panel->Close();
        Frames(2);
    }
}

TEST_F(NewyearTest, NoneLeftOffersTheRefillAndCountsDownPastAnHourUntilAnAttemptComesBack) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    // The cooldown of 7200 leaves room for the 3725 seconds to go set next, and puts the countdown
    // past an hour.
    UseNewyearRow(3, 7200);
    AttemptsLeft(0, 3725);
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Buttons(panel), "getfree");
    EXPECT_EQ(TextOf(panel->node(), "countdown"), Countdown("62:05"));
    EXPECT_EQ(TextOf(panel->node(), "countdown"), "Next attempt in 62:05");
    Tick(1);
    EXPECT_EQ(TextOf(panel->node(), "countdown"), Countdown("62:04"));
    // The attempt comes back: the challenge button within a tick, counting to the next one.
    clock.Advance(3723);
    // 1 + 3723 + 1 seconds make up the 3725 that were to go. Moving the clock alone runs no
    // frames, so the last second goes through Tick to let the panel notice.
    Tick(1);
    EXPECT_EQ(Buttons(panel), "challenge");
    EXPECT_EQ(TextOf(panel->node(), "challengeText"), GameManager::GetText("@29006", {1, 3}));
    // A whole cooldown starts again: 7200 / 60 = 120 minutes, not carried over into hours.
    EXPECT_EQ(TextOf(panel->node(), "countdown"), Countdown("120:00"));
}

TEST_F(NewyearTest, TheChallengeSpendsOneAttemptAndEntersNewYearModeHoweverOftenItIsTapped) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameManager::ClearChallengeTime();
    const int64_t most = Row().maxChallengeTimes;
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    GameScene* race = AwaitReload([&] {
        TapPanel("challenge");
        EXPECT_TRUE(LoadingScene::Loading);
        EXPECT_FALSE(On(panel, "challenge"));
        // Another tap on the button, and the handler reached however, while the cover fades in.
        TapPanel("challenge");
        // The direct call gets past the switched-off button, so the handler itself has to refuse
        // while a scene is loading; a second spend would leave most - 2.
        panel->OnClickChallenge();
    });
    ASSERT_NE(race, nullptr) << Errors();
    EXPECT_EQ(GameScene::sceneMode, Mode::newyear);
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), most - 1);
    // Spent from full: the clock stands (most - 1) cooldowns back.
    const int64_t expected = clock.seconds() - Row().challengeCooldown * (most - 1);
    // Read from a reopened store, so the spent attempt is known to be saved and not just held in
    // memory.
    auto store = ReopenStore();
    EXPECT_EQ(store->GetString("newyearChallengeTime"), std::to_string(expected));
}

TEST_F(NewyearTest, TheRefillAdvertRestoresEveryAttemptAndEntersWithOneSpent) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    AttemptsLeft(0, 100);
    // The held answer keeps the advert open, so the state between request and reward can be
    // checked.
    bridge->rewardedAnswer = AdAnswer::held;
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(Buttons(panel), "getfree");
    TapPanel("getfree");
    EXPECT_EQ(bridge->rewardedRequests, 1);
    EXPECT_FALSE(On(panel, "getfree"));
    EXPECT_FALSE(On(panel, "challenge"));
    TapPanel("getfree");
    EXPECT_EQ(bridge->rewardedRequests, 1) << "one advert at a time";
    GameScene* race = AwaitReload([&] { ASSERT_TRUE(bridge->AnswerReward(true)); });
    ASSERT_NE(race, nullptr) << Errors();
    EXPECT_EQ(GameScene::sceneMode, Mode::newyear);
    // The reward fills the attempts to the most and the race takes one: 3 would leave 2.
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), Row().maxChallengeTimes - 1);
}

// The test's clock, reporting each reading: a way in between the refill's steps.
class ProbeClock : public LocalClock {
public:
    // Keeps a reference, so it follows every advance of the test's clock, which has to outlive it.
    explicit ProbeClock(const TestClock& base) : base_(base) {}
    // Runs before each reading is returned; left empty, the clock just reads.
    std::function<void()> probe;
    int64_t NowTicks() const override {
        if (probe) probe();
        return base_.ticks;
    }

private:
    const TestClock& base_;
};

// A kill during the refill leaves the attempts as they were, or refilled with the race's attempt
// spent: never every attempt back and none spent. Another reader of the store file never sees the
// cleared time on its own.
TEST_F(NewyearTest, TheRefillAndTheAttemptItPaysForReachTheDiskInOneSave) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    AttemptsLeft(0, 100);
    const std::filesystem::path file = engine::KeyValueStore::Of(*engine)->file();
    // Opens the file anew each time, so it sees what was saved rather than the running store's
    // memory; "-" stands for a missing key.
    auto onDisk = [&] {
        engine::KeyValueStore reader(file);
        return reader.GetString("newyearChallengeTime", "-");
    };
    const std::string before = onDisk();
    bridge->rewardedAnswer = AdAnswer::held;
    ASSERT_NE(Open(), nullptr);
    TapPanel("getfree");
    ASSERT_TRUE(bridge->pendingReward);
    ProbeClock probe(clock);
    std::set<std::string> seen;
    probe.probe = [&] { seen.insert(onDisk()); };
    // Swapped in only once the advert is pending, so readings from opening the panel and tapping
    // are not collected.
    GameManager::SetServices({nullptr, &probe, nullptr, nullptr, nullptr, nullptr});
    GameScene* race = AwaitReload([&] {
        EXPECT_TRUE(bridge->AnswerReward(true));
        probe.probe = nullptr;
    });
    // The probe is local to this test while the services keep its address, so the fixture's clock
    // goes back before an assertion can leave the test.
    GameManager::SetServices({nullptr, &clock, nullptr, nullptr, nullptr, nullptr});
    ASSERT_NE(race, nullptr) << Errors();
    EXPECT_EQ(seen.count("0"), 0u) << "the refill reached the disk before its attempt was spent";
    // Keeps the check above from passing on an empty set: at least one reading must have fallen
    // before the save.
    EXPECT_EQ(seen.count(before), 1u) << "the clock was read while the refill was on its way";
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), Row().maxChallengeTimes - 1);
    EXPECT_EQ(onDisk(), std::to_string(GameManager::newyearChallengeTime()));
}

TEST_F(NewyearTest, AFailedRefillChangesNothingAndTurnsTheButtonBackOn) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    AttemptsLeft(0, 100);
    const int64_t clockBefore = GameManager::newyearChallengeTime();
    bridge->rewardedAnswer = AdAnswer::no;
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    TapPanel("getfree");
    Frames(30);
    EXPECT_EQ(bridge->rewardedRequests, 1);
    EXPECT_EQ(Opened<NewyearPanel>(), panel);
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(Buttons(panel), "getfree");
    EXPECT_TRUE(On(panel, "getfree"));
    EXPECT_EQ(GameManager::newyearChallengeTime(), clockBefore);
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), 0);
    // And it can be asked again.
    TapPanel("getfree");
    // A second request shows that the failed one left nothing pending that would block the button.
    EXPECT_EQ(bridge->rewardedRequests, 2);
}

TEST_F(NewyearTest, AnAdvertAnswerDuringASceneSwitchSpendsNothing) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    AttemptsLeft(0, 100);
    const int64_t clockBefore = GameManager::newyearChallengeTime();
    bridge->rewardedAnswer = AdAnswer::held;
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    TapPanel("getfree");
    GameScene* home = AwaitReload([&] {
        // The switch home starts before the reward arrives, so the panel gets a successful answer
        // while another scene is already loading; it must neither refill nor change the mode.
        GameScene::Enter(Mode::normal);
        ASSERT_TRUE(LoadingScene::Loading);
        ASSERT_TRUE(bridge->AnswerReward(true));
    });
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(GameScene::sceneMode, Mode::normal);
    EXPECT_EQ(GameManager::newyearChallengeTime(), clockBefore);
    EXPECT_EQ(GameManager::newyearRemainChallengeTimes(), 0);
}

TEST_F(NewyearTest, ARowWithoutACooldownShowsTheRefillAndNoTimeAndEntersNothing) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    UseNewyearRow(3, 0);
    // The advert succeeds here, so staying on the panel is due to the row and not to a failed
    // answer.
    bridge->rewardedAnswer = AdAnswer::yes;
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Buttons(panel), "getfree");
    EXPECT_EQ(TextOf(panel->node(), "countdown"), Countdown("00:00"));
    Tick(2);
    EXPECT_EQ(TextOf(panel->node(), "countdown"), Countdown("00:00"));
    // The refill can give no attempt: no race for nothing spent, and the button is back.
    TapPanel("getfree");
    Frames(30);
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(Opened<NewyearPanel>(), panel);
    EXPECT_TRUE(On(panel, "getfree"));
}

TEST_F(NewyearTest, CloseEndsTheTickAndCallsBackOnce) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    TapPanel("close");
    Frames(2);
    EXPECT_EQ(Opened<NewyearPanel>(), nullptr);
    EXPECT_EQ(closed, 1);
    // Two more seconds would show a tick that outlived the panel or a second callback.
    Tick(2);
    EXPECT_EQ(closed, 1);
}

TEST(NewyearClock, MinutesAndSecondsOfTwoDigitsAtLeast) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // 3725 = 62 * 60 + 5 gives "62:05"; minutes may grow to three digits, and a negative time is
    // held at zero.
    const Case cases[] = {{0, "00:00"}, {59, "00:59"}, {3725, "62:05"}, {7200, "120:00"}, {-5, "00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(NewyearPanel::Clock(c.seconds), c.text) << c.seconds;
}

TEST(NewyearPanelOpen, WithNowhereToOpenItClosesAtOnceAndSaysSo) {
    engine::LogCapture capture;
    int closed = 0;
    // The callback runs even though no panel is made, so a caller waiting for the close still gets
    // it.
    EXPECT_EQ(NewyearPanel::Create(nullptr, [&] { ++closed; }), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "NewyearPanel: no parent to open under"));
}

// Farsi is shaped for right-to-left display: a label filled from the raw table row would read wrong.
TEST_F(NewyearTest, OnTheFarsiEditionTheLabelsAreShapedLikeEveryOtherText) {
    ASSERT_NE(Reach("en_arab"), nullptr);
    NewyearPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    // Each key is both the node's name and the row of its text, so one string finds the label and
    // its expected wording.
    for (const char* key : {"@29008", "@29001"}) {
        SCOPED_TRACE(key);
        const StringTemplate* raw = StringTemplate::Tem(std::string(key));
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(TextOf(panel->node(), key), GameManager::GetText(key));
        // Without this the check above would also pass if GetText returned the row unshaped.
        EXPECT_NE(TextOf(panel->node(), key), raw->text);
    }
}

}  // namespace
