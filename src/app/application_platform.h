#pragma once
// The game's platform on the application frame, which main installs: remote values and the bridge's
// services through the registered GameApplication, the edition's switches through DifferenceManager,
// toasts through Tips. It never makes an application object (main does, before any scene); without one
// every remote value is its default and there is no ad, haptic tick or host.
#include "data/state/game_platform.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/subscriptions.h"

class ApplicationPlatform : public GamePlatform {
public:
    bool GetRemoteBool(std::string_view key, bool defaultValue) const override;
    int GetRemoteInt(std::string_view key, int defaultValue) const override;
    std::string GetRemoteString(std::string_view key, std::string defaultValue) const override;
    bool removeGameCharacters() const override;
    std::string mainTemplateKey() const override;
    std::string channel() const override;
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override;
    // The UI kit's toast line.
    void ShowTip(const std::string& text) override;

    bool hasBridge() const override;
    bool IsIncentivizedAdAvailable() override;
    void ShowIncentivizedAdForTag(const std::string& tag, std::function<void(bool)> completed) override;
    bool IsInterstitialAdAvailable() override;
    void ShowInterstitialAd(std::function<void(bool)> completed) override;
    void ShowBanner(bool isTop) override;
    void HideBanner() override;
    bool IsNativeAdReady() override;
    void ShowNativeAd(int pixelY) override;
    void HideNativeAd() override;
    void AnalyticsCustom(const std::string& eventName, const nlohmann::ordered_json& parameters) override;
    void AnalyticsCustomWithEventToken(const std::string& eventName, const std::string& eventToken) override;
    std::string appTag() const override;
    bool Follow(std::function<void()> remoteAnswered, std::function<void()> adClicked) override;
    void Unfollow() override;
    bool CanRateInGame() override;
    void RateInGame() override;
    void RateByUrl() override;
    void TapticImpact(TapticImpactType type) override;
    const nlohmann::json* remoteJsonData() const override;
    engine::Node* taskManagerHost() override;

private:
    // Follow's two handlers on the application object, which may be gone by Unfollow.
    engine::Subscriptions follows_;
};
