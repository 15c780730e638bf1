#pragma once
// The bridge on the desktop, where no native side exists: video and interstitial ads are there by coin
// toss and always pay at once, a native card never is, analytics and notifications are dropped, channel
// and edition come from the stored preferences "channel" and "app_tag" (--channel, --app-tag), and most
// of the rest writes a line (each return reminder among them).
#include <map>
#include <string>

#include "app/zp_application.h"

namespace engine {
class Random;
}

class ZPApplicationStandaloneImp : public ZPApplication {
public:
    static constexpr const char* kChannelPref = "channel";
    static constexpr const char* kAppTagPref = "app_tag";
    static constexpr const char* kDefaultChannel = "ios_appstore";

    ZPApplicationStandaloneImp();

    // The simulated native key/values; in memory, so empty at every start.
    std::map<std::string, std::string> gameKeyValueMap;

    // Where the coin tosses for ad availability come from (the game's generator by default).
    void SetRandom(engine::Random& random) { random_ = &random; }

    using ZPApplication::Login;
    using ZPApplication::Share;
    using ZPApplication::ShowNativeAd;

    Channel channel() const override;
    void ManuallyInitializeAds(AdsType type) override;
    void ShowAdDebugger() override;
    void ShowBanner(bool isTop, const std::string& tag) override;
    void ShowBanner(bool isTop) override;
    void HideBanner() override;
    void SetBannerVisible(bool visible) override;
    bool IsBannerVisible() override { return true; }
    int GetBannerHeight() override { return 100; }
    // Counts as shown: the completion hears true.
    void ShowInterstitialAd(InterstitialCompleted completed) override;
    void ShowInterstitialAd() override;
    void ShowInterstitialAdForTag(const std::string& tag, InterstitialCompleted completed) override;
    void ShowInterstitialAdForTag(const std::string& tag) override;
    bool IsInterstitialAdAvailable() override { return CoinToss(); }
    bool IsInterstitialAdAvailableForTag(const std::string&) override { return CoinToss(); }
    void ShowIncentivizedAd(RewardCompleted completed, float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAd(RewardCompleted completed) override;
    void ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed,
                                  float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed) override;
    bool IsIncentivizedAdAvailable() override { return CoinToss(); }
    bool IsIncentivizedAdAvailableForTag(const std::string&) override { return CoinToss(); }
    // No card is ever drawn here, so none is ready: a yes would make the result panels leave room for
    // a card that never comes.
    bool IsNativeAdReady() override { return false; }
    void ShowNativeAd(int) override {}
    void ShowNativeAd(const std::string&, int) override {}
    void HideNativeAd() override {}
    void SendEmail(const std::string& subject, const std::string& recipients,
                   const std::string& emailBody) override;
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override;
    std::optional<std::string> GetKeyValueFromNativeCode(const std::string& key) override;
    // The desktop is where players run the game, so quitting ends the main loop.
    void QuitApp() override;
    void RateByUrl() override;
    void RateInGame() override;
    bool CanRateInGame() override { return false; }
    void TapticImpact(TapticImpactType type) override;
    void Share(const std::string& text, const std::string& imagePath) override;
    void AnalyticsCustomWithEventToken(const std::string&, const std::string&) override {}
    void AnalyticsCustomSingleParam(const std::string&, const AnalyticsValue&) override {}
    void AnalyticsCustom(const std::string&, const AnalyticsParams&) override {}
    void AnalyticsCustom(const std::string&, const std::string&, const AnalyticsValue&) override {}
    void AnalyticsCustom(const std::string&) override {}
    void RegisterLocalNotification() override {}
    // Nothing is delivered here; each reminder is logged with its wait.
    void AddLocalNotification(const std::string& notifiText, float waitSecond) override;
    void ClearAllLocalNotifications() override {}
    std::string appTag() const override;
    std::string udid() override;
    std::string deviceInfo() const override { return "{}"; }
    bool debug() const override { return false; }
    void WriteText2Pasteboard(const std::string& text) override;
    // The base's test login, then the cross-promotion client, as on the phone, so that it can be
    // tried against a server from the desktop (idle without --crosspromo-api and a key).
    void Login() override;
    void SaveAppIcon2Png(const std::string&) override {}

private:
    bool CoinToss();
    std::string Pref(const char* key, const char* fallback) const;

    engine::Random* random_;
    mutable std::string reportedBadChannel_;
};
