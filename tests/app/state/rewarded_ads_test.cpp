// Rewarded videos through GameManager: the refused road, the road of an ad that starts (quota, native
// value, show, then the bridge's verdict), the daily quota as remote values set it and every rebuild
// refills it, the milestones of paid ads, and the desktop bridge's simulated ads.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/game_application.h"
#include "app/state/ads_fixture.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"

using namespace statetest;
using Tag = GameManager::eAdsTag;
using Strings = std::vector<std::string>;

namespace {

class RewardedAds : public AdsTest {
protected:
    // Reads the day's stored number straight from the store, because asking the record may rewrite
    // it. The default of -1 tells a key that was not written from a quota spent down to 0.
    int Quota(std::string_view placement) {
        return kv->GetInt(Key(placement) + std::to_string(GameManager::nowDay()), -1);
    }
    // One shield ad, paid by the bridge when it starts; false when it was refused.
    bool WatchShield() {
        // The callback refers to this local, so the verdict has to be given before the method
        // returns.
        bool earned = false;
        // A refused ad sets no new pending reward. Without this line the verdict below would go to
        // the callback of an earlier ad, and a refusal would look like a second payment.
        app->pendingReward = nullptr;
        GameManager::PlayRewardsVideoAds(Tag::reward_shield, [&](bool e) { earned = e; });
        if (app->pendingReward) app->pendingReward(true);
        return earned;
    }
};

TEST_F(RewardedAds, ARefusedAdAnswersFalseAtOnceThenTipsAndReportsFailed) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the bridge has no ad", [&] { app->rewardedAvailable = false; }},
        {"the placement is closed", [&] { remote.bools[Key("reward_shield") + "_open"] = false; }},
        {"today's quota is spent", [&] { SetRemote("reward_shield", "_maxTimes", 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Values set by one case would otherwise still be in the maps when the next one starts.
        remote.bools.clear();
        remote.ints.clear();
        RestartGame();
        c.arrange();
        // The case was arranged after the restart had built the table. This event rebuilds it, so
        // the changed remote values take effect.
        app->onGetRemoteParamsCompleted.Raise();
        // Taken after the rebuild, which refills the quota; an earlier reading would not be
        // comparable with the one at the end.
        const int quota = Quota("reward_shield");
        calls.clear();

        GameManager::PlayRewardsVideoAds(Tag::reward_shield, RewardCallback());
        // On the refused road the caller is answered before the tip and the report. Comparing the
        // whole list also shows that no native value was set and no ad was shown.
        EXPECT_EQ(calls, (Strings{"click reward_shield", "callback false", "tip @15001",
                                  "end reward_shield failed"}));
        // The caller already has its answer, so a callback left with the bridge could answer a
        // second time.
        EXPECT_FALSE(app->pendingReward);
        EXPECT_EQ(Quota("reward_shield"), quota);
    }
}

TEST_F(RewardedAds, AnAllowedAdSpendsTheQuotaShowsAndWaitsForTheVerdict) {
    InitGame();
    Wait(10);
    GameManager::PlayRewardsVideoAds(Tag::reward_shield, RewardCallback());
    // The list holds no callback line: until the bridge gives its verdict the caller hears
    // nothing.
    EXPECT_EQ(calls, (Strings{"click reward_shield", "value rit_scene_describe=5", "show reward_shield",
                              "rewarded reward_shield"}));
    // The default quota is 99999, and one unit goes when the ad starts, before it is known whether
    // it pays.
    EXPECT_EQ(Quota("reward_shield"), 99998);
    EXPECT_EQ(GameManager::sLastPlayAdsTag, Tag::reward_shield);
    ASSERT_TRUE(app->pendingReward);

    // Paid: the interstitial cooldown restarts, the lifetime count and its milestone follow.
    Wait(2);
    const size_t before = calls.size();
    app->pendingReward(true);
    // On the paid road the caller is answered last, after the report and the milestone, the
    // reverse of the refused road.
    EXPECT_EQ(CallsFrom(before), (Strings{"end reward_shield success", "reward_1times", "callback true"}));
    EXPECT_EQ(GameManager::playRewardsVideoTimes(), 1);
    EXPECT_EQ(kv->GetInt("playRewardsVideoTimes"), 1);
    // The cooldown counts from the verdict, at 10 + 2 = 12 seconds, and not from the start of the
    // ad at 10.
    EXPECT_NEAR(GameManager::sLastInterstitialAdTime, 12.0, 1e-6);

    // Not paid: the unit stays spent, nothing is counted, the cooldown stays.
    Wait(5);
    GameManager::PlayRewardsVideoAds(Tag::reward_game_continue, RewardCallback());
    EXPECT_EQ(calls.back(), "rewarded reward_game_continue");
    const size_t shown = calls.size();
    app->pendingReward(false);
    // An interrupted ad has its own tip, 15002 instead of 15001, and here the caller is answered
    // after the report.
    EXPECT_EQ(CallsFrom(shown),
              (Strings{"tip @15002", "end reward_game_continue interrupt", "callback false"}));
    EXPECT_EQ(GameManager::playRewardsVideoTimes(), 1);
    EXPECT_EQ(Quota("reward_game_continue"), 99998);
    // It is now 12 + 5 = 17 seconds, so a restart of the cooldown by the unpaid ad would show as
    // 17.
    EXPECT_NEAR(GameManager::sLastInterstitialAdTime, 12.0, 1e-6);
    EXPECT_EQ(app->GetKeyValueFromNativeCode("rit_scene_describe"), "2");
}

TEST_F(RewardedAds, ASecondVerdictFromTheBridgeIsIgnored) {
    InitGame();
    int answers = 0;
    GameManager::PlayRewardsVideoAds(Tag::reward_gem_getfree, [&](bool) { ++answers; });
    // A copy, so the same verdict can be given twice whatever the first call does to the bridge's
    // own.
    auto verdict = app->pendingReward;
    verdict(true);
    verdict(true);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(GameManager::playRewardsVideoTimes(), 1);
}

TEST_F(RewardedAds, AQuotaOfTwoIsRefilledByEveryRemoteAnswerAndEveryStart) {
    // Set before the start, because the table built by InitGame takes its maximum from the remote
    // values.
    SetRemote("reward_shield", "_maxTimes", 2);
    InitGame();
    EXPECT_TRUE(WatchShield());
    EXPECT_TRUE(WatchShield());
    calls.clear();
    GameManager::PlayRewardsVideoAds(Tag::reward_shield, RewardCallback());
    EXPECT_EQ(calls,
              (Strings{"click reward_shield", "callback false", "tip @15001", "end reward_shield failed"}));
    // Other placements keep their own quota.
    EXPECT_EQ(Quota("reward_gem_getfree"), 99999);

    // The remote configuration arrives again the same day: the table is rebuilt and the quota full.
    app->onGetRemoteParamsCompleted.Raise();
    EXPECT_TRUE(WatchShield());
    EXPECT_TRUE(WatchShield());
    EXPECT_FALSE(WatchShield());

    // So does the next start.
    RestartGame();
    // The store held 0 for this same day before the restart, so the 2 comes from the start writing
    // the full quota over it.
    EXPECT_EQ(Quota("reward_shield"), 2);
    EXPECT_TRUE(WatchShield());
    EXPECT_TRUE(WatchShield());
    EXPECT_FALSE(WatchShield());
}

// The game's own platform: remote values come from the bridge's parsed document.
TEST_F(RewardedAds, ALateRemoteAnswerRebuildsTheTableFromTheBridgesDocument) {
    GameManager::SetServices({kv.get(), &clock, &engine, nullptr, nullptr, &random});
    GameManager::Init();
    // The bridge has no document yet, so these are the defaults used when a remote value is
    // absent.
    EXPECT_EQ(GameManager::AdsCI(Tag::reward_shield)->maxTimes, 99999);
    EXPECT_EQ(GameManager::AdsCI(Tag::inter_end)->cdSeconds, 60);

    // A key is the group's prefix, the placement and the setting. The last one differs from the
    // others in its prefix alone, so it shows that the prefix is compared.
    app->mRemoteJsonData =
        std::make_unique<nlohmann::json>(nlohmann::json::parse(R"({"v1.4.2.2_reward_shield_maxTimes": 3,
        "v1.4.2.2_inter_end_cdSeconds": 15, "v1.4.2.2_native_end_open": false,
        "v1.4.2.1_reward_gem_getfree_maxTimes": 1})"));
    app->onGetRemoteParamsCompleted.Raise();
    EXPECT_EQ(GameManager::AdsCI(Tag::reward_shield)->maxTimes, 3);
    // The rebuild writes the stored number as well: it falls from 99999 to the new maximum of 3.
    EXPECT_EQ(Quota("reward_shield"), 3);
    EXPECT_EQ(GameManager::AdsCI(Tag::inter_end)->cdSeconds, 15);
    EXPECT_FALSE(GameManager::AdsCI(Tag::native_end)->open);
    // Keys of another A/B group are not the player's.
    EXPECT_EQ(GameManager::AdsCI(Tag::reward_gem_getfree)->maxTimes, 99999);
}

TEST_F(RewardedAds, MaxTimesZeroClosesThePlacementForTheDayWithoutClosingIt) {
    SetRemote("reward_shield", "_maxTimes", 0);
    InitGame();
    const auto* record = GameManager::AdsCI(Tag::reward_shield);
    ASSERT_NE(record, nullptr);
    // The refusal below comes from the empty quota, not from the open switch; the two conditions
    // are separate.
    EXPECT_TRUE(record->open);
    EXPECT_EQ(record->dayRemainTimes(), 0);
    EXPECT_FALSE(GameManager::CanPlayRewardsVideoAds(Tag::reward_shield));
    EXPECT_TRUE(GameManager::CanPlayRewardsVideoAds(Tag::reward_gem_getfree));
}

TEST_F(RewardedAds, AStoredQuotaOutsideTheDaysRangeIsReplacedWithOneWarning) {
    SetRemote("reward_shield", "_maxTimes", 3);
    InitGame();
    const auto* record = GameManager::AdsCI(Tag::reward_shield);
    ASSERT_NE(record, nullptr);
    // With a maximum of 3 the valid range is 0 to 3, both ends included. So 7 is cut to 3 and -2
    // raised to 0, while 2, 0 and 3 stay as stored.
    const struct {
        int stored;
        int used;
    } cases[] = {{7, 3}, {-2, 0}, {2, 2}, {0, 0}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        kv->SetInt(record->days(), c.stored);
        // A new capture for each case, so the count below does not include the warning of the case
        // before.
        engine::LogCapture log;
        EXPECT_EQ(record->dayRemainTimes(), c.used);
        // The second reading finds the corrected number in the store and has nothing to warn
        // about; this is what the count of one checks.
        EXPECT_EQ(record->dayRemainTimes(), c.used);
        const std::string said = record->days() + " " + std::to_string(c.stored);
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, said), c.stored != c.used);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.stored != c.used ? 1u : 0u) << "said once";
        // The default of -9 is not an expected value, so a key that was removed instead of
        // corrected fails here.
        EXPECT_EQ(kv->GetInt(record->days(), -9), c.used);
    }
}

TEST_F(RewardedAds, QuotaKeysAreTodaysAndANewLocalDayStartsFull) {
    // One minute before midnight, set before the start so that the table and its quota belong to
    // this day.
    clock.Set(2026, 3, 14, 23, 59, 0);
    SetRemote("reward_shield", "_maxTimes", 1);
    InitGame();
    const int today = GameManager::nowDay();
    EXPECT_EQ(GameManager::AdsCI(Tag::reward_shield)->days(), Key("reward_shield") + std::to_string(today));
    EXPECT_TRUE(WatchShield());
    EXPECT_FALSE(WatchShield());

    clock.Advance(59);  // 23:59:59, still today
    EXPECT_FALSE(WatchShield());
    clock.Advance(1);  // local midnight
    EXPECT_EQ(GameManager::AdsCI(Tag::reward_shield)->days(),
              Key("reward_shield") + std::to_string(today + 1));
    // Nothing was rebuilt since midnight. The day is part of the key, so the new day has a fresh
    // key and the record answers with its maximum, 1.
    EXPECT_EQ(GameManager::AdsCI(Tag::reward_shield)->dayRemainTimes(), 1);
    EXPECT_TRUE(WatchShield());
    EXPECT_FALSE(WatchShield());
    // Yesterday's key is left as it was.
    EXPECT_EQ(kv->GetInt(Key("reward_shield") + std::to_string(today), -1), 0);
}

TEST_F(RewardedAds, PaidAdsSendTheirMilestonesWithinTheFirstDayOnly) {
    struct Case {
        int countBefore;
        const char* milestone;  // nullptr: none
    };
    // The milestone belongs to the count after the ad: 4 before it gives the fifth. The rows with
    // 6 and 13 lead to 7 and 14, which have none.
    const Case cases[] = {{0, "reward_1times"},
                          {4, "reward_5times"},
                          {5, "token reward_6times r06gpx"},
                          {6, nullptr},
                          {8, "token reward_9times r09gpx"},
                          {10, "token reward_11times r11gpx"},
                          {12, "token reward_13times r13gpx"},
                          {13, nullptr}};
    InitGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countBefore);
        GameManager::SetPlayRewardsVideoTimes(c.countBefore);
        calls.clear();
        app->sent.clear();
        ASSERT_TRUE(WatchShield());
        Strings milestones;
        // The calls also hold the click, value, show and end lines. The underscore in the prefix
        // matters: "rewarded reward_shield" starts with "reward" too and must not pass as a
        // milestone.
        for (const std::string& line : calls)
            if (line.rfind("reward_", 0) == 0 || line.rfind("token ", 0) == 0) milestones.push_back(line);
        EXPECT_EQ(milestones, c.milestone ? Strings{c.milestone} : Strings{});
        EXPECT_EQ(GameManager::playRewardsVideoTimes(), c.countBefore + 1);
    }
    // A day after the first launch nothing more.
    clock.Advance(86400);
    // Back to 0, so the next ad is the first again and would send reward_1times if the day were
    // not over.
    GameManager::SetPlayRewardsVideoTimes(0);
    calls.clear();
    ASSERT_TRUE(WatchShield());
    // WatchShield's callback writes no line, so on the first day a milestone would stand here,
    // after the end report.
    EXPECT_EQ(calls.back(), "end reward_shield success");
    EXPECT_TRUE(app->Events("reward_1times").empty());
}

// The desktop bridge: availability is its coin toss, and an ad that starts pays before the call returns.
TEST_F(RewardedAds, OnTheDesktopAnAdPaysAtOnceAndTheCoinTossRefusesTheRest) {
    GameApplication::ResetForTests();
    // The recording bridge goes with its node, hence the cleared pointer; the desktop application
    // takes its place.
    engine.DestroyImmediate(app->node());
    app = nullptr;
    auto* desktop = engine.CreateNode()->AddComponent<GameApplication>();
    // Two generators with the same seed give the same series, so the twin foretells the bridge's
    // tosses. This holds while both draw once per ad.
    engine::Random toss(7), twin(7);
    desktop->SetRandom(toss);
    InitGame();
    int paid = 0, refused = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const bool available = twin.Chance(0.5f);
        // Empty until the callback runs, which tells an ad that has not answered from one that
        // answered false.
        std::optional<bool> earned;
        GameManager::PlayRewardsVideoAds(Tag::reward_gem_airdrop, [&](bool e) { earned = e; });
        ASSERT_TRUE(earned.has_value());
        EXPECT_EQ(*earned, available);
        (available ? paid : refused)++;
    }
    EXPECT_GT(paid, 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(GameManager::playRewardsVideoTimes(), paid);
    EXPECT_EQ(remote.tips.size(), static_cast<size_t>(refused));
}

}  // namespace
