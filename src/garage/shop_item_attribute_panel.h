#pragma once
// The bottom panel of both garages for the one item they show: its quality banner, one attribute bar
// and exactly the buttons that fit the item (event lock, level lock, purchase by gems or ads, play
// and upgrade by coins or an ad). Purchases and upgrades happen here, and every item got or upgraded
// through the panel becomes the equipped item of its kind. It redraws at most once a frame, on the
// scaled game clock, and only after something changed.
//
// Taps that reach a button before the redraw that would hide it are tested again here: no coins go
// below zero, no owned item is sold twice, and one rewarded ad runs at a time. An ad answer that
// arrives after the panel is gone still grants; only a live panel redraws.
#include <functional>
#include <string>

#include "data/state/ads_tag.h"
#include "data/state/shop_data.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/zp_utils.h"

namespace engine {
class Image;
class Node;
class RectTransform;
class Text;
}  // namespace engine

class ShopItemAttributePanel : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/ShopItemAttributePanel";

    // The layout under parent with a T on its root; none, logged, when the layout is missing.
    template <class T>
    static T* Create(engine::Node* parent) {
        engine::Node* n = ZPUtils::Instantiate(kLayout, parent);
        if (!n) {
            LogMissingLayout();
            return nullptr;
        }
        return n->AddComponent<T>();
    }

    ShopData* shopData() const { return shopData_; }
    // Never none (refused, logged). The same item again keeps one subscription.
    void SetShopData(ShopData* item);

    engine::Event<> onClickPlay;
    engine::Event<> onGemBuyFailed;
    engine::Event<ShopData*> onUpgraded;

    // The variants' values.
    virtual std::string attributeNameKey() const = 0;
    virtual float attributeMaxValue() const = 0;
    virtual float attributeValue() const = 0;
    virtual eAdsTag buyAdsTag() const = 0;
    virtual eAdsTag upgradeAdsTag() const = 0;
    virtual std::string activityDescriptionKey() const = 0;

    void OnClickUnlock();
    void OnClickPlay();
    void OnClickGemBuy();
    void OnClickAdsBuy();
    void OnClickCoinUpgrade();
    void OnClickAdsUpgrade();

    void FillImage(engine::Image* image, float value);
    void SelectItem(ShopData* sd);

    // Redraws so far; a test's view of "once a frame at most".
    int redrawCount() const { return redraws_; }
    bool adPending() const { return adPending_; }
    engine::Node* gemBuyFingerHint() const { return mGemBuyFingerHint.get(); }

    Bound<engine::Image> cctitle_Image{this, "title"};
    Bound<engine::Text> ccquality_Text{this, "quality"};
    Bound<engine::Node> ccattributes{this, "attributes"};
    Bound<engine::Image> ccattrFill_Image{this, "attrFill"};
    Bound<engine::Text> ccattrName_Text{this, "attrName"};
    Bound<engine::Text> ccattrValue_Text{this, "attrValue"};
    Bound<engine::Node> ccbuttons{this, "buttons"};
    Bound<CustomButton> ccAdsUpgrade_CustomButton{this, "AdsUpgrade"};
    Bound<CustomButton> ccCoinUpgrade_CustomButton{this, "CoinUpgrade"};
    Bound<engine::Text> ccupgradeCoinCount_Text{this, "upgradeCoinCount"};
    Bound<CustomButton> ccPlay_CustomButton{this, "Play"};
    Bound<CustomButton> ccGemBuy_CustomButton{this, "GemBuy"};
    Bound<engine::Text> ccgemCount_Text{this, "gemCount"};
    Bound<CustomButton> ccAdsBuy_CustomButton{this, "AdsBuy"};
    Bound<engine::Text> ccadsTimes_Text{this, "adsTimes"};
    Bound<engine::Node> cclockedNode{this, "lockedNode"};
    Bound<engine::RectTransform> cclockIcon_RectTransform{this, "lockIcon"};
    Bound<engine::Text> ccunlockDescription_Text{this, "unlockDescription"};
    Bound<CustomButton> ccUnlock_CustomButton{this, "Unlock"};
    Bound<engine::Node> ccactivityLockNode{this, "activityLockNode"};
    Bound<engine::RectTransform> ccactivityLockIcon_RectTransform{this, "activityLockIcon"};
    Bound<engine::Text> ccactivityDescription_Text{this, "activityDescription"};

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void LogMissingLayout();
    void Subscribe(ShopData* item);
    void Unsubscribe(ShopData* item);
    void OnItemGetted(ShopData* item, std::string_view method);
    void OnItemUpgraded(ShopData* item);
    void Redraw();
    void RedrawTitle();
    void ShowAdsTimes();
    // One rewarded ad at a time. The answer runs whether or not the panel is still there (what the
    // ad earns is the player's); `live` is the panel then, or none.
    void PlayAd(eAdsTag tag, std::function<void(bool earned, ShopItemAttributePanel* live)> answer);
    // The node of a bound button; none when the layout lacks it.
    template <class B>
    static engine::Node* NodeOf(const B& bound) {
        return bound.get() ? bound.get()->node() : nullptr;
    }
    static void Show(engine::Node* n, bool show);

    ShopData* shopData_ = nullptr;
    bool mIsDataDirty = false;
    engine::Weak<engine::Node> mGemBuyFingerHint;
    bool adPending_ = false;
    int redraws_ = 0;
};
