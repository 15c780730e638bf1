/*
 * Shows the coin, gem and flag balances in one shared bar. Waking registers the bar, subscribes it
 * to the three change events and reads the present balances once; later changes go through the
 * same handlers. Showing and hiding only fade the group, and shown_ keeps the last request for a
 * bar that has not woken yet.
 */
#include "ui/token_box.h"

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/process_reset.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "ui/zp_utils.h"

namespace {
void SetCount(engine::Text* text, int count) {
    if (text) text->SetText(GameManager::KM(count));
}
}  // namespace

TokenBox* TokenBox::Create(engine::Node* parent) {
    // A bar already being destroyed counts as none, so its replacement can be made at once.
    if (TokenBox* live = instance.get(); live && !live->isBeingDestroyed()) return live;
    engine::Node* n = ZPUtils::Instantiate("UI/Prefabs/TokenBox", parent);
    return n ? n->AddComponent<TokenBox>() : nullptr;
}

void TokenBox::Awake() {
    static engine::ProcessResetOnce once;
    once.Arm([] { instance.reset(); });
    instance = engine::Weak<TokenBox>(this);
    GameManager::onCoinChanged.Subscribe([this](int c) { OnCoinChanged(c); }, this);
    GameManager::onGemChanged.Subscribe([this](int c) { OnGemChanged(c); }, this);
    GameManager::onFlagChanged.Subscribe([this](int c) { OnFlagChanged(c); }, this);
    // The events tell only of later changes, so the current balances are pushed through the
    // handlers here.
    OnFlagChanged(GameManager::flag());
    OnCoinChanged(GameManager::coin());
    OnGemChanged(GameManager::gem());
    if (engine::Node* group = ccflag.get()) group->SetActive(GameManager::hasNationalDayActivity());
    if (auto* g = ccTokenBox_CanvasGroup.get()) g->SetAlpha(0.f);
    // A bar made under a layer that is not active yet wakes after its owner has already asked it to
    // hide (the race scene's challenge set-up): it fades in only when nobody did.
    Fade(shown_ ? 1.f : 0.f);
}

void TokenBox::OnDestroy() {
    GameManager::onCoinChanged.UnsubscribeOwner(this);
    GameManager::onGemChanged.UnsubscribeOwner(this);
    GameManager::onFlagChanged.UnsubscribeOwner(this);
    // A newer bar may have registered itself by now; only this bar's own registration is cleared.
    if (instance.Is(this)) instance.reset();
}

void TokenBox::OnCoinChanged(int count) {
    SetCount(cccoinCount_Text.get(), count);
}
void TokenBox::OnGemChanged(int count) {
    SetCount(ccgemCount_Text.get(), count);
}
void TokenBox::OnFlagChanged(int count) {
    SetCount(ccflagCount_Text.get(), count);
}

void TokenBox::Fade(float alpha) {
    engine::CanvasGroup* g = ccTokenBox_CanvasGroup.get();
    if (!g) return;
    // The group is also the tween id, so a Hide during a Show replaces the running fade instead of
    // both writing one alpha.
    engine::Tweens::Of(engine()).Kill(g);
    engine::tween::Fade(g, alpha, 0.15f).SetEase(engine::Ease::Linear).SetUnscaled().SetId(g);
}

void TokenBox::Show() {
    shown_ = true;
    Fade(1.f);
}
void TokenBox::Hide() {
    shown_ = false;
    Fade(0.f);
}
