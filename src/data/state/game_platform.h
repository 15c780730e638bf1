#pragma once
// What the game needs of the application frame. Two groups:
//
// - Answers: remote values, the edition's switches, the channel, values for the native side and the
//   toast line. GameManager asks its injected platform for these (tests set remote values that way),
//   else the installed one.
// - The bridge's services: ads, analytics, the remote answers and ad clicks it raises, the in-game rating
//   prompt, haptics, the parsed remote document and the node that hosts the task manager. These always
//   come from the installed platform, so a test that injects only remote values still shows its ads
//   through the application object.
//
// main installs the application frame's (ApplicationPlatform), and a test's fixture a fake or that one.
// This base answers as a game without a bridge would: every remote value its default, no switch on, the
// first main row, channel none, no ad, no event sent, no rating prompt, no haptics, no document, no host.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Node;
}

class GamePlatform {
public:
    // The one haptic scale of the game; the application object names it too.
    enum class TapticImpactType { Light = 0, Medium = 1, Heavy = 2, None = 3 };

    virtual ~GamePlatform() = default;

    // The installed platform, or this base when none is.
    static GamePlatform& Installed();
    // Not owned; none goes back to the base. It outlives process resets: a fixture takes its own out.
    static void Install(GamePlatform* platform);

    // --- Answers ---
    // Remote configuration, with the default written at the call.
    virtual bool GetRemoteBool(std::string_view key, bool defaultValue) const;
    virtual int GetRemoteInt(std::string_view key, int defaultValue) const;
    virtual std::string GetRemoteString(std::string_view key, std::string defaultValue) const;
    // A remote value the game grants or spends: below floor, or above kMostRemoteAmount, it is a broken
    // configuration, and the default stands in for it with a warning line.
    static constexpr int kMostRemoteAmount = 1000000;
    int GetRemoteAmount(std::string_view key, int defaultValue, int floor) const;

    // Edition switches: the word rewrite of the text table, and the key of the active main row
    // (empty: the first row).
    virtual bool removeGameCharacters() const;
    virtual std::string mainTemplateKey() const;

    // The single toast line, shown as Tips::Show(text, 500, 32, 2).
    virtual void ShowTip(const std::string& text);

    // The distribution channel's name ("ios_appstore", "android_pure", ...); "none" without a bridge.
    virtual std::string channel() const;
    // A value the native side keeps for its own reports ("play_lev").
    virtual void SetKeyValue2NativeCode(const std::string& key, const std::string& value);

    // --- The bridge's services ---
    // An application object is there to answer the services below.
    virtual bool hasBridge() const;

    // Ads. A completion runs once with the verdict (earned, or shown).
    virtual bool IsIncentivizedAdAvailable();
    virtual void ShowIncentivizedAdForTag(const std::string& tag, std::function<void(bool)> completed);
    virtual bool IsInterstitialAdAvailable();
    virtual void ShowInterstitialAd(std::function<void(bool)> completed);
    virtual void ShowBanner(bool isTop);
    virtual void HideBanner();
    virtual bool IsNativeAdReady();
    virtual void ShowNativeAd(int pixelY);
    virtual void HideNativeAd();

    // Analytics: an event with its parameters, or a token event; and the edition tag of the envelope.
    virtual void AnalyticsCustom(const std::string& eventName, const nlohmann::ordered_json& parameters);
    virtual void AnalyticsCustomWithEventToken(const std::string& eventName, const std::string& eventToken);
    virtual std::string appTag() const;

    // Calls remoteAnswered after every remote answer and adClicked after every click on an ad, until
    // Unfollow; false (nothing followed) without a bridge.
    virtual bool Follow(std::function<void()> remoteAnswered, std::function<void()> adClicked);
    virtual void Unfollow();

    // The store's own rating prompt, and the store page.
    virtual bool CanRateInGame();
    virtual void RateInGame();
    virtual void RateByUrl();

    // One haptic tick; nothing for None or while the haptics switch is off.
    virtual void TapticImpact(TapticImpactType type);

    // The parsed remote-configuration document; none until an answer was parsed (and after a parse error).
    virtual const nlohmann::json* remoteJsonData() const;

    // The node the daily task manager lives on for the whole run; none without a bridge.
    virtual engine::Node* taskManagerHost();
};
