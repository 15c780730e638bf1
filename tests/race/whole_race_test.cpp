// Whole races with a fixed seed, played by the race driver's finger from the press that starts them to
// the end of their result: a normal, a bonus, a boss, a challenge and a New-Year level to the finish, a
// normal level to a death given up, and one on a lent vehicle to a death taken back and then the finish.
// Each is played on a window's 60 Hz frames and again on the other frame patterns (one step a frame, two
// steps and one in turn, and uneven frames of no step, one and two), where the racers' late updates read
// what the last step left, also on frames with no step. Every panel on the way is the registered one, tapped
// through the UI input; the ads answer as the scripted bridge does. Each race must end on its own road, move
// its campaign on once after a win and not after the death, count the death once, and change the balances by
// exactly what the race paid: the scene's own grants during the race plus what the result panel pays. All of
// it is read back from the store file once the run is over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/newyear_lottery_reward_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/services/key_value_store.h"
#include "features/task_panel.h"
#include "garage/trial_panel.h"
#include "race/game_scene.h"
#include "race/urgent_task_panel.h"
#include "results/game_scene_challenge_result_panel.h"
#include "results/game_scene_continue_panel.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_lottery_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "support/engine_fixture.h"
#include "support/frame_pattern.h"
#include "support/race_driver.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "world/boss.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"

using testsupport::AdAnswer;

namespace racetest {
namespace {

using Mode = GameScene::SceneMode;

enum class Level { normal, bonus, boss, challenge, newyear };

using testsupport::FramePattern;

struct Case {
    const char* what;
    Level level;
    int playTimes;  // the campaign's level: 0 is 1001 (normal), 3 is 1004 (bonus), 9 is 1010 (boss)
    bool death;
    FramePattern frames = FramePattern::hz60;
    // The death is taken back with the offer's free revive, and the race ridden on to the finish.
    bool revive = false;
    // The home page's vehicle loan is taken for a video before the race.
    bool lentVehicle = false;
    // Some rival falls back past the map's removal 25 m behind the player, its wheels perhaps still on
    // what the map removes.
    bool leavesRivalsBehind = false;
    // The generator's seed for the race, given once the level is entered; 0 keeps the fixture's.
    uint64_t seed = 0;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// What the balances are at some moment.
struct Purse {
    int64_t coin = 0, gem = 0, flag = 0;
};

class WholeRace : public PanelSceneTest, public ::testing::WithParamInterface<Case> {
protected:
    // The game's time a race may take at most, its result included.
    static constexpr double kRaceLimit = 300.;

    void SetUp() override {
        PanelSceneTest::SetUp();
        engine::GlobalRandom().Seed(20261219);
    }

    // The scene of the case's level, on its home page or start line.
    GameScene* Prepare(const Case& c) {
        if (!ReachMode(Mode::normal)) return nullptr;
        GameManager::SetRateInGameTimes(2);  // the rating question is not due
        switch (c.level) {
            case Level::challenge: {
                ChallengeManager* run = ChallengeManager::instance();
                run->Start();
                run->SetLevelIndex(0);
                run->SetRemainingTimes(3);
                return EnterMode(Mode::challenge);
            }
            case Level::newyear:
                GameManager::SetNewyearLotteryTimes(0);
                return EnterMode(Mode::newyear);
            default: {
                ThemeManager* themes = ThemeManager::Instance();
                themes->playTimes = c.playTimes;
                themes->RefreshData();
                return EnterMode(Mode::normal);
            }
        }
    }

    // The driver's finger from the first press until the race is over; false when it never is.
    bool Drive(GameScene* scene, testsupport::RaceDriver& driver) {
        if (!driver.CloseHomePopups(testsupport::kFrame)) return false;
        driver.Press();
        return RideUntilOver(scene, driver);
    }
    bool RideUntilOver(GameScene* scene, testsupport::RaceDriver& driver) {
        int traced = 0;
        const double end = engine->time().unscaledTime() + kRaceLimit;
        while (engine->time().unscaledTime() < end) {
            if (GameScene::instance.get() != scene) return false;
            driver.Ride();
            NoteRivalsBehind(scene);
            if (std::getenv("MC_DRIVER_TRACE") && scene->mHost && ++traced % 30 == 0)
                std::fprintf(stderr, "t %.1f z %.1f x %.2f lane %.2f hp %d progress %.3f\n",
                             engine->time().time(), scene->mHost->transform().position().z,
                             scene->mHost->transform().position().x, driver.lane(), scene->mHost->HP,
                             scene->map() ? scene->map()->gameProgress : -1.f);
            if (scene->raceOver() != RaceOver::none) {
                driver.Frame();  // the finger lifts
                return true;
            }
        }
        return false;
    }

    // How far behind the player the rival furthest back rode: the map drops what lies 25 m behind the
    // player, whoever still rides on it.
    void NoteRivalsBehind(GameScene* scene) {
        GameWorldMap* map = scene->map();
        if (!map || !scene->mHost || scene->raceOver() != RaceOver::none) return;
        const float z = scene->mHost->transform().position().z;
        for (Motorcycle* m : map->players())
            if (m != scene->mHost && m->HP > 0)
                rivalBehind = std::max(rivalBehind, z - m->transform().position().z);
    }
    float rivalBehind = 0.f;

    // The home page's loan of a vehicle, taken for a watched video; the vehicle lent.
    ShopData* TakeTheLentVehicle() {
        const double end = engine->time().unscaledTime() + 5.;
        while (!Opened<MotorTrialPanel>() && engine->time().unscaledTime() < end)
            Frames(1);
        MotorTrialPanel* offer = Opened<MotorTrialPanel>();
        if (!offer || offer->state.get() != TrialPanel::State::trialAds) return nullptr;
        ShopData* lent = offer->shopData;
        bridge->rewardedAnswer = AdAnswer::yes;
        TapPanel("trialAds");
        Frames(2);
        bridge->rewardedAnswer = AdAnswer::no;
        GameScene* scene = GameScene::instance.get();
        return scene && scene->mLastTrialShopData == lent ? lent : nullptr;
    }

    // Waits for the panel of that class, closing the finished daily tasks' panel when it comes first.
    template <class T>
    T* Await(double seconds = 20.) {
        const double end = engine->time().unscaledTime() + seconds;
        while (engine->time().unscaledTime() < end) {
            if (T* panel = Opened<T>()) {
                Unscaled(2.5);  // the entrance and the late no-thanks button
                return Opened<T>();
            }
            if (Opened<TaskPanel>()) {
                Unscaled(2.);
                engine::Node* layer = PopupLayer();
                engine::Node* out = testsupport::FindNamed(layer, "nothanks");
                if (!out || !out->activeInHierarchy()) out = testsupport::FindNamed(layer, "close");
                if (out) testsupport::TapNode(*engine, out);
                continue;
            }
            Frames(1);
        }
        return nullptr;
    }

    // The grants since the race started that no result panel pays, by currency: the scene's own (a
    // treasure hit, the urgent mission) and the finished daily tasks; any other goes to `others`.
    Purse OwnGrants(size_t from, std::vector<std::string>& others) const {
        Purse own;
        for (size_t i = from; i < bridge->sent.size(); ++i) {
            const auto& s = bridge->sent[i];
            if (s.event != "gt_get_coins") continue;
            const std::string method = s.Param("method"), type = s.Param("coin_type");
            // What the result panels pay is worked out apart, from what the race handed them.
            if (method.ends_with("_result") || method == "complete_level" || method == "lottery") continue;
            // The daily tasks' panel at the end of the race pays the tasks the race finished.
            if (method != "treasure" && method != UrgentTaskPanel::kGemSource && method != "completeTask") {
                others.push_back(type + " by " + method);
                continue;
            }
            const int n = std::stoi(s.Param("coin_num"));
            (type == "coin" ? own.coin : type == "diamond" ? own.gem : own.flag) += n;
        }
        return own;
    }

    static Purse Now() { return {GameManager::coin(), GameManager::gem(), GameManager::flag()}; }

    // The popups open now, for a failure's message.
    std::string Popups() const {
        std::string all;
        engine::Node* layer = GameScene::instance.get() ? PopupLayer() : nullptr;
        for (size_t i = 0; layer && i < layer->childCount(); ++i)
            if (layer->child(i)->activeSelf()) all += "popup " + layer->child(i)->name() + "\n";
        return all;
    }
    // The race's own log lines, for a failure's message.
    std::string RaceLines() const {
        std::string all;
        for (const auto& r : log.records())
            if (r.message.find("GameScene:") != std::string::npos) all += r.message + "\n";
        return all;
    }
    std::string OtherErrors() const {
        std::string all;
        for (const auto& r : log.records())
            if (r.level >= engine::LogLevel::Error) all += r.message + "\n";
        return all;
    }
    // The next "GameScene", closing the interstitial the end of the race asks for on the way.
    bool ReloadedAfterInterstitial() {
        const int loads = gameSceneLoads;
        return Pump([&] {
            bridge->CloseInterstitial();
            return gameSceneLoads > loads && InGameScene();
        });
    }
};

TEST_P(WholeRace, EndsOnItsOwnRoadMovesTheCampaignOnceAndPaysExactlyWhatItsResultPays) {
    const Case& c = GetParam();
    if (c.lentVehicle) noTrials.reset();
    GameScene* scene = Prepare(c);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->mCurrentLevel, nullptr);
    if (c.lentVehicle) {
        ASSERT_NE(TakeTheLentVehicle(), nullptr) << "no vehicle lent for a video\n" << OtherErrors();
    }
    if (c.level == Level::bonus) {
        ASSERT_EQ(scene->mCurrentLevel->type, LevelType::bonus);
    }
    if (c.level == Level::boss) {
        ASSERT_EQ(scene->mCurrentLevel->type, LevelType::boss);
    }
    bridge->rewardedAnswer = AdAnswer::no;
    ChallengeManager* challenge = ChallengeManager::instance();
    ThemeManager* themes = ThemeManager::Instance();
    const int playTimes = themes->playTimes;
    const int challengeIndex = challenge->levelIndex();
    const int lotteryTimes = GameManager::newyearLotteryTimes();
    const int failed = c.level == Level::challenge ? challenge->currentLevelfailedTimes()
                       : c.level == Level::newyear ? GameManager::newyearBeastCurrentLevelfailedTimes()
                                                   : themes->currentLevelfailedTimes();
    const Purse before = Now();
    const size_t sentBefore = bridge->sent.size();

    if (c.seed != 0) engine::GlobalRandom().Seed(c.seed);
    testsupport::RaceDriver driver(*engine);
    driver.seekDeath = c.death;
    driver.clock = testsupport::FrameClock(c.frames);
    ASSERT_TRUE(Drive(scene, driver)) << "the race never ended\n" << OtherErrors() << RaceLines() << Popups();
    if (c.revive) {
        ASSERT_EQ(scene->raceOver(), RaceOver::death) << RaceLines();
        ASSERT_NE(Await<GameSceneContinuePanel>(), nullptr) << "no revive offer after the death\n"
                                                            << OtherErrors();
        TapPanel("continue");  // the free first revive
        Frames(2);
        ASSERT_EQ(scene->raceOver(), RaceOver::none) << "the revive did not take the death back";
        driver.seekDeath = false;
        driver.Press();
        ASSERT_TRUE(RideUntilOver(scene, driver)) << "the revived race never ended\n"
                                                  << OtherErrors() << RaceLines() << Popups();
    }
    // The race rode its clock's frames, not one step a frame: at 60 Hz and faster some ran no step, at
    // 30 Hz some ran two, on uneven frames both.
    if (c.frames == FramePattern::hz60 || c.frames == FramePattern::hz120 ||
        c.frames == FramePattern::hz144 || c.frames == FramePattern::uneven) {
        EXPECT_GT(driver.framesOfNoStep, 0) << "no frame without a step";
    }
    if (c.frames == FramePattern::hz30 || c.frames == FramePattern::uneven) {
        EXPECT_GT(driver.framesOfTwoSteps, 0) << "no frame of two steps";
    }
    // A boss level has no finish line: only the rockets the racer takes bring the boss down, while
    // the driver dodges its grenades.
    std::string bossWon;
    if (scene->mBoss && scene->raceOver() == RaceOver::death && scene->record().mDeathType == "BOSS") {
        const int maxHP = scene->mBoss->template_ ? scene->mBoss->template_->maxHP : 0;
        bossWon = "the boss won with " + std::to_string(scene->mBoss->HP) + " of " + std::to_string(maxHP) +
                  " HP left\n";
    }
    if (c.leavesRivalsBehind) {
        EXPECT_GE(rivalBehind, 25.f) << "no rival fell back past the map's removal";
    }
    // A death taken back is raced on to the finish.
    const bool died = c.death && !c.revive;
    ASSERT_EQ(scene->raceOver(), died ? RaceOver::death : RaceOver::finish)
        << "the driver " << (died ? "sought a death" : "avoided every danger") << "\n"
        << bossWon << RaceLines();

    // What the panel of the end of the race pays, worked out from what the race handed it.
    Purse paid;
    if (died) {
        auto* offer = Await<GameSceneContinuePanel>();
        ASSERT_NE(offer, nullptr) << "no revive offer after the death\n" << OtherErrors();
        TapPanel("nothanks");
    } else if (c.level == Level::normal) {
        auto* result = Await<GameSceneResultPanel>();
        ASSERT_NE(result, nullptr) << OtherErrors();
        EXPECT_EQ(result->mDefeatPlayerCount, scene->record().mDefeatPlayerCount);
        EXPECT_EQ(result->mGemCount, scene->record().mGemRewardCount);
        paid.coin = GameManager::GetRewards(result->mDefeatPlayerCount, result->mRank);
        paid.flag = 1;
        TapPanel("nothanks");
        if (c.lentVehicle) {
            // The offer to keep the lent vehicle comes after the result's interstitial; declined.
            ASSERT_TRUE(Pump([&] {
                bridge->CloseInterstitial();
                return Opened<MotorTrialPanel>() != nullptr;
            })) << "no offer to keep the lent vehicle\n"
                << OtherErrors();
            Unscaled(1.5);  // its close button pops up after a second
            TapPanel("close");
        }
    } else if (c.level == Level::bonus || c.level == Level::boss) {
        auto* result = Await<GameSceneGemResultPanel>();
        ASSERT_NE(result, nullptr) << OtherErrors();
        EXPECT_EQ(result->mGemCount, scene->record().mGemRewardCount);
        paid.gem = result->mGemCount;
        TapPanel("nothanks");
    } else if (c.level == Level::challenge) {
        ASSERT_NE(Await<GameSceneChallengeResultPanel>(), nullptr) << OtherErrors();
        TapPanel("confirm");
    } else {
        auto* lottery = Await<GameSceneLotteryResultPanel>();
        ASSERT_NE(lottery, nullptr) << OtherErrors();
        testsupport::TapNode(*engine, lottery->cells().at(0));
        const auto rewards = bridge->Events("gt_newyear_reward");
        ASSERT_EQ(rewards.size(), 1u);
        ASSERT_EQ(rewards[0]->Param("newyear_rewardType"), "smallreward") << "the first box of the count";
        const auto* row = NewyearLotteryRewardTemplate::Tem(rewards[0]->Param("newyear_rewardid"));
        ASSERT_NE(row, nullptr);
        (row->type == NewyearRewardType::gem ? paid.gem : paid.coin) = row->count;
        TapPanel("nothanks");
    }
    ASSERT_TRUE(ReloadedAfterInterstitial()) << "the race's end never left the scene\n"
                                             << OtherErrors() << RaceLines();
    EXPECT_EQ(OtherErrors(), "");

    std::vector<std::string> others;
    const Purse own = OwnGrants(sentBefore, others);
    EXPECT_EQ(others, std::vector<std::string>{}) << "grants of nothing this race did";
    const Purse want{before.coin + own.coin + paid.coin, before.gem + own.gem + paid.gem,
                     before.flag + own.flag + paid.flag};
    const Purse after = Now();
    EXPECT_EQ(after.coin, want.coin);
    EXPECT_EQ(after.gem, want.gem);
    EXPECT_EQ(after.flag, want.flag);

    // One level on after a win, none after the death; the death counted once.
    const bool campaign = c.level != Level::challenge && c.level != Level::newyear;
    EXPECT_EQ(themes->playTimes, playTimes + (campaign && !died ? 1 : 0));
    if (c.level == Level::challenge) {
        EXPECT_EQ(challenge->levelIndex(), challengeIndex + 1);
    }
    if (c.level == Level::newyear) {
        EXPECT_EQ(GameManager::newyearLotteryTimes(), lotteryTimes + 1);
    }
    if (died) {
        EXPECT_EQ(themes->currentLevelfailedTimes(), failed + 1);
    }

    auto store = ReopenStore();
    // A balance never written reads as its start value.
    EXPECT_EQ(store->GetInt("coin", int(before.coin)), want.coin);
    EXPECT_EQ(store->GetInt("gem", int(before.gem)), want.gem);
    EXPECT_EQ(store->GetInt("flag", int(before.flag)), want.flag);
    if (campaign && !died) {
        EXPECT_EQ(store->GetInt("gamePlayTimes", 0), playTimes + 1);
    }
    if (died) {
        EXPECT_NE(store->GetInt("gamePlayTimes", playTimes), playTimes + 1);
    }
    if (c.level == Level::challenge) {
        EXPECT_EQ(store->GetInt("challengeLevelIndex", -1), challengeIndex + 1);
    }
    if (c.level == Level::newyear) {
        EXPECT_EQ(store->GetInt("newyear_lottery_times", -1), lotteryTimes + 1);
    }
    if (died) {
        EXPECT_EQ(store->GetInt("failedTimes_" + std::to_string(playTimes), -1), failed + 1);
    }
}

// Every mode's race, on a window's 60 Hz frames.
const Case kRaces[] = {
    {"normal_first", Level::normal, 0, false},
    {"bonus", Level::bonus, 3, false},
    {"boss", Level::boss, 9, false},
    {"challenge_first_stage", Level::challenge, 0, false, FramePattern::hz60, false, false, true},
    {"newyear", Level::newyear, 0, false},
    {"normal_with_traffic_to_a_death", Level::normal, 6, true, FramePattern::hz60, false, false, true},
    {"revived_on_a_lent_vehicle", Level::normal, 5, true, FramePattern::hz60, true, true, true},
    // Led from the start, with ribbons and ramps that the map removes under rivals falling back.
    {"normal_twelfth_leading", Level::normal, 11, false, FramePattern::hz60, false, false, true},
};

std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.what) + (info.param.frames == FramePattern::hz60
                                               ? ""
                                               : std::string("_") + testsupport::NameOf(info.param.frames));
}

INSTANTIATE_TEST_SUITE_P(Levels, WholeRace, ::testing::ValuesIn(kRaces), NameOf);

// The same races on the other frame patterns.
std::vector<Case> OnOtherClocks() {
    std::vector<Case> all;
    for (FramePattern frames : {FramePattern::stepped, FramePattern::hz30, FramePattern::uneven})
        for (Case c : kRaces) {
            c.frames = frames;
            all.push_back(c);
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Clocks, WholeRace, ::testing::ValuesIn(OnOtherClocks()), NameOf);

// Races that once never ended: on the fourteenth level the player is carried on a rival's back from
// 61 % of the track and must steer off it; on a fast display's frames, with a step in only every second
// to fourth frame, the finger's steer held into the side of a ramp must not stop the racer there.
const Case kOnceStranded[] = {
    {"normal_fourteenth_carried", Level::normal, 13, false, FramePattern::hz60, false, false, false, 1},
    {"normal_sixth", Level::normal, 5, false, FramePattern::hz120},
    {"normal_sixth", Level::normal, 5, false, FramePattern::hz144},
};

INSTANTIATE_TEST_SUITE_P(OnceStranded, WholeRace, ::testing::ValuesIn(kOnceStranded), NameOf);

}  // namespace
}  // namespace racetest
