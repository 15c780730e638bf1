/*
 * Builds the gift box under a parent and drops it with one delayed tween on the box's own node,
 * while endless punch and spin tweens play on its parts. ResetState starts each drop: Awake calls
 * it for the first one and a touch calls it again, after moving the shared next-show time on,
 * because the wait is worked out from that time. Listeners of onClick are told last, when the box
 * is already back at the top.
 */
#include "race/game_scene_airdrop_giftbox.h"

#include <algorithm>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/weak_call.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "ui/widget_event.h"
#include "ui/zp_utils.h"

GameSceneAirdropGiftbox* GameSceneAirdropGiftbox::Create(engine::Node* parent) {
    if (!parent) {
        LOG_ERROR("race") << "GameSceneAirdropGiftbox: no parent node; the home page has no gift box";
        return nullptr;
    }
    engine::Node* node = ZPUtils::Instantiate(kLayout, parent);
    if (!node) {
        LOG_ERROR("race") << "GameSceneAirdropGiftbox: no layout '" << kLayout
                          << "'; the home page has no gift box";
        return nullptr;
    }
    // Behind the bars made before it on the same layer.
    node->SetAsFirstSibling();
    return node->AddComponent<GameSceneAirdropGiftbox>();
}

void GameSceneAirdropGiftbox::Awake() {
    WidgetEvent* relay = node()->GetComponent<WidgetEvent>();
    if (!relay) relay = node()->AddComponent<WidgetEvent>();
    relay->onPointerDown.Subscribe(engine::WeakCall(this, &GameSceneAirdropGiftbox::OnTouchBegin));
    if (engine::Node* box = ccgiftbox.get())
        engine::tween::PunchScale(box, engine::Vec3(0.15f), 1.f, 10, 1.f).SetLoops(-1);
    // Each 2 s loop adds another 360 degrees to the last one, so with linear easing the light
    // turns steadily, with no jump between loops.
    if (engine::Node* light = cclight.get())
        engine::tween::LocalRotate(light, engine::Vec3(0.f, 0.f, 360.f), 2.f, engine::RotateMode::Beyond360)
            .SetEase(engine::Ease::Linear)
            .SetRelative()
            .SetLoops(-1, engine::LoopType::Incremental);
    ResetState();
}

void GameSceneAirdropGiftbox::Show() {
    node()->SetActive(true);
}

void GameSceneAirdropGiftbox::Hide() {
    node()->SetActive(false);
}

void GameSceneAirdropGiftbox::ResetState() {
    if (engine::Node* top = ccgiftTop.get()) top->SetActive(true);
    mLanded = false;
    // Only the drop's own tween: the punch and the spin run on the parts.
    engine::Tweens::Of(engine()).Kill(node(), false);
    const int x = GameManager::random().Range(-kStartSpread, kStartSpread);
    node()->transform().SetLocalPosition(engine::Vec3(float(x), kStartY, 0.f));
    const double now = engine().time().realtimeSinceStartup();
    // With the next show at 120 s, a reset at 30 s waits 90 s, and one at 500 s waits the minimum
    // of 1 s.
    mDelay = std::clamp(float(sNextShowTime - now), kMinDelay, cDisplayInterval);
    // Held weakly because the tween can end as late as 126 s from now (120 s of wait, 6 s of
    // fall), when the box may be gone.
    engine::Weak<GameSceneAirdropGiftbox> self(this);
    engine::tween::LocalMove(node(), engine::Vec3(0.f, LandY(), 0.f), kFallSeconds)
        .SetEase(engine::Ease::Linear)
        .SetDelay(mDelay)
        .OnComplete([self] {
            GameSceneAirdropGiftbox* box = self.get();
            if (!box) return;
            box->mLanded = true;
            if (engine::Node* top = box->ccgiftTop.get()) top->SetActive(false);
        });
}

// Counts from the parent's middle, so a parent 1600 tall gives 540 - 800 = -260. Without a height
// to measure, half of it is taken as 640, which gives -100.
float GameSceneAirdropGiftbox::LandY() {
    engine::Node* parent = node()->parent();
    auto* rect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    if (auto* ui = engine::UiSystem::Of(engine()); ui && rect) ui->UpdateLayout();
    const float height = rect ? rect->rect().height : 0.f;
    return height > 0.f ? kLandAboveBottom - height * 0.5f : kLandAboveBottom - 640.f;
}

void GameSceneAirdropGiftbox::OnTouchBegin(engine::PointerEventData& pointer) {
    (void)pointer;
    sNextShowTime = float(engine().time().realtimeSinceStartup()) + cDisplayInterval;
    ResetState();
    onClick.Raise();
}
