/*
 * Builds the recommendation popup, fills it from one ShopData, and sells that item for gems or
 * counts rewarded videos towards it. Build creates the layout with its component and then calls
 * SetShopData, which stores the item and asks the subclass for the attribute numbers, texts and
 * icon. The tap handlers work on that stored item. Each path to Close first has to win TakeExit,
 * so a tap or an ad answer that comes after another exit does not close the popup again.
 */
#include "garage/item_change_panel.h"

#include "data/state/composite_format.h"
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
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "garage/gem_get_panel.h"
#include "garage/item_offer_card.h"
#include "garage/shop_tag_box.h"
#include "ui/zp_utils.h"

// The callback is passed by reference because CreateOf still has to subscribe it when the layout
// loads. On failure it runs here and CreateOf returns null without subscribing it, so it is not
// run twice.
engine::Node* ItemChangePanel::InstantiateLayout(engine::Node* parent, const char* variant,
                                                 const Callback& closed) {
    engine::Node* n = ZPUtils::Instantiate(kLayout, parent);
    if (!n) {
        LOG_ERROR("garage") << variant << ": the layout '" << kLayout << "' did not load; taken as closed";
        if (closed) closed();
    }
    return n;
}

void ItemChangePanel::Awake() {
    PopupPanel::Awake();
    FillLabels();
    OnTap(ccclose_CustomButton.get(), [this] { OnClickClose(); });
    OnTap(ccGemBuy_CustomButton.get(), [this] { OnClickGemBuy(); });
    OnTap(ccAdsBuy_CustomButton.get(), [this] { OnClickAdsBuy(); });
    if (engine::Node* holder = cctagBox.get()) mShopTagBox = ShopTagBox::Create(holder);
}

void ItemChangePanel::OnDestroy() {
    // No native card comes with this offer: one the home page shows stays.
    PopupPanel::OnDestroy();
}

void ItemChangePanel::SetShopData(ShopData* item) {
    if (!item) {
        LOG_ERROR("garage") << node()->name() << ": no item to recommend; the popup shows none";
        return;
    }
    // Stored before the fill, because attributeValue() and displayIcon() read the item back
    // through shopData(); in the other order they would find null and give an empty bar and no
    // icon name.
    shopData_ = item;
    item_offer_card::Fill(node(), item, mShopTagBox,
                          {attributeNameKey(), attributeMaxValue(), attributeValue(), displayIcon()});
    if (engine::Text* d = ccdescription_Text.get()) d->SetText(GameManager::GetText(descriptionKey()));
    if (engine::Text* t = cctitle_Text.get()) t->SetText(item->name());

    engine::Node* gemBuy = ccGemBuy_CustomButton.node();
    engine::Node* adsBuy = ccAdsBuy_CustomButton.node();
    // Both buttons start hidden and each comes back only if its own way of paying is offered: a
    // gem price of 0 with 3 ad views shows the ad button alone.
    if (gemBuy) gemBuy->SetActive(false);
    if (adsBuy) adsBuy->SetActive(false);
    if (CustomButton* ads = ccAdsBuy_CustomButton.get()) ads->SetAdsTag(adsTag());
    if (item->getGemPrice > 0) {
        if (gemBuy) gemBuy->SetActive(true);
        if (engine::Text* t = ccgemCount_Text.get()) t->SetText(GameManager::KM(item->getGemPrice));
    }
    if (item->getAdsTimes > 0) {
        if (adsBuy) adsBuy->SetActive(true);
        ShowAdsTimes();
    }
}

// Draws views so far against views needed, for example "1/3". It reads shopData_ unchecked, so an
// item must have been set first.
void ItemChangePanel::ShowAdsTimes() {
    if (engine::Text* t = ccadsTimes_Text.get())
        t->SetText(CompositeFormat("{0}/{1}", {shopData_->watchAdsTimes(), shopData_->getAdsTimes}));
}

void ItemChangePanel::OnClickClose() {
    if (TakeExit()) Close();
}

void ItemChangePanel::OnClickGemBuy() {
    ShopData* sd = shopData_;
    if (!sd || sd->getGemPrice <= 0 || exited()) return;
    // A balance equal to the price is enough: 100 gems buy an item at 100, while 99 lead to the
    // gem offer.
    if (GameManager::gem() < sd->getGemPrice) {
        engine::Node* layer = engine().Find("PopupLayer");
        if (!layer) {
            LOG_ERROR("garage") << node()->name() << ": no \"PopupLayer\" for the gem offer; the popup stays";
            return;
        }
        // Hidden only once the layer is known to exist, since it is the gem offer's close callback
        // that shows the popup again. If that offer's layout fails to load, the callback runs at
        // once and the popup is back immediately.
        node()->SetActive(false);
        // The gem offer may outlast this popup, so its callback holds a weak reference instead of
        // `this`.
        engine::Weak<ItemChangePanel> self(this);
        // Back as it was, its entrance replayed; nothing is refilled.
        GemGetPanel::Create(
            layer,
            [self] {
                ItemChangePanel* panel = self.get();
                if (!panel || panel->isBeingDestroyed()) return;
                panel->node()->SetActive(true);
                panel->PlayEntrance();
            },
            "@10001", eAdsTag::reward_gem_getfree);
        return;
    }
    // A second tap before the close takes effect at the end of the frame would buy and charge again.
    if (!TakeExit()) return;
    const int price = sd->getGemPrice;
    {
        // The item and its price in one save.
        PlayerStore::SaveScope oneSave;
        sd->Get("gem");
        GameManager::ReduceGem(price, "shortcut_buy_" + std::string(ShopData::ItemTypeName(sd->type())));
    }
    Close();
}

void ItemChangePanel::OnClickAdsBuy() {
    ShopData* sd = shopData_;
    if (!sd || sd->getAdsTimes <= 0) return;
    // The first callback may run after the popup is gone, so it captures the item and not `this`;
    // the second may use the panel's members.
    RequestRewardedAd(
        adsTag(),
        // The view is the player's whether or not the popup is still there: the counter and its grants.
        [sd](bool watched) {
            if (watched) sd->WatchAds();
        },
        [this, sd](bool watched) {
            if (!watched) return;
            ShowAdsTimes();
            // Only the offered item closes it; another one granted by the same count keeps it open.
            if (sd->getted && TakeExit()) Close();
        });
}

namespace {
// Null while the main table is not set; the maximum then counts as 0 and the attribute bar is
// drawn empty.
const ConstantTemplate* Constants() {
    const MainTemplate* config = GameManager::config;
    return config ? config->constant : nullptr;
}
}  // namespace

// A null panel means the layout failed and the callback has already run. Otherwise the item is set
// after the component exists, since filling uses its bound nodes and virtual getters.
MotorChangePanel* MotorChangePanel::Build(ShopDataMotorcycle* item, engine::Node* parent,
                                          Callback closeCallback) {
    MotorChangePanel* panel = CreateOf<MotorChangePanel>(parent, std::move(closeCallback));
    if (panel) panel->SetShopData(item);
    return panel;
}

float MotorChangePanel::attributeMaxValue() const {
    const ConstantTemplate* c = Constants();
    return c ? c->Motor_attribute_max : 0.f;
}

float MotorChangePanel::attributeValue() const {
    const auto* item = dynamic_cast<const ShopDataMotorcycle*>(shopData());
    return item && item->attribute ? static_cast<float>(item->attribute->refValue) : 0.f;
}

std::string MotorChangePanel::displayIcon() const {
    const auto* item = dynamic_cast<const ShopDataMotorcycle*>(shopData());
    return item && item->template_ ? item->template_->icon : std::string();
}

WeaponChangePanel* WeaponChangePanel::Build(ShopDataWeapon* item, engine::Node* parent,
                                            Callback closeCallback) {
    WeaponChangePanel* panel = CreateOf<WeaponChangePanel>(parent, std::move(closeCallback));
    if (panel) panel->SetShopData(item);
    return panel;
}

float WeaponChangePanel::attributeMaxValue() const {
    const ConstantTemplate* c = Constants();
    return c ? c->Weapon_attribute_max : 0.f;
}

float WeaponChangePanel::attributeValue() const {
    const auto* item = dynamic_cast<const ShopDataWeapon*>(shopData());
    return item && item->attribute ? static_cast<float>(item->attribute->refValue) : 0.f;
}

std::string WeaponChangePanel::displayIcon() const {
    const auto* item = dynamic_cast<const ShopDataWeapon*>(shopData());
    return item && item->template_ ? item->template_->icon : std::string();
}
