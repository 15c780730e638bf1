#pragma once
// The vehicle garage: the player's vehicles in table order, one standing as an inert preview under
// "MotorRoot". A horizontal swipe drags the preview along with the finger (softly limited) and, past
// about 217 canvas units, steps once to the neighbour with a medium haptic tick; released short of that
// it springs back. Callers leave the vehicle to show first in `selected` before the scene switch:
//
//   MotorcycleScene::selected = vehicle;  // or none: the equipped one
//   LoadingScene::GotoScene(MotorcycleScene::kSceneName, "LoadingScene");
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/process_reset.h"
#include "garage/garage_scene.h"

class PreviewMotorcycle;
class ShopDataMotorcycle;
class ShopMotorItemAttributePanel;

class MotorcycleScene : public GarageScene {
public:
    static constexpr const char* kSceneName = "MotorcycleScene";
    static constexpr std::string_view kLastEnterDaysKey = "motorcyclescene_lastenterdays";
    // The swipe's offset is soft-limited beyond kKnee towards kLimit; past kStep it steps.
    static constexpr float kUnitsToOffset = 0.003f;
    static constexpr float kKnee = 0.15f;
    static constexpr float kLimit = 0.3f;
    static constexpr float kStep = 0.2f;

    // The vehicle to show first, taken (and set back to none) when the garage opens. It points into
    // ShopManager's lists, which the process reset drops, so the reset drops it too.
    static inline engine::ProcessStatic<ShopDataMotorcycle*> selected{nullptr};
    // The day number of the last visit (0: never).
    static int lastEnterDays();

    Page page() const override { return Page::MotorcycleScene; }

    void OnTouchScreenBegin(Data& data) override;
    void OnDragScreen(Data& data) override;
    void OnTouchScreenEnd(Data& data) override;
    float GetOffset(const Data& data) const;
    // The swipe's offset for a horizontal drag of that many canvas units.
    static float OffsetOfCanvasUnits(float units);
    void ResetPreview();

    PreviewMotorcycle* preview() const { return mLastPreviewMotorcycle.get(); }
    ShopMotorItemAttributePanel* mShopMotorItemAttributePanel = nullptr;

protected:
    int ItemCount() const override;
    ShopData* ItemAt(int index) const override;
    ShopData* TakeFirstItem() override;
    ShopItemAttributePanel* CreateItemPanel(engine::Node* parent) override;
    void ShowSelected() override { ResetPreview(); }
    void Equip(ShopData* item) override;
    void PlayUpgradeEffect() override;
    std::string_view visitDayKey() const override { return kLastEnterDaysKey; }
    void Awake() override;

private:
    // "MotorRoot" back at rest, any swipe offset or spring-back cancelled.
    void ResetRoot();

    engine::Weak<PreviewMotorcycle> mLastPreviewMotorcycle;
    engine::Weak<engine::Node> mMotorRoot;
};
