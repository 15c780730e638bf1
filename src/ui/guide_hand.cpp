/*
 * Places the shared finger hint beside a button by turning, shrinking and moving the hand that
 * GameManager returns.
 */
#include "ui/guide_hand.h"

#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"

namespace {
constexpr float kTurn = -108.f;
constexpr float kScale = 0.8f;
}  // namespace

engine::Node* GuideHand::ShowFromTheSide(engine::Node* button, engine::Vec2 tip) {
    engine::Node* hand = GameManager::ShowFingerHint(button);
    if (!hand) return nullptr;
    hand->transform().SetLocalEulerAngles(engine::Vec3(0.f, 0.f, kTurn));
    hand->transform().SetLocalScale(engine::Vec3(kScale));
    // A hand without a RectTransform keeps its position but is still turned and scaled.
    if (auto* rect = hand->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(tip);
    return hand;
}
