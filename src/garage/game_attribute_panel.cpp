/*
 * Turns taps on two item buttons into a paid level, a rewarded video or a recommendation, and
 * redraws both buttons to match. Build makes the node and component, Awake hooks the buttons, and
 * drawing waits until SetData has supplied both items. SetData and a finished upgrade end in
 * ResetButtons, which passes each item's figures to ResetButtonState. A tap goes through its click
 * handler, which turns away lent items and sends maxed ones to the recommendation, and otherwise
 * on to Upgrade. Both buttons share adPending_, so a video running for one blocks the other too.
 */
#include "garage/game_attribute_panel.h"

#include <string>

#include "data/state/composite_format.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/guide_hand.h"
#include "ui/text_labels.h"
#include "ui/tips.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace {
// Seconds the level label takes to slide, and the x it rests at while an upgrade is offered;
// without an offer it returns to 0.
constexpr float kLabelSlide = 0.3f;
constexpr float kLabelAside = -100.f;
// The guide hand's tip from the upgrade button's middle: the icon's upper left.
constexpr engine::Vec2 kGuideHandTip{-20.f, 82.f};

// The result is tested at each use, so a button whose layout lacks a part is drawn without it.
template <class T>
T* Under(engine::Node* button, const char* name) {
    return ZPUtils::FindComponent<T>(button, name);
}
}  // namespace

// The callbacks are stored only after the component is added, so Awake must not rely on them. Each
// is tested before it is called, so an empty one is allowed.
GameAttributePanel* GameAttributePanel::Build(engine::Node* parent, LevelUpgrade onLevelUpgrade,
                                              RecommendWeapon onRecommendWeapon,
                                              RecommendMotor onRecommendMotor) {
    engine::Node* n = ZPUtils::Instantiate(kLayout, parent);
    if (!n) {
        LOG_ERROR("garage") << "GameAttributePanel: the layout '" << kLayout << "' did not load; no strip";
        return nullptr;
    }
    auto* panel = n->AddComponent<GameAttributePanel>();
    panel->onLevelUpgrade = std::move(onLevelUpgrade);
    panel->onRecommendWeapon = std::move(onRecommendWeapon);
    panel->onRecommendMotor = std::move(onRecommendMotor);
    return panel;
}

void GameAttributePanel::Awake() {
    TextLabels::Fill(node());
    // The tween is given only its end, so the start has to be set first: the strip rises from y
    // -300 to 0 in 0.6 seconds.
    if (auto* rect = node()->GetComponent<engine::RectTransform>()) {
        rect->SetAnchoredPosition(engine::Vec2(0.f, kRiseFrom));
        engine::tween::AnchoredMoveY(rect, 0.f, kRiseDuration).SetEase(engine::Ease::OutBounce);
    }
    if (CustomButton* b = ccweapon_CustomButton.get())
        b->onClick.Subscribe([this] { OnClickUpgradeWeapon(); }, this);
    if (CustomButton* b = ccmotor_CustomButton.get())
        b->onClick.Subscribe([this] { OnClickUpgradeMotor(); }, this);
    // The guide flag is read only here. Later Upgrade goes by the stored hint, not by the flag, to
    // know whether there is a guide to end.
    if (GameManager::guideFirstUpgrade()) {
        if (engine::Node* weapon = ccweapon_CustomButton.node()) {
            // The hand would hang over the button's captions (its level, "on loan").
            mUpgradeFingerHint =
                engine::Weak<engine::Node>(GuideHand::ShowFromTheSide(weapon, kGuideHandTip));
            // The hint's own canvas would lift the button over everything, the popups opened over the
            // page too (settings, debug box), and take their taps: it sorts with the page instead.
            if (auto* canvas = weapon->GetComponent<engine::Canvas>()) canvas->overrideSorting = false;
        }
    }
}

// The one overload that writes the trial flags. The items are kept as plain pointers, so they must
// outlive their use here, including a video still running for one of them.
void GameAttributePanel::SetData(ShopDataWeapon* weapon, bool isWeaponTrial, ShopDataMotorcycle* motor,
                                 bool isMotorTrial) {
    mShopDataWeapon = weapon;
    mIsWeaponTrial = isWeaponTrial;
    mShopDataMotorcycle = motor;
    mIsMotorTrial = isMotorTrial;
    ResetButtons();
}

// While a lent weapon is shown the argument is dropped, not kept for later, so showing the new one
// afterwards takes another SetData. The redraw runs either way, which also refreshes the coin or
// video badge.
void GameAttributePanel::SetData(ShopDataWeapon* weapon) {
    // Gear granted on the home page after a loan was taken: the race still runs with the lent weapon, and
    // the granted one drawn as lent could not be upgraded.
    if (mIsWeaponTrial && mShopDataWeapon) {
        LOG_INFO("garage") << "GameAttributePanel: the lent weapon stays shown until its race";
    } else {
        mShopDataWeapon = weapon;
    }
    ResetButtons();
}

// The vehicle follows the weapon's rule with its own flag. The flag alone does not hold the place:
// with no vehicle stored yet, the new one is taken.
void GameAttributePanel::SetData(ShopDataMotorcycle* motor) {
    if (mIsMotorTrial && mShopDataMotorcycle) {
        LOG_INFO("garage") << "GameAttributePanel: the lent vehicle stays shown until its race";
    } else {
        mShopDataMotorcycle = motor;
    }
    ResetButtons();
}

// Both items are needed: with either missing, neither button is touched and both keep what they
// last showed.
void GameAttributePanel::ResetButtons() {
    if (!mShopDataWeapon || !mShopDataMotorcycle) {
        LOG_WARN("garage") << "GameAttributePanel: a shown item is missing; the strip is not drawn";
        return;
    }
    ShopDataWeapon& w = *mShopDataWeapon;
    ShopDataMotorcycle& m = *mShopDataMotorcycle;
    engine::Node* weapon = ccweapon_CustomButton.node();
    engine::Node* motor = ccmotor_CustomButton.node();
    ResetButtonState(weapon, w.template_ ? w.template_->icon : std::string(), w.upgradeCoinCost(), w.level,
                     w.isMaxLevel(), mIsWeaponTrial);
    ResetButtonState(motor, m.template_ ? m.template_->icon : std::string(), m.upgradeCoinCost(), m.level,
                     m.isMaxLevel(), mIsMotorTrial);
    // Has to run after both ResetButtonState calls, since it reads the "ads" node they have just
    // switched. A button showing its coin or a note keeps the tag it had.
    auto tagWhenAds = [](engine::Node* button, eAdsTag tag) {
        engine::Node* ads = button ? ZPUtils::FindSceneNodeByName(button, "ads") : nullptr;
        if (ads && ads->activeSelf())
            if (auto* b = button->GetComponent<CustomButton>()) b->SetAdsTag(tag);
    };
    tagWhenAds(weapon, eAdsTag::reward_home_weapon_upgrade);
    tagWhenAds(motor, eAdsTag::reward_home_motor_upgrade);
}

// Draws one button from plain values. At level 3 with a price of 500 and 400 coins, the caption is
// "@2014" with 3, the price shows and "ads" is on; with 500 coins "coin" is on instead. A lent or
// maxed item hides the price and the mark and shows a note.
void GameAttributePanel::ResetButtonState(engine::Node* button, const std::string& icon, int price, int level,
                                          bool isMaxLevel, bool isTrial) {
    if (!button) return;
    const bool noUpgrade = isMaxLevel || isTrial;
    if (auto* name = Under<engine::Text>(button, "name")) {
        name->SetText(noUpgrade ? GameManager::GetText("@2013") : GameManager::GetText("@2014", {level}));
        if (auto* rect = name->node()->GetComponent<engine::RectTransform>()) {
            // A redraw can come within the 0.3 seconds of the last slide. The old tween is ended
            // first, or two of them could pull the same label towards different places.
            engine::Tweens::Of(engine()).Kill(engine::TweenId(rect));
            // Aside to make room for the level-up mark; on unscaled time like the rest of the page's UI.
            engine::tween::AnchoredMoveX(rect, noUpgrade ? 0.f : kLabelAside, kLabelSlide)
                .SetEase(engine::Ease::OutBack)
                .SetUnscaled();
        }
    }
    if (engine::Node* mark = ZPUtils::FindSceneNodeByNameInAllChildren(button, "levelup"))
        mark->SetActive(!noUpgrade);
    if (auto* image = Under<engine::Image>(button, "icon")) image->SetSprite(WidgetAtlas::GetSprite(icon));
    // The price shows beside the coin and beside the video alike: short of coins, the player still
    // sees what it costs.
    if (auto* text = Under<engine::Text>(button, "price")) {
        text->SetText(GameManager::KM(price));
        text->node()->SetActive(!noUpgrade);
    }
    // Everything the last draw may have left is cleared first; the chain below then turns on just
    // one of the note, the video and the coin.
    auto* desc = Under<engine::Text>(button, "desc");
    if (desc) desc->SetText("");
    engine::Node* coin = ZPUtils::FindSceneNodeByName(button, "coin");
    engine::Node* ads = ZPUtils::FindSceneNodeByName(button, "ads");
    if (coin) coin->SetActive(false);
    if (ads) ads->SetActive(false);
    // The trial is tested before the top level, so a lent item that is also maxed shows the trial
    // note. A balance equal to the price counts as enough, the same comparison Upgrade makes.
    if (isTrial) {
        if (desc) desc->SetText(GameManager::GetText("@2020"));
    } else if (isMaxLevel) {
        if (desc) desc->SetText(GameManager::GetText("@2015"));
    } else if (GameManager::coin() < price) {
        if (ads) ads->SetActive(true);
    } else {
        if (coin) coin->SetActive(true);
    }
}

// Raises one item by a level, for coins if the balance covers the cost and for a video otherwise.
// It does not check for a loan or the top level itself: the click handlers do that before calling.
void GameAttributePanel::Upgrade(ShopDataWeapon* sdw, ShopDataMotorcycle* sdm) {
    // The casts give both branches the common base type; the two pointer types are unrelated and
    // could not share one conditional.
    ShopData* item = sdw ? static_cast<ShopData*>(sdw) : static_cast<ShopData*>(sdm);
    if (!item || adPending_) return;
    // The first upgrade of either item ends the guide, by coins or by a video, taken or not.
    if (engine::Node* hint = mUpgradeFingerHint.get()) {
        GameManager::SetGuideFirstUpgrade(false);
        // The hint's parent loses its own canvas and raycaster along with the hint, the raycaster
        // first because it works through the canvas.
        if (engine::Node* button = hint->parent()) {
            if (auto* raycaster = button->GetComponent<engine::GraphicRaycaster>())
                engine().Destroy(raycaster);
            if (auto* canvas = button->GetComponent<engine::Canvas>()) engine().Destroy(canvas);
        }
        engine().Destroy(hint);
        mUpgradeFingerHint.reset();
    }
    // Read before the level goes up: asked afterwards, the item would give the price of the level
    // after that.
    const int cost = item->upgradeCoinCost();
    if (GameManager::coin() < cost) {
        // Set before the ad is requested, so that a callback arriving at once clears it and does
        // not leave it set for good.
        adPending_ = true;
        engine::Weak<GameAttributePanel> self(this);
        GameManager::PlayRewardsVideoAds(
            sdw ? eAdsTag::reward_home_weapon_upgrade : eAdsTag::reward_home_motor_upgrade,
            [self, item, sdw, sdm](bool watched) {
                GameAttributePanel* strip = self.get();
                // A strip in the middle of its destruction counts as gone, even if the weak
                // reference still finds it.
                if (strip && strip->isBeingDestroyed()) strip = nullptr;
                // Cleared before the result is looked at, so an unwatched video frees the buttons
                // as well.
                if (strip) strip->adPending_ = false;
                if (!watched) return;
                // The watched level is the player's; the rider and the buttons belong to a live page.
                item->Upgrade("homepage");
                if (!strip) return;
                if (strip->onLevelUpgrade) strip->onLevelUpgrade(sdw, sdm);
                strip->ResetButtons();
            });
        return;
    }
    {
        // The level and its coins in one save.
        PlayerStore::SaveScope oneSave;
        item->Upgrade("homepage");
        GameManager::ReduceCoin(
            cost, CompositeFormat("home_{0}_upgrade", {std::string(ShopData::ItemTypeName(item->type()))}));
    }
    // The save scope has ended with its block, so the listener runs after the level and the
    // payment are stored.
    if (onLevelUpgrade) onLevelUpgrade(sdw, sdm);
    ResetButtons();
}

// A null, lent or ad-blocked weapon ignores the tap without a message.
void GameAttributePanel::OnClickUpgradeWeapon() {
    ShopDataWeapon* weapon = mShopDataWeapon;
    if (!weapon || mIsWeaponTrial || adPending_) return;
    if (!weapon->isMaxLevel()) {
        Upgrade(weapon, nullptr);
        return;
    }
    // Reached only at the top level. A missing shop and a shop with nothing to recommend both end
    // in the same tip.
    ShopManager* shop = ShopManager::Instance();
    ShopDataWeapon* found = shop ? shop->recommendWeapon() : nullptr;
    if (!found) {
        Tips::Show(GameManager::GetText("@2021"), 500.f, 32, 2.f);
        return;
    }
    if (onRecommendWeapon) onRecommendWeapon(found);
}

// Mirrors the weapon's handler with the vehicle's own trial flag, but tests the shared adPending_,
// so a weapon video holds this button too.
void GameAttributePanel::OnClickUpgradeMotor() {
    ShopDataMotorcycle* motor = mShopDataMotorcycle;
    if (!motor || mIsMotorTrial || adPending_) return;
    if (!motor->isMaxLevel()) {
        // The null in first place makes Upgrade pick the vehicle and its ad tag.
        Upgrade(nullptr, motor);
        return;
    }
    ShopManager* shop = ShopManager::Instance();
    ShopDataMotorcycle* found = shop ? shop->recommendMotor() : nullptr;
    if (!found) {
        Tips::Show(GameManager::GetText("@2021"), 500.f, 32, 2.f);
        return;
    }
    if (onRecommendMotor) onRecommendMotor(found);
}
