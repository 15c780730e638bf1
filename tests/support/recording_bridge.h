#pragma once
// The application object of a test: hands out ads by switches, answers the rewarded and interstitial
// ads as the test scripts them (at once, true or false, or held until the test answers), records the
// game's analytics events, and writes every call it gets into one ordered log when given one.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/game_application.h"

namespace testsupport {

// An analytics event the bridge was sent. The parameters are read through the JSON library's header,
// which a test that reads them includes itself.
struct RecordedEvent {
    std::string event;
    std::shared_ptr<const ZPApplication::AnalyticsParams> parameters;  // none for a token event
    std::string token;
    std::string Param(std::string_view key) const;
};
// A copy of the parameters as the bridge keeps them.
std::shared_ptr<const ZPApplication::AnalyticsParams> RecordedParameters(
    const ZPApplication::AnalyticsParams& parameters);
// The log line of an ad report: its short name, position and result.
std::string AdReportLine(const std::string& eventName, const ZPApplication::AnalyticsParams& parameters);

// How the platform answers an ad: at once with true (earned, or shown and closed), at once with false
// (failed, or none to show after all), or not yet: the completion waits for the test.
enum class AdAnswer { yes, no, held };

// Base is GameApplication or a test's own application class built on it.
template <class Base>
class RecordingBridgeOf : public Base {
public:
    using Channel = ZPApplication::Channel;
    using AnalyticsParams = ZPApplication::AnalyticsParams;
    using RewardCompleted = ZPApplication::RewardCompleted;
    using InterstitialCompleted = ZPApplication::InterstitialCompleted;

    using Sent = RecordedEvent;

    std::vector<std::string>* log = nullptr;
    // The game's events (those through GameManager's envelope) and token events.
    std::vector<Sent> sent;
    bool rewardedAvailable = true;
    bool interstitialAvailable = true;
    bool nativeReady = true;
    AdAnswer rewardedAnswer = AdAnswer::held;
    AdAnswer interstitialAnswer = AdAnswer::held;
    // None: the base's own answer (the edition stored for the run).
    std::optional<Channel> channelValue = Channel::android_googleplay;
    std::optional<std::string> appTagValue = "en_gp";
    // The held completion of the latest request of each kind.
    RewardCompleted pendingReward;
    InterstitialCompleted pendingInterstitial;
    int rewardedRequests = 0;
    int interstitialRequests = 0;
    int nativeShown = 0;
    int nativeHidden = 0;

    // The sent events of that name, in order.
    std::vector<const Sent*> Events(std::string_view name) const {
        std::vector<const Sent*> out;
        for (const Sent& s : sent)
            if (s.event == name) out.push_back(&s);
        return out;
    }
    // The names of the sent events, in order, leaving out the ad reports when asked.
    std::vector<std::string> EventNames(bool withAdReports = true) const {
        std::vector<std::string> out;
        for (const Sent& s : sent)
            if (withAdReports || s.event.rfind("gt_ad_", 0) != 0) out.push_back(s.event);
        return out;
    }
    // Answers the held rewarded ad; false when none is held.
    bool AnswerReward(bool earned) {
        if (!pendingReward) return false;
        RewardCompleted done = std::move(pendingReward);
        pendingReward = nullptr;
        done(earned);
        return true;
    }
    // Closes the held interstitial; false when none is held.
    bool CloseInterstitial(bool shown = true) {
        if (!pendingInterstitial) return false;
        InterstitialCompleted done = std::move(pendingInterstitial);
        pendingInterstitial = nullptr;
        done(shown);
        return true;
    }

    Channel channel() const override { return channelValue ? *channelValue : Base::channel(); }
    std::string appTag() const override { return appTagValue ? *appTagValue : Base::appTag(); }
    bool IsIncentivizedAdAvailable() override { return rewardedAvailable; }
    bool IsInterstitialAdAvailable() override { return interstitialAvailable; }
    bool IsNativeAdReady() override { return nativeReady; }
    using Base::ShowIncentivizedAdForTag;
    void ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed) override {
        Write("rewarded " + tag);
        ++rewardedRequests;
        if (rewardedAnswer == AdAnswer::held) {
            pendingReward = std::move(completed);
            return;
        }
        if (completed) completed(rewardedAnswer == AdAnswer::yes);
    }
    using Base::ShowInterstitialAd;
    void ShowInterstitialAd(InterstitialCompleted completed) override {
        Write("interstitial");
        ++interstitialRequests;
        if (interstitialAnswer == AdAnswer::held) {
            pendingInterstitial = std::move(completed);
            return;
        }
        if (completed) completed(interstitialAnswer == AdAnswer::yes);
    }
    void ShowBanner(bool isTop) override { Write(isTop ? "banner top" : "banner bottom"); }
    void HideBanner() override { Write("hide banner"); }
    using Base::ShowNativeAd;
    void ShowNativeAd(int pixelY) override {
        ++nativeShown;
        Write("native " + std::to_string(pixelY));
    }
    void HideNativeAd() override {
        ++nativeHidden;
        Write("hide native");
    }
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override {
        Base::SetKeyValue2NativeCode(key, value);
        Write("value " + key + "=" + value);
    }
    using Base::AnalyticsCustom;
    void AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) override {
        // The bridge's own technical events (play time, device) do not come through the envelope.
        if (eventName == "Event_GameRunTime" || eventName == "host_system_info") return;
        sent.push_back({eventName, RecordedParameters(parameters), {}});
        Write(eventName.rfind("gt_ad_", 0) != 0 ? eventName : AdReportLine(eventName, parameters));
    }
    void AnalyticsCustomWithEventToken(const std::string& eventName, const std::string& eventToken) override {
        sent.push_back({eventName, nullptr, eventToken});
        Write("token " + eventName + " " + eventToken);
    }

private:
    void Write(std::string line) {
        if (log) log->push_back(std::move(line));
    }
};

using RecordingBridge = RecordingBridgeOf<GameApplication>;

}  // namespace testsupport
