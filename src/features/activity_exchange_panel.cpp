/*
 * Offers two weapons, a coin pack and a gem pack for flags, with the prices and rewards taken from
 * one row of the active configuration. Build creates the panel from its layout and hooks up the
 * callbacks. Awake looks up the row and the player's weapon records, fills the labels, wires the
 * taps and subscribes to the flag balance. The click handlers do not touch the buttons: they spend
 * through GameManager, whose flag event leads back to RefreshExchangeState, where the offers are
 * redrawn from the new balance.
 */
#include "features/activity_exchange_panel.h"

#include <string>

#include "data/state/game_manager.h"
#include "data/state/player_store.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/tables/activity_exchange_template.h"
#include "data/tables/main_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "garage/shop_tag_box.h"
#include "ui/custom_button.h"
#include "ui/panel_nodes.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace {

using panel_nodes::Find;
using panel_nodes::FindC;
using panel_nodes::SetText;

// On and white while the price is covered, else off (taps ignored) and black.
void SetAffordable(engine::Node* button, bool affordable) {
    // Image and button are looked up apart, so a node that has only one of them still follows the
    // balance.
    if (!button) return;
    if (auto* image = button->GetComponent<engine::Image>())
        image->SetColor(affordable ? engine::Color::White() : engine::Color::Black());
    if (auto* b = button->GetComponent<CustomButton>()) b->SetEnabled(affordable);
}

// Goes from the table's row to the player's own record by key. Null, already logged, is a valid
// result: the offer then shows its price but cannot be bought. The column only names the field in
// the log.
ShopDataWeapon* PlayerWeapon(const WeaponTemplate* row, const char* column) {
    ShopManager* shop = ShopManager::Instance();
    if (!row || !shop) {
        LOG_ERROR("ui") << "ActivityExchangePanel: no weapon in the exchange row's " << column;
        return nullptr;
    }
    auto it = shop->weaponDic.find(row->key);
    if (it == shop->weaponDic.end()) {
        LOG_ERROR("ui") << "ActivityExchangePanel: the player has no weapon " << row->key << " (" << column
                        << ")";
        return nullptr;
    }
    return it->second;
}

}  // namespace

ActivityExchangePanel* ActivityExchangePanel::Build(engine::Node* parent, Callback closeCallback,
                                                    Callback weaponChanged) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "ActivityExchangePanel: "
                        << (parent ? "the layout did not load" : "no parent to open under")
                        << "; closed at once, nothing exchanged";
        // The callback runs even though nothing opened, so a caller that goes on only after the
        // close is not left waiting. The null result tells it there is no panel.
        if (closeCallback) closeCallback();
        return nullptr;
    }
    auto* panel = n->AddComponent<ActivityExchangePanel>();
    // Empty callbacks are not subscribed, because calling an empty std::function throws.
    if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback), panel);
    if (weaponChanged) panel->onWeaponChanged.Subscribe(std::move(weaponChanged), panel);
    return panel;
}

void ActivityExchangePanel::Awake() {
    RewardedPopupPanel::Awake();
    FillLabels();
    engine::Node* root = node();
    // Both a missing configuration and a configuration without the row end up as null, and the
    // handlers and refreshes below check for it.
    mExchangeTemplate = GameManager::config ? GameManager::config->activityExchange : nullptr;
    if (!mExchangeTemplate) {
        // Nothing to offer: every button stays off and the panel can only be closed.
        LOG_ERROR("ui") << "ActivityExchangePanel: no exchange row in the active configuration";
    } else {
        mShopDataWeapon = PlayerWeapon(mExchangeTemplate->weapon, "weapon");
        mShopDataWeapon2 = PlayerWeapon(mExchangeTemplate->weapon02, "weapon02");
        InitWeapon(Find(root, "weaponNode1"), mShopDataWeapon, mExchangeTemplate->weaponPrice,
                   [this] { OnClickExchangeWeapon(); });
        InitWeapon(Find(root, "weaponNode2"), mShopDataWeapon2, mExchangeTemplate->weaponPrice02,
                   [this] { OnClickExchangeWeapon2(); });
        SetText(root, "coinCount", GameManager::KM(mExchangeTemplate->coinReward));
        SetText(root, "gemCount", GameManager::KM(mExchangeTemplate->gemReward));
        SetText(root, "coinFlagPrice", GameManager::KM(mExchangeTemplate->coinPrice));
        SetText(root, "gemFlagPrice", GameManager::KM(mExchangeTemplate->gemPrice));
    }
    SetText(root, "timelimit", GameManager::GetTimeLimitDescription());
    // Wired outside the branch above, so the panel can be closed without a row too.
    OnTap(FindC<CustomButton>(root, "close"), [this] {
        if (TakeExit()) Close();
    });
    OnTap(FindC<CustomButton>(root, "gemExchange"), [this] { OnClickExchangeGem(); });
    OnTap(FindC<CustomButton>(root, "coinExchange"), [this] { OnClickExchangeCoin(); });
    // The subscription reports only later changes, so the state at opening is drawn by hand first.
    RefreshExchangeState(GameManager::flag());
    GameManager::onFlagChanged.Subscribe([this](int flags) { RefreshExchangeState(flags); }, this);
}

void ActivityExchangePanel::OnDestroy() {
    // The event is static and its handler holds this panel. Left subscribed, the next change of
    // the balance would call into a destroyed object.
    GameManager::onFlagChanged.UnsubscribeOwner(this);
    PopupPanel::OnDestroy();
}

// Sets up what does not change while the panel is open, while RefreshWeaponState handles the rest.
// Both offers use the same child names, so lookups start from the offer's own node, not from the
// panel's root. A null weapon only leaves out the icon and the tags.
void ActivityExchangePanel::InitWeapon(engine::Node* root, ShopDataWeapon* sdw, int flagCost,
                                       std::function<void()> clickCallback) {
    if (!root) {
        LOG_ERROR("ui") << "ActivityExchangePanel: a weapon offer's node is missing from the layout";
        return;
    }
    if (auto* icon = FindC<engine::Image>(root, "weaponIcon"))
        if (sdw && sdw->template_) icon->SetSprite(WidgetAtlas::GetSprite(sdw->template_->icon));
    SetText(root, "weaponFlagPrice", GameManager::KM(flagCost));
    OnTap(FindC<CustomButton>(root, "weaponExchange"), std::move(clickCallback));
    if (engine::Node* holder = Find(root, "ShopTagNode"))
        if (ShopTagBox* tags = ShopTagBox::Create(holder))
            if (sdw) tags->SetShopData(sdw);
}

void ActivityExchangePanel::RefreshExchangeState(int flagCount) {
    engine::Node* root = node();
    const ActivityExchangeTemplate* row = mExchangeTemplate;
    // Without a row the price passed is 0, which any balance of 0 or more would cover, but both
    // weapons are null then and that keeps their offers off.
    RefreshWeaponState(Find(root, "weaponNode1"), mShopDataWeapon, row ? row->weaponPrice : 0, flagCount);
    RefreshWeaponState(Find(root, "weaponNode2"), mShopDataWeapon2, row ? row->weaponPrice02 : 0, flagCount);
    // A price equal to the balance counts as covered: at 50 flags an offer of 50 is on, and at 49
    // it is off.
    SetAffordable(Find(root, "coinExchange"), row && row->coinPrice <= flagCount);
    SetAffordable(Find(root, "gemExchange"), row && row->gemPrice <= flagCount);
}

// An owned weapon shows its mark and hides the button. Otherwise the mark is hidden and the button
// shown, on or off by the price. Missing child nodes are skipped, so the rest still updates.
void ActivityExchangePanel::RefreshWeaponState(engine::Node* root, ShopDataWeapon* sdw, int price,
                                               int flagCount) {
    if (!root) return;
    const bool owned = sdw && sdw->getted;
    if (engine::Node* mark = Find(root, "weaponGetted")) mark->SetActive(owned);
    engine::Node* exchange = Find(root, "weaponExchange");
    if (!exchange) return;
    exchange->SetActive(!owned);
    // A weapon the player does not have in the shop cannot be granted: its offer stays off.
    if (!owned) SetAffordable(exchange, sdw && price <= flagCount);
}

void ActivityExchangePanel::OnClickExchangeWeapon() {
    if (mExchangeTemplate) ExchangeWeapon(mShopDataWeapon, mExchangeTemplate->weaponPrice);
}

void ActivityExchangePanel::OnClickExchangeWeapon2() {
    if (mExchangeTemplate) ExchangeWeapon(mShopDataWeapon2, mExchangeTemplate->weaponPrice02);
}

void ActivityExchangePanel::ExchangeWeapon(ShopDataWeapon* sdw, int price) {
    // Checked before anything changes, so a refused tap leaves the balance, the weapon and the
    // selection as they were and raises no event.
    if (!sdw || sdw->getted || price > GameManager::flag()) return;
    {
        // The weapon and its price reach the disk together: a kill between would leave it free.
        PlayerStore::SaveScope together;
        // Granted first: the refresh that the spend sets off already shows the weapon as collected.
        sdw->Get("activity");
        if (ShopManager* shop = ShopManager::Instance()) shop->SetSelectedWeapon(sdw);
        GameManager::ReduceFlag(price, "activity-weapon");
    }
    // Raised after the scope has closed, so whatever the handlers change is not part of this joint
    // save.
    onWeaponChanged();
}

// Nothing marks the pack as bought, so only the balance limits it: with 100 flags and a price of
// 30, three taps go through and the fourth, at 10 flags, is refused.
void ActivityExchangePanel::OnClickExchangeCoin() {
    const ActivityExchangeTemplate* row = mExchangeTemplate;
    if (!row || row->coinPrice > GameManager::flag()) return;
    {
        // The flags spent and the coins bought reach the disk together.
        PlayerStore::SaveScope together;
        GameManager::ReduceFlag(row->coinPrice, "activity-coin");
        GameManager::AddCoin(row->coinReward, "activity-coin");
    }
    GameManager::FlyCoinFrom(Find(node(), "coinIcon"));
}

void ActivityExchangePanel::OnClickExchangeGem() {
    const ActivityExchangeTemplate* row = mExchangeTemplate;
    if (!row || row->gemPrice > GameManager::flag()) return;
    {
        // One save for both changes, so a kill between them cannot leave the flags spent and the
        // gems missing.
        PlayerStore::SaveScope together;
        GameManager::ReduceFlag(row->gemPrice, "activity-gem");
        GameManager::AddGem(row->gemReward, "activity-gem");
    }
    GameManager::FlyGemFrom(Find(node(), "gemIcon"));
}
