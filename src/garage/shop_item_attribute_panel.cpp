/*
 * Draws the shop panel for one vehicle or weapon and runs its buy, upgrade and play buttons.
 * SetShopData subscribes to the item and marks the panel dirty; Update then redraws once, however
 * many changes came in since the last frame. The item's own events select it and mark the panel
 * dirty again, so the purchase and upgrade handlers leave the drawing of the new state to Update.
 * Both ad buttons go through PlayAd and share one pending flag.
 */
#include "garage/shop_item_attribute_panel.h"

#include "app/loading_scene.h"
#include "data/state/composite_format.h"
#include "data/state/game_manager.h"
#include "data/state/shop_manager.h"
#include "data/tables/quality_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "ui/text_labels.h"

namespace {
constexpr float kTintDuration = 0.15f;
constexpr float kPopDuration = 0.3f;
// Added to the quality text's preferred width to size the banner: a text 120 wide gives a banner
// of 400.
constexpr float kTitlePadding = 280.f;

void KillTweensOf(engine::Engine& engine, const void* target) {
    engine::Tweens::Of(engine).Kill(engine::TweenId(target));
}
}  // namespace

void ShopItemAttributePanel::LogMissingLayout() {
    LOG_ERROR("garage") << "ShopItemAttributePanel: the layout '" << kLayout << "' did not load";
}

void ShopItemAttributePanel::Show(engine::Node* n, bool show) {
    if (n) n->SetActive(show);
}

void ShopItemAttributePanel::Awake() {
    TextLabels::Fill(node());
    if (engine::Text* name = ccattrName_Text.get()) name->SetText(GameManager::GetText(attributeNameKey()));

    auto bind = [this](const Bound<CustomButton>& button, void (ShopItemAttributePanel::*handler)()) {
        if (CustomButton* b = button.get())
            b->onClick.Subscribe([this, handler] { (this->*handler)(); }, this);
    };
    bind(ccUnlock_CustomButton, &ShopItemAttributePanel::OnClickUnlock);
    bind(ccPlay_CustomButton, &ShopItemAttributePanel::OnClickPlay);
    bind(ccGemBuy_CustomButton, &ShopItemAttributePanel::OnClickGemBuy);
    bind(ccAdsBuy_CustomButton, &ShopItemAttributePanel::OnClickAdsBuy);
    bind(ccCoinUpgrade_CustomButton, &ShopItemAttributePanel::OnClickCoinUpgrade);
    bind(ccAdsUpgrade_CustomButton, &ShopItemAttributePanel::OnClickAdsUpgrade);

    if (GameManager::guideFirstUse()) {
        if (engine::Node* play = NodeOf(ccPlay_CustomButton)) GameManager::ShowFingerHint(play);
    }
    if (GameManager::guideFirstBuy()) {
        // Kept as a weak reference because Redraw shows or hides this hint by the gem balance and
        // OnClickGemBuy destroys it.
        if (engine::Node* gemBuy = NodeOf(ccGemBuy_CustomButton))
            mGemBuyFingerHint = engine::Weak<engine::Node>(GameManager::ShowFingerHint(gemBuy));
    }

    if (CustomButton* b = ccAdsBuy_CustomButton.get()) b->SetAdsTag(buyAdsTag());
    if (CustomButton* b = ccAdsUpgrade_CustomButton.get()) b->SetAdsTag(upgradeAdsTag());

    if (engine::Text* desc = ccactivityDescription_Text.get()) {
        desc->SetText(GameManager::GetText(activityDescriptionKey()));
        // Half the text's width plus 45 to the left: a text 200 wide puts the icon at x = -145.
        // The text must be set first, as the width is measured from it.
        if (engine::RectTransform* icon = ccactivityLockIcon_RectTransform.get())
            icon->SetAnchoredPosition(engine::Vec2(-desc->preferredWidth() / 2.f - 45.f, 0.f));
    }
}

// The handlers capture this panel, and the item can outlive it; left subscribed, a later purchase
// or upgrade would call into a destroyed object.
void ShopItemAttributePanel::OnDestroy() {
    if (shopData_) Unsubscribe(shopData_);
}

void ShopItemAttributePanel::SetShopData(ShopData* item) {
    if (!item) {
        LOG_ERROR("garage") << "ShopItemAttributePanel: no item to show; the panel keeps the one it has";
        return;
    }
    // Dropping the old subscription first also covers setting the same item again, which would
    // otherwise react twice to each event.
    if (shopData_) Unsubscribe(shopData_);
    shopData_ = item;
    Subscribe(item);
    mIsDataDirty = true;
}

void ShopItemAttributePanel::Subscribe(ShopData* item) {
    item->onGetted.Subscribe([this](ShopData* sd, std::string_view method) { OnItemGetted(sd, method); },
                             this);
    item->onUpgraded.Subscribe([this](ShopData* sd) { OnItemUpgraded(sd); }, this);
}

void ShopItemAttributePanel::Unsubscribe(ShopData* item) {
    item->onGetted.UnsubscribeOwner(this);
    item->onUpgraded.UnsubscribeOwner(this);
}

void ShopItemAttributePanel::OnItemGetted(ShopData* item, std::string_view) {
    SelectItem(item);
}

void ShopItemAttributePanel::OnItemUpgraded(ShopData* item) {
    // The item is selected before the panel's own event is raised, so listeners find the selection
    // already made.
    SelectItem(item);
    onUpgraded.Raise(item);
}

// Obtaining or upgrading an item also makes it the selected one of its kind; the cast decides
// which. The dirty mark comes first, so the panel is redrawn even when there is no ShopManager.
void ShopItemAttributePanel::SelectItem(ShopData* sd) {
    mIsDataDirty = true;
    ShopManager* shop = ShopManager::Instance();
    if (!shop || !sd) return;
    if (auto* weapon = dynamic_cast<ShopDataWeapon*>(sd))
        shop->SetSelectedWeapon(weapon);
    else if (auto* motor = dynamic_cast<ShopDataMotorcycle*>(sd))
        shop->SetSelectedMotorcycle(motor);
}

void ShopItemAttributePanel::FillImage(engine::Image* image, float value) {
    if (!image) return;
    // Without the kill, an earlier fill still running would pull the bar towards its old value.
    KillTweensOf(engine(), image);
    engine::tween::FillAmount(image, value, kPopDuration).SetEase(engine::Ease::OutBack);
}

void ShopItemAttributePanel::Update() {
    if (!mIsDataDirty) return;
    // Cleared first: a handler run by the redraw may make it dirty again for the next frame.
    mIsDataDirty = false;
    Redraw();
}

void ShopItemAttributePanel::RedrawTitle() {
    const QualityTemplate* quality = shopData_->quality;
    if (!quality) {
        LOG_WARN("garage") << "item '" << shopData_->id << "' has no quality row; the banner stays as it is";
        return;
    }
    if (engine::Image* title = cctitle_Image.get()) {
        KillTweensOf(engine(), title);
        const engine::Color tint((quality->R & 0xFF) / 255.f, (quality->G & 0xFF) / 255.f,
                                 (quality->B & 0xFF) / 255.f, 1.f);
        engine::tween::ColorTo(title, tint, kTintDuration).SetEase(engine::Ease::Linear);
    }
    engine::Text* label = ccquality_Text.get();
    if (!label) return;
    const std::string q = GameManager::GetText(quality->description);
    // An unchanged text skips the pop and the resize, so a redraw for the same quality does not
    // replay them.
    if (label->text() == q) return;
    label->SetText(q);
    engine::Node* qualityNode = label->node();
    KillTweensOf(engine(), qualityNode);
    qualityNode->transform().SetLocalScale(engine::Vec3(1.f, 0.f, 1.f));
    engine::tween::Scale(qualityNode, 1.f, kPopDuration).SetEase(engine::Ease::OutBack);
    if (engine::Image* title = cctitle_Image.get()) {
        if (auto* rect = title->node()->GetComponent<engine::RectTransform>()) {
            // Keyed by the rect, not the image, so the colour tween started above goes on.
            KillTweensOf(engine(), rect);
            // Measured after SetText, so the width is the new text's; the height is kept.
            const engine::Vec2 to(label->preferredWidth() + kTitlePadding, rect->sizeDelta().y);
            engine::tween::SizeDelta(rect, to, kPopDuration).SetEase(engine::Ease::OutBack);
        }
    }
}

void ShopItemAttributePanel::ShowAdsTimes() {
    if (engine::Text* t = ccadsTimes_Text.get())
        t->SetText(CompositeFormat("{0}/{1}", {shopData_->watchAdsTimes(), shopData_->getAdsTimes}));
}

// Picks one of four states, tested in this order: activity item not yet owned, level-locked, on
// sale, owned. The first two hide the attributes and buttons and return before the bar is filled.
// An owned activity item passes the first test but still goes through the level check.
void ShopItemAttributePanel::Redraw() {
    if (!shopData_) return;
    ++redraws_;
    RedrawTitle();
    ShopData& sd = *shopData_;

    engine::Node* play = NodeOf(ccPlay_CustomButton);
    engine::Node* gemBuy = NodeOf(ccGemBuy_CustomButton);
    engine::Node* adsBuy = NodeOf(ccAdsBuy_CustomButton);
    engine::Node* coinUpgrade = NodeOf(ccCoinUpgrade_CustomButton);
    engine::Node* adsUpgrade = NodeOf(ccAdsUpgrade_CustomButton);

    if (sd.activityGet && !sd.getted) {
        Show(ccactivityLockNode.get(), true);
        Show(ccattributes.get(), false);
        Show(ccbuttons.get(), false);
        Show(cclockedNode.get(), false);
        return;
    }
    if (!sd.unlock()) {
        Show(cclockedNode.get(), true);
        Show(ccactivityLockNode.get(), false);
        Show(ccattributes.get(), false);
        Show(ccbuttons.get(), false);
        if (engine::Text* desc = ccunlockDescription_Text.get()) {
            // The level is shown one higher than it is stored: an unlockLevel of 4 reads as 5.
            desc->SetText(GameManager::GetText("@7027", {sd.unlockLevel + 1}));
            if (engine::RectTransform* icon = cclockIcon_RectTransform.get())
                icon->SetAnchoredPosition(engine::Vec2(-desc->preferredWidth() / 2.f - 42.f, 5.f));
        }
        return;
    }

    Show(ccactivityLockNode.get(), false);
    Show(cclockedNode.get(), false);
    Show(ccattributes.get(), true);
    Show(ccbuttons.get(), true);
    if (!sd.getted) {
        Show(play, false);
        Show(coinUpgrade, false);
        Show(adsUpgrade, false);
        const bool byGems = sd.getGemPrice > 0;
        Show(gemBuy, byGems);
        Show(adsBuy, sd.getAdsTimes > 0);
        if (engine::Text* t = ccgemCount_Text.get()) t->SetText(GameManager::KM(sd.getGemPrice));
        ShowAdsTimes();
        // Evaluated only here: gems won in the gem offer show on the next redraw.
        if (byGems) {
            if (engine::Node* hint = mGemBuyFingerHint.get())
                hint->SetActive(GameManager::gem() >= sd.getGemPrice);
        }
    } else {
        Show(play, true);
        Show(gemBuy, false);
        Show(adsBuy, false);
        if (sd.isMaxLevel()) {
            Show(coinUpgrade, false);
            Show(adsUpgrade, false);
        } else {
            // One upgrade button at a time: a balance equal to the cost already offers coins, one
            // coin less offers the ad instead.
            const bool byCoins = GameManager::coin() >= sd.upgradeCoinCost();
            Show(coinUpgrade, byCoins);
            Show(adsUpgrade, !byCoins);
            if (byCoins) {
                if (engine::Text* t = ccupgradeCoinCount_Text.get())
                    t->SetText(GameManager::KM(sd.upgradeCoinCost()));
            }
        }
    }
    // The bar shows the share of the maximum, 45 of 60 giving 0.75. A maximum of 0 gives an empty
    // bar instead of a division by zero.
    const float max = attributeMaxValue();
    const float value = attributeValue();
    FillImage(ccattrFill_Image.get(), max > 0.f ? value / max : 0.f);
    if (engine::Text* t = ccattrValue_Text.get()) t->SetText(FormatNumber(value, "0.#"));
}

// --- Buttons ---

void ShopItemAttributePanel::OnClickUnlock() {
    // Unlocks nothing by itself; it sends the player to the game scene.
    LoadingScene::GotoScene("GameScene", "LoadingScene");
}

void ShopItemAttributePanel::OnClickPlay() {
    // Switched off before the event, so listeners already see the guide step as done.
    if (GameManager::guideFirstUse()) GameManager::SetGuideFirstUse(false);
    onClickPlay.Raise();
}

void ShopItemAttributePanel::OnClickGemBuy() {
    if (!shopData_) return;
    ShopData* sd = shopData_;
    // A second tap before the redraw that hides the button must not sell the item again.
    if (sd->getted) return;
    if (sd->getGemPrice <= 0) return;
    if (GameManager::gem() < sd->getGemPrice) {
        onGemBuyFailed.Raise();
        return;
    }
    // The amount just compared with the balance, fixed before Get runs, so the charge cannot
    // differ from the check.
    const int price = sd->getGemPrice;
    {
        // The item and its price in one save: a kill between them would give it free or charge for nothing.
        PlayerStore::SaveScope oneSave;
        sd->Get("gem");
        GameManager::ReduceGem(price, "shop_buy_" + std::string(ShopData::ItemTypeName(sd->type())));
    }
    if (engine::Node* hint = mGemBuyFingerHint.get()) engine().Destroy(hint);
    mGemBuyFingerHint.reset();
    if (GameManager::guideFirstBuy()) GameManager::SetGuideFirstBuy(false);
}

void ShopItemAttributePanel::OnClickAdsBuy() {
    if (!shopData_ || adPending_ || shopData_->getted) return;
    ShopData* sd = shopData_;
    PlayAd(buyAdsTag(), [sd](bool earned, ShopItemAttributePanel* panel) {
        if (!earned) return;
        // The view counts whether or not the garage is still open; the counter and its grants are
        // the player's.
        sd->WatchAds();
        // The panel may show another item by now; its counter has no need of a redraw for a view
        // that belonged to this one.
        if (panel && panel->shopData_ == sd) panel->ShowAdsTimes();
    });
}

// Runs one rewarded ad and hands the answer its result plus the panel, or null if the panel has
// been destroyed. An answer must therefore do what belongs to the player through its captured item
// and use `live` just for drawing.
void ShopItemAttributePanel::PlayAd(eAdsTag tag,
                                    std::function<void(bool earned, ShopItemAttributePanel* live)> answer) {
    // Set before the request, so an answer given inside the call still leaves the flag cleared.
    adPending_ = true;
    engine::Weak<ShopItemAttributePanel> self(this);
    GameManager::PlayRewardsVideoAds(tag, [self, answer = std::move(answer)](bool earned) {
        ShopItemAttributePanel* panel = self.get();
        // Cleared whether or not the reward was earned; otherwise an ad broken off early would
        // block both ad buttons.
        if (panel) panel->adPending_ = false;
        answer(earned, panel);
    });
}

void ShopItemAttributePanel::OnClickCoinUpgrade() {
    if (!shopData_) return;
    ShopData* sd = shopData_;
    // Read once, before the level goes up, so the cost checked is the cost charged.
    const int cost = sd->upgradeCoinCost();
    // The button shows what the last redraw saw; the balance or the level may have moved since.
    if (!sd->getted || sd->level >= sd->maxLevel || GameManager::coin() < cost) {
        mIsDataDirty = true;
        return;
    }
    // The coins and the level in one save.
    PlayerStore::SaveScope oneSave;
    GameManager::ReduceCoin(
        cost, CompositeFormat("shop_{0}_upgrade", {std::string(ShopData::ItemTypeName(sd->type()))}));
    sd->Upgrade("shop");
}

void ShopItemAttributePanel::OnClickAdsUpgrade() {
    if (!shopData_ || adPending_) return;
    ShopData* sd = shopData_;
    // Refused before the ad starts, so the player does not watch one for an item that cannot go
    // higher.
    if (!sd->getted || sd->level >= sd->maxLevel) return;
    PlayAd(upgradeAdsTag(), [sd](bool earned, ShopItemAttributePanel*) {
        // A gone panel no longer hears onUpgraded: the level stands, nothing is drawn.
        if (earned) sd->Upgrade("shop");
    });
}
