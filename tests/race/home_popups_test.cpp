// The home page's sign-in popup and gift-pack box, opened as the home page's buttons will open them
// (GameSceneHome::OnClickSignin, GameSceneHome::ShowQQGiftpack), tapped through the UI input, on a local
// clock the test sets, with balances and the sign-in count read back from the store after the run.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application_platform.h"
#include "data/state/game_manager.h"
#include "data/state/local_clock.h"
#include "data/state/shop_manager.h"
#include "data/state/time_base.h"
#include "data/tables/signin_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/services/device.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/text.h"
#include "features/content_info_box.h"
#include "features/signin_panel.h"
#include "race/game_scene.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "ui/tips.h"
#include "ui/zp_utils.h"

using testsupport::AdAnswer;

namespace racetest {
namespace {

// Time stands still here until a test moves it. Frames may pass while NowTicks gives the same
// tick, so a countdown reads the same however long the frames take.
class TestClock : public LocalClock {
public:
    int64_t ticks = time_base::TicksOf(2026, 6, 10, 12, 0, 0);
    int64_t NowTicks() const override { return ticks; }
    // The date is fixed, so this also takes back earlier NextDay calls. To reach midnight of the
    // 11th, call Set(0, 0, 0) first and NextDay after it.
    void Set(int h, int m, int s) { ticks = time_base::TicksOf(2026, 6, 10, h, m, s); }
    void NextDay() { ticks += time_base::kTicksPerDay; }
};

// The application's remote values, but for the advert's multiplier when the test sets one.
class Remote : public ApplicationPlatform {
public:
    // An empty optional leaves the application's own value in force. Zero counts as set and is
    // handed on as 0, which is how the below-one case is made.
    std::optional<int> multiple;
    int GetRemoteInt(std::string_view key, int d) const override {
        if (multiple && key == "signinGetfreeMultiple") return *multiple;
        return ApplicationPlatform::GetRemoteInt(key, d);
    }
};

// Makes a calendar row with the given rewards. Panels take the rows as plain pointers, so the
// static vector owns them until the program ends. Each row is its own allocation and its address
// holds when the vector grows. The key takes the row's index, as in "fixture0".
SigninTemplate* Day(int coins, int gems) {
    static std::vector<std::unique_ptr<SigninTemplate>> rows;
    auto row = std::make_unique<SigninTemplate>();
    row->key = "fixture" + std::to_string(rows.size());
    row->icon = "signin_coin_1";
    row->coinRewardCount = coins;
    row->gemRewardCount = gems;
    rows.push_back(std::move(row));
    return rows.back().get();
}

class HomePopupsTest : public PanelSceneTest {
protected:
    TestClock clock;
    Remote remote;
    void SetUp() override {
        PanelSceneTest::SetUp();
        // The services are handed over as addresses of this fixture's members, so a test can
        // change the clock or the multiplier afterwards and the game sees it at its next read.
        GameManager::SetServices({nullptr, &clock, nullptr, &remote, nullptr, nullptr});
    }
    // Brackets around each slot's title keep blank slots countable: a page with two days left
    // reads "[Day 6][Day 7][][][]".
    std::string Titles(SigninPanel* p) const {
        std::string out;
        for (engine::Node* slot : p->mItems)
            out += "[" + TextOf(slot, "title") + "]";
        return out;
    }
    // Today's row is s; collected yesterday when collectable, today when not.
    void SigninState(int s, bool collectable) {
        // The count is set before the clock moves, because setting it marks the day as collected
        // at the clock's present time. Moving the clock first would leave the row waiting. The
        // added day stays, so several calls in one test walk through the calendar.
        GameManager::SetSigninTimes(s);
        if (collectable) clock.NextDay();
    }
    // Goes through the home page's own click handler, then steps 30 frames, half a second of game
    // time. The result is null when no panel is open, so callers check it before use.
    SigninPanel* OpenSignin() {
        GameScene::instance->home()->OnClickSignin();
        Frames(30);
        return Opened<SigninPanel>();
    }
    engine::Node* Named(engine::Node* root, const char* name) const {
        return ZPUtils::FindSceneNodeByNameInAllChildren(root, name);
    }
    // A missing node or a node without a Text gives "(none)", while an existing but blank label
    // gives "". An expected empty text therefore can't pass because a label was lost.
    std::string TextOf(engine::Node* root, const char* name) const {
        engine::Node* n = Named(root, name);
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "(none)";
    }
    // Asks for the state in the hierarchy, so a node under a hidden parent counts as hidden. A
    // missing node does too.
    bool Visible(engine::Node* root, const char* name) const {
        engine::Node* n = Named(root, name);
        return n && n->activeInHierarchy();
    }
    // "get getfree" etc.: which of the four state groups show.
    std::string State(SigninPanel* p) const {
        // The names are tried in a fixed order and joined by single spaces, so the result can be
        // compared as one string. With no group showing it is empty.
        std::string out;
        for (const char* name : {"get", "getfree", "remainingTime", "completed"})
            if (Visible(p->node(), name)) out += (out.empty() ? "" : " ") + std::string(name);
        return out;
    }
    // One character for each slot, left to right: "xxx.." means the first three days of the page
    // are stamped as collected.
    std::string Stamps(SigninPanel* p) const {
        std::string out;
        for (engine::Node* slot : p->mItems)
            out += Visible(slot, "getted") ? "x" : ".";
        return out;
    }
};

TEST_F(HomePopupsTest, ThePageTheCurrentSlotTheStampsAndTheStateFollowTheCount) {
    struct Case {
        int s;
        bool collectable;
        const char* firstDay;
        const char* stamps;
        const char* state;
    };
    // The page turns at a count of 5: that case starts at Day 6 with no stamps, although it is
    // still waiting. At 9 the last row can be collected but has no advert offer, so "get" stands
    // alone. At 10 there is no next row, yet the last page stays with all five stamps.
    const Case cases[] = {
        {0, true, "Day 1", ".....", "get getfree"},    {3, true, "Day 1", "xxx..", "get getfree"},
        {5, false, "Day 6", ".....", "remainingTime"}, {9, true, "Day 6", "xxxx.", "get"},
        {10, false, "Day 6", "xxxxx", "completed"},
    };
    ASSERT_NE(Reach("en_gp"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("s = " + std::to_string(c.s));
        SigninState(c.s, c.collectable);
        SigninPanel* panel = OpenSignin();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->mSigninTemplates.size(), 10u);
        EXPECT_EQ(TextOf(panel->mItems[0], "title"), c.firstDay);
        EXPECT_EQ(Stamps(panel), c.stamps);
        EXPECT_EQ(State(panel), c.state);
        // The panel is closed and two frames are stepped before the next case, so that Opened
        // finds the new panel and not this one.
        panel->Close();
        Frames(2);
    }
    // Reads the count from a reopened store, not from memory. The last case set it to 10.
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("__signin__times__"), 10);
}

// Runs without the scene fixture: a null parent is the whole case. Creation must give null, still
// call the close callback so that a waiting caller goes on, and log an error. The reward and
// feature callbacks fail the test if they run.
TEST(HomePopups, WithNowhereToOpenBothCloseAtOnceAndSaySo) {
    engine::LogCapture log;
    int closed = 0;
    EXPECT_EQ(SigninPanel::Create(
                  nullptr, [&] { ++closed; }, [](bool) { FAIL() << "no item"; }),
              nullptr);
    EXPECT_EQ(ContentInfoBox::Create(
                  5, "t", "d", "f", [] { FAIL() << "no feature"; }, [&] { ++closed; }),
              nullptr);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

// The arguments are the count and the number of rows. Rounding the count down to a multiple of 5
// gives 5 for a count of 7, but 10 for a full calendar of 10, which is past its end. The last page
// must stay there, so 5 is expected.
TEST_F(HomePopupsTest, PageStartStaysInsideTheCalendar) {
    // An empty calendar and one not in whole pages.
    EXPECT_EQ(SigninPanel::PageStart(0, 0), 0);
    // Seven rows make one full page and one of two days, which starts at row 5 whether none or
    // both of its days are collected.
    EXPECT_EQ(SigninPanel::PageStart(7, 7), 5);
    EXPECT_EQ(SigninPanel::PageStart(5, 7), 5);
    EXPECT_EQ(SigninPanel::PageStart(10, 10), 5);
}

class CoinDay : public HomePopupsTest, public ::testing::WithParamInterface<bool> {};

// The first day is worth 200 coins. The free button pays 200 and the advert button 200 x 3 = 600.
// Either way the count goes up by one and the panel closes itself.
TEST_P(CoinDay, TheAdvertPaysThreeTimesTheCoinsAndTheFreeCollectOnce) {
    const bool advert = GetParam();
    ASSERT_NE(Reach("en_gp"), nullptr);
    bridge->rewardedAnswer = AdAnswer::yes;
    const int before = GameManager::coin();
    SigninPanel* panel = OpenSignin();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(TextOf(panel->node(), "getfreeCount"), "600");
    EXPECT_EQ(TextOf(panel->node(), "multiple"), "x3");
    TapPanel(advert ? "getfree" : "get");
    Frames(2);
    EXPECT_EQ(Opened<SigninPanel>(), nullptr);
    const auto activity = bridge->Events("gt_activity");
    ASSERT_EQ(activity.size(), 1u);
    // The event carries the day's base reward, 200, in both cases. The multiplier goes separately
    // in "ext", so the 600 coins paid don't appear as such.
    EXPECT_EQ(activity[0]->Param("reward_num"), "200");
    EXPECT_EQ(activity[0]->Param("ext"), advert ? "3" : "1");
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt("__signin__times__"), 1);
    EXPECT_EQ(store->GetInt("coin"), before + (advert ? 600 : 200));
}
INSTANTIATE_TEST_SUITE_P(Collect, CoinDay, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "advert" : "free");
});

// After an unsuccessful advert the same panel must stay open with both buttons and an unchanged
// count, so the player can still collect. The second half then collects twice on that panel.
TEST_F(HomePopupsTest, AFailedAdvertChangesNothingAndTwoGetsPayOneDay) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    bridge->rewardedAnswer = AdAnswer::no;
    const int before = GameManager::coin();
    SigninPanel* panel = OpenSignin();
    ASSERT_NE(panel, nullptr);
    TapPanel("getfree");
    Frames(2);
    ASSERT_EQ(Opened<SigninPanel>(), panel);
    EXPECT_EQ(State(panel), "get getfree");
    EXPECT_EQ(GameManager::signinTimes(), 0);
    // Both taps land before the panel is gone.
    panel->OnClickGet();
    panel->OnClickGet();
    Frames(2);
    EXPECT_EQ(GameManager::coin() - before, 200);
    EXPECT_EQ(GameManager::signinTimes(), 1);
}

TEST_F(HomePopupsTest, TheGetTapIsOffWhileTheAdvertRuns) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    // The held answer keeps the advert running until AnswerReward is called, which leaves time to
    // tap the other buttons in between.
    bridge->rewardedAnswer = AdAnswer::held;
    const int before = GameManager::coin();
    SigninPanel* panel = OpenSignin();
    ASSERT_NE(panel, nullptr);
    TapPanel("getfree");
    TapPanel("get");
    TapPanel("close");
    EXPECT_EQ(GameManager::signinTimes(), 0);
    ASSERT_TRUE(bridge->AnswerReward(true));
    Frames(2);
    // Only the advert's 200 x 3 = 600 arrives. If the free tap had counted as well, the gain would
    // be 800 and the count 2.
    EXPECT_EQ(GameManager::coin() - before, 600);
    EXPECT_EQ(GameManager::signinTimes(), 1);
}

TEST_F(HomePopupsTest, TheCountdownReachesMidnightAndTheDayBecomesCollectable) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    // The first day is collected at 23:59:50, so the next can be collected from midnight. Opening
    // the panel at 23:59:58 leaves two seconds to show.
    clock.Set(23, 59, 50);
    GameManager::SetSigninTimes(1);
    clock.Set(23, 59, 58);
    SigninPanel* panel = OpenSignin();
    ASSERT_NE(panel, nullptr);
    // OpenSignin stepped half a second; the first step ran at once.
    EXPECT_EQ(TextOf(panel->node(), "remainingTimeCount"), "00:00:02");
    clock.Set(23, 59, 59);
    // Sixty frames are one second, enough for the panel's next countdown step to read the clock
    // that was moved by hand.
    Frames(60);
    EXPECT_EQ(TextOf(panel->node(), "remainingTimeCount"), "00:00:01");
    clock.Set(0, 0, 0);
    // Set has put the clock back to the start of the 10th, and this day makes it midnight of the
    // 11th. The next countdown step must then swap the countdown for the collect buttons without
    // the panel being reopened.
    clock.NextDay();
    Frames(60);
    EXPECT_EQ(State(panel), "get getfree");
}

TEST_F(HomePopupsTest, CalendarsOfNoRowsAndOfSevenRowsDrawOnlyTheirDays) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    struct Case {
        int rows;
        int s;
        const char* titles;
        const char* stamps;
        const char* state;
    };
    // With no rows, a count of 0 already means completed. With seven, the second page has two days
    // and three blank slots. At a count of 7 both days are stamped and nothing is left to collect.
    const Case cases[] = {
        {0, 0, "[][][][][]", ".....", "completed"},
        {7, 5, "[Day 6][Day 7][][][]", ".....", "get getfree"},
        {7, 7, "[Day 6][Day 7][][][]", "xx...", "completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, s = " + std::to_string(c.s));
        // The fields are written directly, so no collection is recorded for today. A next sign-in
        // time of 0 lies in the past and leaves the day open.
        GameManager::sSigninTimes = c.s;
        GameManager::sNextSigninTime = 0;
        SigninPanel* panel = OpenSignin();
        ASSERT_NE(panel, nullptr);
        // The panel opened with its ordinary calendar. Its rows are cut to the case's number, each
        // is replaced by a 100-coin day, and ResetPage draws the page again from them.
        panel->mSigninTemplates.resize(static_cast<size_t>(c.rows), nullptr);
        for (auto& row : panel->mSigninTemplates)
            row = Day(100, 0);
        panel->ResetPage();
        EXPECT_EQ(Titles(panel), c.titles);
        EXPECT_EQ(Stamps(panel), c.stamps);
        EXPECT_EQ(State(panel), c.state);
        panel->Close();
        Frames(2);
    }
}

TEST_F(HomePopupsTest, ADayOfCoinsAndGemsOffersAndPaysTheCoinsOnly) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    bridge->rewardedAnswer = AdAnswer::yes;
    const int coins = GameManager::coin(), gems = GameManager::gem();
    SigninPanel* panel = OpenSignin();
    ASSERT_NE(panel, nullptr);
    // The row is replaced after opening, so ResetPage must follow before labels and buttons match
    // it. The advert's label then shows 100 x 3 = 300, and the gem balance is expected to stay as
    // it was.
    panel->mSigninTemplates[0] = Day(100, 20);
    panel->ResetPage();
    EXPECT_EQ(TextOf(panel->node(), "getfreeCount"), "300");
    EXPECT_EQ(TextOf(panel->mItems[0], "count"), "x 100");
    TapPanel("getfree");
    Frames(2);
    EXPECT_EQ(GameManager::coin() - coins, 300);
    EXPECT_EQ(GameManager::gem(), gems);
}

TEST_F(HomePopupsTest, ADayThatPaysNothingPaysNothingAndSaysSo) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    const int coins = GameManager::coin(), gems = GameManager::gem();
    SigninPanel* panel = OpenSignin();
    ASSERT_NE(panel, nullptr);
    panel->mSigninTemplates[0] = Day(0, 0);
    panel->ResetPage();
    // With neither coins nor gems there is nothing to multiply, so the advert button is hidden and
    // only "get" remains.
    EXPECT_EQ(State(panel), "get");
    // The count is taken just before the tap, so that the one error expected below is the tap's
    // own.
    const size_t errors = ErrorCount();
    TapPanel("get");
    Frames(2);
    EXPECT_EQ(GameManager::coin(), coins);
    EXPECT_EQ(GameManager::gem(), gems);
    EXPECT_EQ(ErrorCount(), errors + 1);
    EXPECT_TRUE(bridge->Events("gt_activity").empty());
}

TEST_F(HomePopupsTest, ARemoteMultiplierBelowOneCountsAsOne) {
    // Set before the scene is reached, so the value is in place whenever it is read. A multiplier
    // of 0 would turn the advert's reward into nothing; as 1 it pays the plain 200.
    remote.multiple = 0;
    ASSERT_NE(Reach("en_gp"), nullptr);
    bridge->rewardedAnswer = AdAnswer::yes;
    const int coins = GameManager::coin();
    SigninPanel* panel = OpenSignin();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(TextOf(panel->node(), "multiple"), "x1");
    EXPECT_EQ(TextOf(panel->node(), "getfreeCount"), "200");
    TapPanel("getfree");
    Frames(2);
    EXPECT_EQ(GameManager::coin() - coins, 200);
}

// A calendar day that grants gear. The s is the count before collecting, so 4 is the fifth day and
// 9 the tenth. The storeKey is where the equipped item's key is saved, and item is that key.
struct GearDay {
    int s;
    bool weapon;
    const char* storeKey;
    const char* item;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const GearDay& c, std::ostream* os) {
    *os << (c.weapon ? "weapon" : "motorcycle");
}

class GearDays : public HomePopupsTest, public ::testing::WithParamInterface<GearDay> {};

TEST_P(GearDays, AreGrantedEquippedAndToldToTheCaller) {
    const GearDay day = GetParam();
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameManager::sSigninTimes = day.s;
    GameManager::sNextSigninTime = 0;
    std::vector<bool> changed;
    bool closed = false;
    // Created directly and not through the home page's button, so the test can pass its own
    // callbacks and see what the caller is told.
    SigninPanel::Create(
        PopupLayer(), [&] { closed = true; }, [&](bool isWeapon) { changed.push_back(isWeapon); });
    Frames(30);
    SigninPanel* panel = Opened<SigninPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(State(panel), "get");
    auto* get = Named(panel->node(), "get")->GetComponent<engine::RectTransform>();
    // Gear has no advert offer, so "get" is the only button and is expected at x = 0 in its
    // single-button place and size.
    EXPECT_EQ(get->anchoredPosition(), engine::Vec2(0.f, 90.f));
    EXPECT_EQ(get->sizeDelta(), engine::Vec2(300.f, 120.f));
    // The remainder turns the calendar row into a slot of the page: 4 and 9 both give slot 4, the
    // last one. Gear shows no amount there.
    EXPECT_EQ(TextOf(panel->mItems[static_cast<size_t>(day.s % 5)], "count"), "");
    TapPanel("get");
    Frames(2);
    EXPECT_TRUE(closed);
    // Comparing whole vectors also checks the number of reports: exactly one, true for a weapon
    // and false for a motorcycle.
    EXPECT_EQ(changed, std::vector<bool>{day.weapon});
    ShopManager* shop = ShopManager::Instance();
    ASSERT_NE(shop, nullptr);
    if (day.weapon) {
        ASSERT_NE(shop->selectedWeapon(), nullptr);
        EXPECT_EQ(shop->selectedWeapon()->key, day.item);
        EXPECT_TRUE(shop->selectedWeapon()->getted);
    } else {
        ASSERT_NE(shop->selectedMotorcycle(), nullptr);
        EXPECT_EQ(shop->selectedMotorcycle()->key, day.item);
        EXPECT_TRUE(shop->selectedMotorcycle()->getted);
    }
    const auto activity = bridge->Events("gt_activity");
    ASSERT_EQ(activity.size(), 1u);
    EXPECT_EQ(activity[0]->Param("reward_name"), day.weapon ? "weapon" : "motor");
    auto store = ReopenStore();
    EXPECT_EQ(store->GetString(day.storeKey), day.item);
    EXPECT_EQ(store->GetInt("__signin__times__"), day.s + 1);
}
INSTANTIATE_TEST_SUITE_P(Signin, GearDays,
                         ::testing::Values(GearDay{4, true, "selected_weapon_key", "1003"},
                                           GearDay{9, false, "selected_motorcycle_key", "1004"}),
                         [](const ::testing::TestParamInfo<GearDay>& info) {
                             // The flag alone is enough for a name because the list has one case
                             // of each kind; gtest needs the names to be unique.
                             return std::string(info.param.weapon ? "weapon" : "motorcycle");
                         });

TEST_F(HomePopupsTest, TheGroupPackCopiesOnEveryTapAndItsCloseShowsAfterTwoSeconds) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    GameScene::instance->home()->ShowQQGiftpack();
    Frames(30);
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    ASSERT_NE(canvas, nullptr);
    engine::Node* box = Named(canvas->node(), "ContentInfoBox");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(Visible(box, "close"));
    auto* device = engine::Device::Of(*engine);
    ASSERT_NE(device, nullptr);
    for (int tap = 0; tap < 2; ++tap) {
        // The clipboard and the last tip's text are emptied before each tap, so the second round
        // can't pass on what the first one left behind.
        device->SetClipboardText("");
        if (Tips* tips = Tips::sLastTips.get())
            if (auto* text = tips->ccText_Text.get()) text->SetText("");
        testsupport::TapNamed(*engine, box, "feature");
        EXPECT_EQ(device->clipboardText(), GameManager::qqGiftpackQQGroupNumber());
        Tips* tips = Tips::sLastTips.get();
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->ccText_Text.get()->text(), GameManager::GetText("@30013"));
    }
    int copies = 0;
    // The comparison adds 1 for each click event with the button name "copyQQ", so other buttons'
    // events don't disturb the count.
    for (const auto* click : bridge->Events("gt_all_button_click"))
        copies += click->Param("button_name") == "copyQQ";
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(GameManager::qqGiftpackQQGroupNumberHasCopied());
    // Opened 34 frames ago: still hidden at 1.9 s, shown by 2.1 s.
    Frames(80);
    // By now 30 + 4 + 80 = 114 frames have run, 1.9 s at 60 frames a second. The next 12 make 126,
    // or 2.1 s, so the two checks stand on either side of the two-second mark.
    EXPECT_FALSE(Visible(box, "close"));
    Frames(12);
    EXPECT_TRUE(Visible(box, "close"));
    testsupport::TapNamed(*engine, box, "close");
    Frames(30);
    EXPECT_EQ(Named(canvas->node(), "ContentInfoBox"), nullptr);
}

}  // namespace
}  // namespace racetest
