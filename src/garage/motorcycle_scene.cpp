/*
 * Shows one vehicle at a time in the garage and turns a horizontal swipe into a step through
 * ShopManager's list. A touch start records the finger's x and subscribes to the touch; each drag
 * converts the distance into an offset for "MotorRoot" and, past the threshold, selects the
 * neighbour; the end springs the root back. ShowSelected leads to ResetPreview, which replaces the
 * model under the root, so the root carries the swipe and the model its own drop-in animation.
 */
#include "garage/motorcycle_scene.h"

#include <cmath>

#include "data/state/game_manager.h"
#include "data/state/player_store.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "garage/shop_motor_item_attribute_panel.h"
#include "garage/shop_tag_box.h"
#include "ui/sample_sound2d.h"
#include "world/preview_motorcycle.h"

namespace {
constexpr float kDropHeight = 0.6f;
constexpr float kDropDuration = 0.6f;
constexpr float kSpringBack = 0.3f;
constexpr const char* kLevelUpEffect = "levelup";
constexpr float kLevelUpLife = 2.f;
}  // namespace

int MotorcycleScene::lastEnterDays() {
    return GameManager::store().GetInt(kLastEnterDaysKey, 0);
}

void MotorcycleScene::Awake() {
    mMotorRoot = engine::Weak<engine::Node>(FindNode("MotorRoot"));
    if (!mMotorRoot) LOG_ERROR("garage") << "MotorcycleScene: the layout has no \"MotorRoot\"; no preview";
    GarageScene::Awake();
}

int MotorcycleScene::ItemCount() const {
    ShopManager* shop = ShopManager::Instance();
    return shop ? static_cast<int>(shop->motorcycles.size()) : 0;
}

// An index outside the list, or no ShopManager, gives null, which ResetPreview treats as nothing
// to show.
ShopData* MotorcycleScene::ItemAt(int index) const {
    ShopManager* shop = ShopManager::Instance();
    if (!shop || index < 0 || index >= static_cast<int>(shop->motorcycles.size())) return nullptr;
    return shop->motorcycles[static_cast<size_t>(index)];
}

ShopData* MotorcycleScene::TakeFirstItem() {
    ShopDataMotorcycle* first = selected;
    selected = nullptr;
    if (!first)
        if (ShopManager* shop = ShopManager::Instance()) first = shop->selectedMotorcycle();
    return first;
}

ShopItemAttributePanel* MotorcycleScene::CreateItemPanel(engine::Node* parent) {
    mShopMotorItemAttributePanel = ShopMotorItemAttributePanel::Create(parent);
    return mShopMotorItemAttributePanel;
}

void MotorcycleScene::Equip(ShopData* item) {
    auto* vehicle = dynamic_cast<ShopDataMotorcycle*>(item);
    if (ShopManager* shop = ShopManager::Instance(); shop && vehicle) shop->SetSelectedMotorcycle(vehicle);
}

void MotorcycleScene::PlayUpgradeEffect() {
    GameManager::PlayITOEffect(kLevelUpEffect, nullptr, kLevelUpLife);
}

// Kills the tween before setting the position; a spring-back still running would otherwise move
// the root away from rest again on its next step.
void MotorcycleScene::ResetRoot() {
    engine::Node* root = mMotorRoot.get();
    if (!root) return;
    engine::Tweens::Of(engine()).Kill(engine::TweenId(root));
    root->transform().SetLocalPosition(engine::Vec3(0.f));
}

void MotorcycleScene::ResetPreview() {
    // The old model is removed before the item is looked up, so preview() gives none when the
    // index has no item.
    if (PreviewMotorcycle* old = mLastPreviewMotorcycle.get()) engine().Destroy(old->node());
    mLastPreviewMotorcycle = nullptr;
    auto* item = dynamic_cast<ShopDataMotorcycle*>(ItemAt(mSelectIndex));
    if (!item) return;
    if (ShopItemAttributePanel* panel = itemPanel()) panel->SetShopData(item);
    if (engine::Node* root = mMotorRoot.get()) {
        if (PreviewMotorcycle* preview = PreviewMotorcycle::Create(item->template_, root)) {
            mLastPreviewMotorcycle = engine::Weak<PreviewMotorcycle>(preview);
            engine::Node* n = preview->node();
            // The model starts 0.6 above its place and falls to the root's origin. The tween is on
            // the model's node, so ResetRoot below, which works on the root, leaves it running.
            n->transform().SetLocalPosition(engine::Vec3(0.f, kDropHeight, 0.f));
            engine::tween::LocalMove(n, engine::Vec3(0.f), kDropDuration).SetEase(engine::Ease::OutBounce);
        }
    }
    ResetRoot();
    ShowArrows();
    ShowName(item);
    SampleSound2D::PlayEffect("1012");
    if (ShopTagBox* tags = tagBox()) tags->SetShopData(item);
    KeepRoomShown();
}

// Linear up to the knee, then flattening: 40 units give 0.12; 100 give a raw 0.3, which becomes
// 0.3 - 0.15 / 1.15, about 0.17; 300 give a raw 0.9 and end at about 0.214, past kStep. The sign
// is put back at the end, so both directions behave alike.
float MotorcycleScene::OffsetOfCanvasUnits(float units) {
    const float raw = units * kUnitsToOffset;
    float a = std::fabs(raw);
    // Equal to kKnee at the knee, nearing kLimit without reaching it.
    if (a > kKnee) a = kLimit - kKnee / (a + 1.f - kKnee);
    return raw < 0.f ? -a : a;
}

float MotorcycleScene::GetOffset(const Data& data) const {
    return OffsetOfCanvasUnits((data.position.x - mLastTouchScreenPosX) * CanvasUnitsPerPixel());
}

void MotorcycleScene::OnTouchScreenBegin(Data& data) {
    mLastTouchScreenPosX = data.position.x;
    SubscribeTouch(true);
}

void MotorcycleScene::OnDragScreen(Data& data) {
    const float offset = GetOffset(data);
    if (engine::Node* root = mMotorRoot.get()) {
        // A spring-back from an earlier release would fight the finger over the same position.
        engine::Tweens::Of(engine()).Kill(engine::TweenId(root));
        root->transform().SetLocalPosition(engine::Vec3(0.f, 0.f, offset));
    }
    if (std::fabs(offset) <= kStep) return;
    // A drag to the right shows the previous vehicle. At the ends the drag only moves the preview.
    const int next = offset > 0.f ? mSelectIndex - 1 : mSelectIndex + 1;
    if (next < 0 || next >= mCount) return;
    // Ends this swipe after one step; dragging on does nothing until a new touch subscribes again.
    UnsubscribeTouch();
    Haptic();
    SetSelectIndex(next);
}

void MotorcycleScene::OnTouchScreenEnd(Data&) {
    engine::Node* root = mMotorRoot.get();
    if (!root) return;
    engine::Tweens::Of(engine()).Kill(engine::TweenId(root));
    engine::tween::LocalMove(root, engine::Vec3(0.f), kSpringBack).SetEase(engine::Ease::OutBounce);
}
