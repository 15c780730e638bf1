/*
 * Holds the process-wide pointer to the current platform and answers for a game that has no
 * application frame. Callers reach the platform through Installed, which falls back to a plain
 * base object, so they need no null check. A derived platform overrides the answers it can give,
 * and the rest drop through to the inert ones here. The range check on remote amounts is shared by
 * all platforms, since it works on whatever the virtual GetRemoteInt returns. A platform must be
 * installed before the first call that depends on it, or that call quietly gets these defaults.
 */
#include "data/state/game_platform.h"

#include "engine/core/log.h"

namespace {
GamePlatform gNone;
GamePlatform* gInstalled = nullptr;
}  // namespace

GamePlatform& GamePlatform::Installed() {
    return gInstalled ? *gInstalled : gNone;
}

void GamePlatform::Install(GamePlatform* platform) {
    gInstalled = platform;
}

bool GamePlatform::GetRemoteBool(std::string_view, bool defaultValue) const {
    return defaultValue;
}
int GamePlatform::GetRemoteInt(std::string_view, int defaultValue) const {
    return defaultValue;
}
int GamePlatform::GetRemoteAmount(std::string_view key, int defaultValue, int floor) const {
    const int value = GetRemoteInt(key, defaultValue);
    // Both ends are allowed: with a floor of 1, the values 1 and 1,000,000 pass, while 0 and
    // 1,000,001 give the default. The default itself is not checked.
    if (value >= floor && value <= kMostRemoteAmount) return value;
    LOG_WARN("state") << "remote " << key << " " << value << (value < floor ? " is below " : " is above ")
                      << (value < floor ? floor : kMostRemoteAmount) << "; " << defaultValue << " is used";
    return defaultValue;
}
std::string GamePlatform::GetRemoteString(std::string_view, std::string defaultValue) const {
    return defaultValue;
}
bool GamePlatform::removeGameCharacters() const {
    return false;
}
std::string GamePlatform::mainTemplateKey() const {
    return {};
}

void GamePlatform::ShowTip(const std::string& text) {
    LOG_INFO("state") << "tip: " << text;
}

std::string GamePlatform::channel() const {
    return "none";
}

void GamePlatform::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    LOG_INFO("state") << "native value " << key << " = " << value;
}

bool GamePlatform::hasBridge() const {
    // This makes GameManager::Track return before it reaches either analytics call.
    return false;
}

bool GamePlatform::IsIncentivizedAdAvailable() {
    return false;
}
void GamePlatform::ShowIncentivizedAdForTag(const std::string&, std::function<void(bool)> completed) {
    // Runs before the call returns, so a caller must have its state ready first. Reporting false
    // lets a flow that waits for the verdict go on, without a reward.
    if (completed) completed(false);
}
bool GamePlatform::IsInterstitialAdAvailable() {
    return false;
}
void GamePlatform::ShowInterstitialAd(std::function<void(bool)> completed) {
    if (completed) completed(false);
}
void GamePlatform::ShowBanner(bool) {}
void GamePlatform::HideBanner() {}
bool GamePlatform::IsNativeAdReady() {
    return false;
}
void GamePlatform::ShowNativeAd(int) {}
void GamePlatform::HideNativeAd() {}

void GamePlatform::AnalyticsCustom(const std::string&, const nlohmann::ordered_json&) {}
void GamePlatform::AnalyticsCustomWithEventToken(const std::string&, const std::string&) {}
std::string GamePlatform::appTag() const {
    return {};
}

bool GamePlatform::Follow(std::function<void()>, std::function<void()>) {
    return false;
}
void GamePlatform::Unfollow() {}

bool GamePlatform::CanRateInGame() {
    return false;
}
void GamePlatform::RateInGame() {
    LOG_DEBUG("state") << "no bridge: no rating prompt";
}
void GamePlatform::RateByUrl() {
    LOG_DEBUG("state") << "no bridge: no store page";
}

void GamePlatform::TapticImpact(TapticImpactType) {}

const nlohmann::json* GamePlatform::remoteJsonData() const {
    return nullptr;
}

engine::Node* GamePlatform::taskManagerHost() {
    return nullptr;
}
