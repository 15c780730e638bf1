#pragma once
// The offer to race once with a vehicle or weapon the player does not own ("UI/Prefabs/TrialPanel"):
// lent free (trial), lent for a rewarded video (trialAds), or, after that race, the way to get it in
// its garage (get). The owner sets state and shopData right after Create, in either order; each fills
// the popup when assigned. The panel answers through onCallback(isClose): true only for the close
// button, false when the lend or get button was taken (after a watched video for trialAds).
//
// In trial and trialAds the popup is gone before it answers, and answers once: a second tap in the same
// frame or a second ad answer finds it gone. In get it stays on screen while its owner changes the
// scene, and a further press answers again. The close button pops up 1 s after opening, on unscaled
// time, and never in the free trial. Destroyed without onClose: only the answer tells the owner.
#include <functional>
#include <string>

#include "data/state/ads_tag.h"
#include "engine/core/object.h"
#include "garage/panel_property.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine
class ShopData;
class ShopTagBox;

class TrialPanel : public RewardedPopupPanel {
public:
    enum class State { trial = 0, trialAds = 1, get = 2 };
    static constexpr const char* kLayout = "UI/Prefabs/TrialPanel";
    static constexpr float kCloseDelay = 1.f;

    PanelProperty<TrialPanel, ShopData*> shopData{this, &TrialPanel::OnShopDataSet, nullptr};
    PanelProperty<TrialPanel, State> state{this, &TrialPanel::OnStateSet, State::get};
    std::function<void(bool isClose)> onCallback;
    ShopTagBox* mShopTagBox = nullptr;

    // The variants' values; the base's are empty, for a panel that shows no item.
    virtual std::string attributeNameKey() const { return {}; }
    virtual float attributeMaxValue() const { return 0.f; }
    virtual float attributeValue() const { return 0.f; }
    virtual std::string displayIcon() const { return {}; }
    virtual eAdsTag adsTag() const { return eAdsTag::none; }

    void Completed(bool isClose);
    void OnClickClose() { Completed(true); }
    void OnClickGet() { Completed(false); }
    void OnClickTrial() { Completed(false); }
    void OnClickAdsTrial();

    // The finger hint the state placed, or none.
    engine::Node* fingerHint() const { return hint_.get(); }

    Bound<engine::Text> cctitle_Text{this, "title"};
    Bound<CustomButton> ccclose_CustomButton{this, "close"};
    Bound<engine::Node> cctagBox{this, "tagBox"};
    Bound<CustomButton> cctrial_CustomButton{this, "trial"};
    Bound<CustomButton> cctrialAds_CustomButton{this, "trialAds"};
    Bound<CustomButton> ccget_CustomButton{this, "get"};

protected:
    // The layout under parent with a T on its root; none, logged, when it does not load.
    template <class T>
    static TrialPanel* CreateOf(engine::Node* parent) {
        engine::Node* n = InstantiateLayout(parent, T::kName);
        return n ? n->AddComponent<T>() : nullptr;
    }
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Node* InstantiateLayout(engine::Node* parent, const char* variant);
    void OnShopDataSet();
    void OnStateSet();
    void PlaceHint(engine::Node* on);

    engine::Weak<engine::Node> hint_;
};

class MotorTrialPanel : public TrialPanel {
public:
    static constexpr const char* kName = "MotorTrialPanel";
    static TrialPanel* Create(engine::Node* parent) { return factory(parent); }

    std::string attributeNameKey() const override { return "@8001"; }
    float attributeMaxValue() const override;
    float attributeValue() const override;
    std::string displayIcon() const override;
    eAdsTag adsTag() const override { return eAdsTag::reward_trial_motor; }

private:
    static TrialPanel* Build(engine::Node* parent) { return CreateOf<MotorTrialPanel>(parent); }

public:
    static inline PanelFactory<TrialPanel*(engine::Node*)> factory{&Build};
};

class WeaponTrialPanel : public TrialPanel {
public:
    static constexpr const char* kName = "WeaponTrialPanel";
    static TrialPanel* Create(engine::Node* parent) { return factory(parent); }

    std::string attributeNameKey() const override { return "@7001"; }
    float attributeMaxValue() const override;
    float attributeValue() const override;
    std::string displayIcon() const override;
    eAdsTag adsTag() const override { return eAdsTag::reward_trial_weapon; }

private:
    static TrialPanel* Build(engine::Node* parent) { return CreateOf<WeaponTrialPanel>(parent); }

public:
    static inline PanelFactory<TrialPanel*(engine::Node*)> factory{&Build};
};
