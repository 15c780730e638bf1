// Native news: each callback the native side names by method, with its one text. They arrive on the
// main thread; the native side picks their order.
#include <array>
#include <string_view>

#include "app/zp_application.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

// One row of the dispatch table. Just one of the two member pointers is set: DeliverNativeCallback
// tries withText first and otherwise calls plain unchecked, so a row needs one or the other.
struct NativeCallback {
    std::string_view name;
    void (ZPApplication::*withText)(const std::string&);
    void (ZPApplication::*plain)();
};

// The size is written out, so a thirteenth row fails to compile until the 12 is raised, while too
// high a number would leave rows with an empty name and two null pointers.
constexpr std::array<NativeCallback, 12> kCallbacks = {{
    {"callback_loginSucceed", &ZPApplication::callback_loginSucceed, nullptr},
    {"callback_loginFailed", &ZPApplication::callback_loginFailed, nullptr},
    {"callback_bannerWasShowed", nullptr, &ZPApplication::callback_bannerWasShowed},
    {"callback_bannerWasClicked", nullptr, &ZPApplication::callback_bannerWasClicked},
    {"callback_didCompleteAdWithTag", nullptr, &ZPApplication::callback_didCompleteAdWithTag},
    {"callback_didFailToCompleteAdWithTag", nullptr, &ZPApplication::callback_didFailToCompleteAdWithTag},
    {"callback_didShowAdWithTag", nullptr, &ZPApplication::callback_didShowAdWithTag},
    {"callback_didHideAdWithTag", nullptr, &ZPApplication::callback_didHideAdWithTag},
    {"callback_didClickAdWithTag", nullptr, &ZPApplication::callback_didClickAdWithTag},
    {"callback_request_att", nullptr, &ZPApplication::callback_request_att},
    {"callback_withdrawSucceed", nullptr, &ZPApplication::callback_withdrawSucceed},
    {"callback_withdrawFailed", &ZPApplication::callback_withdrawFailed, nullptr},
}};

}  // namespace

// Scans the table for an exact, case-sensitive match and runs that handler before returning. For a
// row without text the argument is dropped; "callback_withdrawFailed" with "x" ends in
// onWithdrawFailed.Raise("x").
bool ZPApplication::DeliverNativeCallback(const std::string& method, const std::string& text) {
    for (const NativeCallback& callback : kCallbacks) {
        if (callback.name != method) continue;
        if (callback.withText)
            (this->*callback.withText)(text);
        else
            (this->*callback.plain)();
        return true;
    }
    LOG_ERROR("app") << "native callback '" << method << "' is not a callback of the bridge; dropped";
    return false;
}

void ZPApplication::callback_loginSucceed(const std::string& msg) {
    LOG_DEBUG("app") << "NAV-callback_loginSucceed";
    onLoginSucceed.Raise(msg);
}

void ZPApplication::callback_loginFailed(const std::string& msg) {
    LOG_DEBUG("app") << "NAV-callback_loginFailed";
    onLoginFailed.Raise(msg);
}

void ZPApplication::callback_bannerWasShowed() {
    LOG_DEBUG("app") << "NAV-callback_bannerWasShowed";
    onBannerWasShowed.Raise();
}

void ZPApplication::callback_bannerWasClicked() {
    LOG_DEBUG("app") << "NAV-callback_bannerWasClicked";
    onBannerWasClicked.Raise();
}

void ZPApplication::callback_didCompleteAdWithTag() {
    LOG_DEBUG("app") << "NAV-callback_didCompleteAdWithTag";
    // Set before the event goes out, so a subscriber that reads the flag already finds this ad's
    // result.
    HasGettedADRewards = true;
    onDidCompleteAdRewards.Raise();
}

void ZPApplication::callback_didFailToCompleteAdWithTag() {
    LOG_DEBUG("app") << "NAV-callback_didFailToCompleteAdWithTag";
    HasGettedADRewards = false;
    onDidCompleteAdRewardsFailed.Raise();
}

void ZPApplication::callback_didShowAdWithTag() {
    LOG_DEBUG("app") << "NAV-callback_didShowAdWithTag";
    // Each ad starts as unrewarded; otherwise the flag of an earlier completed ad would still
    // stand while this one plays.
    HasGettedADRewards = false;
    // The ad has the sound while it is up.
    engine::AudioSystem::Of(engine()).SetListenerVolume(0.f);
    onDidShowAd.Raise();
}

// Leaves HasGettedADRewards alone, so subscribers to the hide can still read how the ad ended.
// Completing or failing does not touch the volume: among these callbacks only this one brings the
// sound back, and to full volume whatever it was before.
void ZPApplication::callback_didHideAdWithTag() {
    LOG_DEBUG("app") << "NAV-callback_didHideAdWithTag";
    engine::AudioSystem::Of(engine()).SetListenerVolume(1.f);
    onDidHideAd.Raise();
}

void ZPApplication::callback_didClickAdWithTag() {
    LOG_DEBUG("app") << "NAV-callback_didClickAdWithTag";
    onADWasClicked.Raise();
}

// Only passes the request on; the answer to it is up to the subscribers.
void ZPApplication::callback_request_att() {
    onRequestAppTrackingTransparencyAuthorization.Raise();
}

void ZPApplication::callback_withdrawSucceed() {
    LOG_DEBUG("app") << "NAV-callback_withdrawSucceed";
    onWithdrawSucceed.Raise();
}

void ZPApplication::callback_withdrawFailed(const std::string& msg) {
    LOG_DEBUG("app") << "NAV-callback_withdrawFailed";
    onWithdrawFailed.Raise(msg);
}
