#pragma once
// A popup that may pay through a rewarded ad: the home page's offers and event popups, the revive
// offers, the result panels and the lottery. What they share: their "@" labels, the decline button
// that pops in late, the native card shown with the panel and hidden whatever way it goes, one way out
// per panel, and the rewarded ad that holds the buttons until its answer comes.
#include <functional>
#include <string>

#include "data/state/ads_tag.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}
class CustomButton;

class RewardedPopupPanel : public PopupPanel {
public:
    // True once an outcome has been taken; later taps, timers and ad answers do nothing.
    bool exited() const { return exited_; }
    // From a rewarded request until its answer: the panel's buttons take no tap.
    bool adPending() const { return adPending_; }

    // Every text at or below the panel, shown or hidden, whose node name begins with "@" gets that
    // key's text; returns how many.
    int FillLabels();

protected:
    void OnDestroy() override;

    // "nothanks" (text and button) grows from 0 to 1 in 0.3 s, out-back, unscaled, after the delay;
    // "nothanksBg" stays hidden.
    void PopInNoThanks(float delay);
    // The card for the placement, moving the panel up when one shows; the panel hides it when it goes.
    // A panel that never asks for one hides none: hiding shows the banner again, which spends its quota.
    void ShowNativeCard(eAdsTag tag);
    // The one exit: true only for the first caller.
    bool TakeExit();
    // A tap on the button runs fn only while the panel is open: no outcome yet, no ad pending.
    void OnTap(CustomButton* button, std::function<void()> fn);
    // Plays the rewarded ad of the placement. The answer reaches `answer` only while the panel lives
    // and has no outcome; a request while one is pending is refused (false, nothing sent).
    bool RequestRewardedAd(eAdsTag tag, std::function<void(bool)> answer);
    // The same, and `kept` takes every answer first, whether the panel is still there or not: what the
    // player earned by watching is saved even when the panel went meanwhile.
    bool RequestRewardedAd(eAdsTag tag, std::function<void(bool)> kept, std::function<void(bool)> answer);

private:
    bool exited_ = false;
    bool adPending_ = false;
    bool nativeCardAsked_ = false;
};
