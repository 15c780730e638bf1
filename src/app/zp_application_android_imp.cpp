/*
 * Turns the game's requests for ads, analytics, sharing, login and withdrawal into calls on the
 * native bridge, and native callbacks back into answers. Awake comes first: it opens the bridge
 * and hooks the input phase, where queued native messages go to the ZPApplication component of the
 * node they name. Interstitial, rewarded and withdrawal requests each store a callback, subscribe
 * to the events that settle it, and empty the slot before calling it, so a second event finds
 * nothing to answer. The rewarded flow adds a timer, because its verdict can arrive before or
 * after the hide.
 */
#include "app/zp_application_android_imp.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/native_message_queue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace {

using M = UBridgeMethod;
using Text = std::optional<std::string>;

// Turns each "#%#" into "#_#", so the length stays the same. The loop ends because every round
// uses up one '%' and adds none: "a#%#b" becomes "a#_#b" after one round, "#%#%#" becomes "#_#_#"
// after two.
std::string ReplaceSeparator(const std::string& text, const char* what) {
    const std::string_view separator = ZPApplicationAndroidImp::kAnalyticsSeparator;
    std::string out = text;
    // Again from the start: "#%#%#" would leave a new separator behind a single pass.
    for (size_t at = out.find(separator); at != std::string::npos; at = out.find(separator))
        out[at + 1] = '_';
    if (out != text)
        LOG_WARN("app") << "analytics " << what << " '" << text << "' holds the separator " << separator
                        << "; sent as '" << out << "'";
    return out;
}

}  // namespace

ZPApplicationAndroidImp::ZPApplicationAndroidImp() {
    // Binds the name to the method, since the reward timer is started, queried and cancelled by
    // that name.
    RegisterMethod(kCompletionMethod, &ZPApplicationAndroidImp::onShowIncentivizedAdCompleted);
}

ZPApplicationAndroidImp::~ZPApplicationAndroidImp() = default;

void ZPApplicationAndroidImp::Awake() {
    // Opened before the base step, so that an override called from there already has a bridge to
    // call through.
    mJavaClassUBridge.Open();
    inputPhase_ = engine().AddPhaseHandler(engine::Phase::Input, [this] { DeliverNativeMessages(); });
    ZPApplication::Awake();
}

void ZPApplicationAndroidImp::OnDestroy() {
    // The phase handler captures this object, so it has to go before the object does. The token
    // comes from Awake.
    engine().RemovePhaseHandler(inputPhase_);
    // The handlers hold this object itself, and its events can still be raised until it is freed.
    interstitial_.Clear();
    StopRewardedFlow();
    withdraw_.Clear();
    ZPApplication::OnDestroy();
}

// Handles the messages in the order the queue returns them. The target is looked up by name again
// for each one, so a node that an earlier callback added or removed is taken into account.
void ZPApplicationAndroidImp::DeliverNativeMessages() {
    for (const NativeMessageQueue::Message& message : NativeMessageQueue::TakeAll()) {
        engine::Node* target = engine().Find(message.object);
        auto* bridge = target ? target->GetComponent<ZPApplication>() : nullptr;
        // Covers both a name that matches no node and a node without the component. Only this
        // message is dropped; the loop goes on with the next.
        if (!bridge) {
            LOG_ERROR("app") << "native callback " << message.method << " for '" << message.object
                             << "', which is no bridge object; dropped";
            continue;
        }
        bridge->DeliverNativeCallback(message.method, message.text);
    }
}

// --- Channel, edition, device ---

ZPApplication::Channel ZPApplicationAndroidImp::channel() const {
    // Once a real channel is known, the native side is not asked again.
    if (mChannel != Channel::none) return mChannel;
    const std::string text = bridge().CallText(M::GetChannel).value_or("none");
    const std::optional<Channel> parsed = ParseChannelIgnoringCase(text);
    // Remembers the last bad text, so repeated reads of the same wrong name log one error; a
    // different wrong name is logged anew.
    if (!parsed && text != reportedBadChannel_) {
        LOG_ERROR("app") << "the native channel '" << text << "' is not a channel name; using none";
        reportedBadChannel_ = text;
    }
    // None is asked again at the next read.
    mChannel = parsed.value_or(Channel::none);
    return mChannel;
}

std::string ZPApplicationAndroidImp::appTag() const {
    return bridge().CallText(M::GetTag).value_or("");
}

std::string ZPApplicationAndroidImp::udid() {
    return bridge().CallText(M::GetUDID).value_or("");
}

std::string ZPApplicationAndroidImp::deviceInfo() const {
    // Without an answer the result is still valid JSON, an empty object, so a caller can parse it
    // either way.
    return bridge().CallText(M::GetDeviceInformation).value_or("{}");
}

bool ZPApplicationAndroidImp::debug() const {
    return bridge().CallBool(M::IsDebug);
}

// --- Banner and native ads ---

void ZPApplicationAndroidImp::ShowAdDebugger() {
    bridge().CallVoid(M::ShowAdDebugger);
}

void ZPApplicationAndroidImp::ShowBanner(bool isTop, const std::string& tag) {
    // Only showing depends on the remote switch. HideBanner does not check it, so a banner already
    // on screen can still be taken down after ads are switched off.
    if (!CanAdsByRemote) return;
    bridge().CallVoid(M::ShowBanner, {isTop, Text(tag)});
}

void ZPApplicationAndroidImp::HideBanner() {
    bridge().CallVoid(M::HideBanner);
}

void ZPApplicationAndroidImp::SetBannerVisible(bool visible) {
    bridge().CallVoid(M::SetBannerVisible, {visible});
}

bool ZPApplicationAndroidImp::IsNativeAdReady() {
    // With ads switched off remotely this is false without a native call; the availability checks
    // for interstitial and rewarded ads work the same way.
    return CanAdsByRemote && bridge().CallBool(M::IsNativeAdReady);
}

void ZPApplicationAndroidImp::ShowNativeAd(const std::string& tag, int pixelY) {
    bridge().CallVoid(M::ShowNativeAd, {Text(tag), int32_t(pixelY)});
}

void ZPApplicationAndroidImp::HideNativeAd() {
    bridge().CallVoid(M::HideNativeAd);
}

// --- Interstitial ---

bool ZPApplicationAndroidImp::IsInterstitialAdAvailableForTag(const std::string& tag) {
    return CanAdsByRemote && bridge().CallBool(M::IsInterstitialAdAvailableForTag, {Text(tag)});
}

void ZPApplicationAndroidImp::ShowInterstitialAd(InterstitialCompleted completed) {
    ShowInterstitialAdForTag("Interstitial", std::move(completed));
}

void ZPApplicationAndroidImp::ShowInterstitialAd() {
    ShowInterstitialAdForTag("Interstitial");
}

void ZPApplicationAndroidImp::ShowInterstitialAdForTag(const std::string& tag) {
    ShowInterstitialAdForTag(tag, InterstitialCompleted());
}

void ZPApplicationAndroidImp::ShowInterstitialAdForTag(const std::string& tag,
                                                       InterstitialCompleted completed) {
    // Answers before returning, and leaves an earlier show that still waits for its hide
    // untouched.
    if (!IsInterstitialAdAvailableForTag(tag)) {
        if (completed) completed(false);
        return;
    }
    // Removing first keeps a single hide handler, however many shows are requested before a hide
    // arrives.
    interstitial_.Remove(onDidHideAd);
    interstitial_.Add(onDidHideAd, [this] { onInterstitialAdDidHideAd(); });
    // A show still waiting for its hide gets its one answer before it is replaced.
    InterstitialCompleted replaced = std::exchange(_lastCompleteInterstitialAdCallback, std::move(completed));
    if (replaced) {
        LOG_WARN("app") << "an interstitial was requested while one is up; the earlier one answers not shown";
        replaced(false);
    }
    bridge().CallVoid(M::ShowInterstitialAdForTag, {Text(tag)});
}

// The slot is emptied before the callback runs, so a callback that requests the next interstitial
// can store its own there without being taken for a second show.
void ZPApplicationAndroidImp::onInterstitialAdDidHideAd() {
    interstitial_.Remove(onDidHideAd);
    // One answer per show.
    if (auto completed = std::exchange(_lastCompleteInterstitialAdCallback, InterstitialCompleted()))
        completed(true);
}

// --- Rewarded video ---

bool ZPApplicationAndroidImp::IsIncentivizedAdAvailableForTag(const std::string& tag) {
    return CanAdsByRemote && bridge().CallBool(M::IsIncentivizedAdAvailableForTag, {Text(tag)});
}

void ZPApplicationAndroidImp::ShowIncentivizedAd(RewardCompleted completed, float maxWaitingtimeForRewards) {
    ShowIncentivizedAdForTag("Incentivized", std::move(completed), maxWaitingtimeForRewards);
}

void ZPApplicationAndroidImp::ShowIncentivizedAd(RewardCompleted completed) {
    ShowIncentivizedAdForTag("Incentivized", std::move(completed));
}

void ZPApplicationAndroidImp::ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed) {
    // Two real seconds is the wait after the hide when the caller names none.
    ShowIncentivizedAdForTag(tag, std::move(completed), 2.f);
}

// Starts the rewarded flow. Availability is not checked here, unlike for the interstitial: the
// answer comes from the hide and verdict events. A wait of 0 makes the hide answer at once.
void ZPApplicationAndroidImp::ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed,
                                                       float maxWaitingtimeForRewards) {
    if (rewardedPending_) {
        // The replaced request still gets its one answer.
        LOG_WARN("app")
            << "a rewarded video was requested while one is pending; the earlier one answers false";
        RewardCompleted replaced = std::exchange(_lastCompleteIncentivizedADCallback, nullptr);
        StopRewardedFlow();
        if (replaced) replaced(false);
    }
    // A show that fails (hidden, never shown) must not pay out the previous ad's verdict.
    HasGettedADRewards = false;
    _DelayCompleted = maxWaitingtimeForRewards;
    _lastCompleteIncentivizedADCallback = std::move(completed);
    // Drops earlier subscriptions and any running timer, so each of the three handlers below is
    // subscribed once.
    StopRewardedFlow();
    rewarded_.Add(onDidHideAd, [this] { onIncentivizedAdDidHideAd(); });
    rewarded_.Add(onDidCompleteAdRewards, [this] { onIncentivizedAdDidCompleted(); });
    // Success and failure share a handler because it only settles when to answer; the answer
    // itself is read from HasGettedADRewards.
    rewarded_.Add(onDidCompleteAdRewardsFailed, [this] { onIncentivizedAdDidCompleted(); });
    rewardedPending_ = true;
    bridge().CallVoid(M::ShowIncentivizedAdForTag, {Text(tag)});
}

// Handles both orders of events. With a wait of 2 seconds, a hide at 0 s and a verdict at 0.5 s,
// the timer is running, so it is cancelled and the answer goes out at 0.5 s. If the verdict comes
// first, no timer runs and the wait is set to 0 for the hide.
void ZPApplicationAndroidImp::onIncentivizedAdDidCompleted() {
    if (IsInvoking(kCompletionMethod)) {
        CancelInvoke(kCompletionMethod);
        onShowIncentivizedAdCompleted();
        return;
    }
    // The hide that follows completes at once.
    _DelayCompleted = 0.f;
}

void ZPApplicationAndroidImp::onIncentivizedAdDidHideAd() {
    // Still above zero means no verdict has arrived yet. If none comes in time, the timer calls
    // the completion method, which answers with what HasGettedADRewards holds by then.
    if (_DelayCompleted > 0.f) {
        // Real time: the revive panels wait for this answer with the world frozen at time scale 0.
        InvokeUnscaled(kCompletionMethod, _DelayCompleted);
        return;
    }
    onShowIncentivizedAdCompleted();
}

// Reached from the hide, from a late verdict or from the timer. The flow is stopped first, so the
// other routes cannot answer again and a callback that requests another video does not find this
// one pending.
void ZPApplicationAndroidImp::onShowIncentivizedAdCompleted() {
    StopRewardedFlow();
    if (auto completed = std::exchange(_lastCompleteIncentivizedADCallback, nullptr))
        completed(HasGettedADRewards);
}

// Leaves the stored callback alone: ShowIncentivizedAdForTag calls this after storing the new one,
// and emptying the slot here would lose it.
void ZPApplicationAndroidImp::StopRewardedFlow() {
    rewarded_.Clear();
    CancelInvoke(kCompletionMethod);
    rewardedPending_ = false;
}

// --- Analytics ---

std::string ZPApplicationAndroidImp::ValueText(const AnalyticsValue& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    // Must precede the signed test, which is also true for unsigned numbers: 18446744073709551615
    // read as int64_t would come out as -1.
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number_float()) {
        char text[32];
        // Fifteen significant digits give 0.1 as "0.1" and 2.0 as "2". The longest result, such as
        // "-1.79769313486232e+308", has 22 characters and fits the buffer.
        std::snprintf(text, sizeof text, "%.15g", value.get<double>());
        return text;
    }
    // Arrays and nested objects are sent as their JSON text.
    return value.dump();
}

// Joins the pairs into one text: level 3 with win true gives "level#%#3#%#win#%#True". A null
// value keeps its place as an empty text, so a lone key "a" with null gives "a#%#".
std::string ZPApplicationAndroidImp::AnalyticsText(const AnalyticsParams& parameters) {
    std::string text;
    if (!parameters.is_object()) {
        LOG_ERROR("app") << "analytics parameters that are no map: " << parameters.dump() << "; sent as none";
        return text;
    }
    for (const auto& [key, value] : parameters.items()) {
        text += ReplaceSeparator(key, "key");
        text += kAnalyticsSeparator;
        text += ReplaceSeparator(ValueText(value), "value");
        text += kAnalyticsSeparator;
    }
    // Cuts the separator after the last value; the 3 is the length of kAnalyticsSeparator and must
    // change with it. An empty map leaves no text, and subtracting from size 0 would wrap around.
    if (!text.empty()) text.resize(text.size() - 3);
    return text;
}

void ZPApplicationAndroidImp::AnalyticsCustom(const std::string& eventName,
                                              const AnalyticsParams& parameters) {
    // Null parameters are passed as no text, while an empty map is passed as an empty text, so the
    // two stay distinct in the call.
    const Text text = parameters.is_null() ? Text() : Text(AnalyticsText(parameters));
    bridge().CallVoid(M::AnalyticsCustom, {Text(eventName), text});
}

void ZPApplicationAndroidImp::AnalyticsCustom(const std::string& eventName, const std::string& key,
                                              const AnalyticsValue& value) {
    AnalyticsParams parameters = AnalyticsParams::object();
    parameters[key] = value;
    AnalyticsCustom(eventName, parameters);
}

void ZPApplicationAndroidImp::AnalyticsCustom(const std::string& eventName) {
    AnalyticsCustom(eventName, AnalyticsParams());
}

void ZPApplicationAndroidImp::AnalyticsCustomSingleParam(const std::string& eventName,
                                                         const AnalyticsValue& parameter) {
    // The value is sent alone, not as part of a pair list, so a separator inside it is not
    // replaced.
    bridge().CallVoid(M::AnalyticsCustomSingleParam, {Text(eventName), Text(ValueText(parameter))});
}

void ZPApplicationAndroidImp::AnalyticsCustomWithEventToken(const std::string& eventName,
                                                            const std::string& eventToken) {
    AnalyticsCustom(eventName);
    bridge().CallVoid(M::AnalyticsCustomWithEventToken, {Text(eventName), Text(eventToken)});
}

// --- The rest, one native call each ---

void ZPApplicationAndroidImp::SendEmail(const std::string& subject, const std::string& recipients,
                                        const std::string& emailBody) {
    bridge().CallVoid(M::SendEmail, {Text(subject), Text(recipients), Text(emailBody)});
}

void ZPApplicationAndroidImp::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    bridge().CallVoid(M::SetKeyValue2NativeCode, {Text(key), Text(value)});
}

std::optional<std::string> ZPApplicationAndroidImp::GetKeyValueFromNativeCode(const std::string& key) {
    // The missing value is passed on rather than replaced by a default, so a caller can tell it
    // from an empty text.
    return bridge().CallText(M::GetKeyValueFromNativeCode, {Text(key)});
}

void ZPApplicationAndroidImp::QuitApp() {
    bridge().CallVoid(M::QuitApp);
}

void ZPApplicationAndroidImp::RateByUrl() {
    bridge().CallVoid(M::RateByUrl);
}

void ZPApplicationAndroidImp::RateInGame() {
    LOG_DEBUG("app") << "RateInGame is not offered on Android";
}

void ZPApplicationAndroidImp::TapticImpact(TapticImpactType type) {
    // The player-facing switch is checked before the strength; a type outside the three cases does
    // nothing.
    if (!mIsTapticImpactOpened) return;
    switch (type) {
        case TapticImpactType::Light:
            bridge().CallVoid(M::TapticImpactLight);
            break;
        case TapticImpactType::Medium:
            bridge().CallVoid(M::TapticImpactMedium);
            break;
        case TapticImpactType::Heavy:
            bridge().CallVoid(M::TapticImpactHeavy);
            break;
        default:
            break;
    }
}

void ZPApplicationAndroidImp::Share(const std::string& text, const std::string& imagePath) {
    bridge().CallVoid(M::Share, {Text(text), Text(imagePath)});
}

bool ZPApplicationAndroidImp::leaderboardSupported() const {
    return bridge().CallBool(M::IsLeaderboardSupported);
}

void ZPApplicationAndroidImp::ReportScoreToLeaderboard(int64_t score, const std::string& boardId) {
    // The score goes over as a 64-bit integer, unlike the amounts and positions cast to 32 bits
    // elsewhere.
    bridge().CallVoid(M::ReportScoreToLeaderboard, {score, Text(boardId)});
}

bool ZPApplicationAndroidImp::ShowLeaderboard() {
    bridge().CallVoid(M::ShowLeaderboard);
    // Tells whether leaderboards are supported, not whether one opened; the show call is made in
    // either case.
    return leaderboardSupported();
}

void ZPApplicationAndroidImp::Login() {
    bridge().CallVoid(M::Login);
    // Runs right after the native call without looking at the outcome of the login.
    SetupMoreGameManager();
}

void ZPApplicationAndroidImp::WriteText2Pasteboard(const std::string& text) {
    bridge().CallVoid(M::WritePasteboard, {Text(text)});
}

void ZPApplicationAndroidImp::SaveAppIcon2Png(const std::string& filepath) {
    bridge().CallVoid(M::SaveAppIcon2Png, {Text(filepath)});
}

void ZPApplicationAndroidImp::InstallApk(const std::string& filePath) {
    bridge().CallVoid(M::InstallApk, {Text(filePath)});
}

void ZPApplicationAndroidImp::CallAndroid(const std::string& methodName,
                                          const std::vector<AnalyticsValue>& args) {
    // Goes to the activity by a method name the caller supplies, not through the UBridgeMethod
    // list. The result is dropped here; CallAndroidForResult returns it.
    bridge().CallActivity(methodName, args);
}

nlohmann::json ZPApplicationAndroidImp::CallAndroidForResult(const std::string& methodName,
                                                             const std::vector<AnalyticsValue>& args) {
    return bridge().CallActivity(methodName, args);
}

void ZPApplicationAndroidImp::Withdraw(WithdrawWay way, int amount, ResultCallback callback) {
    _WithdrawCallback = std::move(callback);
    // Clears what an earlier withdrawal left behind. Each handler below removes only its own
    // subscription, so after a success the failure handler stays; it then finds the callback slot
    // empty and does nothing.
    withdraw_.Remove(onWithdrawSucceed);
    withdraw_.Remove(onWithdrawFailed);
    withdraw_.Add(onWithdrawSucceed, [this] {
        withdraw_.Remove(onWithdrawSucceed);
        if (auto pending = std::exchange(_WithdrawCallback, nullptr)) pending(true, "succeed");
    });
    withdraw_.Add(onWithdrawFailed, [this](const std::string& message) {
        withdraw_.Remove(onWithdrawFailed);
        if (auto pending = std::exchange(_WithdrawCallback, nullptr)) pending(false, message);
    });
    // The way is sent as its enum number, so changing the values of WithdrawWay changes what the
    // native side receives.
    bridge().CallVoid(M::Withdraw, {int32_t(static_cast<int>(way)), int32_t(amount)});
}
