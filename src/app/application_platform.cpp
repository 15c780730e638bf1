// The game's platform on the registered application object; tests still inject their own answers
// through GameManager::SetServices.
#include "app/application_platform.h"

#include "app/difference_manager.h"
#include "app/game_application.h"
#include "engine/core/log.h"
#include "ui/tips.h"

namespace {

// Every call finds the registered object; without one (a test of the player state alone) it answers
// as the base does, quietly, where GameApplication::Instance would log an error.
GameApplication* Registered() {
    // Read afresh on every call and not kept, so an object registered or removed between two calls
    // is noticed at the next one.
    return GameApplication::_instance;
}

}  // namespace

// The application object gets the default too, so the caller's fallback goes with the lookup
// whether or not an object is registered.
bool ApplicationPlatform::GetRemoteBool(std::string_view key, bool defaultValue) const {
    const GameApplication* app = Registered();
    return app ? app->GetRemoteBool(key, defaultValue) : defaultValue;
}

int ApplicationPlatform::GetRemoteInt(std::string_view key, int defaultValue) const {
    const GameApplication* app = Registered();
    return app ? app->GetRemoteInt(key, defaultValue) : defaultValue;
}

std::string ApplicationPlatform::GetRemoteString(std::string_view key, std::string defaultValue) const {
    const GameApplication* app = Registered();
    // Only one branch runs, so the default is either moved into the lookup or returned, never used
    // after the move.
    return app ? app->GetRemoteString(key, std::move(defaultValue)) : defaultValue;
}

// The edition is the application object's: DifferenceManager asks it through Instance.
bool ApplicationPlatform::removeGameCharacters() const {
    // The check comes first on purpose: with no object registered, && stops before
    // DifferenceManager, whose lookup through Instance would log an error.
    return Registered() && DifferenceManager::removeGameCharacters();
}

std::string ApplicationPlatform::mainTemplateKey() const {
    // With no object this is an empty string, not the edition table's entry for the unknown tag,
    // because DifferenceManager is not asked at all.
    return Registered() ? DifferenceManager::mainTemplateKey() : std::string();
}

std::string ApplicationPlatform::channel() const {
    const GameApplication* app = Registered();
    // A missing object is reported as the name of Channel::none, so callers get a name from the
    // same function either way.
    return std::string(ZPApplication::ChannelName(app ? app->channel() : ZPApplication::Channel::none));
}

void ApplicationPlatform::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    if (GameApplication* app = Registered()) app->SetKeyValue2NativeCode(key, value);
}

void ApplicationPlatform::ShowTip(const std::string& text) {
    // Goes straight to the toast line, so unlike the calls around it this one does not depend on a
    // registered object.
    Tips::Show(text, 500, 32, 2);
}

bool ApplicationPlatform::hasBridge() const {
    // True means only that an application object is registered; whether an ad is ready or rating
    // is possible has its own query.
    return Registered() != nullptr;
}

bool ApplicationPlatform::IsIncentivizedAdAvailable() {
    GameApplication* app = Registered();
    return app && app->IsIncentivizedAdAvailable();
}

// With an object registered, the callback is handed over and its call is up to that object.
// Without one it is called with false before this method returns, so a caller waiting for the
// result is not left hanging. Callers must therefore be ready for it to run inside this call; an
// empty callback is skipped.
void ApplicationPlatform::ShowIncentivizedAdForTag(const std::string& tag,
                                                   std::function<void(bool)> completed) {
    if (GameApplication* app = Registered())
        app->ShowIncentivizedAdForTag(tag, std::move(completed));
    else if (completed)
        completed(false);
}

bool ApplicationPlatform::IsInterstitialAdAvailable() {
    GameApplication* app = Registered();
    return app && app->IsInterstitialAdAvailable();
}

// Follows the same rule as the incentivized ad: with no object, a non-empty callback gets false at
// once, within this call.
void ApplicationPlatform::ShowInterstitialAd(std::function<void(bool)> completed) {
    if (GameApplication* app = Registered())
        app->ShowInterstitialAd(std::move(completed));
    else if (completed)
        completed(false);
}

void ApplicationPlatform::ShowBanner(bool isTop) {
    if (GameApplication* app = Registered()) app->ShowBanner(isTop);
}

void ApplicationPlatform::HideBanner() {
    if (GameApplication* app = Registered()) app->HideBanner();
}

bool ApplicationPlatform::IsNativeAdReady() {
    GameApplication* app = Registered();
    return app && app->IsNativeAdReady();
}

void ApplicationPlatform::ShowNativeAd(int pixelY) {
    if (GameApplication* app = Registered()) app->ShowNativeAd(pixelY);
}

void ApplicationPlatform::HideNativeAd() {
    if (GameApplication* app = Registered()) app->HideNativeAd();
}

void ApplicationPlatform::AnalyticsCustom(const std::string& eventName,
                                          const nlohmann::ordered_json& parameters) {
    // With no object the event is dropped; it is not queued for one that registers later.
    if (GameApplication* app = Registered()) app->AnalyticsCustom(eventName, parameters);
}

void ApplicationPlatform::AnalyticsCustomWithEventToken(const std::string& eventName,
                                                        const std::string& eventToken) {
    if (GameApplication* app = Registered()) app->AnalyticsCustomWithEventToken(eventName, eventToken);
}

std::string ApplicationPlatform::appTag() const {
    const GameApplication* app = Registered();
    return app ? app->appTag() : std::string();
}

// Connects both handlers to the application object's events and says whether there was an object
// to connect to. On false neither handler is kept, so the caller has to call again once an object
// exists.
bool ApplicationPlatform::Follow(std::function<void()> remoteAnswered, std::function<void()> adClicked) {
    // Earlier handlers go first, so a second Follow replaces them and one event does not run two
    // sets. This happens even when the call then returns false.
    Unfollow();
    GameApplication* app = Registered();
    if (!app) return false;
    follows_.Add(app, app->onGetRemoteParamsCompleted, std::move(remoteAnswered));
    follows_.Add(app, app->onADWasClicked, std::move(adClicked));
    return true;
}

void ApplicationPlatform::Unfollow() {
    // Follow also calls this before its first subscription, so it has to work with nothing held.
    follows_.Clear();
}

bool ApplicationPlatform::CanRateInGame() {
    GameApplication* app = Registered();
    return app && app->CanRateInGame();
}

void ApplicationPlatform::RateInGame() {
    if (GameApplication* app = Registered()) app->RateInGame();
}

void ApplicationPlatform::RateByUrl() {
    if (GameApplication* app = Registered()) app->RateByUrl();
}

void ApplicationPlatform::TapticImpact(TapticImpactType type) {
    if (GameApplication* app = Registered()) app->TapticImpact(type);
}

// Null when no object is registered, so callers must check before reading. The pointer is passed
// on as the application object gave it, with no copy made here.
const nlohmann::json* ApplicationPlatform::remoteJsonData() const {
    const GameApplication* app = Registered();
    return app ? app->GetRemoteOriginalJsonData() : nullptr;
}

// The host is the application object's own node, so whatever is attached there shares that node's
// lifetime. Null without an object.
engine::Node* ApplicationPlatform::taskManagerHost() {
    GameApplication* app = Registered();
    return app ? app->node() : nullptr;
}
