#include "garage/trial_panel.h"

#include "data/state/game_manager.h"
#include "data/state/shop_data.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"
#include "garage/item_offer_card.h"
#include "garage/shop_tag_box.h"
#include "ui/zp_utils.h"

engine::Node* TrialPanel::InstantiateLayout(engine::Node* parent, const char* variant) {
    engine::Node* n = ZPUtils::Instantiate(kLayout, parent);
    if (!n) LOG_ERROR("garage") << variant << ": the layout '" << kLayout << "' did not load; no offer";
    return n;
}

void TrialPanel::Awake() {
    PopupPanel::Awake();
    FillLabels();
    if (engine::Node* holder = cctagBox.get()) mShopTagBox = ShopTagBox::Create(holder);
    // Built hidden, the popup was handed its item before it woke, when it had no strip to fill.
    if (mShopTagBox && shopData.get()) mShopTagBox->SetShopData(shopData.get());
    OnTap(ccclose_CustomButton.get(), [this] { OnClickClose(); });
    OnTap(ccget_CustomButton.get(), [this] { OnClickGet(); });
    OnTap(cctrial_CustomButton.get(), [this] { OnClickTrial(); });
    OnTap(cctrialAds_CustomButton.get(), [this] { OnClickAdsTrial(); });
    // At scale 0 it takes no tap; the pop is on unscaled time, so a slowed or frozen race does not hold
    // it back.
    if (engine::Node* close = ccclose_CustomButton.node()) {
        close->transform().SetLocalScale(engine::Vec3(0.f));
        engine::tween::Scale(close, 1.f, 0.f).SetDelay(kCloseDelay).SetUnscaled();
    }
}

void TrialPanel::OnDestroy() {
    // No native card comes with this offer: one the home page shows stays.
    PopupPanel::OnDestroy();
}

void TrialPanel::OnShopDataSet() {
    ShopData* item = shopData;
    if (!item) {
        LOG_WARN("garage") << node()->name() << ": no item to offer; the popup shows none";
        return;
    }
    // The bar shows the level the player has; the trial race runs at the top level.
    item_offer_card::Fill(node(), item, mShopTagBox,
                          {attributeNameKey(), attributeMaxValue(), attributeValue(), displayIcon()});
    if (engine::Text* title = cctitle_Text.get()) title->SetText(item->nameMax());
    if (CustomButton* ads = cctrialAds_CustomButton.get()) ads->SetAdsTag(adsTag());
}

void TrialPanel::PlaceHint(engine::Node* on) {
    if (engine::Node* old = hint_.get()) engine().Destroy(old);
    hint_.reset();
    if (on) hint_ = engine::Weak<engine::Node>(GameManager::ShowFingerHint(on));
}

void TrialPanel::OnStateSet() {
    engine::Node* get = ccget_CustomButton.node();
    engine::Node* trial = cctrial_CustomButton.node();
    engine::Node* trialAds = cctrialAds_CustomButton.node();
    for (engine::Node* n : {get, trial, trialAds})
        if (n) n->SetActive(false);
    PlaceHint(nullptr);
    switch (state.get()) {
        case State::trial:
            if (trial) trial->SetActive(true);
            PlaceHint(trial);
            // Reported at every free trial, as the guide counts them.
            GameManager::SetGuideFirstTrial(false);
            // A free trial cannot be declined.
            if (engine::Node* close = ccclose_CustomButton.node()) close->SetActive(false);
            break;
        case State::trialAds:
            if (trialAds) trialAds->SetActive(true);
            break;
        case State::get:
            if (get) get->SetActive(true);
            if (GameManager::guideFirstTrialGet()) {
                PlaceHint(get);
                GameManager::SetGuideFirstTrialGet(false);
            }
            break;
    }
}

void TrialPanel::Completed(bool isClose) {
    if (state.get() != State::get) {
        // One answer: the owner builds a racer on it.
        if (!TakeExit()) return;
        engine().Destroy(node());
    }
    if (auto answer = onCallback) answer(isClose);
}

void TrialPanel::OnClickAdsTrial() {
    RequestRewardedAd(adsTag(), [this](bool watched) {
        // A refused or failed video answers nothing; the offer stays for another try or the close.
        if (watched) Completed(false);
    });
}

namespace {
const ConstantTemplate* Constants() {
    const MainTemplate* config = GameManager::config;
    return config ? config->constant : nullptr;
}
}  // namespace

float MotorTrialPanel::attributeMaxValue() const {
    const ConstantTemplate* c = Constants();
    return c ? c->Motor_attribute_max : 0.f;
}

float MotorTrialPanel::attributeValue() const {
    const auto* item = dynamic_cast<const ShopDataMotorcycle*>(shopData.get());
    return item && item->attribute ? static_cast<float>(item->attribute->refValue) : 0.f;
}

std::string MotorTrialPanel::displayIcon() const {
    const auto* item = dynamic_cast<const ShopDataMotorcycle*>(shopData.get());
    return item && item->template_ ? item->template_->icon : std::string();
}

float WeaponTrialPanel::attributeMaxValue() const {
    const ConstantTemplate* c = Constants();
    return c ? c->Weapon_attribute_max : 0.f;
}

float WeaponTrialPanel::attributeValue() const {
    const auto* item = dynamic_cast<const ShopDataWeapon*>(shopData.get());
    return item && item->attribute ? static_cast<float>(item->attribute->refValue) : 0.f;
}

std::string WeaponTrialPanel::displayIcon() const {
    const auto* item = dynamic_cast<const ShopDataWeapon*>(shopData.get());
    return item && item->template_ ? item->template_->icon : std::string();
}
