/*
 * Answers the application's platform calls without a native side, mostly by logging them. Ad
 * requests funnel into a few overloads that report success to the caller's completion before they
 * return. The interstitial forms without a completion ask for availability first, and that is a
 * fresh coin toss from the generator behind random_. Engine services are looked up on every call
 * and checked for null, with a fallback value or an error line when one is absent.
 */
#include "app/zp_application_standalone_imp.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/services/device.h"
#include "engine/services/key_value_store.h"

// Starts on the global generator, so random_ is set from the beginning. SetRandom keeps only an
// address, so a generator given there must outlive its use here.
ZPApplicationStandaloneImp::ZPApplicationStandaloneImp() : random_(&engine::GlobalRandom()) {}

// Every call draws again, so two availability questions in a row can get different answers, and
// each one advances the generator.
bool ZPApplicationStandaloneImp::CoinToss() {
    return random_->Chance(0.5f);
}

// The fallback serves twice: as the store's own default for the key and as the answer when there
// is no store at all.
std::string ZPApplicationStandaloneImp::Pref(const char* key, const char* fallback) const {
    const auto* store = engine::KeyValueStore::Of(engine());
    return store ? store->GetString(key, fallback) : std::string(fallback);
}

// With nothing stored, the text is kDefaultChannel and goes through the same parse as a stored
// one.
ZPApplication::Channel ZPApplicationStandaloneImp::channel() const {
    const std::string text = Pref(kChannelPref, kDefaultChannel);
    if (auto parsed = ParseChannel(text)) return *parsed;
    // Read often; said once per bad text.
    if (text != reportedBadChannel_) {
        LOG_ERROR("app") << "the stored channel '" << text << "' is not a channel name; using none";
        // Only the latest bad text is remembered: A, A, B, A logs three times. The field is
        // mutable because this getter is const.
        reportedBadChannel_ = text;
    }
    return Channel::none;
}

std::string ZPApplicationStandaloneImp::appTag() const {
    return Pref(kAppTagPref, "");
}

std::string ZPApplicationStandaloneImp::udid() {
    auto* device = engine::Device::Of(engine());
    return device ? device->deviceId() : std::string();
}

void ZPApplicationStandaloneImp::ManuallyInitializeAds(AdsType type) {
    LOG_DEBUG("app") << "ManuallyInitializeAds " << AdsTypeName(type);
}

void ZPApplicationStandaloneImp::ShowAdDebugger() {
    LOG_DEBUG("app") << "ShowAdDebugger";
}

void ZPApplicationStandaloneImp::ShowBanner(bool /*isTop*/, const std::string& /*tag*/) {
    LOG_DEBUG("app") << "ShowBanner";
}

void ZPApplicationStandaloneImp::ShowBanner(bool /*isTop*/) {
    LOG_DEBUG("app") << "ShowBanner";
}

void ZPApplicationStandaloneImp::HideBanner() {
    LOG_DEBUG("app") << "HideBanner";
}

void ZPApplicationStandaloneImp::SetBannerVisible(bool visible) {
    LOG_DEBUG("app") << "SetBannerVisible =>" << (visible ? "True" : "False");
}

// The completion runs inside this call, so the caller must have its own state ready beforehand. An
// empty completion is allowed; the overload without arguments passes one.
void ZPApplicationStandaloneImp::ShowInterstitialAd(InterstitialCompleted completed) {
    if (completed) completed(true);
    LOG_DEBUG("app") << "ShowInterstitialAd";
}

// On a lost toss nothing happens, not even a log line. The explicit empty completion selects the
// other overload; a call without arguments would recurse.
void ZPApplicationStandaloneImp::ShowInterstitialAd() {
    if (IsInterstitialAdAvailable()) ShowInterstitialAd(InterstitialCompleted());
}

void ZPApplicationStandaloneImp::ShowInterstitialAdForTag(const std::string& tag,
                                                          InterstitialCompleted completed) {
    if (completed) completed(true);
    LOG_DEBUG("app") << "ShowInterstitialAd:" << tag;
}

// The tag has no say in the toss; it only reaches the log.
void ZPApplicationStandaloneImp::ShowInterstitialAdForTag(const std::string& tag) {
    if (IsInterstitialAdAvailableForTag(tag)) ShowInterstitialAdForTag(tag, InterstitialCompleted());
}

// The reward comes at once, so there is no wait for the limit to bound.
void ZPApplicationStandaloneImp::ShowIncentivizedAd(RewardCompleted completed,
                                                    float /*maxWaitingtimeForRewards*/) {
    ShowIncentivizedAd(std::move(completed));
}

// All four incentivized forms end here. No toss is made, so a caller that skips the availability
// question is still paid.
void ZPApplicationStandaloneImp::ShowIncentivizedAd(RewardCompleted completed) {
    if (completed) completed(true);
    LOG_DEBUG("app") << "ShowIncentivizedAd";
}

void ZPApplicationStandaloneImp::ShowIncentivizedAdForTag(const std::string& /*tag*/,
                                                          RewardCompleted completed,
                                                          float /*maxWaitingtimeForRewards*/) {
    ShowIncentivizedAd(std::move(completed));
}

void ZPApplicationStandaloneImp::ShowIncentivizedAdForTag(const std::string& /*tag*/,
                                                          RewardCompleted completed) {
    ShowIncentivizedAd(std::move(completed));
}

void ZPApplicationStandaloneImp::SendEmail(const std::string& subject, const std::string& recipients,
                                           const std::string& emailBody) {
    LOG_DEBUG("app") << "SendEmail: subject:" << subject << "  recipients:" << recipients
                     << " emailBody:" << emailBody;
}

void ZPApplicationStandaloneImp::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    LOG_DEBUG("app") << "SetKeyValue2NativeCode " << key << " => " << value;
    gameKeyValueMap[key] = value;
}

// An empty result means the key was never set in this run; a key set to an empty string returns
// that string.
std::optional<std::string> ZPApplicationStandaloneImp::GetKeyValueFromNativeCode(const std::string& key) {
    auto it = gameKeyValueMap.find(key);
    if (it == gameKeyValueMap.end()) return std::nullopt;
    return it->second;
}

void ZPApplicationStandaloneImp::QuitApp() {
    LOG_INFO("app") << "QuitApp";
    QuitApplication();
}

void ZPApplicationStandaloneImp::RateByUrl() {
    LOG_DEBUG("app") << "RateByUrl";
}

void ZPApplicationStandaloneImp::RateInGame() {
    LOG_DEBUG("app") << "RateInGame";
}

// Two gates come before the log: a type of None and the switch mIsTapticImpactOpened.
void ZPApplicationStandaloneImp::TapticImpact(TapticImpactType type) {
    if (type == TapticImpactType::None || !mIsTapticImpactOpened) return;
    LOG_DEBUG("app") << "TapticImpact => " << TapticImpactTypeName(type);
}

void ZPApplicationStandaloneImp::Share(const std::string& text, const std::string& imagePath) {
    LOG_DEBUG("app") << text << " -  " << imagePath;
}

// The wait is in seconds from now: a focus loss at 15:00 brings the first reminder with 86400, the
// same hour tomorrow.
void ZPApplicationStandaloneImp::AddLocalNotification(const std::string& notifiText, float waitSecond) {
    LOG_INFO("app") << "AddLocalNotification: " << notifiText << " in " << waitSecond << " s";
}

void ZPApplicationStandaloneImp::WriteText2Pasteboard(const std::string& text) {
    LOG_DEBUG("app") << "WriteText2Pasteboard =>text:" << text;
    if (auto* device = engine::Device::Of(engine()))
        device->SetClipboardText(text);
    else
        LOG_ERROR("app") << "WriteText2Pasteboard: no device service";
}

// The qualifier is needed, since a bare Login() would call this override again.
void ZPApplicationStandaloneImp::Login() {
    ZPApplication::Login();
    SetupMoreGameManager();
}
