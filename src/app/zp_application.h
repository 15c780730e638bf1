#pragma once
// The platform bridge: one component whose virtual operations stand for everything the game needs of
// the phone and its native side (ads, analytics, haptics, native key/values, channel and edition,
// login, sharing, files). The base also owns the remote configuration with its strict getters and the
// events through which native news reaches the game. Implementations: the desktop one here, the
// Android one where a build picks it (zp_application_imp.h). main makes it; app/ and the folders above
// reach it through GameApplication::Instance, the game below app/ through GamePlatform::Installed().
#include <concepts>
#include <cstddef>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/guarded_event.h"
#include "data/state/game_platform.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/subscriptions.h"
#include "engine/services/http_request.h"

namespace engine {
class Random;
class Texture;
}  // namespace engine

class ZPApplication : public engine::Component {
public:
    using TapticImpactType = GamePlatform::TapticImpactType;
    enum class Channel {
        none = 0,
        ios_appstore = 1,
        ios_inland = 2,
        ios_morrin = 3,
        ios_selq = 4,
        android_googleplay = 5,
        android_drumble = 6,
        android_morrin = 7,
        android_pure = 8,
        android_kembrin = 9,
        android_selq = 10,
        android_sindra = 11,
        android_arvel = 12,
        android_tolvane = 13,
        android_nopra = 14,
        android_glimt = 15,
        android_middleeast = 16,
        android_official = 17,
        android_bristane = 18,
    };
    enum class AdsType {
        ZP_HEYZAP_ADS = 0,
        ZP_VELTRA_ADS = 1,
        ZP_IRONSOURCE_ADS = 2,
        ZP_TARNWICKUNION_ADS = 3,
        ZP_DRELGAMING_ADS = 4,
        ZP_GDTMOB_ADS = 5,
        ZP_VURNGAME_ADS = 6,
        ZP_APPLOVING_ADS = 7,
    };
    enum class WithdrawWay { weixin = 20000, zhifubao = 20001 };

    // Analytics values and parameter maps keep their insertion order: the native side reads them so.
    using AnalyticsValue = nlohmann::ordered_json;
    using AnalyticsParams = nlohmann::ordered_json;
    using Completed = std::function<void()>;
    using RewardCompleted = std::function<void(bool)>;
    using ResultCallback = std::function<void(bool, const std::string&)>;
    // An interstitial's completion, told whether an ad was shown; a callable that takes nothing is
    // accepted too and simply not told.
    class InterstitialCompleted {
    public:
        InterstitialCompleted() = default;
        InterstitialCompleted(std::nullptr_t) {}
        template <class F>
        requires std::invocable<F&, bool> InterstitialCompleted(F f) : fn_(std::move(f)) {}
        template <class F>
        requires(std::invocable<F&> && !std::invocable<F&, bool>) InterstitialCompleted(F f) {
            if constexpr (IsFunction<F>::value)
                if (!f) return;
            fn_ = [f = std::move(f)](bool) mutable { f(); };
        }
        explicit operator bool() const { return static_cast<bool>(fn_); }
        void operator()(bool shown) const { fn_(shown); }

    private:
        template <class>
        struct IsFunction : std::false_type {};
        template <class R, class... A>
        struct IsFunction<std::function<R(A...)>> : std::true_type {};

        std::function<void(bool)> fn_;
    };
    // The local wall clock the return reminders count from.
    using LocalNow = std::function<std::time_t()>;

    static constexpr const char* kObjectName = "__zpapplication__";
    static constexpr const char* kTapticKey = "IsTapticImpactOpened";
    static constexpr const char* kRemotePath = "/api/game/v1/config/cloudconfig/";
    static constexpr const char* kAppIconFile = "appicon.png";
    static constexpr const char* kShareImageFile = "temp_share_image.png";
    // Alternatives inside one reminder text.
    static constexpr const char* kRandomStringSeparator = "|||";

    static std::string_view ChannelName(Channel channel);
    // Exact value names only ("ios_appstore"); numbers and other spellings are none.
    static std::optional<Channel> ParseChannel(std::string_view name);
    // Value names in any letter case ("ANDROID_GOOGLEPLAY"); numbers are still none.
    static std::optional<Channel> ParseChannelIgnoringCase(std::string_view name);
    static std::string_view TapticImpactTypeName(TapticImpactType type);
    static std::string_view AdsTypeName(AdsType type);

    ZPApplication();
    ~ZPApplication() override;

    // --- Events (native news, login and the remote configuration) ---
    GuardedEvent<const std::string&> onLoginSucceed{"onLoginSucceed"};
    GuardedEvent<const std::string&> onLoginFailed{"onLoginFailed"};
    GuardedEvent<> onBannerWasShowed{"onBannerWasShowed"};
    GuardedEvent<> onBannerWasClicked{"onBannerWasClicked"};
    GuardedEvent<> onADWasClicked{"onADWasClicked"};
    GuardedEvent<> onDidShowAd{"onDidShowAd"};
    GuardedEvent<> onDidHideAd{"onDidHideAd"};
    GuardedEvent<> onDidCompleteAdRewards{"onDidCompleteAdRewards"};
    GuardedEvent<> onDidCompleteAdRewardsFailed{"onDidCompleteAdRewardsFailed"};
    // Raised once the answer has been parsed, whatever the subscribers then do.
    GuardedEvent<> onGetRemoteParamsCompleted{"onGetRemoteParamsCompleted"};
    // Raised for every failed attempt, after its retry has been scheduled.
    GuardedEvent<> onGetRemoteParamsFailed{"onGetRemoteParamsFailed"};
    // Raised when the answer is not a JSON object; no retry follows.
    GuardedEvent<> onGetRemoteParamsError{"onGetRemoteParamsError"};
    GuardedEvent<> onRequestAppTrackingTransparencyAuthorization{
        "onRequestAppTrackingTransparencyAuthorization"};
    GuardedEvent<> onWithdrawSucceed{"onWithdrawSucceed"};
    GuardedEvent<const std::string&> onWithdrawFailed{"onWithdrawFailed"};

    // --- State ---
    // Reward verdict of the last rewarded video.
    bool HasGettedADRewards = false;
    // The remote ads switch: while false no network ad counts as available.
    bool CanAdsByRemote = true;
    // Seconds before the next attempt after a failure; doubles after each one.
    int mNextRequestRemoteParamsTime = 2;
    // The parsed remote document, an object; none until an answer parses. Held by pointer so that
    // this header needs only the JSON declarations.
    std::unique_ptr<nlohmann::json> mRemoteJsonData;
    bool mIsTapticImpactOpened = true;
    ResultCallback _loginCallback;
    std::shared_ptr<engine::Texture> mAppIcon;

    // --- Platform operations ---
    virtual Channel channel() const = 0;
    virtual void ManuallyInitializeAds(AdsType type) = 0;
    virtual void ShowAdDebugger() = 0;
    virtual void ShowBanner(bool isTop, const std::string& tag) = 0;
    virtual void ShowBanner(bool isTop) = 0;
    virtual void HideBanner() = 0;
    virtual void SetBannerVisible(bool visible) = 0;
    virtual bool IsBannerVisible() = 0;
    virtual int GetBannerHeight() = 0;
    virtual void ShowInterstitialAd(InterstitialCompleted completed) = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void ShowInterstitialAdForTag(const std::string& tag, InterstitialCompleted completed) = 0;
    virtual void ShowInterstitialAdForTag(const std::string& tag) = 0;
    virtual bool IsInterstitialAdAvailable() = 0;
    virtual bool IsInterstitialAdAvailableForTag(const std::string& tag) = 0;
    virtual void ShowIncentivizedAd(RewardCompleted completed, float maxWaitingtimeForRewards) = 0;
    virtual void ShowIncentivizedAd(RewardCompleted completed) = 0;
    virtual void ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed,
                                          float maxWaitingtimeForRewards) = 0;
    virtual void ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed) = 0;
    virtual bool IsIncentivizedAdAvailable() = 0;
    virtual bool IsIncentivizedAdAvailableForTag(const std::string& tag) = 0;
    virtual bool IsNativeAdReady() = 0;
    virtual void ShowNativeAd(int pixelY) = 0;
    virtual void ShowNativeAd(const std::string& tag, int pixelY) = 0;
    void ShowNativeAd() { ShowNativeAd(0); }
    void ShowNativeAd(const std::string& tag) { ShowNativeAd(tag, 0); }
    virtual void HideNativeAd() = 0;
    virtual void SendEmail(const std::string& subject, const std::string& recipients,
                           const std::string& emailBody) = 0;
    virtual void SetKeyValue2NativeCode(const std::string& key, const std::string& value) = 0;
    virtual std::optional<std::string> GetKeyValueFromNativeCode(const std::string& key) = 0;
    // Ends the application.
    virtual void QuitApp() = 0;
    virtual void RateByUrl() = 0;
    virtual void RateInGame() = 0;
    virtual bool CanRateInGame() = 0;
    virtual bool isSupportTapticImpact() const { return true; }
    // One haptic tick; nothing for None or while the haptics switch is off.
    virtual void TapticImpact(TapticImpactType type) = 0;
    virtual void Share(const std::string& text, const std::string& imagePath) = 0;
    void Share(const std::string& imagePath) { Share(std::string(), imagePath); }
    void Share(const engine::Texture& image) { Share(std::string(), image); }
    // Writes the image as a PNG into the data folder and shares that file.
    void Share(const std::string& text, const engine::Texture& image);
    virtual void AnalyticsCustomWithEventToken(const std::string& eventName,
                                               const std::string& eventToken) = 0;
    virtual void AnalyticsCustomSingleParam(const std::string& eventName,
                                            const AnalyticsValue& parameter) = 0;
    virtual void AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) = 0;
    virtual void AnalyticsCustom(const std::string& eventName, const std::string& key,
                                 const AnalyticsValue& value) = 0;
    virtual void AnalyticsCustom(const std::string& eventName) = 0;
    virtual void RegisterLocalNotification() = 0;
    virtual void AddLocalNotification(const std::string& notifiText, float waitSecond) = 0;
    virtual void ClearAllLocalNotifications() = 0;
    // No social service on this platform: nothing is reported and no board opens.
    virtual bool leaderboardSupported() const { return false; }
    virtual void ReportScoreToLeaderboard(int64_t score, const std::string& boardId);
    virtual bool ShowLeaderboard();
    // The edition tag text, asked anew at every read.
    virtual std::string appTag() const = 0;
    virtual std::string udid() = 0;
    // A JSON object's text.
    virtual std::string deviceInfo() const = 0;
    virtual std::string identifier() const;
    virtual std::string version() const;
    virtual bool debug() const = 0;
    // "app" on the phones, else the platform's name; never empty.
    virtual std::string hostPlatform() const;
    virtual std::string platform() const;
    virtual void PresentStoreProductView(const std::string& appid);
    // Raises onLoginSucceed with a test text when it has subscribers.
    virtual void Login();
    // Login with a one-shot answer; the answer comes from whichever login event fires first.
    void Login(ResultCallback callback);
    virtual bool appTrackingTransparencyEnable() const { return true; }
    virtual bool NeedRequestAppTrackingTransparencyAuthorization(bool review);
    virtual void RequestAppTrackingTransparencyAuthorization(Completed callback);
    virtual void GotoAppSettings() {}
    virtual void WriteText2Pasteboard(const std::string& text) = 0;
    // Asks the native side to write the app icon as a PNG at filepath.
    virtual void SaveAppIcon2Png(const std::string& filepath) = 0;
    virtual void CallAndroid(const std::string& methodName, const std::vector<AnalyticsValue>& args);
    // The typed form: the native answer, or none where there is no native side.
    virtual nlohmann::json CallAndroidForResult(const std::string& methodName,
                                                const std::vector<AnalyticsValue>& args);
    template <class T>
    T CallAndroid(const std::string& methodName, const std::vector<AnalyticsValue>& args) {
        return AndroidAnswer<T>(*this, methodName, args);
    }
    virtual void Withdraw(WithdrawWay way, int amount, ResultCallback callback);
    virtual void InstallApk(const std::string& filePath);
    // Whole files in the data folder, by a name that must stay inside it. False (logged) when the
    // name is refused or the write fails.
    virtual bool WriteAllText(const std::string& fileName, const std::string& content);
    // None when the file does not exist or the name is refused. A file that is there but cannot be
    // read is none with readFault set (and a log line), so that no caller takes it for no file.
    virtual std::optional<std::string> ReadAllText(const std::string& fileName, bool& readFault);
    std::optional<std::string> ReadAllText(const std::string& fileName) {
        bool readFault = false;
        return ReadAllText(fileName, readFault);
    }
    virtual void SetFrameRate(int fps);

    // --- Haptics switch ---
    bool IsTapticImpactOpened() const { return mIsTapticImpactOpened; }
    // Stored at once, so it survives a restart.
    void SetIsTapticImpactOpened(bool opened);

    // The cached icon; read from the data folder (asking the native side to write it first when it
    // is missing) until one loads. None while there is no file.
    std::shared_ptr<engine::Texture> appIcon();

    // --- Return reminders ---
    // The seven reminders of a focus loss, each handed to AddLocalNotification with its wait in
    // seconds, counted on the local calendar (daylight-saving changes included).
    void AddCommonLocalNotifications(const std::string& morrowMsg, const std::string& day357Msg,
                                     const std::string& day468Msg);
    // One of the alternatives separated by "|||", picked uniformly; empty ones count too.
    std::string getRandomString(const std::string& text);
    void SetNotificationRandom(engine::Random& random) { notificationRandom_ = &random; }
    // The device's clock unless a test fixes one.
    void SetNotificationClock(LocalNow now) { notificationClock_ = std::move(now); }

    // --- Native callbacks: news from the native side, delivered on the main thread ---
    void callback_loginSucceed(const std::string& msg);
    void callback_loginFailed(const std::string& msg);
    void callback_bannerWasShowed();
    void callback_bannerWasClicked();
    void callback_didCompleteAdWithTag();
    void callback_didFailToCompleteAdWithTag();
    void callback_didShowAdWithTag();
    void callback_didHideAdWithTag();
    void callback_didClickAdWithTag();
    void callback_request_att();
    void callback_withdrawSucceed();
    void callback_withdrawFailed(const std::string& msg);
    // Runs the callback of that name with the message's text (ignored by those that take none);
    // false, logged, for a name that is no callback.
    bool DeliverNativeCallback(const std::string& method, const std::string& text);

    // --- Remote configuration ---
    // A new attempt, with the ads switch on again; what the retry calls by name.
    void RequestRemoteParams();
    void DoRequestRemoteParams();
    // The document's value when it is there with the getter's JSON type, else the default: no
    // conversion, so 5 is no float, 1.0 no int, "true" no bool; an int must fit 32 bits.
    bool GetRemoteBool(std::string_view key, bool defaultValue) const;
    int GetRemoteInt(std::string_view key, int defaultValue) const;
    float GetRemoteFloat(std::string_view key, float defaultValue) const;
    std::string GetRemoteString(std::string_view key, std::string defaultValue) const;
    const nlohmann::json* GetRemoteOriginalJsonData() const { return mRemoteJsonData.get(); }
    // The body of a successful answer: kept as the document when it reads as a JSON object.
    void OnRemoteAnswer(const std::string& body);
    bool remoteRequestRunning() const { return requestRoutine_.valid() && !requestRoutine_.isDone(); }

protected:
    // The base creation step; implementations run their own part, then this.
    void Awake() override;
    void OnDestroy() override;

    // Ends the main loop after this frame.
    void QuitApplication();
    // Sets the cross-promotion client up with the device information, the app icon and the store
    // page, install and full-screen callbacks; what a login does last.
    void SetupMoreGameManager();
    std::string DataFolder() const;

    // The whole request's limit; tests shorten it, the game keeps the engine's default.
    double remoteRequestTimeoutSeconds = engine::HttpRequest::kDefaultTimeout;

private:
    // CallAndroid's reading: the app comes in as a parameter so that the body is read only where T is
    // known, in a source that has the whole JSON type.
    template <class T, class App>
    static T AndroidAnswer(App& app, const std::string& methodName, const std::vector<AnalyticsValue>& args) {
        auto answer = app.CallAndroidForResult(methodName, args);
        try {
            return answer.is_null() ? T{} : answer.template get<T>();
        } catch (const std::exception&) {
            return T{};
        }
    }

    bool AttemptUnderWay() const;
    engine::Coroutine RemoteRequestStep();
    void OnRemoteAttemptFailed(const std::string& identifierAndTag, const std::string& why);
    void SendHostSystemInfo();

    engine::Random* notificationRandom_ = nullptr;
    LocalNow notificationClock_;
    engine::CoroutineHandle requestRoutine_;
    // The sign-in's two answers, for the one Login waiting.
    engine::Subscriptions login_;
};
