/*
 * Turns pointer events into fades, haptics and clicks, and counts down to one display report for a
 * tagged ad button. Pointer down and drag move the button in and out of the pressed state, and
 * pointer up raises the click events only if that state still holds. The pressed flag keeps
 * repeated drag events from restarting a fade or haptic tick. All fades run on the one canvas
 * group, which Awake finds or adds.
 */
#include "ui/custom_button.h"

#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/ui_tweens.h"
#include "ui/sample_sound2d.h"

namespace {
constexpr float kImpressionDelay = 0.6f;
}

void CustomButton::Awake() {
    group_ = GetComponent<engine::CanvasGroup>();
    if (!group_) group_ = node()->AddComponent<engine::CanvasGroup>();
}

engine::CanvasGroup* CustomButton::canvasGroup() const {
    return group_;
}

void CustomButton::FadeTo(float alpha) {
    if (!group_) return;
    // The group serves as the tween id, so a press and a release in quick succession don't leave
    // two fades pulling at the same alpha. Unscaled time keeps the fade running when game time is
    // paused.
    engine::Tweens::Of(engine()).Kill(group_);
    engine::tween::Fade(group_, alpha, 0.1f).SetEase(engine::Ease::Linear).SetUnscaled().SetId(group_);
}

void CustomButton::OnEnable() {
    if (group_) {
        engine::Tweens::Of(engine()).Kill(group_);
        group_->SetAlpha(1.f);
    }
    pressed_ = false;
    impressionDelay_ = kImpressionDelay;
    impressionSent_ = false;
}

void CustomButton::OnDisable() {
    if (group_) {
        // A fade still running would overwrite the 0.6 alpha set next.
        engine::Tweens::Of(engine()).Kill(group_);
        group_->SetAlpha(0.6f);
    }
    pressed_ = false;
}

void CustomButton::SetAdsTag(eAdsTag adsTag) {
    adTrack = adsTag;
    impressionDelay_ = kImpressionDelay;
    impressionSent_ = false;
}

void CustomButton::Update() {
    // An untagged button also uses up its report once the delay has run out; SetAdsTag starts a
    // new countdown.
    if (impressionSent_) return;
    impressionDelay_ -= engine().time().unscaledDeltaTime();
    if (impressionDelay_ >= 0.f) return;
    impressionSent_ = true;
    if (adTrack != eAdsTag::none) GameManager::TrackAd(eTrackAdBehavior::gt_ad_button_show, adTrack, "");
}

void CustomButton::Press() {
    if (pressed_) return;
    FadeTo(0.3f);
    GamePlatform::Installed().TapticImpact(GamePlatform::TapticImpactType::Light);
    pressed_ = true;
}

void CustomButton::ReleaseFade() {
    if (!pressed_) return;
    FadeTo(1.f);
    pressed_ = false;
}

void CustomButton::OnPointerDown(engine::PointerEventData&) {
    Press();
}

void CustomButton::OnDrag(engine::PointerEventData& data) {
    engine::Node* press = data.pointerPress.get();
    bool over = false;
    // Walks up from the node under the pointer, so a child such as an icon counts as the button.
    // Without a pressed node the loop doesn't run and the button is released.
    for (engine::Node* n = data.pointerEnter.get(); n && press; n = n->parent())
        if (n == press) {
            over = true;
            break;
        }
    if (over)
        Press();
    else
        ReleaseFade();
}

void CustomButton::OnPointerUp(engine::PointerEventData&) {
    if (pressed_) {
        // Handlers may close the panel; the fade below only needs this component, which outlives the frame.
        onClick.Raise();
        onClickWithSender.Raise(this);
        if (NeedClickUpSound) SampleSound2D::PlayEffect("1012");
        GamePlatform::Installed().TapticImpact(GamePlatform::TapticImpactType::Medium);
    }
    // If a handler has already disabled the button, OnDisable cleared the flag and this leaves its
    // 0.6 alpha alone.
    ReleaseFade();
}
