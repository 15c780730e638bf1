// The campaign's home page on the race scene the start-up road reaches: which buttons each number of
// finished levels opens, the first offer that applies, the trial offer, the gift box's chain, the fan
// page's reward and how the racer is rebuilt. The panels other work builds answer through recording
// fakes in their factories; the reward box and the gem gift are the real ones. A quit is the engine torn
// down and the game started again on the same store file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application_platform.h"
#include "app/loading_scene.h"
#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_view_native.h"
#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/local_clock.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/state/time_base.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/signin_template.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/services/device.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "features/challenge_panel.h"
#include "features/content_info_box.h"
#include "features/newyear_panel.h"
#include "features/setting_panel.h"
#include "features/signin_panel.h"
#include "features/task_panel.h"
#include "garage/game_attribute_panel.h"
#include "garage/gem_get_panel.h"
#include "garage/item_change_panel.h"
#include "garage/motorcycle_scene.h"
#include "garage/trial_panel.h"
#include "garage/weapon_scene.h"
#include "race/game_scene.h"
#include "race/game_scene_airdrop_giftbox.h"
#include "results/reward_box.h"
#include "support/ad_record_builder.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "ui/custom_button.h"
#include "ui/panel_stand_in.h"
#include "ui/token_box.h"
#include "ui/zp_utils.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

using testsupport::AdAnswer;

namespace racetest {
namespace {

// A wall clock that stands still. It reads noon on 10 June 2026 until a test moves it, however
// many frames the engine runs, so what depends on the day or on the next sign-in time changes only
// when a test says so.
class TestClock : public LocalClock {
public:
    int64_t ticks = time_base::TicksOf(2026, 6, 10, 12, 0, 0);
    int64_t NowTicks() const override { return ticks; }
    // Adds exactly one day, so the time of day stays at noon and the day number goes up by one.
    void NextDay() { ticks += time_base::kTicksPerDay; }
};

// The application's remote values, with the test's own on top.
class Remote : public ApplicationPlatform {
public:
    // The transparent comparator lets find() take the string_view key without building a string
    // first. Tests may change a value while the game runs, because each getter looks it up again.
    std::map<std::string, std::string, std::less<>> values;
    // Only the exact text "true" counts as true. A key that is present with other text, "1" for
    // instance, reads as false and not as the default d.
    bool GetRemoteBool(std::string_view key, bool d) const override {
        auto it = values.find(key);
        return it == values.end() ? ApplicationPlatform::GetRemoteBool(key, d) : it->second == "true";
    }
    // The text must start with a number that fits an int, since std::stoi throws otherwise. The
    // default d is used only through the base class, when the key is absent.
    int GetRemoteInt(std::string_view key, int d) const override {
        auto it = values.find(key);
        return it == values.end() ? ApplicationPlatform::GetRemoteInt(key, d) : std::stoi(it->second);
    }
    // An empty string that is present is returned as it is and does not fall back to the default,
    // which is how the fan page test hands over an empty address.
    std::string GetRemoteString(std::string_view key, std::string d) const override {
        auto it = values.find(key);
        return it == values.end() ? ApplicationPlatform::GetRemoteString(key, std::move(d)) : it->second;
    }
};

// The application object of these tests. It answers the tracking question from a plain member and
// records calls that would leave the game, so that they can be counted.
class HomeApp : public PanelApp {
public:
    // A test that wants the tracking pack offered sets this to false, and only after Reach,
    // because the object does not exist before MakeApp has run.
    bool tracking = true;
    int settingsOpened = 0;
    bool appTrackingTransparencyEnable() const override { return tracking; }
    void GotoAppSettings() override { ++settingsOpened; }
    std::vector<std::string> nativeCalls;
    // Only the method name is kept; the arguments are dropped. The list therefore shows which
    // calls were made, how often and in what order.
    void CallAndroid(const std::string& method, const std::vector<AnalyticsValue>&) override {
        nativeCalls.push_back(method);
    }
};

// A trial offer that waits for the test's answer.
class HeldTrial : public TrialPanel {
protected:
    // The empty override keeps the base panel's Start from running. Nothing happens on the offer
    // until the test calls onCallback itself.
    void Start() override {}
};

// The fixture behind the home page tests. SetUp puts in the clock, the remote values and the
// fakes; a test calls Reach once to start the game, then Home(p) as often as it likes to enter the
// page with p finished levels. The fakes write what the page asked for into the members below, and
// a test plays the player's answer by calling a stored callback.
class HomePageTest : public PanelSceneTest {
protected:
    TestClock clock;
    Remote remote;
    // Not owned: the component belongs to its node. It is set in MakeApp and cleared before the
    // engine goes down.
    HomeApp* home = nullptr;

    // What the faked panels were asked.
    int tasks = 0, challenges = 0;
    std::vector<std::string> trials;  // "weapon" / "motor"
    // The panel made last, not owned. A Home that offers nothing leaves the old pointer here, so
    // look at trials first to know whether a new offer was made.
    HeldTrial* trial = nullptr;
    // What the page passed to the sign-in panel. Calling it tells the page that gear may have
    // changed, at the moment the test chooses.
    SigninPanel::BoolCallback signinChanged;
    // Holds the short marks "att", "qq" and "gem" in the order the boxes were asked for, so back()
    // names the box that is open now.
    std::vector<std::string> infoBoxes;  // titles
    // Both belong to the info box opened last; the next box overwrites them.
    ContentInfoBox::Callback infoFeature, infoClose;
    struct GemGift {
        engine::Node* parent;
        std::string title;
        eAdsTag tag;
    };
    std::vector<GemGift> gemGifts;
    // Closes the gem gift opened last. The faked gift has no panel, so the page stays hidden until
    // a test calls this.
    GemGetPanel::Callback gemClose;

    // The guards are optional because they are made in SetUp, where the fakes can capture this,
    // and have to end at a chosen point of TearDown.
    std::optional<PanelFactory<TaskPanel*(engine::Node*, TaskPanel::Callback)>::Guard> taskFake;
    std::optional<PanelFactory<ChallengePanel*(engine::Node*, ChallengePanel::Callback,
                                               ChallengePanel::Callback)>::Guard>
        challengeFake;
    std::optional<PanelFactory<TrialPanel*(engine::Node*)>::Guard> motorTrialFake, weaponTrialFake;

    // The base class sets up first, then the services are replaced, so the test's clock and remote
    // values are in place before a test calls Reach. Tests put remote values in before Reach when
    // the start-up itself should see them.
    void SetUp() override {
        PanelSceneTest::SetUp();
        GameManager::SetServices({nullptr, &clock, nullptr, &remote, nullptr, nullptr});
        // Counts the request and drops the callback. The page therefore gets no close from this
        // fake, and a test that goes on with the page calls ShowBottomUI itself. The challenge
        // fake below works the same way.
        taskFake.emplace(TaskPanel::factory.Scoped([this](engine::Node*, TaskPanel::Callback) {
            ++tasks;
            return nullptr;
        }));
        challengeFake.emplace(ChallengePanel::factory.Scoped(
            [this](engine::Node*, ChallengePanel::Callback, ChallengePanel::Callback) {
                ++challenges;
                return nullptr;
            }));
        // Both trial kinds end in Held and differ only in the word recorded, so the content of
        // trials shows which factory the page chose.
        motorTrialFake.emplace(
            MotorTrialPanel::factory.Scoped([this](engine::Node* parent) { return Held("motor", parent); }));
        weaponTrialFake.emplace(WeaponTrialPanel::factory.Scoped(
            [this](engine::Node* parent) { return Held("weapon", parent); }));
    }
    void TearDown() override {
        // Restored from back to front because one row can be in the list twice. If a row starts as
        // X and Home(4) runs twice with weapon set, the list holds (row, X) and (row, weapon);
        // going backwards writes weapon first and X last. Going forwards would leave weapon in the
        // shared table for the tests that follow.
        for (auto it = changedLevels.rbegin(); it != changedLevels.rend(); ++it)
            it->first->recommend = it->second;
        home = nullptr;
        PanelSceneTest::TearDown();
        // The fakes go after the base tear-down, so a panel asked for while the scene is being
        // taken down still reaches a fake.
        taskFake.reset();
        challengeFake.reset();
        motorTrialFake.reset();
        weaponTrialFake.reset();
    }
    startuptest::RoadApp* MakeApp(engine::Node* node) override {
        // One object under two pointers: home gives access to the members added here, bridge to
        // what the shared fixture works with. Its log is the fixture's own list of calls.
        home = node->AddComponent<HomeApp>();
        bridge = home;
        bridge->log = &calls;
        return bridge;
    }
    // Records the kind and hands the page a real component, so there is an object to carry the
    // shopData, state and onCallback that the tests read and call later.
    TrialPanel* Held(const char* kind, engine::Node* parent) {
        trials.push_back(kind);
        engine::Node* node = panel_stand_in::MakeNode("HeldTrial", parent);
        trial = node->AddComponent<HeldTrial>();
        return trial;
    }

    // The home page after p levels finished; the first visit of the process unless said otherwise.
    GameScene* Home(int p, bool firstVisit = true) {
        // Without a theme manager, as before Reach, the result is null; the callers assert on it.
        ThemeManager* themes = ThemeManager::Instance();
        if (!themes) return nullptr;
        // The order matters: RefreshData works from playTimes and updates currentLevel, and
        // Recommend then changes the row of that level. Calling Recommend earlier would change the
        // row of the level before. The level number is one more than p, so Home(7) is level 8.
        themes->playTimes = p;
        themes->RefreshData();
        Recommend(themes->currentLevel);
        // This flag is static and outlives the scene, so it is written on each call. False means
        // that the task list or its dot has not been shown in this process yet.
        GameScene::sHasDisplayTaskPanel = !firstVisit;
        return EnterMode(GameScene::SceneMode::normal);
    }
    // The game quit and started again on the same store file: a new process.
    GameScene* Relaunch() {
        // The pointers into the old engine are cleared before it is shut down. ResetProcess then
        // drops the process state, and the services are passed again before Reach starts the game.
        // Clock and remote values belong to the fixture, so the day and the configuration carry
        // over the quit, while the game itself has only its store file to go by.
        bridge = nullptr;
        home = nullptr;
        app = nullptr;
        engine->Shutdown();
        engine.reset();
        engine::ResetProcess();
        GameManager::SetServices({nullptr, &clock, nullptr, &remote, nullptr, nullptr});
        return Reach("en_gp");
    }
    // Looks at the node's own switch, not at its parents: a button can count as active while the
    // page around it is hidden. A missing node and a missing scene both give false.
    bool Active(const char* name) const {
        engine::Node* n = GameScene::instance ? GameScene::instance->FindNode(name) : nullptr;
        return n && n->activeSelf();
    }
    // Tells only whether the dot's node exists, not whether it is switched on. The sign-in dot can
    // exist and be off, so its test checks activeSelf as well.
    bool HasDot(const char* button) const {
        engine::Node* n = GameScene::instance ? GameScene::instance->FindNode(button) : nullptr;
        return n && n->Find("HomeDotHint");
    }
    // Counts over the whole log, which Home does not empty. Inside a loop, take the number before
    // and compare the difference.
    int Clicks(const char* button) const {
        int n = 0;
        for (const auto* click : bridge->Events("gt_all_button_click"))
            n += click->Param("button_name") == button;
        return n;
    }
    // The live reward boxes under the root canvas.
    std::vector<RewardBox*> RewardBoxes() const {
        std::vector<RewardBox*> out;
        engine::Canvas* canvas = ZPUtils::RootCanvas();
        // Only direct children of the canvas are looked at. A box that is already being destroyed
        // can still hang there and is left out, so a closed box does not count as open. Without a
        // canvas the loop does not run and the list is empty.
        for (size_t i = 0; canvas && i < canvas->node()->childCount(); ++i)
            if (auto* box = canvas->node()->child(i)->GetComponent<RewardBox>())
                if (!box->isBeingDestroyed()) out.push_back(box);
        return out;
    }
    // Returns void because the ASSERT macros need it. A failed ASSERT in here ends this helper
    // only, and the test that called it goes on to its next line.
    void TapRewardBox() {
        engine::Canvas* canvas = ZPUtils::RootCanvas();
        ASSERT_NE(canvas, nullptr);
        Unscaled(1.0);  // the entrance
        ASSERT_FALSE(RewardBoxes().empty());
        testsupport::TapNamed(*engine, RewardBoxes().front()->node(), "get");
    }
    // The map's list can hold other riders too, so only those that are a MotorcycleHost are
    // counted, each adding one. Without a scene or a map the answer is 0.
    int Hosts() const {
        GameWorldMap* map = GameScene::instance ? GameScene::instance->map() : nullptr;
        int n = 0;
        for (Motorcycle* m : map ? map->players() : std::vector<Motorcycle*>{})
            n += dynamic_cast<MotorcycleHost*>(m) != nullptr;
        return n;
    }
    // The recommendation of the level the next home page is at; the table rows are shared by the
    // process, so each one changed is put back.
    std::optional<RecommendType> recommend;
    // Each entry is a row and the value it had just before the change, in the order of the
    // changes; TearDown walks it backwards.
    std::vector<std::pair<LevelTemplate*, RecommendType>> changedLevels;
    // While recommend is empty the row keeps the value from the table. The old value has to be
    // saved before the new one is written.
    void Recommend(LevelTemplate* level) {
        if (!recommend || !level) return;
        changedLevels.emplace_back(level, level->recommend);
        level->recommend = *recommend;
    }
};

TEST_F(HomePageTest, EachButtonOpensFromItsLevelOn) {
    // The content opens the strip and tasks at 1, weapons and sign-in at 2, vehicles at 3, the
    // exchange at 5, the challenge at 8 and the New-Year event at 10.
    struct Case {
        int p;
        bool strip, motor, weapon, signin, task, exchange, challenge, newyear;
    };
    // The rows stand on each opening number and beside some of them. Weapons and sign-in are off
    // at 1 and on at 2, vehicles are off at 2 and on at 3, and the row for 4 equals the one for 3,
    // which shows that the exchange does not open a level early.
    const Case cases[] = {
        {0, false, false, false, false, false, false, false, false},
        {1, true, false, false, false, true, false, false, false},
        {2, true, false, true, true, true, false, false, false},
        {3, true, true, true, true, true, false, false, false},
        {4, true, true, true, true, true, false, false, false},
        {5, true, true, true, true, true, true, false, false},
        {8, true, true, true, true, true, true, true, false},
        {10, true, true, true, true, true, true, true, true},
    };
    ASSERT_NE(Reach("en_gp"), nullptr);
    // All rows run in one process, with Home building the page anew each time. Each counts as a
    // first visit, so no trial lends an item and the strip can be compared with the player's own
    // selection.
    for (const Case& c : cases) {
        SCOPED_TRACE("p = " + std::to_string(c.p));
        GameScene* scene = Home(c.p);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->home()->mGameAttributePanel != nullptr, c.strip);
        EXPECT_EQ(Active("motorBtn"), c.motor);
        EXPECT_EQ(Active("weaponBtn"), c.weapon);
        EXPECT_EQ(Active("signinBtn"), c.signin);
        EXPECT_EQ(Active("taskBtn"), c.task);
        EXPECT_EQ(Active("exchangeBtn"), c.exchange);
        EXPECT_EQ(Active("challengeBtn"), c.challenge);
        EXPECT_EQ(Active("newyearBtn"), c.newyear);
        EXPECT_EQ(Active("drag2Play"), c.p == 0);
        EXPECT_TRUE(Active("setting"));
        EXPECT_NE(scene->home()->mAirdropGiftbox, nullptr);
        // At p = 0 there is no strip, so the pointer is null and the comparison is left out.
        if (scene->home()->mGameAttributePanel) {
            ShopManager* shop = ShopManager::Instance();
            EXPECT_EQ(scene->home()->mGameAttributePanel->mShopDataWeapon, shop->selectedWeapon());
            EXPECT_EQ(scene->home()->mGameAttributePanel->mShopDataMotorcycle, shop->selectedMotorcycle());
        }
    }
}

// Each row names how many finished levels there are and whether this is the process's first visit,
// then what the page should do by itself. The two rows for 2 differ only in the visit: the first
// opens the task list and builds the racer, the second offers the trial and builds no racer yet.
TEST_F(HomePageTest, TheFirstVisitsOfAProcessDotOrOpenTheTaskListAndLaterOnesOfferATrial) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    recommend = RecommendType::weapon;
    struct Case {
        int p;
        bool firstVisit;
        int tasks;
        bool taskDot;
        int trials;
        bool racer;
    };
    const Case cases[] = {
        {0, true, 0, false, 0, true},    // the very first level: the racer and the drag hint only
        {1, true, 0, true, 0, true},     // after the first level: a dot on the task button
        {2, true, 1, false, 0, true},    // from the second on: the task list opens by itself
        {2, false, 0, false, 1, false},  // the next visit offers the trial and waits for its answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("p = " + std::to_string(c.p) + (c.firstVisit ? ", first visit" : ", later visit"));
        tasks = 0;
        trials.clear();
        // The fake's counters are reset for each row, but the click log cannot be, so the number
        // so far is kept and only the increase is compared.
        const int taskClicks = Clicks("task");
        GameScene* scene = Home(c.p, c.firstVisit);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(tasks, c.tasks);
        // A task list that opens by itself is logged like a click on its button, so both numbers
        // are equal. The challenge panel differs: opened by the page, it logs no click.
        EXPECT_EQ(Clicks("task") - taskClicks, c.tasks);
        EXPECT_EQ(HasDot("taskBtn"), c.taskDot);
        EXPECT_EQ(int(trials.size()), c.trials);
        EXPECT_EQ(scene->mHost != nullptr, c.racer);
        // The flag must be set after the rows with p = 1 or 2. For p = 0 either value passes.
        EXPECT_TRUE(GameScene::sHasDisplayTaskPanel || c.p == 0);
        EXPECT_EQ(Hosts(), c.racer ? 1 : 0);
        if (!c.racer) {
            // A touch before the answer starts nothing.
            ASSERT_TRUE(TapNode("FullScreenEvent"));
            EXPECT_FALSE(scene->mIsGamePlaying);
        }
    }
}

TEST_F(HomePageTest, TheTaskButtonTakesItsDotAwayAndTheRaceStartTakesThePageAway) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameScene* scene = Home(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(HasDot("taskBtn"));
    Unscaled(1.0);
    ASSERT_TRUE(TapNode("taskBtn"));
    EXPECT_EQ(tasks, 1);
    EXPECT_FALSE(HasDot("taskBtn")) << "gone at once";
    // The faked task panel kept no close callback, so the page is brought back by hand before the
    // race starts.
    scene->home()->ShowBottomUI();

    engine::Node* shield = scene->FindNode("shieldBtn");
    // Checked before the race, because otherwise the handler list found empty at the end would
    // prove nothing.
    ASSERT_FALSE(shield->GetComponent<CustomButton>()->onClick.empty());
    scene->PlayGame();
    ASSERT_TRUE(scene->mIsGamePlaying);
    // The page lets go of the box at once, while the node itself is only looked for after one more
    // frame.
    EXPECT_EQ(scene->home()->mAirdropGiftbox, nullptr);
    Frames(1);
    EXPECT_EQ(scene->FindNode("GameSceneAirdropGiftbox"), nullptr);
    EXPECT_FALSE(Active("HomePage"));
    EXPECT_TRUE(shield->GetComponent<CustomButton>()->onClick.empty()) << "the page's handlers go with it";
}

TEST_F(HomePageTest, TheHomeCardLandsInMoreGameNodeFromTheSecondLevelOnButNotOverWaitingChallengeRewards) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    MoreGameManager* cards = MoreGameManager::Instance();
    ASSERT_NE(cards, nullptr);
    constexpr const char* kHome = "Moregame_home";
    struct Case {
        const char* name;
        int p;
        bool challengeRewards;
        bool card;
    };
    // Waiting challenge rewards stay for good once set: that case comes last.
    const Case cases[] = {
        {"the first level", 0, false, false},
        {"the second level", 1, false, true},
        {"a later level", 4, false, true},
        {"challenge rewards waiting", 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The group stays with the manager between rows, so it is added only when missing. Init
        // then gives it a fresh record for each row.
        MoreGameGroup* group = cards->GetGroup(kHome);
        if (!group) group = cards->AddGroup(kHome);
        ASSERT_NE(group, nullptr);
        group->Init(kHome, testsupport::AdRecordBuilder("http://127.0.0.1:9/media/", 31, 310));
        // The ad has to be ready in the rows that expect no card as well. Otherwise a missing card
        // could come from a missing ad and not from the page's own choice.
        ASSERT_TRUE(cards->IsNativeReady(kHome));
        if (c.challengeRewards) {
            ChallengeManager::instance()->SetCompletedLevelCount(1);
            ASSERT_EQ(ChallengeManager::instance()->state(), ChallengeManager::State::rewards);
        }
        GameScene* scene = Home(c.p, false);
        ASSERT_NE(scene, nullptr);
        MoreGameViewNative* card = MoreGameViewNative::Active();
        EXPECT_EQ(card != nullptr, c.card);
        if (card) {
            EXPECT_EQ(card->node()->parent(), scene->FindNode("MoreGameNode"));
            // Taken down before the next row, where Active() could otherwise still return the card
            // of this one.
            cards->HideNative();
        }
    }
}

TEST_F(HomePageTest, TheTrackingRewardComesFirstAndWaitingChallengeRewardsComeBeforeTheTrial) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    recommend = RecommendType::weapon;
    remote.values["attGiftpackEnable"] = "true";
    // Waiting challenge rewards, a later visit that would offer a trial, and the tracking pack offered.
    ChallengeManager::instance()->SetCompletedLevelCount(1);
    ASSERT_EQ(ChallengeManager::instance()->state(), ChallengeManager::State::rewards);
    // A display count of 1 together with tracking left at true makes the reward due: the pack was
    // shown before and tracking is now allowed.
    GameManager::SetAttGiftpackDisplayTimes(1);
    GameScene* scene = Home(3, false);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(RewardBoxes().size(), 1u);
    EXPECT_EQ(RewardBoxes()[0]->mRewardCount, 300);
    EXPECT_EQ(RewardBoxes()[0]->mRewardsTag, "adtrack");
    // One offer per visit: while the reward box is up neither the challenge nor the trial has been
    // asked for. The page is hidden, but the racer is already built, unlike with a trial, which
    // holds the racer back until it is answered.
    EXPECT_EQ(challenges, 0);
    EXPECT_TRUE(trials.empty());
    EXPECT_FALSE(Active("HomePage"));
    EXPECT_NE(scene->mHost, nullptr);
    // Read before the tap, since the gems and the flag must both have changed right after it,
    // without waiting for the box to close.
    const int gems = GameManager::gem();
    TapRewardBox();
    EXPECT_EQ(GameManager::gem(), gems + 300);
    EXPECT_TRUE(GameManager::attGiftpackRewardsGetted());
    // The box stays open for a second after the grant and the page returns only when it closes, so
    // 1.5 s is enough for both.
    Unscaled(1.5);
    EXPECT_TRUE(Active("HomePage"));
    EXPECT_EQ(Clicks("trackcollect"), 1);

    // Taken: the challenge's rewards come next, before any trial or card.
    scene = Home(3, false);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(RewardBoxes().empty());
    // The rewards were waiting all along; they come up now because the tracking reward is marked
    // as taken. The trial still has to wait for a further visit.
    EXPECT_EQ(challenges, 1);
    EXPECT_TRUE(trials.empty());
    EXPECT_NE(scene->mHost, nullptr);
    EXPECT_EQ(Clicks("challenge"), 0) << "opened by the page, not a click";
}

TEST_F(HomePageTest, TheTrialIsOfferedOncePerLevelNumberPerProcessAndPrefersTheRecommendedKind) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    ShopManager* shop = ShopManager::Instance();
    const auto& list = GameManager::config->TrialWeaponList;
    {
        recommend = RecommendType::weapon;
        // Read before Home, because making the offer can already move the index on.
        const int index = shop->trialWeaponIndex();
        ASSERT_NE(Home(4, false), nullptr);
        ASSERT_EQ(trials, std::vector<std::string>{"weapon"});
        // The cast doubles as the check that the lent item is a weapon, as it gives null for a
        // vehicle.
        auto* weapon = dynamic_cast<ShopDataWeapon*>(trial->shopData.get());
        ASSERT_NE(weapon, nullptr);
        // Which weapon is offered depends on the shop's data, so both outcomes are accepted but
        // tied together. A weapon from the configured list comes as a plain trial and moves the
        // index on by one; another one comes as trialAds and leaves the index alone.
        const bool configured = std::find(list.begin(), list.end(), weapon->template_) != list.end();
        EXPECT_EQ(trial->state, configured ? TrialPanel::State::trial : TrialPanel::State::trialAds);
        EXPECT_EQ(shop->trialWeaponIndex(), index + (configured ? 1 : 0));
        EXPECT_FALSE(Active("HomePage"));
        // The argument reads the other way round from what one may expect: true means that the
        // offer was declined, false that the item is lent. The vehicle case below passes false and
        // gets a racer on the lent vehicle.
        trial->onCallback(true);
        EXPECT_TRUE(Active("HomePage"));
        // Declined: own gear.
        GameScene* scene = GameScene::instance.get();
        ASSERT_NE(scene->mHost, nullptr);
        EXPECT_EQ(scene->mLastTrialShopData, nullptr);
        EXPECT_EQ(scene->mHost->player->weapon, shop->selectedWeapon()->template_);

        // The same level again in this process: no offer.
        trials.clear();
        ASSERT_NE(Home(4, false), nullptr);
        EXPECT_TRUE(trials.empty());
        EXPECT_NE(GameScene::instance->mHost, nullptr);
    }
    {
        recommend = RecommendType::motor;
        trials.clear();
        // One more finished level makes a new level number, so an offer is due again although the
        // one before was declined.
        ASSERT_NE(Home(5, false), nullptr);
        ASSERT_EQ(trials, std::vector<std::string>{"motor"});
        EXPECT_EQ(trial->state, TrialPanel::State::trialAds);
        auto* motor = dynamic_cast<ShopDataMotorcycle*>(trial->shopData.get());
        ASSERT_NE(motor, nullptr);
        trial->onCallback(false);
        GameScene* scene = GameScene::instance.get();
        ASSERT_NE(scene->mHost, nullptr);
        // The lend shows in two places that have to agree: the racer rides the lent vehicle, and
        // the strip shows it with only the vehicle marked as a trial.
        EXPECT_EQ(scene->mHost->template_, motor->template_);
        EXPECT_EQ(scene->home()->mGameAttributePanel->mShopDataMotorcycle, motor);
        EXPECT_TRUE(scene->home()->mGameAttributePanel->mIsMotorTrial);
        EXPECT_FALSE(scene->home()->mGameAttributePanel->mIsWeaponTrial);
        EXPECT_EQ(Hosts(), 1);
    }
    {
        // An empty recommendation offers nothing, and with no item to lend the racer rides own gear;
        // either way the level number counts as offered.
        recommend = RecommendType::empty;
        trials.clear();
        ASSERT_NE(Home(6, false), nullptr);
        EXPECT_TRUE(trials.empty());
        EXPECT_NE(GameScene::instance->mHost, nullptr);
    }
    {
        recommend = RecommendType::weapon;
        // With each weapon and vehicle marked as obtained there is nothing left to lend, although
        // the recommendation asks for a weapon.
        for (ShopDataWeapon* w : shop->weapons)
            w->getted = true;
        for (ShopDataMotorcycle* m : shop->motorcycles)
            m->getted = true;
        trials.clear();
        ASSERT_NE(Home(7, false), nullptr);
        EXPECT_TRUE(trials.empty());
        // 7 finished levels make level 8. The number is written down even though no offer was
        // made.
        EXPECT_EQ(GameScene::sLastShowTrialLevel, 8);
        ASSERT_NE(GameScene::instance->mHost, nullptr);
        EXPECT_EQ(GameScene::instance->mLastTrialShopData, nullptr);
    }
}

TEST_F(HomePageTest, ANewProcessOffersTheSameLevelsTrialAgain) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    recommend = RecommendType::motor;
    ASSERT_NE(Home(4, false), nullptr);
    ASSERT_EQ(trials.size(), 1u);
    trial->onCallback(true);
    // Only this one static is put back, in place of a full Relaunch. The list of trials is not
    // cleared in between, so the second offer brings it to 2.
    GameScene::sLastShowTrialLevel = -1;  // what a new process starts with
    ASSERT_NE(Home(4, false), nullptr);
    EXPECT_EQ(trials.size(), 2u);
}

TEST_F(HomePageTest, ARebuildLeavesOneRacerAndAStripUpgradeKeepsIt) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameScene* scene = Home(3);
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 3; ++i) {
        // A weak pointer turns null when its object is destroyed. Comparing raw addresses would
        // not do, since a new racer may be placed where the old one was.
        engine::Weak<MotorcycleHost> old(scene->mHost);
        scene->home()->ResetHostPlayer();
        EXPECT_EQ(old.get(), nullptr) << "the old racer is gone at once";
        ASSERT_NE(scene->mHost, nullptr);
        EXPECT_EQ(Hosts(), 1);
        EXPECT_EQ(scene->map()->host(), scene->mHost);
        // Each rebuild puts its own burst on the new racer, so it is looked up again on every
        // round; the one of the round before went with the old racer.
        engine::Node* burst = scene->mHost->node()->Find("Explode");
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->transform().localPosition(), engine::Vec3(0.2f, 1.f, -0.6f));
    }
    // 130 frames are about 2.17 s at 60 frames a second, just past the burst's 2 s.
    Frames(130);
    EXPECT_EQ(scene->mHost->node()->Find("Explode"), nullptr) << "gone after 2 s";

    ShopManager* shop = ShopManager::Instance();
    MotorcycleHost* host = scene->mHost;
    ShopDataWeapon* weapon = shop->weapons[1];
    // The first argument is a weapon, the second a vehicle, and null stands for the kind that was
    // not upgraded. The same racer object stays and the weapon is exchanged on it, whereas
    // ResetHostPlayer makes a new racer.
    scene->home()->OnAttributeLevelUpgrade(weapon, nullptr);
    EXPECT_EQ(scene->mHost, host);
    EXPECT_EQ(host->player->weapon, weapon->template_);
    EXPECT_NE(host->node()->Find("levelup"), nullptr);
    scene->home()->OnAttributeLevelUpgrade(nullptr, shop->selectedMotorcycle());
    EXPECT_EQ(scene->mHost, host);
    EXPECT_EQ(Hosts(), 1);
}

TEST_F(HomePageTest, TheRecommendedVehicleRebuildsTheRacerOnlyWhenObtained) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameScene* scene = Home(1);
    ASSERT_NE(scene, nullptr);
    ShopManager* shop = ShopManager::Instance();
    ShopDataMotorcycle* item = shop->motorcycles[2];
    ASSERT_FALSE(item->getted);
    MotorChangePanel::Callback close;
    auto fake = MotorChangePanel::factory.Scoped(
        [&](ShopDataMotorcycle*, engine::Node*, MotorChangePanel::Callback c) {
            close = std::move(c);
            return nullptr;
        });
    // The round without the item has to come first, because the other one marks the vehicle as
    // obtained and selects it, and that would still hold in a later round.
    for (bool obtained : {false, true}) {
        SCOPED_TRACE(obtained ? "obtained" : "not obtained");
        engine::Weak<MotorcycleHost> old(scene->mHost);
        scene->home()->mGameAttributePanel->onRecommendMotor(item);
        EXPECT_FALSE(Active("HomePage"));
        // Set while the change panel is open, as if obtained there. The page looks at it when
        // close() is called, so it must be set before.
        item->getted = obtained;
        close();
        EXPECT_TRUE(Active("HomePage"));
        // Each comparison is matched against obtained, so the same lines prove both rounds:
        // nothing changes without the item, while with it the racer, the shop's selection and the
        // strip all move to the new vehicle.
        EXPECT_EQ(old.get() == nullptr, obtained);
        EXPECT_EQ(shop->selectedMotorcycle() == item, obtained);
        EXPECT_EQ(scene->mHost->template_ == item->template_, obtained);
        EXPECT_EQ(scene->home()->mGameAttributePanel->mShopDataMotorcycle == item, obtained);
        EXPECT_EQ(Hosts(), 1);
    }
}

TEST_F(HomePageTest, TheGiftBoxOffersEachPackOncePerDayUpToItsMaximumPlusOneThenTheGems) {
    remote.values["attGiftpackEnable"] = "true";
    remote.values["qqGiftpackEnable"] = "true";
    ASSERT_NE(Reach("en_gp"), nullptr);
    // The tracking pack is meant for players who have not allowed tracking, so the answer must be
    // no here. It can only be set now that the application object exists.
    home->tracking = false;
    auto info = ContentInfoBox::factory.Scoped([this](int, const std::string& title, const std::string&,
                                                      const std::string&, ContentInfoBox::Callback feature,
                                                      ContentInfoBox::Callback close) {
        // The boxes are told apart by their title: the text of the one key is the tracking pack,
        // other titles count as the group pack.
        infoBoxes.push_back(title == GameManager::GetText("@30001") ? "att" : "qq");
        infoFeature = std::move(feature);
        infoClose = std::move(close);
        return nullptr;
    });
    auto gems = GemGetPanel::factory.Scoped(
        [this](engine::Node* parent, GemGetPanel::Callback close, const std::string& title, eAdsTag tag) {
            gemGifts.push_back({parent, title, tag});
            infoBoxes.push_back("gem");
            gemClose = std::move(close);
            return nullptr;
        });
    GameScene* scene = Home(2);
    ASSERT_NE(scene, nullptr);
    const int balance = GameManager::gem();
    // Four days of three taps, then a fifth: the packs are offered while their count is at most 3.
    const char* days[] = {"att qq gem", "att qq gem", "att qq gem", "att qq gem", "gem gem gem"};
    for (int day = 0; day < 5; ++day) {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        infoBoxes.clear();
        for (int tap = 0; tap < 3; ++tap) {
            scene->home()->OnClickAirdropGiftbox();
            EXPECT_FALSE(Active("HomePage"));
            EXPECT_FALSE(scene->home()->mAirdropGiftbox->node()->activeSelf());
            // The callback has to match the box that is open. The other one may still hold the
            // close of an earlier box.
            if (infoBoxes.back() == "gem")
                gemClose();
            else
                infoClose();
            EXPECT_TRUE(Active("HomePage"));
            EXPECT_TRUE(scene->home()->mAirdropGiftbox->node()->activeSelf());
        }
        std::string got;
        for (const std::string& b : infoBoxes)
            got += (got.empty() ? "" : " ") + b;
        EXPECT_EQ(got, days[day]);
        clock.NextDay();
    }
    EXPECT_EQ(GameManager::attGiftpackDisplayTimes(), 4);
    EXPECT_EQ(GameManager::qqGiftpackDisplayTimes(), 4);
    // Five days of three taps, counted whichever box they opened.
    EXPECT_EQ(Clicks("airdrop"), 15);
    ASSERT_FALSE(gemGifts.empty());
    EXPECT_EQ(gemGifts[0].parent, scene->FindNode("PopupLayer"));
    EXPECT_EQ(gemGifts[0].title, "@30009");
    EXPECT_EQ(gemGifts[0].tag, eAdsTag::reward_gem_airdrop);
    EXPECT_EQ(GameManager::gem(), balance) << "the packs grant nothing";
}

TEST_F(HomePageTest, TheTrackingPacksButtonOpensTheSettingsAndACopiedGroupPackIsNotOfferedAgain) {
    remote.values["attGiftpackEnable"] = "true";
    remote.values["qqGiftpackEnable"] = "true";
    ASSERT_NE(Reach("en_gp"), nullptr);
    home->tracking = false;
    auto info = ContentInfoBox::factory.Scoped([this](int, const std::string& title, const std::string&,
                                                      const std::string&, ContentInfoBox::Callback feature,
                                                      ContentInfoBox::Callback close) {
        infoBoxes.push_back(title == GameManager::GetText("@30001") ? "att" : "qq");
        infoFeature = std::move(feature);
        infoClose = std::move(close);
        return nullptr;
    });
    auto gems = GemGetPanel::factory.Scoped(
        [this](engine::Node*, GemGetPanel::Callback close, const std::string&, eAdsTag) {
            infoBoxes.push_back("gem");
            gemClose = std::move(close);
            return nullptr;
        });
    GameScene* scene = Home(2);
    ASSERT_NE(scene, nullptr);
    scene->home()->OnClickAirdropGiftbox();
    ASSERT_EQ(infoBoxes.back(), "att");
    // Going to the settings does not close the box. The test closes it afterwards with its own
    // callback, and the reward is not given here.
    infoFeature();
    EXPECT_EQ(home->settingsOpened, 1);
    EXPECT_EQ(Clicks("trackset"), 1);
    EXPECT_EQ(GameManager::attGiftpackRewardsGetted(), false) << "granted on a later home page";
    infoClose();
    scene->home()->OnClickAirdropGiftbox();
    ASSERT_EQ(infoBoxes.back(), "qq");
    infoFeature();
    infoClose();
    EXPECT_TRUE(GameManager::qqGiftpackQQGroupNumberHasCopied());
    // The tracking pack may still come first on a new day, since tracking stays off. The second
    // tap then shows that the copied group pack is passed over and the gems follow directly, also
    // after a change of day.
    for (int day = 0; day < 2; ++day) {
        clock.NextDay();
        infoBoxes.clear();
        scene->home()->OnClickAirdropGiftbox();
        if (infoBoxes.back() == "att")
            infoClose();
        else
            gemClose();
        scene->home()->OnClickAirdropGiftbox();
        EXPECT_EQ(infoBoxes.back(), "gem");
        gemClose();
    }
    // The one showing on the first day. Had the pack been offered again, the count would be
    // higher.
    EXPECT_EQ(GameManager::qqGiftpackDisplayTimes(), 1);
}

TEST_F(HomePageTest, TheGiftBoxWaitsOutTheIntervalSinceStartUpAndATapSendsItBackUp) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    auto realtime = [&] { return engine->time().realtimeSinceStartup(); };
    auto gems = GemGetPanel::factory.Scoped(
        [this](engine::Node*, GemGetPanel::Callback close, const std::string&, eAdsTag) {
            infoBoxes.push_back("gem");
            gemClose = std::move(close);
            return nullptr;
        });
    struct Case {
        double at;  // real seconds since start-up when the page comes up
        float delay;
    };
    // The first page at 30 s waits out the rest of the first 120 s; one after 10 minutes drops at once.
    const Case cases[] = {{30.0, 90.f}, {600.0, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // Real time passes (a long frame: the scaled clock takes at most its cap of it).
        engine->Step(c.at - realtime() - 0.5);
        GameScene* scene = Home(0);
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->home()->mAirdropGiftbox, nullptr);
        EXPECT_NEAR(scene->home()->mAirdropGiftbox->delay(), c.delay, 1.f);
        EXPECT_EQ(scene->home()->mAirdropGiftbox->node()->transform().localPosition().y, 1000.f);
    }
    GameScene* scene = GameScene::instance.get();
    GameSceneAirdropGiftbox* box = scene->home()->mAirdropGiftbox;
    // Runs until the box is down, but for 400 steps at most. At 1/3 s each that is about 133 s,
    // more than the 126 s a full wait and fall take, and a box that does not land makes the test
    // fail instead of running forever.
    auto land = [&] {
        for (int i = 0; i < 400 && !box->landed(); ++i)
            engine->Step(1.0 / 3.0);
    };
    land();
    ASSERT_TRUE(box->landed());
    // Just over the upgrade strip of the window's canvas, 1280 tall.
    EXPECT_EQ(box->node()->transform().localPosition(),
              engine::Vec3(0.f, GameSceneAirdropGiftbox::kLandAboveBottom - 640.f, 0.f));
    EXPECT_FALSE(box->ccgiftTop->activeSelf());
    Frames(2);
    ASSERT_TRUE(TapNode("GameSceneAirdropGiftbox"));
    EXPECT_EQ(infoBoxes, std::vector<std::string>{"gem"}) << "one hand-over per tap";
    EXPECT_FALSE(box->landed());
    EXPECT_TRUE(box->ccgiftTop->activeSelf());
    EXPECT_EQ(box->node()->transform().localPosition().y, 1000.f);
    // After a tap the full interval starts afresh. The time since start-up, already past 600 s,
    // does not shorten it this time.
    EXPECT_NEAR(box->delay(), 120.f, 0.1f);
    gemClose();
    const double tapped = realtime();
    land();
    EXPECT_NEAR(realtime() - tapped, 126.0, 1.0) << "120 s above, then the 6 s fall";
}

TEST_F(HomePageTest, TheSigninDotShowsWhileADayCanBeTakenAndNeverAfterTheLastDay) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    // A later visit without a trial: the page stays up with nothing over it.
    recommend = RecommendType::empty;
    // Taken from the table, so the rows for the last day follow its length when days are added.
    const int rows = int(SigninTemplate::Dic().size());
    ASSERT_GT(rows, 0);
    struct Case {
        int taken;
        bool due;
        bool dot;
    };
    // With rows - 1 days taken the last one is still open and the dot shows. With all of them
    // taken there is nothing left, so the dot stays away although the time is due.
    const Case cases[] = {{0, true, true}, {3, false, false}, {rows - 1, true, true}, {rows, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("taken " + std::to_string(c.taken) + (c.due ? ", due" : ", not due"));
        GameManager::sSigninTimes = c.taken;
        // 0 lies in the past and makes the day due; an hour from now makes it not due. The test's
        // clock does not move, so the hour does not run down.
        GameManager::sNextSigninTime = c.due ? 0 : GameManager::nowTime() + 3600;
        ASSERT_NE(Home(2, false), nullptr);
        Frames(2);
        EXPECT_EQ(HasDot("signinBtn") &&
                      GameScene::instance->FindNode("signinBtn")->Find("HomeDotHint")->activeSelf(),
                  c.dot);
    }
    // The day comes round while the page is up: the dot follows within a second.
    GameManager::sSigninTimes = 1;
    GameManager::sNextSigninTime = GameManager::nowTime() + 3600;
    ASSERT_NE(Home(2, false), nullptr);
    Frames(2);
    engine::Node* dot = GameScene::instance->FindNode("signinBtn")->Find("HomeDotHint");
    ASSERT_NE(dot, nullptr);
    EXPECT_FALSE(dot->activeSelf());
    GameManager::sNextSigninTime = 0;
    // 70 frames are about 1.17 s at 60 frames a second, enough for a check made once a second.
    Frames(70);
    EXPECT_TRUE(dot->activeSelf());
}

TEST_F(HomePageTest, TheFanPageRewardComesOnceOnTheReturn) {
    remote.values["facebookFansEnable"] = "true";
    remote.values["facebookFansUrl"] = "https://example.org/fans";
    ASSERT_NE(Reach("en_gp"), nullptr);
    std::vector<std::string> opened;
    // Stands in for the device's browser: it records the address and reports success.
    engine::Device::Of(*engine)->SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_NE(Home(0), nullptr);
    ASSERT_TRUE(Active("facebookBtn"));
    ASSERT_TRUE(TapNode("facebookBtn"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/fans"});
    EXPECT_FALSE(Active("facebookBtn"));
    EXPECT_EQ(Clicks("homefb"), 1);
    // The player leaves and comes back, and the return is reported twice. The second report must
    // not open a second box, so exactly one is expected.
    engine->SendFocus(false);
    engine->SendFocus(true);
    engine->SendFocus(true);
    Frames(2);
    ASSERT_EQ(RewardBoxes().size(), 1u);
    EXPECT_EQ(RewardBoxes()[0]->mRewardsTag, "fb");
    const int gems = GameManager::gem();
    TapRewardBox();
    EXPECT_EQ(GameManager::gem(), gems + 300);
    Unscaled(1.5);
    EXPECT_EQ(Clicks("fbcollect"), 1);
    // Another return after the reward was taken, now without a visit before it, gives nothing.
    engine->SendFocus(true);
    Frames(2);
    EXPECT_TRUE(RewardBoxes().empty());
    // Reads the balance from the file anew, which shows that it was saved and not only held in
    // memory.
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("gem"), gems + 300);
}

TEST_F(HomePageTest, AFanPageAddressThatIsNotAWebAddressOpensNothingAndLeavesNoRewardWaiting) {
    remote.values["facebookFansEnable"] = "true";
    ASSERT_NE(Reach("en_gp"), nullptr);
    int opened = 0;
    // The comma counts the call and still answers true. An address let through would thus look
    // opened to the game and show up in the count at the end.
    engine::Device::Of(*engine)->SetUrlOpener([&](const std::string&) { return ++opened, true; });
    // None of these begins as a web address, not even the last, which only contains one further
    // on.
    for (const char* url :
         {"javascript:alert(1)", "file:///etc/passwd", "", "market://details?id=x", "-o https://x"}) {
        SCOPED_TRACE(url);
        remote.values["facebookFansUrl"] = url;
        ASSERT_NE(Home(0), nullptr);
        ASSERT_TRUE(TapNode("facebookBtn"));
        // With a proper address the button goes away on the tap. Here it stays, no visit is noted,
        // and coming back to the game brings no box.
        EXPECT_TRUE(Active("facebookBtn"));
        EXPECT_FALSE(GameManager::justClickFacebookFansUrl);
        engine->SendFocus(true);
        Frames(2);
        EXPECT_TRUE(RewardBoxes().empty());
    }
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(GameManager::facebookFansRewardGetted());
}

TEST_F(HomePageTest, QuittingWithTheFanPageBoxOpenKeepsTheRewardForALaterVisit) {
    remote.values["facebookFansEnable"] = "true";
    remote.values["facebookFansUrl"] = "https://example.org/fans";
    ASSERT_NE(Reach("en_gp"), nullptr);
    engine::Device::Of(*engine)->SetUrlOpener([](const std::string&) { return true; });
    ASSERT_NE(Home(0), nullptr);
    const int gems = GameManager::gem();
    ASSERT_TRUE(TapNode("facebookBtn"));
    engine->SendFocus(true);
    Frames(2);
    // The box is open but has not been tapped, which is the state in which the game is quit.
    ASSERT_EQ(RewardBoxes().size(), 1u);

    ASSERT_NE(Relaunch(), nullptr);
    // The reward counts as taken when the box is tapped, not when it is shown, so after the quit
    // neither the flag nor the gems have changed.
    EXPECT_FALSE(GameManager::facebookFansRewardGetted());
    EXPECT_EQ(GameManager::gem(), gems);
    EXPECT_TRUE(Active("facebookBtn")) << "the visit can be made again";
    // The opener belonged to the engine that was shut down, so the new one needs it again.
    engine::Device::Of(*engine)->SetUrlOpener([](const std::string&) { return true; });
    ASSERT_TRUE(TapNode("facebookBtn"));
    engine->SendFocus(true);
    Frames(2);
    ASSERT_EQ(RewardBoxes().size(), 1u);
    TapRewardBox();
    EXPECT_EQ(GameManager::gem(), gems + 300);
    EXPECT_TRUE(GameManager::facebookFansRewardGetted());
}

TEST_F(HomePageTest, QuittingRightAfterTheTrackingRewardWasTakenDoesNotGrantItAgain) {
    remote.values["attGiftpackEnable"] = "true";
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameManager::SetAttGiftpackDisplayTimes(1);
    ASSERT_NE(Home(0), nullptr);
    ASSERT_EQ(RewardBoxes().size(), 1u);
    const int gems = GameManager::gem();
    TapRewardBox();
    ASSERT_EQ(GameManager::gem(), gems + 300);
    // The quit below falls into the time between the grant and the closing of the box, so what the
    // tap changed must already be saved by then.
    ASSERT_FALSE(RewardBoxes().empty()) << "the box closes a second after the grant";

    ASSERT_NE(Relaunch(), nullptr);
    EXPECT_TRUE(GameManager::attGiftpackRewardsGetted());
    // The start-up leads to the home page again with the same display count and tracking still
    // allowed. Only the saved flag keeps the box away.
    EXPECT_TRUE(RewardBoxes().empty());
    EXPECT_EQ(GameManager::gem(), gems + 300);
}

TEST_F(HomePageTest, ABoughtShieldStaysWithTheRacerOfThePage) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    recommend = RecommendType::weapon;
    // The shield is paid for with a rewarded ad, and this makes the ad answer yes.
    bridge->rewardedAnswer = AdAnswer::yes;
    auto signin = SigninPanel::factory.Scoped(
        [this](engine::Node*, SigninPanel::Callback, SigninPanel::BoolCallback changed) {
            signinChanged = std::move(changed);
            return nullptr;
        });

    // Bought for the racer on the line, then gear granted by the sign-in: the new racer has it.
    GameScene* scene = Home(0);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(Active("shieldBtn"));
    ASSERT_TRUE(TapNode("shieldBtn"));
    EXPECT_FALSE(Active("shieldBtn"));
    ASSERT_TRUE(scene->mHost->hasShield());
    scene->home()->OnClickSignin();
    ASSERT_TRUE(signinChanged);
    engine::Weak<MotorcycleHost> old(scene->mHost);
    // The sign-in reports a change of gear and the racer is built anew. The shield belonged to the
    // old one and has to be carried over.
    signinChanged(false);
    EXPECT_EQ(old.get(), nullptr);
    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_TRUE(scene->mHost->hasShield());

    // Bought while the trial offer waits and no racer exists: the racer built on the answer has it.
    scene = Home(2, false);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->mHost, nullptr);
    scene->home()->OnClickShield();
    // Without a racer the shield is held by the scene. The racer built on the trial's answer takes
    // it, and the mark is cleared so that it is not handed out again.
    EXPECT_TRUE(scene->shieldPending());
    trial->onCallback(false);
    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_TRUE(scene->mHost->hasShield());
    EXPECT_FALSE(scene->shieldPending());
}

TEST_F(HomePageTest, GearGrantedDuringATrialKeepsTheLentItemInUseAndOnTheStrip) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    recommend = RecommendType::weapon;
    auto signin = SigninPanel::factory.Scoped(
        [this](engine::Node*, SigninPanel::Callback, SigninPanel::BoolCallback changed) {
            signinChanged = std::move(changed);
            return nullptr;
        });
    GameScene* scene = Home(3, false);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(trials, std::vector<std::string>{"weapon"});
    // A static cast is enough, since trials has just confirmed that the offer was a weapon.
    auto* lent = static_cast<ShopDataWeapon*>(trial->shopData.get());
    trial->onCallback(false);
    ASSERT_NE(scene->mHost, nullptr);
    ASSERT_EQ(scene->mHost->player->weapon, lent->template_);

    // The day's reward is another weapon, obtained and selected by the sign-in.
    ShopManager* shop = ShopManager::Instance();
    ShopDataWeapon* granted = nullptr;
    // Must be neither the lent weapon nor the selected one, or the checks below could not tell the
    // three apart. If several fit, the last one is taken.
    for (ShopDataWeapon* w : shop->weapons)
        if (w != lent && w != shop->selectedWeapon()) granted = w;
    ASSERT_NE(granted, nullptr);
    scene->home()->OnClickSignin();
    // Obtained, selected, then reported: the page looks at the shop when the callback runs, so
    // both changes have to be made before it.
    granted->Get("signin");
    shop->SetSelectedWeapon(granted);
    signinChanged(true);

    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_EQ(scene->mHost->player->weapon, lent->template_) << "the lend lasts this race";
    GameAttributePanel* strip = scene->home()->mGameAttributePanel;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->mShopDataWeapon, lent);
    EXPECT_TRUE(strip->mIsWeaponTrial) << "never an owned weapon that is not in use";
    EXPECT_EQ(strip->mShopDataMotorcycle, shop->selectedMotorcycle());
    EXPECT_FALSE(strip->mIsMotorTrial);
    // Lending does not touch the shop's selection. The racer has the lent weapon for now, while
    // the new weapon is already the selected one.
    EXPECT_EQ(shop->selectedWeapon(), granted) << "the next races ride the new weapon";
}

TEST_F(HomePageTest, TheGaragesPreselectWhatCanBeBoughtOnTheFirstVisitOfADay) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameManager::SetGem(5000);
    ASSERT_NE(Home(10), nullptr);  // far enough for items on sale
    ShopManager* shop = ShopManager::Instance();
    ASSERT_NE(shop->purchasableMotorcycle(), nullptr);
    ASSERT_NE(shop->purchasableWeapon(), nullptr);
    // The last items serve as marks of an earlier selection. If a garage keeps its selection, they
    // are still there after the click.
    ShopDataMotorcycle* lastMotor = shop->motorcycles.back();
    ShopDataWeapon* lastWeapon = shop->weapons.back();
    struct Case {
        bool visitedToday;
        bool weapon;
    };
    for (const Case& c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.weapon ? "weapon" : "vehicle") +
                     (c.visitedToday ? ", visited today" : ", first visit today"));
        // The click of the round before headed for another scene, so the page is entered again
        // each time.
        ASSERT_NE(Home(10), nullptr);
        const int today = GameManager::nowDay();
        // The store keeps the day number of the last visit. Today's number means already visited;
        // the one before makes this the first visit of the day, and then the purchasable item
        // replaces the selection.
        GameManager::store().SetInt(MotorcycleScene::kLastEnterDaysKey, c.visitedToday ? today : today - 1);
        GameManager::store().SetInt(WeaponScene::kLastEnterDaysKey, c.visitedToday ? today : today - 1);
        MotorcycleScene::selected = lastMotor;
        WeaponScene::selected = lastWeapon;
        const int clicks = Clicks(c.weapon ? "weapon" : "motor");
        if (c.weapon)
            GameScene::instance->home()->OnClickWeapon();
        else
            GameScene::instance->home()->OnClickMotor();
        EXPECT_EQ(Clicks(c.weapon ? "weapon" : "motor"), clicks + 1);
        if (c.weapon) {
            EXPECT_EQ(LoadingScene::NextScene, "WeaponScene");
            EXPECT_EQ(WeaponScene::selected, c.visitedToday ? lastWeapon : shop->purchasableWeapon());
        } else {
            EXPECT_EQ(LoadingScene::NextScene, "MotorcycleScene");
            EXPECT_EQ(MotorcycleScene::selected, c.visitedToday ? lastMotor : shop->purchasableMotorcycle());
        }
        // Clears the pending change of scene, so the next round starts without it.
        LoadingScene::ResetForTests();
    }
    // Both selections are static and would otherwise stay set for the tests that follow.
    MotorcycleScene::selected = nullptr;
    WeaponScene::selected = nullptr;
}

TEST_F(HomePageTest, ThePopupsHideThePageAndTheirCloseBringsItBack) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    SettingPanel::Callback settingClose;
    NewyearPanel::Callback newyearClose;
    auto setting = SettingPanel::factory.Scoped([&](engine::Node* parent, SettingPanel::Callback close) {
        EXPECT_EQ(parent, GameScene::instance->FindNode("PopupLayer"));
        settingClose = std::move(close);
        return nullptr;
    });
    auto newyear = NewyearPanel::factory.Scoped([&](engine::Node*, NewyearPanel::Callback close) {
        newyearClose = std::move(close);
        return nullptr;
    });
    // The challenge and New-Year guides pending after the upgrade guide: both buttons carry a finger.
    GameManager::SetGuideFirstUpgrade(false);
    GameManager::SetGuideFirstClickChallenge(true);
    GameManager::SetGuideFirstClickNewyearBeast(true);
    GameScene* scene = Home(10, false);
    ASSERT_NE(scene, nullptr);
    // Passes when the page is up or when a trial hides it. Whether there is an offer depends on
    // the level's own recommendation, which this test leaves alone, so a trial is declined if it
    // came.
    ASSERT_FALSE(trials.empty() && !Active("HomePage"));
    if (trial) trial->onCallback(true);
    ASSERT_TRUE(Active("HomePage"));
    ASSERT_NE(scene->home()->mChallengeFingerHint, nullptr);
    EXPECT_EQ(scene->home()->mNewyearBeastFingerHint, nullptr) << "the challenge guide comes first";
    // In from the side, its tip on the icon's upper left, clear of the caption under the icon.
    {
        engine::Node* hand = scene->home()->mChallengeFingerHint;
        EXPECT_EQ(hand->GetComponent<engine::RectTransform>()->anchoredPosition(), engine::Vec2(-20.f, 12.f));
        EXPECT_EQ(hand->transform().localScale(), engine::Vec3(0.8f));
        // Euler angles may come back as 252 or as -108 for the same turn. The remainder by 360
        // brings both to -108, as 252 - 360 = -108.
        EXPECT_NEAR(std::remainder(hand->transform().localEulerAngles().z, 360.f), -108.f, 0.01f);
    }
    TokenBox* bar = TokenBox::instance.get();
    ASSERT_NE(bar, nullptr);

    struct Case {
        const char* button;
        bool barHidden;
        std::function<void()> close;
    };
    // The closes are wrapped in lambdas because settingClose and newyearClose are still empty
    // here; they are filled when the tap opens the panel. The faked challenge panel keeps no
    // callback, so its row calls ShowBottomUI.
    const Case cases[] = {
        {"setting", true, [&] { settingClose(); }},
        {"challengeBtn", false, [&] { GameScene::instance->home()->ShowBottomUI(); }},
        {"newyearBtn", true, [&] { newyearClose(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Unscaled(1.0);
        ASSERT_TRUE(TapNode(c.button));
        EXPECT_FALSE(Active("HomePage"));
        EXPECT_FALSE(scene->home()->mAirdropGiftbox->node()->activeSelf());
        // Gives the token bar time to fade. It goes away for the settings and the New-Year event
        // but stays up over the challenge, so its alpha is compared with the row.
        Unscaled(0.3);
        EXPECT_EQ(bar->ccTokenBox_CanvasGroup->alpha() < 0.01f, c.barHidden);
        c.close();
        EXPECT_TRUE(Active("HomePage"));
        EXPECT_TRUE(scene->home()->mAirdropGiftbox->node()->activeSelf());
    }
    // The first opening used up the guide: the finger is gone and the saved mark is off.
    EXPECT_EQ(challenges, 1);
    EXPECT_EQ(scene->home()->mChallengeFingerHint, nullptr);
    EXPECT_FALSE(GameManager::guideFirstClickChallenge());
    EXPECT_EQ(Clicks("challenge"), 1);
    EXPECT_EQ(Clicks("newyear"), 1);

    // Registered again (as a second set-up would): one handler per button still.
    scene->home()->RegistHomePageButtonEvent();
    Unscaled(1.0);
    ASSERT_TRUE(TapNode("challengeBtn"));
    // One more than before, not two: registering again replaced the handler and did not add a
    // second one. The click count shows the same.
    EXPECT_EQ(challenges, 2);
    EXPECT_EQ(Clicks("challenge"), 2);
    scene->home()->ShowBottomUI();

    // The arcade card's button goes to the native side, once.
    scene->home()->OnClickArvelEnter();
    EXPECT_EQ(home->nativeCalls, std::vector<std::string>{"JumpLeisureSubject"});
}

}  // namespace
}  // namespace racetest
