/*
 * Carries a panel from showing to a single outcome: exited_ and adPending_ decide together whether
 * a tap or an ad answer still counts. OnTap lets a tap through while both are false,
 * RequestRewardedAd holds adPending_ until the ad answers, and TakeExit sets exited_ for good. An
 * ad can answer after the panel is destroyed, so its callback holds the panel weakly.
 */
#include "ui/rewarded_popup_panel.h"

#include <vector>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"
#include "ui/custom_button.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

int RewardedPopupPanel::FillLabels() {
    // Hidden ones too: a panel built before it is shown, or a state's button shown later, would
    // otherwise come up blank.
    return TextLabels::Fill(node());
}

void RewardedPopupPanel::PopInNoThanks(float delay) {
    // Hidden before the button is looked up, so it goes even when the button is missing.
    if (engine::Node* bg = ZPUtils::FindSceneNodeByNameInAllChildren(node(), "nothanksBg"))
        bg->SetActive(false);
    engine::Node* button = ZPUtils::FindSceneNodeByNameInAllChildren(node(), "nothanks");
    if (!button) {
        LOG_WARN("ui") << node()->name() << ": no \"nothanks\" to pop in";
        return;
    }
    engine::Tweens::Of(engine()).Kill(button);
    // Set now because the tween first waits out the delay; the button would otherwise stand at its
    // old size until then.
    button->transform().SetLocalScale(engine::Vec3(0.f));
    engine::tween::Scale(button, 1.f, 0.3f).SetEase(engine::Ease::OutBack).SetDelay(delay).SetUnscaled();
}

void RewardedPopupPanel::ShowNativeCard(eAdsTag tag) {
    nativeCardAsked_ = true;
    GameManager::ShowNativeAd(node(), tag);
}

void RewardedPopupPanel::OnDestroy() {
    // A card left up would sit over the next scene.
    if (nativeCardAsked_) GameManager::HideNativeAd();
    PopupPanel::OnDestroy();
}

bool RewardedPopupPanel::TakeExit() {
    if (exited_) return false;
    exited_ = true;
    return true;
}

void RewardedPopupPanel::OnTap(CustomButton* button, std::function<void()> fn) {
    if (!button) return;
    button->onClick.Subscribe(
        [this, fn = std::move(fn)] {
            // Tested at the tap, not when subscribing, since these states change while the panel
            // is up.
            if (exited_ || adPending_ || isBeingDestroyed()) return;
            fn();
        },
        this);
}

bool RewardedPopupPanel::RequestRewardedAd(eAdsTag tag, std::function<void(bool)> answer) {
    if (adPending_ || exited_) return false;
    // Raised before the call, so an answer that comes before the call returns can still clear it.
    adPending_ = true;
    engine::Weak<RewardedPopupPanel> self(this);
    GameManager::PlayRewardsVideoAds(tag, [self, answer = std::move(answer)](bool success) {
        RewardedPopupPanel* panel = self.get();
        // The panel went with its scene while the ad played: nothing of it is left to touch.
        if (!panel || panel->isBeingDestroyed()) return;
        // Cleared on failure too, so after a failed ad the buttons work again and another ad can
        // be requested.
        panel->adPending_ = false;
        if (panel->exited_) return;
        if (answer) answer(success);
    });
    return true;
}

bool RewardedPopupPanel::RequestRewardedAd(eAdsTag tag, std::function<void(bool)> kept,
                                           std::function<void(bool)> answer) {
    if (adPending_ || exited_) return false;
    adPending_ = true;
    engine::Weak<RewardedPopupPanel> self(this);
    GameManager::PlayRewardsVideoAds(
        tag, [self, kept = std::move(kept), answer = std::move(answer)](bool success) {
            // Runs before the check that the panel still lives, so kept must not rely on the panel
            // or its nodes.
            if (kept) kept(success);
            RewardedPopupPanel* panel = self.get();
            if (!panel || panel->isBeingDestroyed()) return;
            panel->adPending_ = false;
            if (panel->exited_) return;
            if (answer) answer(success);
        });
    return true;
}
