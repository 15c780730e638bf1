// The analytics envelope and the game-play events: the common parameters, tokens by channel, the
// end-of-play values in float arithmetic, the ad reports, the milestones, and the player state's
// reports as they reach the bridge.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <limits>
#include <set>

#include "app/state/ads_fixture.h"
#include "data/state/analytics_settings.h"
#include "data/state/theme_manager.h"

using namespace statetest;
using Tag = GameManager::eAdsTag;
using Strings = std::vector<std::string>;
using Params = GameManager::TrackParams;

namespace {

// Checks reports as the bridge received them. Tests normally start with InitGame, which empties
// the sent list, so whatever Last finds afterwards was caused by the test itself.
class Analytics : public AdsTest {
protected:
    // Needs at least one report since the list was emptied. It refers to the newest report at the
    // time of the call, so call it again after each new one.
    const RecordingBridge::Sent& Last() {
        EXPECT_FALSE(app->sent.empty());
        return app->sent.back();
    }
    // Keeps the object's own order, so comparing with a list checks where the entries stand as
    // well as which ones are there.
    static Strings Keys(const Params& p) {
        Strings keys;
        for (const auto& item : p.items())
            keys.push_back(item.key());
        return keys;
    }
};

// With no finished levels in the store, the level is 0 + 1 for both level entries. The A/B value
// joins the version and the group 2 that SetUp stored. Comparing the whole object also rules out
// any extra entry.
TEST_F(Analytics, AFreshInstallsEventCarriesLevelOneTheABValueAndTheEdition) {
    InitGame();
    GameManager::Track("gt_start_play");
    ASSERT_TRUE(Last().parameters);
    EXPECT_EQ(*Last().parameters,
              (Params{{"play_lev", 1}, {"ectype_name", 1}, {"ABT", "v1.4.2.2"}, {"AppTag", "en_gp"}}));
}

TEST_F(Analytics, TheEnvelopeReplacesTheCallersCommonEntriesInPlace) {
    kv->SetInt("gamePlayTimes", 6);
    InitGame();
    // The caller's play_lev 99 becomes 7, from 6 finished levels + 1, and its ABT gives way to the
    // real A/B value. Both keep their places around revive_type, while the missing ectype_name and
    // AppTag go to the end.
    GameManager::Track("gt_revive", Params{{"play_lev", 99}, {"revive_type", "gem"}, {"ABT", "mine"}});
    EXPECT_EQ(*Last().parameters, (Params{{"play_lev", 7},
                                          {"revive_type", "gem"},
                                          {"ABT", "v1.4.2.2"},
                                          {"ectype_name", 7},
                                          {"AppTag", "en_gp"}}));
    // The overload for a single key and value puts the caller's entry first and the four common
    // ones after it.
    GameManager::Track("gt_redeemcode", "code", "ABC");
    EXPECT_EQ(Keys(*Last().parameters), (Strings{"code", "play_lev", "ectype_name", "ABT", "AppTag"}));
}

TEST_F(Analytics, TheLevelPlayedIsOneMoreThanTheLevelsFinishedEvenAtTheIntLimit) {
    kv->SetInt("gamePlayTimes", std::numeric_limits<int>::max());
    InitGame();
    GameManager::Track("gt_start_play");
    // The sum must be made in 64 bits: 2147483647 + 1 is 2147483648, which an int cannot hold.
    EXPECT_EQ((*Last().parameters)["play_lev"], int64_t{std::numeric_limits<int>::max()} + 1);
    // Finishing another level at the limit must not add a report, so the newest one is still the
    // event sent above.
    ThemeManager::Instance()->CompleteGame();  // nothing to send there, and nothing wraps
    EXPECT_EQ(Last().event, "gt_start_play");
}

TEST_F(Analytics, ATokenEventCarriesNoParametersAtAll) {
    InitGame();
    Params mine{{"x", 1}};
    // The caller's parameters are passed along with the token to show that the token wins: both
    // they and the common entries are left out, and the optional stays empty rather than holding
    // an empty object.
    GameManager::Track("inter_3times", &mine, "tok123");
    ASSERT_EQ(app->sent.size(), 1u);
    EXPECT_EQ(Last().event, "inter_3times");
    EXPECT_EQ(Last().token, "tok123");
    EXPECT_FALSE(Last().parameters);
}

TEST_F(Analytics, TheTokenFollowsTheChannelAndOnGlimtTheMainRow) {
    using Channel = ZPApplication::Channel;
    struct Case {
        Channel channel;
        const char* mainRow;
        const char* token;
    };
    // The main row matters on glimt alone: 1001 to 1004 have tokens of their own, and another row
    // such as 1005 falls back to the Google Play token. android_pure with row 1001 shows that the
    // row is ignored elsewhere, and a channel without a token of its own also gets the Google Play
    // one.
    const Case cases[] = {
        {Channel::ios_appstore, "", "as"},
        {Channel::android_googleplay, "", "gp"},
        {Channel::ios_inland, "", "ii"},
        {Channel::android_middleeast, "", "me"},
        {Channel::android_glimt, "1001", "g1"},
        {Channel::android_glimt, "1002", "g2"},
        {Channel::android_glimt, "1003", "g3"},
        {Channel::android_glimt, "1004", "g4"},
        {Channel::android_glimt, "1005", "gp"},
        {Channel::android_pure, "1001", "gp"},
        {Channel::none, "", "gp"},
    };
    InitGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ZPApplication::ChannelName(c.channel)) + " " + c.mainRow);
        app->channelValue = c.channel;
        remote.mainKey = c.mainRow;
        // Mind the argument order: the glimt tokens go in as 1001, 1003, 1004, 1002, so g2 comes
        // after g4. All parameters are strings, and a swap would compile without complaint.
        GameManager::TrackWithEventToken("level_15th", "as", "gp", "g1", "g3", "g4", "g2", "ii", "me");
        EXPECT_EQ(Last().token, c.token);
        EXPECT_FALSE(Last().parameters);
    }
}

TEST_F(Analytics, EndOfPlayRoundsTheDurationHalfUpAndTruncatesThePercentageInFloat) {
    struct Case {
        float duration, percentage;
        int rank;
        int sentDuration;
        const char* sentPercentage;
        int sentRank;
    };
    // 12.5 must give 13, where rounding half to even would give 12. The percentage is cut, not
    // rounded: 0.996 is 99.6 and becomes 99%. The product must stay in float: 0.29f * 100 rounds
    // to exactly 29 there, while in double it stays just below 29 and would be cut to 28. The rank
    // goes in counted from 0 and is sent counted from 1.
    const Case cases[] = {{12.4f, 0.996f, 0, 12, "99%", 1},
                          {12.5f, 0.996f, 0, 13, "99%", 1},
                          {0.f, 0.29f, 2, 0, "29%", 3},
                          {59.49f, 0.57f, 4, 59, "57%", 5},
                          {3.f, 1.f, 0, 3, "100%", 1}};
    InitGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        GameManager::TrackEndPlay(GameManager::EndPlayType::fail, c.duration, 3, c.percentage, c.rank, "boss",
                                  1, "revive", 2, 3, 40);
        const Params& p = *Last().parameters;
        EXPECT_EQ(p["duration"], c.sentDuration);
        EXPECT_EQ(p["percentage"], c.sentPercentage);
        EXPECT_EQ(p["rank"], c.sentRank);
    }
    // The common entries follow the event's own. This order is part of what is checked, so a new
    // parameter has to be added here at the place where it is sent.
    EXPECT_EQ(Keys(*Last().parameters), (Strings{"play_type",
                                                 "result",
                                                 "duration",
                                                 "kill_num",
                                                 "passed",
                                                 "percentage",
                                                 "rank",
                                                 "equ1_id",
                                                 "equ2_id",
                                                 "playermotorlevel",
                                                 "playerweaponlevel",
                                                 "deathType",
                                                 "continueTimes",
                                                 "behavior",
                                                 "leveldiamond",
                                                 "multipleCoin",
                                                 "levelEndCoin",
                                                 "failTimes",
                                                 "play_lev",
                                                 "ectype_name",
                                                 "ABT",
                                                 "AppTag"}));
    EXPECT_EQ((*Last().parameters)["result"], "fail");
    EXPECT_EQ((*Last().parameters)["passed"], "no");

    // This call takes no death type, behavior or end coins, so the report has to fill them in
    // itself: "none" for the two texts and 0 for the coins.
    GameManager::TrackEndPlay_Incomplete(20.f, 1, 0.5f, 1, 0);
    const Params& p = *Last().parameters;
    EXPECT_EQ(p["result"], "incomplete");
    EXPECT_EQ(p["deathType"], "none");
    EXPECT_EQ(p["behavior"], "none");
    EXPECT_EQ(p["levelEndCoin"], 0);
}

TEST_F(Analytics, ChallengeAndNewYearEndsCarryTheirOwnLevels) {
    // The stored index counts from 0, so 3 is reported as challenge level 4. The failure count is
    // kept under a key that ends in the same raw index, 3 and not 4, and is sent unchanged as 2.
    kv->SetInt("challengeLevelIndex", 3);
    kv->SetInt("ChallengefailedTimes_3", 2);
    InitGame();
    GameManager::TrackChallengeEndPlay(true, 10.5f, 2, 0.29f, 1, "none", 0, "none");
    EXPECT_EQ(Last().event, "gt_challenge_end");
    EXPECT_EQ(
        Keys(*Last().parameters),
        (Strings{"challenge_lev", "result", "duration", "kill_num", "percentage", "rank", "deathType",
                 "continueTimes", "behavior", "failTimes", "play_lev", "ectype_name", "ABT", "AppTag"}));
    EXPECT_EQ((*Last().parameters)["challenge_lev"], 4);
    EXPECT_EQ((*Last().parameters)["failTimes"], 2);
    EXPECT_EQ((*Last().parameters)["percentage"], "29%");

    GameManager::SetNewyearLotteryTimes(2);
    GameManager::TrackNewyearEndPlay(false, 8.f, 0.5f, 1, "giveup");
    EXPECT_EQ(Last().event, "gt_newyear_end");
    EXPECT_EQ((*Last().parameters)["newyear_lev"], 2);  // not + 1
    EXPECT_EQ((*Last().parameters)["result"], "fail");
}

TEST_F(Analytics, AdReportsNameThePlacementItsTypeAndSlot) {
    InitGame();
    struct Case {
        Tag tag;
        const char* adType;
        const char* ritId;
        const char* positionType;
    };
    // The name of a placement does not decide its ad type: inter_newyear_end is reported as "rv"
    // with the second identifier, and so are the native and banner placements. Among these cases
    // just the level end and the challenge end count as "inter".
    const Case cases[] = {
        {Tag::inter_end, "inter", "900000001", "解锁关卡"},
        {Tag::inter_challenge_end, "inter", "900000001", "解锁关卡"},
        {Tag::inter_newyear_end, "rv", "900000002", "解锁关卡"},
        {Tag::reward_game_continue, "rv", "900000002", "复活"},
        {Tag::reward_refresh_task, "rv", "900000002", "跳过"},
        {Tag::native_end, "rv", "900000002", "抽奖"},
        {Tag::banner_game, "rv", "900000002", "抽奖"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdsTagName(c.tag));
        GameManager::TrackAd(GameManager::eTrackAdBehavior::gt_ad_show_end, c.tag, "success");
        EXPECT_EQ(Last().event, "gt_ad_show_end");
        const Params& p = *Last().parameters;
        // The event's own five entries come first, with the result last among them, then the
        // common four.
        EXPECT_EQ(Keys(p), (Strings{"ad_type", "rit_id", "ad_position", "ad_position_type", "result",
                                    "play_lev", "ectype_name", "ABT", "AppTag"}));
        EXPECT_EQ(p["ad_type"], c.adType);
        EXPECT_EQ(p["rit_id"], c.ritId);
        EXPECT_EQ(p["ad_position"], AdsTagName(c.tag));
        EXPECT_EQ(p["ad_position_type"], c.positionType);
    }
    // No result: no entry.
    GameManager::TrackAd(GameManager::eTrackAdBehavior::gt_ad_show, Tag::reward_shield, "");
    EXPECT_FALSE(Last().parameters->contains("result"));
}

TEST_F(Analytics, AClickOnAnAdIsCreditedToThePlacementThatStartedTheLast) {
    InitGame();
    // The bridge's click signal carries no placement, so the manager has to remember the one it
    // started. The ad is completed before the click to show that the memory outlasts the
    // completion. The empty callback is allowed here.
    GameManager::PlayRewardsVideoAds(Tag::reward_trial_motor, {});
    app->pendingReward(true);
    calls.clear();
    app->onADWasClicked.Raise();
    EXPECT_EQ(calls, (Strings{"adclick reward_trial_motor"}));
}

TEST_F(Analytics, PositionTypesFollowThePlacementTable) {
    // Ranges of placements and the type each range reports.
    struct Range {
        int first, last, type;
    };
    // The ranges join without gaps from 0 to 30, so each placement value in that span is checked
    // once. A placement inserted in the middle of the enum shifts the values after it, and the
    // ranges must move with it.
    const Range ranges[] = {{0, 3, 1},   {4, 6, 6},   {7, 7, 2},   {8, 8, 3},   {9, 12, 5},  {13, 14, 4},
                            {15, 15, 3}, {16, 17, 9}, {18, 18, 3}, {19, 22, 8}, {23, 25, 5}, {26, 26, 2},
                            {27, 27, 1}, {28, 28, 2}, {29, 29, 1}, {30, 30, 2}};
    for (const Range& r : ranges)
        for (int tag = r.first; tag <= r.last; ++tag)
            EXPECT_EQ(static_cast<int>(GameManager::AdsTag2AdType(static_cast<Tag>(tag))), r.type) << tag;
    // A value past the last range falls back to type 1, whereas a position type without a
    // description, such as 13 below, gives an empty text.
    EXPECT_EQ(static_cast<int>(GameManager::AdsTag2AdType(static_cast<Tag>(31))), 1);
    EXPECT_EQ(GameManager::AdType2Description(GameManager::eTrack_ad_position_type::share), "分享");
    EXPECT_EQ(GameManager::AdType2Description(GameManager::eTrack_ad_position_type::accelerate), "加速");
    EXPECT_EQ(GameManager::AdType2Description(static_cast<GameManager::eTrack_ad_position_type>(13)), "");
}

TEST_F(Analytics, LevelMilestonesWithinTheFirstDay) {
    InitGame();
    struct Case {
        int nextLevel;
        const char* sent;  // nullptr: nothing
    };
    // Level 1 sends nothing, 2 and 9 send a plain event, and 10, 28 and 35 send one with a token.
    // 11 and 36 lie just past a milestone and must stay silent. The name ends in "th" for every
    // number, so 2 gives level_2th.
    const Case cases[] = {{1, nullptr},
                          {2, "level_2th"},
                          {9, "level_9th"},
                          {10, "token level_10th l10gpx"},
                          {11, nullptr},
                          {28, "token level_28th l28gpx"},
                          {35, "token level_35th l35gpx"},
                          {36, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nextLevel);
        calls.clear();
        GameManager::TrackLevelMilestone(c.nextLevel);
        EXPECT_EQ(calls, c.sent ? Strings{c.sent} : Strings{});
    }
    // Exactly 86400 s after the first launch is already too late. Level 2 was reported above, so
    // its silence now comes from the time and not from the level.
    clock.Advance(86400);
    calls.clear();
    GameManager::TrackLevelMilestone(2);
    GameManager::TrackInterstitialMilestone(1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Analytics, ThePlayerStatesReportsReachTheBridge) {
    InitGame();
    EXPECT_TRUE(app->sent.empty());
    // coin_left is the balance after the change: 60 gems + 10 are 70 here, and 500 coins - 100 are
    // 400 for the purchase below.
    GameManager::AddGem(10, "treasure");
    EXPECT_EQ(Last().event, "gt_get_coins");
    EXPECT_EQ(Keys(*Last().parameters), (Strings{"coin_type", "method", "coin_num", "coin_left", "play_lev",
                                                 "ectype_name", "ABT", "AppTag"}));
    EXPECT_EQ((*Last().parameters)["coin_type"], "diamond");
    EXPECT_EQ((*Last().parameters)["method"], "treasure");
    EXPECT_EQ((*Last().parameters)["coin_left"], 70);
    GameManager::ReduceCoin(100, "shop_motor_upgrade");
    EXPECT_EQ(Last().event, "gt_cost_coins");
    EXPECT_EQ((*Last().parameters)["coin_left"], 400);

    // Clearing the first-buy flag is what reports the guide step as done.
    GameManager::SetGuideFirstBuy(false);
    EXPECT_EQ(Last().event, "gt_guide");
    EXPECT_EQ((*Last().parameters)["guide_id"], 3);
    EXPECT_EQ((*Last().parameters)["guide_name"], "buystick");

    calls.clear();
    // Setting the flag does three things: it reports the button, then shows the toast, and it
    // keeps the flag for the getter. The log was emptied just before, so the exact comparison
    // holds both the order and the absence of other calls.
    GameManager::SetQqGiftpackQQGroupNumberHasCopied(true);
    EXPECT_EQ(calls, (Strings{"gt_all_button_click", "tip copied"}));
    EXPECT_EQ((*app->Events("gt_all_button_click").back()->parameters)["button_name"], "copyQQ");
    EXPECT_TRUE(GameManager::qqGiftpackQQGroupNumberHasCopied());
}

TEST_F(Analytics, InitReportsItselfWithNothingOfItsOwn) {
    // InitGame cannot be used here, because it empties the sent list right after Init and the
    // report under test would be lost.
    GameManager::SetServices({kv.get(), &clock, &engine, &remote, nullptr, &random});
    GameManager::Init();
    const auto init = app->Events("gt_init_info");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(Keys(*init[0]->parameters), (Strings{"play_lev", "ectype_name", "ABT", "AppTag"}));
    // The pacing table is there, one record per placement in value order, named under the A/B value.
    ASSERT_EQ(GameManager::AdsCIs.size(), static_cast<size_t>(kAdsTagCount));
    EXPECT_EQ(GameManager::AdsCIs[25].name, "v1.4.2.2_reward_shield");
}

TEST_F(Analytics, TheBuildsServiceIdentifiersHaveTheirShapes) {
    // The shapes are checked rather than the values: nine digits for a slot identifier, and six
    // digits or lower-case letters for a token. The length is tested first, which also rejects an
    // empty string.
    auto digits = [](std::string_view s) {
        return s.size() == 9 && std::all_of(s.begin(), s.end(), [](char ch) { return std::isdigit(ch); });
    };
    auto token = [](std::string_view s) {
        return s.size() == 6 &&
               std::all_of(s.begin(), s.end(), [](char ch) { return std::isdigit(ch) || std::islower(ch); });
    };
    EXPECT_TRUE(digits(analytics_settings::InterstitialRitId()));
    EXPECT_TRUE(digits(analytics_settings::OtherRitId()));
    // The set drops duplicates while the counter does not, so the two agree only when no token
    // occurs twice. There are 10 interstitial tokens and 9 events with 8 tokens, 82 in all.
    std::set<std::string_view> all;
    size_t given = 0;
    for (int n = 1; n <= 10; ++n, ++given)
        all.insert(analytics_settings::InterstitialToken(n));
    for (const char* event : {"reward_6times", "reward_9times", "reward_11times", "reward_13times",
                              "level_10th", "level_15th", "level_20th", "level_28th", "level_35th"}) {
        const auto* t = analytics_settings::TokensOf(event);
        // The assertion ends the test here, before a missing event's null pointer would be read in
        // the loop below.
        ASSERT_NE(t, nullptr) << event;
        for (std::string_view v : {t->iOS_appstore, t->android_gp, t->glimt1001, t->glimt1003, t->glimt1004,
                                   t->glimt1002, t->iOS_inland, t->android_middleeast}) {
            all.insert(v);
            ++given;
        }
    }
    EXPECT_EQ(all.size(), given) << "every token is its own";
    for (std::string_view v : all)
        EXPECT_TRUE(token(v)) << v;
    // Names and numbers outside the tables have defined answers: null for an unknown event, and an
    // empty token for an eleventh interstitial.
    EXPECT_EQ(analytics_settings::TokensOf("reward_7times"), nullptr);
    EXPECT_EQ(analytics_settings::InterstitialToken(11), "");
}

}  // namespace
