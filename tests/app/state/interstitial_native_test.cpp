// Interstitials, the banner and native cards through GameManager: the gates in their order, the
// completion with and without an ad on screen, the cooldowns on unscaled time since launch, and the
// native card's place on its panel.
#include <gtest/gtest.h>

#include "app/state/ads_fixture.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"

using namespace statetest;
using Tag = GameManager::eAdsTag;
using Strings = std::vector<std::string>;

namespace {

// Interstitial and NativeShows each turn one attempt into a yes or no. Both depend on the finished
// levels, the remote switches and the time passed, so a test sets those first. Finished writes
// straight to the store, and the tests here call it before Init.
class InterstitialAndNative : public AdsTest {
protected:
    // Levels finished, as the campaign keeps them.
    void Finished(int levels) { kv->SetInt("gamePlayTimes", levels); }
    // Whether an interstitial showed; its completion is answered with `shown`.
    bool Interstitial(Tag tag, bool shown = true) {
        // A completion left over from an earlier ad would look like a new show, so it is dropped
        // before the attempt.
        app->pendingInterstitial = nullptr;
        int callbacks = 0;
        GameManager::PlayInterstitialAd(tag, [&] { ++callbacks; });
        const bool started = static_cast<bool>(app->pendingInterstitial);
        if (started) app->pendingInterstitial(shown);
        // The caller must hear back exactly once either way: at once after a refusal, or after the
        // completion when an ad started, whatever its result.
        EXPECT_EQ(callbacks, 1);
        return started;
    }
    // Looks only at lines added by this call. The match is tied to the start of the line, so "hide
    // native" does not count as a show.
    bool NativeShows(Tag tag, engine::Node* window = nullptr) {
        const size_t before = calls.size();
        GameManager::ShowNativeAd(window, tag);
        for (size_t i = before; i < calls.size(); ++i)
            if (calls[i].rfind("native ", 0) == 0) return true;
        return false;
    }
};

TEST_F(InterstitialAndNative, EachGateRefusesWithFailedAndTheCallbackAtOnce) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
        int finished;
    };
    // The refusing cases break one gate and leave the others open, so the refusal can be put down
    // to that gate. The last case breaks none and proves that the shared setup would otherwise
    // show an ad.
    const Case cases[] = {
        {"the bridge has none", [&] { app->interstitialAvailable = false; }, 5},
        {"the placement is closed", [&] { remote.bools[Key("inter_end") + "_open"] = false; }, 5},
        {"today's quota is spent", [&] { SetRemote("inter_end", "_maxTimes", 0); }, 5},
        {"4 levels finished against openLevel 5", [] {}, 4},
        {"every gate open", [] {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Remote values outlive a restart of the game, so the previous case's closed switch or
        // zero quota has to go first.
        remote.bools.clear();
        remote.ints.clear();
        Finished(c.finished);
        RestartGame();
        c.arrange();
        // The placement records took their remote values when they were built, so a change made
        // after Init needs this signal to take effect.
        app->onGetRemoteParamsCompleted.Raise();
        Wait(61 - GameManager::unscaledTime());  // the cooldown is past: time since launch only grows
        calls.clear();
        app->pendingInterstitial = nullptr;
        GameManager::PlayInterstitialAd(Tag::inter_end, InterstitialCallback());
        // A show logs other lines before the bridge call, so the last line is enough here.
        if (std::string_view(c.why) == "every gate open") {
            EXPECT_EQ(calls.back(), "interstitial");
            continue;
        }
        EXPECT_EQ(calls, (Strings{"end inter_end failed", "callback"}));
        EXPECT_FALSE(app->pendingInterstitial);
    }
}

TEST_F(InterstitialAndNative, NoInterstitialShowsInTheFirstCdSecondsOfARun) {
    Finished(5);
    InitGame();
    Wait(30);
    GameManager::PlayInterstitialAd(Tag::inter_end, InterstitialCallback());
    EXPECT_EQ(calls, (Strings{"end inter_end failed", "callback"}));
    // The comparison is strict: an attempt at 60 s is refused and one at 60.2 s shows. The refused
    // attempts at 30 s and 60 s also prove that a refusal does not restart the cooldown.
    Wait(30);  // 60 s is not past 60
    EXPECT_FALSE(Interstitial(Tag::inter_end));
    Wait(0.2);
    EXPECT_TRUE(Interstitial(Tag::inter_end));
}

TEST_F(InterstitialAndNative, ACompletedInterstitialRestartsTheCooldownAndCounts) {
    Finished(5);
    InitGame();
    Wait(61);
    GameManager::PlayInterstitialAd(Tag::inter_end, InterstitialCallback());
    EXPECT_EQ(calls, (Strings{"value rit_scene_describe=6", "show inter_end", "interstitial"}));
    // The day's quota is spent at the show, not at the completion: 99998 units are left while the
    // ad is still on screen. The day number is part of the key, so another day has a count of its
    // own.
    EXPECT_EQ(kv->GetInt(Key("inter_end") + std::to_string(GameManager::nowDay())), 99998);
    // The ad starts at 61 s and completes at 64 s, and the cooldown counts from the completion. At
    // 73 s only 9 s have passed, so even the 10 s placement is refused; counted from the start it
    // would be 12 s and would show. At 75 s the 11 s are enough for that placement but not for the
    // 60 s one.
    Wait(3);
    const size_t before = calls.size();
    app->pendingInterstitial(true);
    EXPECT_EQ(CallsFrom(before), (Strings{"end inter_end success", "token inter_1times pint01", "callback"}));
    EXPECT_EQ(GameManager::playInterstitialAdTimes(), 1);

    // One clock for every interstitial placement, each with its own cdSeconds.
    SetRemote("inter_challenge_end", "_cdSeconds", 10);
    app->onGetRemoteParamsCompleted.Raise();
    Wait(9);
    EXPECT_FALSE(Interstitial(Tag::inter_end));
    EXPECT_FALSE(Interstitial(Tag::inter_challenge_end));
    Wait(2);
    EXPECT_FALSE(Interstitial(Tag::inter_end));
    EXPECT_TRUE(Interstitial(Tag::inter_challenge_end));
    EXPECT_EQ(GameManager::playInterstitialAdTimes(), 2);
    EXPECT_EQ(app->Events("inter_2times").size(), 1u);
}

TEST_F(InterstitialAndNative, AnInterstitialTheBridgeHadNoAdForIsAFailureThatNeitherCountsNorCoolsDown) {
    Finished(5);
    InitGame();
    Wait(61);
    GameManager::PlayInterstitialAd(Tag::inter_end, InterstitialCallback());
    const size_t before = calls.size();
    // Here the bridge accepts the call but then answers that nothing was shown. The last-ad time
    // stays at 0, so at 61 s the cooldown since launch is still past and the next attempt goes
    // through.
    app->pendingInterstitial(false);
    EXPECT_EQ(CallsFrom(before), (Strings{"end inter_end failed", "callback"}));
    EXPECT_EQ(GameManager::playInterstitialAdTimes(), 0);
    EXPECT_TRUE(app->Events("inter_1times").empty());
    EXPECT_DOUBLE_EQ(GameManager::sLastInterstitialAdTime, 0.0);
    // So the next one may show at once.
    EXPECT_TRUE(Interstitial(Tag::inter_end));
}

TEST_F(InterstitialAndNative, APaidRewardedAdRestartsTheInterstitialCooldown) {
    Finished(5);
    InitGame();
    Wait(100);
    GameManager::PlayRewardsVideoAds(Tag::reward_game_result_getfree, {});
    app->pendingReward(true);
    // At 130 s the launch is long past, but the rewarded ad ended only 30 s ago, so the
    // interstitial is refused. At 161 s it is 61 s ago and the interstitial may show.
    Wait(30);
    EXPECT_FALSE(Interstitial(Tag::inter_end));
    Wait(31);
    EXPECT_TRUE(Interstitial(Tag::inter_end));
}

TEST_F(InterstitialAndNative, TheFifthFinishedLevelOpensInterstitialsAndNativeCards) {
    // The same two placements are tried on both sides of the limit. With 5 levels the native card
    // shows right after a completed interstitial, so the two kinds do not share a cooldown.
    for (const int finished : {4, 5}) {
        SCOPED_TRACE(finished);
        Finished(finished);
        RestartGame();
        Wait(61);
        EXPECT_EQ(Interstitial(Tag::inter_challenge_end), finished >= 5);
        EXPECT_EQ(NativeShows(Tag::native_continue), finished >= 5);
    }
}

TEST_F(InterstitialAndNative, TheBannerShowsAtTheBottomAndSpendsAUnitEvenWhenTheBridgeShowsNone) {
    // With two units for three calls, the third shows no banner but still hides the old one,
    // because the hide comes before the quota check.
    SetRemote("banner_game", "_maxTimes", 2);
    InitGame();
    app->rewardedAvailable = app->interstitialAvailable = app->nativeReady = false;  // remote "ads" off
    GameManager::ShowBanner();
    GameManager::ShowBanner();
    GameManager::ShowBanner();
    EXPECT_EQ(calls,
              (Strings{"hide banner", "banner bottom", "hide banner", "banner bottom", "hide banner"}));
    EXPECT_EQ(GameManager::AdsCI(Tag::banner_game)->dayRemainTimes(), 0);
}

// A result panel under a scaled canvas, with the game already past the level gate and the first
// cooldown, so a card may show at once.
class NativeCard : public InterstitialAndNative {
protected:
    engine::Node* window = nullptr;
    engine::Node *confirm = nullptr, *getfree = nullptr, *nothanks = nullptr, *title = nullptr,
                 *deep = nullptr;

    void SetUp() override {
        InterstitialAndNative::SetUp();
        engine::Node* root = engine.CreateNode("Canvas");
        root->AddComponent<engine::Canvas>()->SetScaleFactor(1.5f);
        window = root->CreateChild("GameSceneResultPanel");
        // Starting at 10 instead of 0 tells a lift from a fixed position: 10 + 200 gives the 210
        // expected below.
        window->transform().SetLocalPosition({0.f, 10.f, 0.f});
        confirm = window->CreateChild("confirm");
        getfree = window->CreateChild("getfree");
        nothanks = window->CreateChild("nothanks");
        title = window->CreateChild("title");
        // Only direct children move.
        deep = title->CreateChild("confirm");
        Finished(5);
        InitGame();
        Wait(61);
    }
    float Y(engine::Node* n) const { return n->transform().localPosition().y; }
};

TEST_F(NativeCard, TheResultCardLiftsThePanelAndPutsItsButtonsBelow) {
    GameManager::ShowNativeAd(window, Tag::native_end);
    EXPECT_EQ(calls, (Strings{"native 405", "hide banner"}));
    EXPECT_FLOAT_EQ(Y(window), 210.f);
    // The three buttons are found by name and moved from 0 to -600. The title stays, and so does
    // the nested node that is also called confirm.
    for (engine::Node* button : {confirm, getfree, nothanks})
        EXPECT_FLOAT_EQ(Y(button), -600.f) << button->name();
    EXPECT_FLOAT_EQ(Y(title), 0.f);
    EXPECT_FLOAT_EQ(Y(deep), 0.f);
    EXPECT_TRUE(GameManager::sNativeAdShowed);
    EXPECT_EQ(GameManager::AdsCI(Tag::native_end)->dayRemainTimes(), 99998);
}

TEST_F(NativeCard, TheReviveCardSitsAtTheTopAndMovesOnlyThePanel) {
    GameManager::ShowNativeAd(window, Tag::native_continue);
    EXPECT_EQ(calls, (Strings{"native 0", "hide banner"}));
    EXPECT_FLOAT_EQ(Y(window), 210.f);
    EXPECT_FLOAT_EQ(Y(confirm), 0.f);
    // Without a window only the bridge hears of it.
    GameManager::HideNativeAd();
    // Hiding the card restarted the native cooldown, so the second card has to wait until more
    // than 60 s have passed.
    Wait(61);
    calls.clear();
    GameManager::ShowNativeAd(nullptr, Tag::native_continue);
    EXPECT_EQ(calls, (Strings{"native 0", "hide banner"}));
}

TEST_F(NativeCard, TheCooldownCountsFromTheHideAndAHideWithoutACardLeavesIt) {
    GameManager::ShowNativeAd(window, Tag::native_end);
    Wait(5);
    calls.clear();
    GameManager::HideNativeAd();
    EXPECT_EQ(calls, (Strings{"hide native", "hide banner", "banner bottom"}));
    // The card showed at 61 s and was hidden 5 s later, so the clock reads 66 and not 61.
    EXPECT_NEAR(GameManager::sLastNativeAdTime, 66.0, 1e-6);
    EXPECT_FALSE(GameManager::sNativeAdShowed);

    // A hide without a card still hides and shows the banner, but the clock stays.
    Wait(30);
    const int banner = GameManager::AdsCI(Tag::banner_game)->dayRemainTimes();
    calls.clear();
    GameManager::HideNativeAd();
    EXPECT_EQ(calls, (Strings{"hide native", "hide banner", "banner bottom"}));
    // Hiding brings the banner back through the usual path, so even a hide without a card costs
    // one banner unit.
    EXPECT_EQ(GameManager::AdsCI(Tag::banner_game)->dayRemainTimes(), banner - 1);
    EXPECT_NEAR(GameManager::sLastNativeAdTime, 66.0, 1e-6);

    EXPECT_FALSE(NativeShows(Tag::native_end));  // 30 s after the hide
    // This is 127 s, 61 s after the real hide but only 31 s after the empty one at 96 s. The card
    // shows only because the empty hide left the clock alone.
    Wait(31);
    EXPECT_TRUE(NativeShows(Tag::native_end));
}

TEST_F(NativeCard, NoReadyAdOrAClosedPlacementChangesNothingOnScreen) {
    app->nativeReady = false;
    GameManager::ShowNativeAd(window, Tag::native_end);
    // The ad is made ready again so that the second refusal comes from the closed placement alone.
    // Unlike an interstitial, a refused card logs no failure, so the log stays empty through both
    // attempts.
    app->nativeReady = true;
    remote.bools[Key("native_end") + "_open"] = false;
    app->onGetRemoteParamsCompleted.Raise();
    GameManager::ShowNativeAd(window, Tag::native_end);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(Y(window), 10.f);
    EXPECT_FALSE(GameManager::sNativeAdShowed);
}

}  // namespace
