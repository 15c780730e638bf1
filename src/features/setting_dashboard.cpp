/*
 * Drives the settings block: three switches and one slider, each showing a stored setting and
 * writing changes back. Create makes the layout and calls Init, which attaches the switches, loads
 * their states and places the slider knob. A tap on a switch flips its state, starts the animation
 * and fires onClick, which the block passes on to the application or the sound player. On the
 * slider, press and drag only move the knob; release stores the factor read from the knob's
 * position.
 */
#include "features/setting_dashboard.h"

#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "ui/sample_sound2d.h"
#include "ui/text_labels.h"
#include "ui/widget_event.h"
#include "ui/zp_utils.h"

namespace {
const engine::Color kBarIdle{0.5f, 0.5f, 0.5f, 1.f};
const engine::Color kBarPressed{0.65f, 0.65f, 0.65f, 1.f};
const engine::Color kDotPressed{1.f, 1.f, 1.f, 0.5f};
const engine::Color kDotIdle{1.f, 1.f, 1.f, 1.f};
}  // namespace

// --- The switch ---

void SettingDashboard::FunctionSwitch::Awake() {
    mDot = ZPUtils::FindComponent<engine::Image>(node(), "dot");
    mSwitchBackground = ZPUtils::FindComponent<engine::Image>(node(), "switchBg");
    // Returning here leaves the switch without a tap relay, and OnClickSwitch checks the same two
    // images, so an incomplete layout shows a dead switch instead of dereferencing null.
    if (!mDot || !mSwitchBackground) {
        LOG_ERROR("ui") << "settings switch " << node()->name() << ": no \"dot\" or \"switchBg\" image";
        return;
    }
    auto* relay = mSwitchBackground->node()->GetComponent<WidgetEvent>();
    // A relay already on the node is reused, so the node does not get a second one.
    if (!relay) relay = mSwitchBackground->node()->AddComponent<WidgetEvent>();
    relay->onPointerDown.Subscribe([this](WidgetEvent::Data&) { mDot->SetColor(kDotPressed); }, this);
    relay->onPointerUp.Subscribe([this](WidgetEvent::Data&) { mDot->SetColor(kDotIdle); }, this);
    relay->onClick.Subscribe([this](WidgetEvent::Data&) { OnClickSwitch(); }, this);
}

void SettingDashboard::FunctionSwitch::SetIsOpened(bool opened) {
    mIsOpened = opened;
    // The knob rests at x 40 when open and at -40 when closed, the same ends the tap animation
    // moves to.
    if (mDot) mDot->node()->transform().SetLocalPosition(engine::Vec3(opened ? kDotX : -kDotX, 0.f, 0.f));
    if (mSwitchBackground) mSwitchBackground->SetColor(opened ? kOpenColor : kCloseColor);
}

void SettingDashboard::FunctionSwitch::OnClickSwitch() {
    if (!mDot || !mSwitchBackground) return;
    mIsOpened = !mIsOpened;
    // A tap during the last one's animation finishes it first, so the new one starts from a rest pose.
    auto& tweens = engine::Tweens::Of(engine());
    // Completing matters for the squash: stopped halfway, it would leave the dot stretched, and
    // the next yoyo would return to that stretched scale.
    tweens.Kill(mDot->node(), true);
    tweens.Kill(mSwitchBackground, true);
    engine::Node* dot = mDot->node();
    engine::tween::LocalMoveX(dot, mIsOpened ? kDotX : -kDotX, 0.15f)
        .SetEase(engine::Ease::InOutSine)
        .SetUnscaled();
    // Two yoyo loops of 0.075 s squash the dot and bring it back in 0.15 s, just as the sideways
    // move ends.
    engine::tween::Scale(dot, engine::Vec3(1.5f, 0.5f, 1.f), 0.075f)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(2, engine::LoopType::Yoyo)
        .SetUnscaled();
    engine::tween::ColorTo(mSwitchBackground, mIsOpened ? kOpenColor : kCloseColor, 0.3f)
        .SetEase(engine::Ease::Linear)
        .SetUnscaled();
    // The setting changes before the click and the tick, so turning sound or vibration off is silent.
    onClick(mIsOpened);
    SampleSound2D::PlayEffect("1012");
    GamePlatform::Installed().TapticImpact(GamePlatform::TapticImpactType::Medium);
}

// --- The block ---

SettingDashboard* SettingDashboard::Create(engine::Node* parent) {
    engine::Node* n = ZPUtils::Instantiate(kLayout, parent);
    if (!n) {
        LOG_ERROR("ui") << "SettingDashboard: no layout " << kLayout;
        return nullptr;
    }
    // Init is called here and not from an Awake, so a block added by AddComponent alone has no
    // switches or slider bound.
    auto* block = n->AddComponent<SettingDashboard>();
    block->Init();
    return block;
}

SettingDashboard::FunctionSwitch* SettingDashboard::AddSwitch(const char* nodeName) {
    engine::Node* n = ZPUtils::FindSceneNodeByNameInAllChildren(node(), nodeName);
    if (!n) {
        LOG_ERROR("ui") << "SettingDashboard: no switch node " << nodeName;
        return nullptr;
    }
    return n->AddComponent<FunctionSwitch>();
}

float SettingDashboard::KnobXForFactor(float factor) {
    // The negated test also catches NaN, which std::min would not reliably clamp; NaN and negative
    // factors both put the knob at the left end.
    if (!(factor >= 0.f)) return -kHalfSpan;
    // Maps 0 to 1 onto the bar: 0.5 gives 0, 0.75 gives 105, and anything above 1 stays at 210.
    return std::min(factor, 1.f) * 2.f * kHalfSpan - kHalfSpan;
}

void SettingDashboard::Init() {
    TextLabels::Fill(node());
    mVibration = AddSwitch("vibrationNode");
    mMusic = AddSwitch("musicNode");
    mSound = AddSwitch("soundNode");
    if (mVibration) mVibration->onClick.Subscribe([this](bool on) { OnClickVibrationSwitch(on); }, this);
    if (mMusic) mMusic->onClick.Subscribe([this](bool on) { OnClickMusicSwitch(on); }, this);
    if (mSound) mSound->onClick.Subscribe([this](bool on) { OnClickSoundSwitch(on); }, this);

    GameApplication* app = GameApplication::Instance();
    // SetIsOpened fires no event, so showing the stored states does not write them back. Without
    // an application instance vibration shows as on.
    if (mVibration) mVibration->SetIsOpened(app ? app->IsTapticImpactOpened() : true);
    // The sound player stores mute flags, the opposite of what a switch shows, so they are
    // inverted here and again in the click handlers.
    if (mMusic) mMusic->SetIsOpened(!SampleSound2D::IsBackgroundMute());
    if (mSound) mSound->SetIsOpened(!SampleSound2D::IsSoundEffectMute());

    mBar = ZPUtils::FindComponent<engine::Image>(node(), "sensitivity");
    engine::Node* knob = ZPUtils::FindSceneNodeByNameInAllChildren(node(), "sensitivityDot");
    mKnob = knob;
    // A missing slider part ends Init here; the switches are already bound and keep working.
    if (!mBar || !mKnob) {
        LOG_ERROR("ui") << "SettingDashboard: no \"sensitivity\" bar or \"sensitivityDot\" knob";
        return;
    }
    mBar->SetColor(kBarIdle);
    mKnob->transform().SetLocalPosition(
        engine::Vec3(KnobXForFactor(GameManager::sensitivityFactor()), 0.f, 0.f));
    auto* relay = mBar->node()->GetComponent<WidgetEvent>();
    if (!relay) relay = mBar->node()->AddComponent<WidgetEvent>();
    relay->onPointerDown.Subscribe([this](WidgetEvent::Data& d) { OnTouchSensitivityBegin(d); }, this);
    relay->onPointerUp.Subscribe([this](WidgetEvent::Data& d) { OnTouchSensitivityEnd(d); }, this);
    relay->onDrag.Subscribe([this](WidgetEvent::Data& d) { OnDragSensitivity(d); }, this);
}

void SettingDashboard::OnClickVibrationSwitch(bool isOpened) {
    if (GameApplication* app = GameApplication::Instance()) app->SetIsTapticImpactOpened(isOpened);
}

void SettingDashboard::OnClickMusicSwitch(bool isOpened) {
    SampleSound2D::SetIsBackgroundMute(!isOpened);
}

void SettingDashboard::OnClickSoundSwitch(bool isOpened) {
    SampleSound2D::SetIsSoundEffectMute(!isOpened);
}

void SettingDashboard::OnTouchSensitivityBegin(engine::PointerEventData& data) {
    if (!mBar) return;
    // The bar's running fade is removed first, so the press and release fades never compete for
    // its color.
    engine::Tweens::Of(engine()).Kill(mBar);
    engine::tween::ColorTo(mBar, kBarPressed, 0.3f).SetEase(engine::Ease::Linear).SetUnscaled();
    // The press itself counts as a drag, so the knob jumps to the finger without waiting for a
    // move.
    OnDragSensitivity(data);
}

void SettingDashboard::OnDragSensitivity(engine::PointerEventData& data) {
    if (!mBar || !mKnob) return;
    auto* ui = engine::UiSystem::Of(engine());
    auto* rect = mBar->node()->GetComponent<engine::RectTransform>();
    engine::Vec2 local(0.f);
    // When the point cannot be mapped into the bar's space, the knob keeps its last place.
    if (!ui || !rect || !ui->ScreenPointToLocal(rect, data.position, local)) return;
    float x = std::clamp(local.x, -kHalfSpan, kHalfSpan);
    // Clamping comes first, then the snap: 250 becomes 210, 12 becomes 0, and exactly 16 stays 16.
    if (std::fabs(x) < kSnap) x = 0.f;
    mKnob->transform().SetLocalPosition(engine::Vec3(x, 0.f, 0.f));
}

void SettingDashboard::OnTouchSensitivityEnd(engine::PointerEventData& data) {
    if (!mBar || !mKnob) return;
    engine::Tweens::Of(engine()).Kill(mBar);
    engine::tween::ColorTo(mBar, kBarIdle, 0.3f).SetEase(engine::Ease::Linear).SetUnscaled();
    // The final position must be applied before the factor is read. The stored value comes from
    // the knob, so it includes the clamp and the snap: a knob at 105 stores 0.75.
    OnDragSensitivity(data);
    GameManager::SetSensitivityFactor(FactorForKnobX(mKnob->transform().localPosition().x));
}
