#pragma once
// The contract of the native class "com.zpgame.UBridge": every static method the Android bridge
// calls, by name with its JNI signature, and the native method through which the class sends its
// callbacks. A real class on the phone and the test double under tests/ both follow it.
#include <array>
#include <cstddef>

enum class UBridgeMethod {
    GetAppActivity,
    GetChannel,
    GetTag,
    GetUDID,
    GetDeviceInformation,
    IsDebug,
    ShowAdDebugger,
    ShowBanner,
    HideBanner,
    SetBannerVisible,
    IsInterstitialAdAvailableForTag,
    ShowInterstitialAdForTag,
    IsIncentivizedAdAvailableForTag,
    ShowIncentivizedAdForTag,
    IsNativeAdReady,
    ShowNativeAd,
    HideNativeAd,
    QuitApp,
    RateByUrl,
    TapticImpactLight,
    TapticImpactMedium,
    TapticImpactHeavy,
    Share,
    AnalyticsCustom,
    AnalyticsCustomSingleParam,
    AnalyticsCustomWithEventToken,
    SendEmail,
    SetKeyValue2NativeCode,
    GetKeyValueFromNativeCode,
    Login,
    IsLeaderboardSupported,
    ReportScoreToLeaderboard,
    ShowLeaderboard,
    WritePasteboard,
    SaveAppIcon2Png,
    InstallApk,
    Withdraw,
    Count,
};

struct UBridgeMethodInfo {
    UBridgeMethod id;
    const char* name;
    const char* signature;
};

namespace ubridge {

constexpr const char* kClassName = "com/zpgame/UBridge";
// static native void NativeCallback(String objectName, String methodName, String message), callable
// from any Java thread.
constexpr const char* kNativeCallbackName = "NativeCallback";
constexpr const char* kNativeCallbackSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

#define MC_TEXT "Ljava/lang/String;"
constexpr std::array<UBridgeMethodInfo, static_cast<size_t>(UBridgeMethod::Count)> kMethods = {{
    // The activity is handed over as a plain object: the bridge only calls its methods by name.
    {UBridgeMethod::GetAppActivity, "GetAppActivity", "()Ljava/lang/Object;"},
    {UBridgeMethod::GetChannel, "GetChannel", "()" MC_TEXT},
    {UBridgeMethod::GetTag, "GetTag", "()" MC_TEXT},
    {UBridgeMethod::GetUDID, "GetUDID", "()" MC_TEXT},
    {UBridgeMethod::GetDeviceInformation, "GetDeviceInformation", "()" MC_TEXT},
    {UBridgeMethod::IsDebug, "IsDebug", "()Z"},
    {UBridgeMethod::ShowAdDebugger, "ShowAdDebugger", "()V"},
    {UBridgeMethod::ShowBanner, "ShowBanner", "(Z" MC_TEXT ")V"},
    {UBridgeMethod::HideBanner, "HideBanner", "()V"},
    {UBridgeMethod::SetBannerVisible, "SetBannerVisible", "(Z)V"},
    {UBridgeMethod::IsInterstitialAdAvailableForTag, "IsInterstitialAdAvailableForTag", "(" MC_TEXT ")Z"},
    {UBridgeMethod::ShowInterstitialAdForTag, "ShowInterstitialAdForTag", "(" MC_TEXT ")V"},
    {UBridgeMethod::IsIncentivizedAdAvailableForTag, "IsIncentivizedAdAvailableForTag", "(" MC_TEXT ")Z"},
    {UBridgeMethod::ShowIncentivizedAdForTag, "ShowIncentivizedAdForTag", "(" MC_TEXT ")V"},
    {UBridgeMethod::IsNativeAdReady, "IsNativeAdReady", "()Z"},
    {UBridgeMethod::ShowNativeAd, "ShowNativeAd", "(" MC_TEXT "I)V"},
    {UBridgeMethod::HideNativeAd, "HideNativeAd", "()V"},
    {UBridgeMethod::QuitApp, "QuitApp", "()V"},
    {UBridgeMethod::RateByUrl, "RateByUrl", "()V"},
    {UBridgeMethod::TapticImpactLight, "TapticImpactLight", "()V"},
    {UBridgeMethod::TapticImpactMedium, "TapticImpactMedium", "()V"},
    {UBridgeMethod::TapticImpactHeavy, "TapticImpactHeavy", "()V"},
    {UBridgeMethod::Share, "Share", "(" MC_TEXT MC_TEXT ")V"},
    // The parameters' text may be null (an event without parameters).
    {UBridgeMethod::AnalyticsCustom, "AnalyticsCustom", "(" MC_TEXT MC_TEXT ")V"},
    {UBridgeMethod::AnalyticsCustomSingleParam, "AnalyticsCustomSingleParam", "(" MC_TEXT MC_TEXT ")V"},
    {UBridgeMethod::AnalyticsCustomWithEventToken, "AnalyticsCustomWithEventToken", "(" MC_TEXT MC_TEXT ")V"},
    {UBridgeMethod::SendEmail, "SendEmail", "(" MC_TEXT MC_TEXT MC_TEXT ")V"},
    {UBridgeMethod::SetKeyValue2NativeCode, "SetKeyValue2NativeCode", "(" MC_TEXT MC_TEXT ")V"},
    // Null when the key has no value.
    {UBridgeMethod::GetKeyValueFromNativeCode, "GetKeyValueFromNativeCode", "(" MC_TEXT ")" MC_TEXT},
    {UBridgeMethod::Login, "Login", "()V"},
    {UBridgeMethod::IsLeaderboardSupported, "IsLeaderboardSupported", "()Z"},
    {UBridgeMethod::ReportScoreToLeaderboard, "ReportScoreToLeaderboard", "(J" MC_TEXT ")V"},
    {UBridgeMethod::ShowLeaderboard, "ShowLeaderboard", "()V"},
    {UBridgeMethod::WritePasteboard, "WritePasteboard", "(" MC_TEXT ")V"},
    {UBridgeMethod::SaveAppIcon2Png, "SaveAppIcon2Png", "(" MC_TEXT ")V"},
    {UBridgeMethod::InstallApk, "InstallApk", "(" MC_TEXT ")V"},
    {UBridgeMethod::Withdraw, "Withdraw", "(II)V"},
}};
#undef MC_TEXT

constexpr const UBridgeMethodInfo& Info(UBridgeMethod method) {
    return kMethods[static_cast<size_t>(method)];
}

// The table is indexed by the enumeration.
constexpr bool TableInOrder() {
    for (size_t i = 0; i < kMethods.size(); ++i)
        if (static_cast<size_t>(kMethods[i].id) != i) return false;
    return true;
}
static_assert(TableInOrder());

}  // namespace ubridge
