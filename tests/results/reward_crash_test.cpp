// A reward is paid exactly once whatever moment the game dies. Each flow that grants or spends runs in
// a forked child that the store ends, as a kill would, right after its N-th commit, for every N from
// the flow's first commit to its last; a second child then starts the game on what the first left and
// plays on as the player would. The store must hold what a run that was never killed holds: nothing
// paid twice, nothing lost; and at the kill itself no grant without its mark, no mark without its
// grant, no spend without what it bought, no negative balance.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/ab_test_manager.h"
#include "core/archive.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/services/device.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"
#include "features/activity_exchange_panel.h"
#include "features/signin_panel.h"
#include "garage/game_attribute_panel.h"
#include "garage/item_change_panel.h"
#include "results/game_scene_gem_result_panel.h"
#include "results/game_scene_lottery_result_panel.h"
#include "results/game_scene_result_panel.h"
#include "results/results_fixture.h"
#include "results/reward_box.h"
#include "support/end_process.h"
#include "support/file_archive.h"
#include "support/game_kit_fixture.h"
#include "support/recording_bridge.h"
#include "support/temp_dir.h"
#include "support/ui_tap.h"
#include "ui/token_box.h"

namespace {

using Snapshot = std::map<std::string, std::string>;
// Far more commits than any flow makes: reaching it means the flow never ends.
constexpr int kMostCommits = 40;

// The framework's Archive over the child's store file.
using testsupport::FileArchive;

// Each row of kFlows becomes one test, which forks a child for every step and passes state between
// steps through the store file alone. The parent never starts the game: it forks, waits and reads
// the file, so whatever a child does in memory is gone when it ends. Prime saves the starting
// point, an undisturbed run gives the expected end, and then the flow is replayed from a new copy
// of that start for each kill point. Snapshots of the flow's keys are compared as text.
class RewardCrashTest;

struct Flow {
    // Serves as the folder name of the flow's runs and, stripped of punctuation, as the test's
    // name, so names must still differ once only letters and digits are left.
    const char* name;
    // Saved values that the flow moves; those named in a group move together or not at all.
    std::vector<std::string> keys;
    // A group may list a key that the flow leaves alone: the check counts only the keys that the
    // whole run changed.
    std::vector<std::vector<std::string>> together;
    // Runs in a child of its own after StartGame, so it can use the managers; null when a new game
    // is already the right start.
    std::function<void(RewardCrashTest&)> prime;
    std::function<void(RewardCrashTest&)> play;
    // What the player does on the next start (empty: nothing is offered again).
    std::function<void(RewardCrashTest&)> again;
};

// The flows are free functions, so the engine, canvas and stepping helpers they need are made
// public here. The fields are set up in the parent, and each forked child works on its own copy of
// them.
class RewardCrashTest : public uikittest::GameKitTest {
public:
    using UiKitTest::canvas;
    using UiKitTest::engine;
    using UiKitTest::Frames;
    using UiKitTest::Seconds;
    testsupport::TempDir dir;
    // Set by Prime and then used by StartGame and Read, so Prime has to come first in every run.
    std::filesystem::path file;
    resultstest::Clock clock;
    resultstest::Platform remote;
    // The parent never draws from it, so every child inherits the same state of the seeded
    // generator. Without that a killed run could roll another prize than the whole run and the two
    // could not be compared.
    engine::Random rng{42};
    FileArchive fileArchive;
    testsupport::RecordingBridge* app = nullptr;

    // Runs in the parent, which prepares only the engine; the store and the player's state are
    // left to StartGame in each child.
    void SetUp() override {
        GameKitTest::SetUp();
        engine::ServiceSettings settings;
        settings.appVersion = "1.0.0";
        engine.AddSubsystem<engine::Device>(engine, engine.AddSubsystem<engine::ServiceSettings>(settings));
    }

    // The game started on the store file, as a new process starts it. The store is never closed: the
    // child ends without destructors.
    void StartGame() {
        auto* kv = new engine::KeyValueStore(file);
        fileArchive.kv = kv;
        GameApplication::ResetForTests();
        Archive::archiveInterface = &fileArchive;
        ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
        // The application object first, as in the game: the reports made while the player's state
        // starts reach it.
        app = engine.CreateNode()->AddComponent<testsupport::RecordingBridge>();
        // Both kinds of advert are answered with yes, so the flows that take the advert's multiple
        // go through without a real one.
        app->interstitialAnswer = testsupport::AdAnswer::yes;
        app->rewardedAnswer = testsupport::AdAnswer::yes;
        GameManager::SetServices({kv, &clock, &engine, &remote, nullptr, &rng});
        GameManager::Init();
        ASSERT_TRUE(GameManager::initialized());
        TokenBox::Create(canvas);
        const std::string abt = ABTestManager::abtValue();
        for (const char* placement : {"inter_end", "native_end", "reward_game_result_getfree",
                                      "reward_game_bonus_result_getfree", "reward_signin_getfree"}) {
            // Both values are zeroed for each placement under a key such as abt +
            // "_inter_end_cdSeconds". They are in place before InitAdsControlInformation is called
            // below.
            remote.ints[abt + "_" + placement + "_cdSeconds"] = 0;
            remote.ints[abt + "_" + placement + "_openLevel"] = 0;
        }
        GameManager::InitAdsControlInformation();
        // As the home page does at every start: the garage's default selection is saved before any flow.
        ShopManager::Instance();
        Frames(1);
    }

    // A missing node ends only this helper, not the flow that called it; the recorded failure
    // still reaches the parent through the child's exit code.
    void Tap(engine::Component* panel, const char* name) {
        engine::Node* n = testsupport::FindNamed(panel->node(), name);
        ASSERT_NE(n, nullptr) << name;
        testsupport::TapNode(engine, n);
    }
    // A missing node counts as not shown, and so does one whose parent is inactive.
    bool Shown(engine::Component* panel, const char* name) {
        engine::Node* n = testsupport::FindNamed(panel->node(), name);
        return n && n->activeInHierarchy();
    }

    // "killed" when the store ended the child, "done" when body ran to its end, else what went wrong.
    std::string InChild(const std::function<void()>& body) {
        // The child inherits the failures recorded so far; only new ones are its own.
        const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int parts = result->total_part_count();
        // Output still buffered at the fork would be copied into the child and printed twice.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) return "fork failed";
        if (pid == 0) {
            body();
            // _exit does not flush the C streams, so the child's messages are written out here.
            std::fflush(nullptr);
            // _exit skips destructors and exit handlers. The store therefore stays as its last
            // commit left it, and the child's copy of the temporary folder object does not delete
            // files the parent still needs.
            _exit(result->total_part_count() > parts ? 3 : 0);
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return "lost the child";
        // Only SIGKILL counts as the planned end; a child that dies of another signal falls
        // through to the failure text below.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "killed";
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "done";
        // The raw wait status is printed, so on Linux a child that exited with 3 shows as 768,
        // which is 3 * 256.
        return "the child failed (status " + std::to_string(status) + ")";
    }

    // Opens the file anew in the parent, after the child has ended, and turns each value into text
    // so that missing, textual and numeric values can be compared alike.
    Snapshot Read(const std::vector<std::string>& keys) const {
        engine::KeyValueStore kv(file);
        Snapshot out;
        for (const std::string& key : keys) {
            if (!kv.HasKey(key)) {
                out[key] = "-";
                continue;
            }
            // The one-character fallback marks a key that holds no text, which is then read as a
            // number. Text is put in quotes, so the text 5 and the number 5 stay different.
            const std::string text = kv.GetString(key, "\x01");
            out[key] = text != "\x01" ? "'" + text + "'" : std::to_string(kv.GetInt(key, INT_MIN));
        }
        return out;
    }

    // A fresh data folder with the flow's starting point saved; answers it.
    Snapshot Prime(const Flow& flow, const std::string& run) {
        // Every run has its own folder, so nothing left by an earlier kill can reach this one.
        file = dir.path() / run / engine::KeyValueStore::kFileName;
        // A non-fatal check, since the fatal kind cannot be used in a function that returns a
        // value.
        EXPECT_EQ(InChild([&] {
                      StartGame();
                      if (flow.prime) flow.prime(*this);
                  }),
                  "done");
        // Read after the game has started once, so values that the start itself saves belong to
        // the starting point and are not taken for the flow's work.
        return Read(flow.keys);
    }
};

// The map is sorted by key, so equal snapshots give equal text, for example "coin=340 gem=- ", and
// a failed comparison prints every value.
std::string Show(const Snapshot& s) {
    std::string out;
    for (const auto& [key, value] : s)
        out += key + "=" + value + " ";
    return out;
}

// The first row of that type in table order, or null when the table has none.
LevelTemplate* LevelOf(LevelType type) {
    for (LevelTemplate* row : LevelTemplate::Lis())
        if (row->type == type) return row;
    return nullptr;
}

// --- The flows ---

void CoinResult(RewardCrashTest& t, const char* button) {
    // The level's result is offered only while the campaign stands on it.
    if (ThemeManager::Instance()->playTimes != 0) return;
    GameSceneResultPanel* panel =
        GameSceneResultPanel::Create(t.canvas, 40.f, 0, 3, 0, 2, [](GameSceneResultPanel*) {
            // As the race scene does after the interstitial.
            ThemeManager::Instance()->CompleteGame();
        });
    ASSERT_NE(panel, nullptr);
    t.Seconds(2.4);
    // A kill before the level was saved as complete leaves playTimes at 0, and the next start
    // comes here again; once it has moved, the guard above makes the replay do nothing.
    t.Tap(panel, button);
    // Commits made after the flow returns are not tried as kill points, so the wait has to outlast
    // whatever the tap sets off.
    t.Seconds(2.);
}

// Works as CoinResult does, with the same guard on playTimes, but takes the first level of the
// given type and pays in gems.
void GemResult(RewardCrashTest& t, LevelType type, const char* button) {
    if (ThemeManager::Instance()->playTimes != 0) return;
    GameSceneGemResultPanel* panel = GameSceneGemResultPanel::Create(
        t.canvas, LevelOf(type), 0, 30.f, 7,
        [](GameSceneGemResultPanel*) { ThemeManager::Instance()->CompleteGame(); });
    ASSERT_NE(panel, nullptr);
    t.Seconds(2.4);
    t.Tap(panel, button);
    t.Seconds(2.);
}

// The clock stands still between children, so the next start falls on the same day: a day already
// saved as taken must not offer its button, while one lost in the kill can be taken again.
void Signin(RewardCrashTest& t, const char* button) {
    SigninPanel* panel = SigninPanel::Create(
        t.canvas, [] {}, [](bool) {});
    ASSERT_NE(panel, nullptr);
    t.Frames(30);
    // The day already taken shows its countdown instead.
    if (t.Shown(panel, button)) t.Tap(panel, button);
    t.Frames(5);
}

// Opens the first cell. The prize depends on state shared by all runs of the flow, namely the
// primed counter and the seeded generator, so each replay should win the same thing.
void Lottery(RewardCrashTest& t) {
    GameSceneLotteryResultPanel* panel = GameSceneLotteryResultPanel::Create(t.canvas);
    ASSERT_NE(panel, nullptr);
    t.Seconds(1.);
    testsupport::TapNode(t.engine, panel->cells().at(0));
    t.Frames(5);
}

// Writes straight to the store, past the managers. That suits priming, because the child that
// plays the flow starts later and loads the value as saved.
void SetInt(const char* key, int value) {
    GameManager::store().SetInt(key, value);
}

// Throws when the key is not in the shop's table, so a wrong key ends the run instead of passing
// unnoticed.
ShopDataWeapon* Weapon(const char* key) {
    return ShopManager::Instance()->weaponDic.at(key);
}

void BuyForGems(RewardCrashTest& t) {
    WeaponChangePanel* panel = WeaponChangePanel::Create(Weapon("1002"), t.canvas, [] {});
    ASSERT_NE(panel, nullptr);
    t.Seconds(0.6);
    t.Tap(panel, "GemBuy");
    t.Frames(5);
}

void Exchange(RewardCrashTest& t, const char* part, const char* button) {
    ActivityExchangePanel* panel = ActivityExchangePanel::Create(
        t.canvas, [] {}, [] {});
    ASSERT_NE(panel, nullptr);
    t.Seconds(0.6);
    // A given part narrows the search to that branch of the panel, so the button tapped is the one
    // inside "weaponNode1" and not one of the same name elsewhere.
    engine::Node* root = part ? testsupport::FindNamed(panel->node(), part) : panel->node();
    ASSERT_NE(root, nullptr) << part;
    testsupport::TapNode(t.engine, testsupport::FindNamed(root, button));
    t.Frames(5);
}

void TrackingPack(RewardCrashTest& t) {
    // As the home page offers it once tracking is allowed: the mark joins the grant's save.
    if (GameManager::attGiftpackRewardsGetted()) return;
    RewardBox* box = RewardBox::Create(RewardBox::RewardType::gem, GameManager::attGiftpackRewardCount(),
                                       "@30001", "@30004", "adtrack");
    ASSERT_NE(box, nullptr);
    box->onGranted.Subscribe([] { GameManager::SetAttGiftpackRewardsGetted(true); });
    t.Seconds(0.6);
    t.Tap(box, "get");
    // Long enough for the box to close, a second after the tap, so any commit made on closing is
    // counted too.
    t.Seconds(2.);
}

// Upgrades whatever weapon is selected. The row primes the coins and watches the level of weapon
// 1001, so it relies on 1001 being the selection of a new game.
void UpgradeForCoins(RewardCrashTest& t) {
    ShopManager* shop = ShopManager::Instance();
    GameAttributePanel* strip = GameAttributePanel::Create(t.canvas, nullptr, nullptr, nullptr);
    ASSERT_NE(strip, nullptr);
    strip->SetData(shop->selectedWeapon(), false, shop->selectedMotorcycle(), false);
    t.Seconds(0.7);
    testsupport::TapNode(t.engine, strip->ccweapon_CustomButton.node());
    t.Frames(5);
}

// gamePlayTimes is watched but stands in no group: it may be saved in another commit than the
// reward, yet at each kill it must hold its old or its final value.
const std::vector<std::string> kLevelKeys = {"coin", "gem", "flag", "gamePlayTimes", "gamePaidPlayTimes"};
const std::vector<std::string> kSigninKeys = {
    "coin", "gem", "__signin__times__", "__next_signin_time__", "weapon1003", "selected_weapon_key"};
const std::vector<std::string> kLotteryKeys = {"coin", "gem", "newyear_lottery_times", "motor1007",
                                               "selected_motorcycle_key"};

// Rows without a last entry are checked only as the kill left them, since replaying a purchase or
// a draw would be a new one and not a recovery.
const Flow kFlows[] = {
    {"coin result, no thanks",
     kLevelKeys,
     {{"coin", "flag", "gamePaidPlayTimes"}},
     nullptr,
     [](RewardCrashTest& t) { CoinResult(t, "nothanks"); },
     [](RewardCrashTest& t) { CoinResult(t, "nothanks"); }},
    {"coin result, the advert's multiple",
     kLevelKeys,
     {{"coin", "flag", "gamePaidPlayTimes"}},
     nullptr,
     [](RewardCrashTest& t) { CoinResult(t, "getfree"); },
     [](RewardCrashTest& t) { CoinResult(t, "getfree"); }},
    {"gem result of a bonus level",
     kLevelKeys,
     {{"gem", "gamePaidPlayTimes"}},
     nullptr,
     [](RewardCrashTest& t) { GemResult(t, LevelType::bonus, "nothanks"); },
     [](RewardCrashTest& t) { GemResult(t, LevelType::bonus, "nothanks"); }},
    {"gem result of a boss level, the advert's multiple",
     kLevelKeys,
     {{"gem", "gamePaidPlayTimes"}},
     nullptr,
     [](RewardCrashTest& t) { GemResult(t, LevelType::boss, "getfree"); },
     [](RewardCrashTest& t) { GemResult(t, LevelType::boss, "getfree"); }},
    {"sign-in, a coin day",
     kSigninKeys,
     {{"coin", "__signin__times__", "__next_signin_time__"}},
     nullptr,
     [](RewardCrashTest& t) { Signin(t, "get"); },
     [](RewardCrashTest& t) { Signin(t, "get"); }},
    {"sign-in, a gem day for the advert",
     kSigninKeys,
     {{"gem", "__signin__times__", "__next_signin_time__"}},
     [](RewardCrashTest&) { SetInt("__signin__times__", 1); },
     [](RewardCrashTest& t) { Signin(t, "getfree"); },
     [](RewardCrashTest& t) { Signin(t, "getfree"); }},
    {"sign-in, a weapon day",
     kSigninKeys,
     {{"weapon1003", "selected_weapon_key", "__signin__times__", "__next_signin_time__"}},
     [](RewardCrashTest&) { SetInt("__signin__times__", 4); },
     [](RewardCrashTest& t) { Signin(t, "get"); },
     [](RewardCrashTest& t) { Signin(t, "get"); }},
    {"New-Year lottery, the big prize's vehicle",
     kLotteryKeys,
     {{"motor1007", "selected_motorcycle_key", "newyear_lottery_times"}},
     [](RewardCrashTest&) { SetInt("newyear_lottery_times", 9); },
     Lottery,
     nullptr},
    {"New-Year lottery, the big prize as gems",
     kLotteryKeys,
     {{"gem", "newyear_lottery_times"}},
     [](RewardCrashTest&) {
         // The counter stands ten higher than in the row above and motor1007 is already owned, so
         // the prize is expected to move gems and not the vehicle.
         SetInt("newyear_lottery_times", 19);
         SetInt("motor1007", 1);
     },
     Lottery,
     nullptr},
    {"a recommended weapon bought for gems",
     {"gem", "weapon1002"},
     {{"gem", "weapon1002"}},
     [](RewardCrashTest&) { GameManager::SetGem(150); },
     BuyForGems,
     nullptr},
    {"the home strip's weapon upgraded for coins",
     {"coin", "weapon1001level"},
     {{"coin", "weapon1001level"}},
     [](RewardCrashTest&) { GameManager::SetCoin(Weapon("1001")->upgradeCoinCost()); },
     UpgradeForCoins,
     nullptr},
    {"flag exchange, the coin pack",
     {"flag", "coin"},
     {{"flag", "coin"}},
     [](RewardCrashTest&) { GameManager::SetFlag(40); },
     [](RewardCrashTest& t) { Exchange(t, nullptr, "coinExchange"); },
     nullptr},
    {"flag exchange, an event weapon",
     {"flag", "weapon1005", "selected_weapon_key"},
     {{"flag", "weapon1005", "selected_weapon_key"}},
     [](RewardCrashTest&) { GameManager::SetFlag(40); },
     [](RewardCrashTest& t) { Exchange(t, "weaponNode1", "weaponExchange"); },
     nullptr},
    {"the tracking gift pack's reward box",
     {"gem", "attGiftpackRewardsGetted"},
     {{"gem", "attGiftpackRewardsGetted"}},
     nullptr,
     TrackingPack,
     TrackingPack},
    {"New-Year lottery, a small prize",
     kLotteryKeys,
     {{"coin", "gem", "newyear_lottery_times"}},
     nullptr,
     Lottery,
     nullptr},
};

// The parameter is an index into kFlows.
class EveryFlow : public RewardCrashTest, public ::testing::WithParamInterface<size_t> {};

// First a whole run gives the values before and after, then a replay on top of it must change
// nothing. The loop then kills the flow after commit 1, 2, 3 and so on until a child outlives its
// limit. A flow with two commits is killed at n = 1 and n = 2 and ends at n = 3, which gives two
// points.
TEST_P(EveryFlow, HoldsAtEachOfItsCommits) {
    {
        const Flow& flow = kFlows[GetParam()];
        const Snapshot before = Prime(flow, std::string(flow.name) + " whole");
        ASSERT_EQ(InChild([&] {
                      StartGame();
                      flow.play(*this);
                  }),
                  "done");
        const Snapshot whole = Read(flow.keys);
        // If nothing moved, each comparison below would hold without testing anything.
        ASSERT_NE(whole, before) << "the flow moved nothing";
        // Started again after a whole run, the game offers nothing more.
        if (flow.again) {
            ASSERT_EQ(InChild([&] {
                          StartGame();
                          flow.again(*this);
                      }),
                      "done");
            EXPECT_EQ(Show(Read(flow.keys)), Show(whole)) << "paid again after a whole run";
        }

        int points = 0;
        bool ended = false;
        for (int n = 1; n <= kMostCommits && !ended; ++n) {
            SCOPED_TRACE("killed after commit " + std::to_string(n));
            // The snapshot returned here is dropped: the checks use the one taken for the whole
            // run, so priming must give the same start every time.
            Prime(flow, std::string(flow.name) + " " + std::to_string(n));
            const std::string end = InChild([&] {
                StartGame();
                // Armed after StartGame, so commits made while the game starts are not counted and
                // n = 1 is the flow's own first commit.
                auto end = testsupport::EndProcessAfterCommits(n);
                flow.play(*this);
                // Disarms the kill once the flow is over, so a later commit cannot end a child
                // that should report "done".
                end.Release();
            });
            if (end == "done") {
                ended = true;
                break;
            }
            // Any other answer means the child itself failed, and its store would say nothing
            // about the kill.
            ASSERT_EQ(end, "killed");
            ++points;

            const Snapshot killed = Read(flow.keys);
            for (const auto& [key, value] : killed) {
                // Catches amounts paid in part or twice: if coin goes from 40 to 340, a kill may
                // leave either of these but not 190 or 640.
                EXPECT_TRUE(value == before.at(key) || value == whole.at(key))
                    << key << " is " << value << ", neither " << before.at(key) << " nor " << whole.at(key);
                if (key == "coin" || key == "gem" || key == "flag") {
                    // A lone "-" stands for a missing key, so only a longer text that starts with
                    // a minus is a negative number.
                    EXPECT_FALSE(value.size() > 1 && value[0] == '-') << key << " is negative";
                }
            }
            for (const auto& group : flow.together) {
                int moved = 0;
                for (const std::string& key : group)
                    moved += killed.at(key) != before.at(key);
                int moves = 0;
                for (const std::string& key : group)
                    moves += whole.at(key) != before.at(key);
                // If the whole run changes two keys of a group, a kill may leave none or both of
                // them changed; one alone means that the reward and its mark were saved apart.
                EXPECT_TRUE(moved == 0 || moved == moves) << "torn: " << Show(killed);
            }

            if (flow.again) {
                // Plays on from the store the kill left. Ending on the whole run's values shows
                // that a lost step was made up and a finished one was not paid again.
                ASSERT_EQ(InChild([&] {
                              StartGame();
                              flow.again(*this);
                          }),
                          "done");
                EXPECT_EQ(Show(Read(flow.keys)), Show(whole)) << "after the next start";
            }
        }
        // Leaving the loop by its limit would mean that later commits were never tried.
        EXPECT_TRUE(ended) << "still committing after " << kMostCommits << " commits";
        EXPECT_GE(points, 1) << "the flow never committed";
        std::printf("[ crash points ] %s: %d\n", flow.name, points);
    }
}

// The range stops before the size of kFlows, so a new row becomes a test without any change here.
INSTANTIATE_TEST_SUITE_P(RewardCrash, EveryFlow, ::testing::Range(size_t{0}, std::size(kFlows)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Builds a name of letters and digits, as the test framework
                             // requires: "coin result, no thanks" becomes CoinResultNoThanks.
                             std::string name;
                             bool upper = true;
                             for (const char* c = kFlows[info.param].name; *c; ++c) {
                                 // An apostrophe is dropped without starting a new word, so
                                 // "advert's" gives Adverts and not AdvertS.
                                 if (*c == '\'') continue;
                                 if (!std::isalnum(static_cast<unsigned char>(*c))) {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper
                                             ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c)))
                                             : *c;
                                 upper = false;
                             }
                             return name;
                         });

}  // namespace
