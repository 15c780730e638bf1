#pragma once
// What the motorcycle and weapon garages share: one item of the player's list of a kind shown at a
// time, arrows to the neighbours (no wrap-around), the item panel, tag strip and name following the
// shown item, the currency bar, the gem offer with the bottom page hidden while it is open, and the ways
// back to the race scene (back button, back key, Play). The two kinds differ in what they show of the
// item and in their swipe; those are theirs.
//
// Everything the garage changes goes through the shop and the player state, which save at once, so no
// way out needs a save step. Each garage stores the day of its last visit when it opens; the home page
// reads it to decide whether to preselect what the player can buy now.
#include <string_view>

#include "app/scene_base.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/subscriptions.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class ShopData;
class ShopItemAttributePanel;
class ShopTagBox;
class WidgetEvent;

class GarageScene : public SceneBase {
public:
    using Data = engine::PointerEventData;

    // The index of the item shown; writing one outside 0 .. count - 1 is ignored.
    int selectIndex() const { return mSelectIndex; }
    void SetSelectIndex(int value);
    int count() const { return mCount; }

    void OnClickLeft();
    void OnClickRight();
    // Equips the item shown and goes back to the race scene.
    void OnClickPlay();
    void OnGemBuyFailed();
    void OnUpgraded(ShopData* sd);
    void OnClickGoback();
    virtual void OnTouchScreenBegin(Data& data) = 0;
    virtual void OnDragScreen(Data& data) = 0;

    ShopItemAttributePanel* itemPanel() const { return mItemPanel.get(); }
    ShopTagBox* tagBox() const { return mShopTagBox.get(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // --- The kind's part ---
    virtual int ItemCount() const = 0;
    virtual ShopData* ItemAt(int index) const = 0;
    // The preset item (consumed: the preset goes back to none) or else the equipped one.
    virtual ShopData* TakeFirstItem() = 0;
    virtual ShopItemAttributePanel* CreateItemPanel(engine::Node* parent) = 0;
    // Shows the item at mSelectIndex (its model, panel, strip, arrows, name, sound).
    virtual void ShowSelected() = 0;
    virtual void Equip(ShopData* item) = 0;
    // The level-up effect of the kind (where it plays differs).
    virtual void PlayUpgradeEffect() = 0;
    // Store key of the day of the last visit.
    virtual std::string_view visitDayKey() const = 0;
    // After the item shown first and the currency bar, before the swipe surface is hooked.
    virtual void OnCreated() {}

    // --- Shared steps of showing an item ---
    void ShowArrows();
    void ShowName(ShopData* item);
    void KeepRoomShown();
    // Canvas units per screen pixel (the canvas rect's width over the screen's).
    float CanvasUnitsPerPixel() const;
    // The drag (and release) handlers are subscribed exactly once while the finger is down.
    void SubscribeTouch(bool withRelease);
    void UnsubscribeTouch();
    virtual void OnTouchScreenEnd(Data&) {}
    void Haptic();

    int mCount = 0;
    int mSelectIndex = 0;
    float mLastTouchScreenPosX = 0.f;
    engine::Weak<ShopTagBox> mShopTagBox;
    engine::Weak<ShopItemAttributePanel> mItemPanel;
    engine::Weak<engine::Node> mCanvas;
    engine::Weak<engine::Node> mBottomPage;
    engine::Weak<engine::Node> mLeftArrow;
    engine::Weak<engine::Node> mRightArrow;
    engine::Weak<engine::Node> mGoback;
    engine::Weak<engine::Text> mName;
    engine::Weak<engine::Node> mPopupLayer;
    engine::Weak<engine::Node> mNormalRoom;

private:
    void HookButton(engine::Node* button, void (GarageScene::*handler)());
    void SetBottomPageAlpha(float alpha);

    engine::Weak<WidgetEvent> mScreenEvent;
    // Every handler the scene puts on an event; they go when the scene does.
    engine::Subscriptions mSubscriptions;
};
