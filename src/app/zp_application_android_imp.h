#pragma once
// The bridge of the Android build: every operation is a static call by name on the native class
// "com.zpgame.UBridge" (through JavaBridge), and the native side's callbacks come back as messages to
// "__zpapplication__", taken on the main thread in the next input phase. It runs the two ad flows
// that wait for those callbacks and flattens analytics parameters into one text.
#include <string>

#include "app/java_bridge.h"
#include "app/zp_application.h"
#include "engine/core/event.h"
#include "engine/core/subscriptions.h"

class ZPApplicationAndroidImp : public ZPApplication {
public:
    static inline const std::string sUBridgeAndroidJavaClassName = "com.zpgame.UBridge";
    // Between the keys and values of the analytics text.
    static constexpr const char* kAnalyticsSeparator = "#%#";
    static constexpr const char* kCompletionMethod = "onShowIncentivizedAdCompleted";

    ZPApplicationAndroidImp();
    ~ZPApplicationAndroidImp() override;

    // The key#%#value#%#... text of a parameter map; empty for an empty map. A separator inside a key
    // or value is replaced (logged), so that the native side still reads pairs.
    static std::string AnalyticsText(const AnalyticsParams& parameters);
    // A value's text: integers in decimal, booleans "True"/"False", reals in general format, texts as
    // they are, none as empty.
    static std::string ValueText(const AnalyticsValue& value);

    JavaBridge mJavaClassUBridge;
    // The cached channel; none means not read yet (or answered none, which is asked again).
    mutable Channel mChannel = Channel::none;
    InterstitialCompleted _lastCompleteInterstitialAdCallback;
    // The reward wait left after a hide, in real seconds.
    float _DelayCompleted = 0.f;
    RewardCompleted _lastCompleteIncentivizedADCallback;
    ResultCallback _WithdrawCallback;

    using ZPApplication::CallAndroid;
    using ZPApplication::Login;
    using ZPApplication::Share;
    using ZPApplication::ShowNativeAd;

    Channel channel() const override;
    void ManuallyInitializeAds(AdsType) override {}
    void ShowAdDebugger() override;
    void ShowBanner(bool isTop, const std::string& tag) override;
    void ShowBanner(bool isTop) override { ShowBanner(isTop, "Banner"); }
    void HideBanner() override;
    void SetBannerVisible(bool visible) override;
    bool IsBannerVisible() override { return false; }
    int GetBannerHeight() override { return 0; }
    void ShowInterstitialAd(InterstitialCompleted completed) override;
    void ShowInterstitialAd() override;
    // Completion: true after the ad was shown and hidden; false at once when no ad was there.
    void ShowInterstitialAdForTag(const std::string& tag, InterstitialCompleted completed) override;
    void ShowInterstitialAdForTag(const std::string& tag) override;
    bool IsInterstitialAdAvailable() override { return IsInterstitialAdAvailableForTag("Interstitial"); }
    bool IsInterstitialAdAvailableForTag(const std::string& tag) override;
    void ShowIncentivizedAd(RewardCompleted completed, float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAd(RewardCompleted completed) override;
    // The verdict comes with the hide, or up to maxWaitingtimeForRewards real seconds after it.
    // Every request is answered once: a newer request answers the one it replaces false.
    void ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed,
                                  float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed) override;
    bool IsIncentivizedAdAvailable() override { return IsIncentivizedAdAvailableForTag("Incentivized"); }
    bool IsIncentivizedAdAvailableForTag(const std::string& tag) override;
    bool IsNativeAdReady() override;
    void ShowNativeAd(int pixelY) override { ShowNativeAd("NativeAd", pixelY); }
    void ShowNativeAd(const std::string& tag, int pixelY) override;
    void HideNativeAd() override;
    void SendEmail(const std::string& subject, const std::string& recipients,
                   const std::string& emailBody) override;
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override;
    std::optional<std::string> GetKeyValueFromNativeCode(const std::string& key) override;
    void QuitApp() override;
    void RateByUrl() override;
    void RateInGame() override;
    bool CanRateInGame() override { return false; }
    void TapticImpact(TapticImpactType type) override;
    void Share(const std::string& text, const std::string& imagePath) override;
    // The event without parameters first, then the token.
    void AnalyticsCustomWithEventToken(const std::string& eventName, const std::string& eventToken) override;
    void AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue& parameter) override;
    void AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) override;
    void AnalyticsCustom(const std::string& eventName, const std::string& key,
                         const AnalyticsValue& value) override;
    // Sent with null parameters.
    void AnalyticsCustom(const std::string& eventName) override;
    // No notification service on the phone yet: scheduling stays empty.
    void RegisterLocalNotification() override {}
    void AddLocalNotification(const std::string&, float) override {}
    void ClearAllLocalNotifications() override {}
    bool leaderboardSupported() const override;
    void ReportScoreToLeaderboard(int64_t score, const std::string& boardId) override;
    bool ShowLeaderboard() override;
    std::string appTag() const override;
    std::string udid() override;
    std::string deviceInfo() const override;
    bool debug() const override;
    std::string hostPlatform() const override { return "app"; }
    std::string platform() const override { return "android"; }
    // The native login; the cross-promotion client is set up by the start-up after it.
    void Login() override;
    void WriteText2Pasteboard(const std::string& text) override;
    void SaveAppIcon2Png(const std::string& filepath) override;
    void CallAndroid(const std::string& methodName, const std::vector<AnalyticsValue>& args) override;
    nlohmann::json CallAndroidForResult(const std::string& methodName,
                                        const std::vector<AnalyticsValue>& args) override;
    void Withdraw(WithdrawWay way, int amount, ResultCallback callback) override;
    void InstallApk(const std::string& filePath) override;

protected:
    // Opens the native class and takes the activity, then the base creation step.
    void Awake() override;
    void OnDestroy() override;

private:
    void DeliverNativeMessages();
    void onInterstitialAdDidHideAd();
    void onIncentivizedAdDidHideAd();
    void onIncentivizedAdDidCompleted();
    void onShowIncentivizedAdCompleted();
    void StopRewardedFlow();

    JavaBridge& bridge() const { return const_cast<JavaBridge&>(mJavaClassUBridge); }

    engine::EventToken inputPhase_ = 0;
    // Apart, since the interstitial and the rewarded ad both wait for onDidHideAd and each leaves it alone.
    engine::Subscriptions interstitial_;
    engine::Subscriptions rewarded_;
    engine::Subscriptions withdraw_;
    bool rewardedPending_ = false;
    mutable std::string reportedBadChannel_;
};
