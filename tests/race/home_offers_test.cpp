// The home page's upgrade strip, the recommended item offer and the trial offer on the race scene the
// start-up road reaches, opened where the home page opens them ("HomePage", "PopupLayer") and tapped
// through the engine's input; balances, levels, owned flags and guide steps read back from the store
// file once the run is over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "garage/game_attribute_panel.h"
#include "garage/gem_get_panel.h"
#include "garage/item_change_panel.h"
#include "garage/motorcycle_scene.h"
#include "garage/trial_panel.h"
#include "garage/weapon_scene.h"
#include "results/game_scene_result_panel.h"
#include "support/race_scene_fixture.h"
#include "ui/tips.h"
#include "ui/zp_utils.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace racetest {
namespace {

using testsupport::AdAnswer;

// Open() has to run first in each test, as it fills the three pointers. A test that enters the
// scene again replaces scene by hand, while home keeps pointing at the page that Open() found.
class HomeOffers : public PanelSceneTest {
protected:
    GameScene* scene = nullptr;
    ShopManager* shop = nullptr;
    engine::Node* home = nullptr;

    // The home page of normal mode with a few levels finished, so the better gear is unlocked.
    void Open() {
        noTrials.reset();  // the offers themselves are under test
        scene = ReachMode(GameScene::SceneMode::normal);
        ASSERT_NE(scene, nullptr);
        shop = ShopManager::Instance();
        ASSERT_NE(shop, nullptr);
        home = scene->FindNode("HomePage");
        ASSERT_NE(home, nullptr);
        ThemeManager::Instance()->playTimes = 3;
        GameManager::SetGuideFirstBuy(false);
    }
    // An unknown key throws from at() and fails the test, so the helper does not return null for
    // it.
    ShopDataWeapon* Weapon(const char* key) { return shop->weaponDic.at(key); }
    ShopDataMotorcycle* Motor(const char* key) { return shop->motorcycleDic.at(key); }
    static engine::Node* Under(engine::Node* root, const char* name) {
        return ZPUtils::FindSceneNodeByNameInAllChildren(root, name);
    }
    static std::string TextOf(engine::Node* root, const char* name) {
        engine::Node* n = Under(root, name);
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    // False stands for a hidden node, one under a hidden parent, and one that does not exist at
    // all, so a misspelt name passes an EXPECT_FALSE.
    static bool Shown(engine::Node* root, const char* name) {
        engine::Node* n = Under(root, name);
        return n && n->activeInHierarchy();
    }
    // Asserts that the node is shown before tapping its middle. A failed ASSERT here leaves this
    // helper and skips the tap, but the calling test runs on.
    void TapOn(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->activeInHierarchy()) << n->name() << " is hidden";
        Tap(CenterOf(n));
    }
};

// --- The upgrade strip ---

TEST_F(HomeOffers, TheStripUpgradesByCoinsAtTheCostByAdOneBelowItUpToTheTopThenRecommends) {
    Open();
    ShopDataWeapon* weapon = shop->selectedWeapon();
    ShopDataMotorcycle* motor = shop->selectedMotorcycle();
    ASSERT_TRUE(weapon && motor);
    // The levels expected below count from here: the vehicle goes to 2 by coins, the weapon to 2
    // by coins and to 3 by a video.
    ASSERT_EQ(weapon->level, 1);
    ASSERT_TRUE(GameManager::guideFirstUpgrade()) << "a first visit";
    std::vector<std::string> upgrades, recommended;
    // The upgrade callback gets the item that rose and null for the other one, so a null weapon
    // means that the vehicle was upgraded.
    GameAttributePanel* strip = GameAttributePanel::Create(
        home, [&](ShopDataWeapon* w, ShopDataMotorcycle* m) { upgrades.push_back(w ? w->id : m->id); },
        [&](ShopDataWeapon* w) { recommended.push_back(w->id); },
        [&](ShopDataMotorcycle* m) { recommended.push_back(m->id); });
    ASSERT_NE(strip, nullptr);
    engine::Node* w = strip->ccweapon_CustomButton.node();
    engine::Node* m = strip->ccmotor_CustomButton.node();
    ASSERT_NE(strip->upgradeFingerHint(), nullptr);
    EXPECT_EQ(strip->upgradeFingerHint()->parent(), w);
    // In from the side, its tip on the icon's upper left, clear of the captions under the icon.
    {
        engine::Node* hand = strip->upgradeFingerHint();
        EXPECT_EQ(hand->GetComponent<engine::RectTransform>()->anchoredPosition(), engine::Vec2(-20.f, 82.f));
        EXPECT_EQ(hand->transform().localScale(), engine::Vec3(0.8f));
        // The remainder folds a full turn away, so an angle read back as 252 compares as 252 - 360
        // = -108.
        EXPECT_NEAR(std::remainder(hand->transform().localEulerAngles().z, 360.f), -108.f, 0.01f);
    }

    // The balance is set to exactly the price, the lowest one at which the button still offers
    // coins; one coin less is tried further down.
    const int cost = weapon->upgradeCoinCost();
    GameManager::SetCoin(cost);
    strip->SetData(weapon, false, motor, false);
    Unscaled(0.7);  // risen into place
    EXPECT_EQ(TextOf(w, "name"), GameManager::GetText("@2014", {1}));
    EXPECT_EQ(TextOf(w, "price"), GameManager::KM(cost));
    EXPECT_TRUE(Shown(w, "coin"));
    EXPECT_FALSE(Shown(w, "ads"));
    EXPECT_TRUE(Shown(w, "levelup"));

    // The motorcycle first: it too ends the guide.
    GameManager::SetCoin(motor->upgradeCoinCost() + cost);
    // The balance is now the sum of both prices. Once the vehicle is paid for, exactly the
    // weapon's price remains, which brings the next purchase to zero.
    strip->SetData(weapon, false, motor, false);
    TapOn(m);
    EXPECT_EQ(motor->level, 2);
    // The hand hung on the weapon's button, yet upgrading the vehicle removes it, because either
    // upgrade completes the guide.
    EXPECT_EQ(strip->upgradeFingerHint(), nullptr);
    EXPECT_FALSE(GameManager::guideFirstUpgrade());

    // Coins equal to the price: paid with coins, the price of the level left.
    TapOn(w);
    EXPECT_EQ(weapon->level, 2);
    EXPECT_EQ(GameManager::coin(), 0);
    EXPECT_EQ(TextOf(w, "name"), GameManager::GetText("@2014", {2}));
    EXPECT_EQ(upgrades, (std::vector<std::string>{motor->id, weapon->id}));

    // One coin short: the ad badge, the placement tag, and a video instead.
    GameManager::SetCoin(weapon->upgradeCoinCost() - 1);
    // The short form replaces the weapon and leaves the vehicle as it was. It is called after the
    // balance changes so that the button chooses between coins and video anew.
    strip->SetData(weapon);
    EXPECT_TRUE(Shown(w, "ads"));
    EXPECT_FALSE(Shown(w, "coin"));
    EXPECT_TRUE(Shown(w, "price")) << "the price shows by the video too";
    EXPECT_EQ(TextOf(w, "price"), GameManager::KM(weapon->upgradeCoinCost()));
    EXPECT_EQ(strip->ccweapon_CustomButton->adTrack, eAdsTag::reward_home_weapon_upgrade);
    // Three taps, one request: a running video holds back the vehicle's button too. The store
    // check at the end, with the vehicle still at level 2, shows that the tap on it bought
    // nothing.
    TapOn(w);
    TapOn(w);  // while the video plays
    TapOn(m);
    EXPECT_EQ(bridge->rewardedRequests, 1) << "one video at a time";
    // The refusal also frees the buttons again, which the next tap relies on.
    ASSERT_TRUE(bridge->AnswerReward(false));
    EXPECT_EQ(weapon->level, 2) << "a refused video changes nothing";
    EXPECT_EQ(upgrades.size(), 2u);
    // Remembered because the balance is one coin short of the price here, and a paid video must
    // leave it as it is.
    const int coinsBeforeVideo = GameManager::coin();
    TapOn(w);
    ASSERT_TRUE(bridge->AnswerReward(true));
    EXPECT_EQ(weapon->level, 3);
    EXPECT_EQ(GameManager::coin(), coinsBeforeVideo) << "a video costs no coins";
    EXPECT_EQ(upgrades.size(), 3u);

    // Up to the top by coins, then the recommendation.
    GameManager::SetCoin(100000);
    strip->SetData(weapon);
    // The loop stops at the top level. The limit of 10 ends it for a weapon whose top lies higher,
    // and then the assertion after it fails.
    while (!weapon->isMaxLevel() && weapon->level < 10)
        TapOn(w);
    ASSERT_TRUE(weapon->isMaxLevel());
    EXPECT_EQ(TextOf(w, "name"), GameManager::GetText("@2013"));
    EXPECT_EQ(TextOf(w, "desc"), GameManager::GetText("@2015"));
    EXPECT_FALSE(Shown(w, "coin"));
    EXPECT_FALSE(Shown(w, "ads"));
    EXPECT_FALSE(Shown(w, "price")) << "nothing left to buy";
    EXPECT_FALSE(Shown(w, "levelup"));
    const int coinsAtTop = GameManager::coin();
    // With nothing left to buy, the same button reports shop->recommendWeapon() through the
    // callback and leaves the coins alone.
    TapOn(w);
    ASSERT_NE(shop->recommendWeapon(), nullptr);
    EXPECT_EQ(recommended, std::vector<std::string>{shop->recommendWeapon()->id});
    EXPECT_EQ(GameManager::coin(), coinsAtTop);

    // Nothing better to recommend: the toast.
    for (ShopDataWeapon* other : shop->weapons)
        other->getted = true;
    TapOn(w);
    // Still the one entry from the tap before: with all weapons owned the callback is not called
    // and the toast comes instead.
    EXPECT_EQ(recommended.size(), 1u);
    ASSERT_NE(Tips::sLastTips.get(), nullptr);
    EXPECT_EQ(Tips::sLastTips->ccText_Text->text(), GameManager::GetText("@2021"));
    // Leaves the selected weapon as the one owned weapon, undoing the flags set for the toast.
    for (ShopDataWeapon* other : shop->weapons)
        other->getted = other == weapon;

    // Names and numbers are copied before ReopenStore ends the run, so the shop's items are not
    // read after it. An item's level is kept under its id with "level" added, as in 1001level.
    const std::string weaponLevel = weapon->id + "level", motorLevel = motor->id + "level";
    const int maxLevel = weapon->maxLevel;
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt(weaponLevel, -1), maxLevel);
    EXPECT_EQ(store->GetInt(motorLevel, -1), 2);
    EXPECT_EQ(store->GetInt("coin", -1), coinsAtTop);
    // The stored value runs opposite to the getter: 1 means the guide is done, when
    // guideFirstUpgrade() returns false.
    EXPECT_EQ(store->GetInt("guideFirstUpgrade", -1), 1);
}

TEST_F(HomeOffers, ALentWeaponCannotBeUpgradedAndStaysShownThroughAGearGrant) {
    Open();
    GameManager::SetGuideFirstUpgrade(false);
    ShopDataWeapon* owned = shop->selectedWeapon();
    // A weapon the player does not own, lent at its own level 1, which must still be 1 after the
    // taps.
    ShopDataWeapon* lent = Weapon("1003");
    ShopDataMotorcycle* motor = shop->selectedMotorcycle();
    int upgrades = 0;
    GameAttributePanel* strip = GameAttributePanel::Create(
        home, [&](ShopDataWeapon*, ShopDataMotorcycle*) { ++upgrades; }, nullptr, nullptr);
    ASSERT_NE(strip, nullptr);
    engine::Node* w = strip->ccweapon_CustomButton.node();
    GameManager::SetCoin(100000);
    // The flag after each item says whether it is lent, here the weapon and not the vehicle. With
    // 100000 coins in hand, a refused upgrade can come from the loan alone and not from the price.
    strip->SetData(lent, true, motor, false);
    Unscaled(0.7);
    // A lent weapon carries the same title as one at its top level; the line under it, @2020
    // instead of @2015, tells the two apart.
    EXPECT_EQ(TextOf(w, "name"), GameManager::GetText("@2013"));
    EXPECT_EQ(TextOf(w, "desc"), GameManager::GetText("@2020"));
    EXPECT_FALSE(Shown(w, "coin"));
    EXPECT_FALSE(Shown(w, "ads"));
    TapOn(w);
    EXPECT_EQ(lent->level, 1);
    EXPECT_EQ(upgrades, 0);
    TapOn(strip->ccmotor_CustomButton.node());
    EXPECT_EQ(upgrades, 1) << "the vehicle's button still works";

    // The sign-in grants and selects a weapon while the loan stands: the race still runs with the lent
    // one, which stays shown and flagged.
    ShopDataWeapon* granted = Weapon("1002");
    granted->Get("signin");
    shop->SetSelectedWeapon(granted);
    // The short form is handed the granted weapon but keeps the lent one while mIsWeaponTrial is
    // set. Taking it would show a weapon the race does not use.
    strip->SetData(shop->selectedWeapon());
    EXPECT_EQ(strip->mShopDataWeapon, lent);
    EXPECT_TRUE(strip->mIsWeaponTrial);
    EXPECT_EQ(TextOf(w, "desc"), GameManager::GetText("@2020"));
    // Without a loan the grant is shown and can be upgraded.
    strip->SetData(owned, false, motor, false);
    // The full form just above, with its flag false, ended the loan, so from here the short form
    // takes the weapon it is given.
    strip->SetData(shop->selectedWeapon());
    EXPECT_EQ(strip->mShopDataWeapon, granted);
    EXPECT_TRUE(Shown(w, "coin"));
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(HomeOffers, AVideoWatchedAfterTheStripWentStillUpgradesAndReportsNothing) {
    Open();
    GameManager::SetGuideFirstUpgrade(false);
    ShopDataWeapon* weapon = shop->selectedWeapon();
    int upgrades = 0;
    GameAttributePanel* strip = GameAttributePanel::Create(
        home, [&](ShopDataWeapon*, ShopDataMotorcycle*) { ++upgrades; }, nullptr, nullptr);
    ASSERT_NE(strip, nullptr);
    // No coins, so the tap asks for a video and leaves a request open that can outlive the strip.
    GameManager::SetCoin(0);
    strip->SetData(weapon, false, shop->selectedMotorcycle(), false);
    Unscaled(0.7);
    TapOn(strip->ccweapon_CustomButton.node());
    ASSERT_EQ(bridge->rewardedRequests, 1);
    // The strip goes while its video is still unanswered. The frame after it lets the destruction
    // take effect before the answer comes.
    engine->Destroy(strip->node());
    Frames(1);
    ASSERT_TRUE(bridge->AnswerReward(true));
    // The player watched the video and gets the level although the strip is gone; the callback is
    // not called, as what it would report to may be gone with it.
    EXPECT_EQ(weapon->level, 2);
    EXPECT_EQ(upgrades, 0);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

// --- The recommended item offer ---

TEST_F(HomeOffers, TheOfferSellsOnceForGemsStepsAsideForTheGemOfferAndKeepsOpenForAnotherItemsGrant) {
    Open();
    ShopDataWeapon* offered = Weapon("1002");
    ASSERT_FALSE(offered->getted);
    int closed = 0;
    // As the home page does: the item is equipped on close when it is now owned.
    auto onClose = [&] {
        ++closed;
        if (offered->getted) shop->SetSelectedWeapon(offered);
    };
    WeaponChangePanel* panel = WeaponChangePanel::Create(offered, PopupLayer(), onClose);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->cctitle_Text->text(), offered->name());
    EXPECT_EQ(panel->ccdescription_Text->text(), GameManager::GetText("@2018"));
    EXPECT_EQ(panel->ccgemCount_Text->text(), GameManager::KM(offered->getGemPrice));
    // The number before the stroke is a count shared by the weapons, not one of this weapon alone,
    // as the part with videos below shows.
    EXPECT_EQ(panel->ccadsTimes_Text->text(), "0/" + std::to_string(offered->getAdsTimes));
    EXPECT_EQ(panel->ccAdsBuy_CustomButton->adTrack, eAdsTag::reward_change_weapon);
    EXPECT_TRUE(Shown(panel->node(), "GemBuy"));
    EXPECT_TRUE(Shown(panel->node(), "AdsBuy"));
    Unscaled(0.6);

    // One gem short: the gem offer instead, nothing charged; back with its entrance when it closes.
    GameManager::SetGem(offered->getGemPrice - 1);
    TapPanel("GemBuy");
    // The offer is switched off and not destroyed, so it can come back when the gem offer closes,
    // and its onClose has not run.
    EXPECT_FALSE(panel->node()->activeSelf());
    GemGetPanel* gems = Opened<GemGetPanel>();
    ASSERT_NE(gems, nullptr);
    EXPECT_EQ(gems->cctitle_Text->text(), GameManager::GetText("@10001"));
    EXPECT_EQ(gems->mAdsTag, eAdsTag::reward_gem_getfree);
    EXPECT_EQ(GameManager::gem(), offered->getGemPrice - 1);
    Unscaled(0.6);
    TapOn(gems->ccclose_CustomButton.node());
    EXPECT_TRUE(panel->node()->activeSelf());
    // The frame starts above its resting place and drops in, so a height over 1 right after the
    // return means that the entrance has been started anew.
    EXPECT_GT(ZPUtils::FindSceneNodeByName(panel->node(), "frame")->transform().localPosition().y, 1.f)
        << "the entrance plays again";
    EXPECT_EQ(closed, 0);
    Unscaled(0.6);

    // Twice the price and two purchases before the close takes effect: one is sold.
    GameManager::SetGem(offered->getGemPrice * 2);
    // Called directly so that both purchases fall in one frame, before the close is carried out.
    // From twice the price one sale leaves the price, and a second would leave zero.
    panel->OnClickGemBuy();
    panel->OnClickGemBuy();
    Frames(1);
    EXPECT_TRUE(offered->getted);
    EXPECT_EQ(GameManager::gem(), offered->getGemPrice);
    EXPECT_EQ(closed, 1);
    // The item was already owned when onClose ran, so the callback equipped it.
    EXPECT_EQ(shop->selectedWeapon(), offered);
    EXPECT_EQ(Opened<WeaponChangePanel>(), nullptr);

    // By videos: a count that grants another item keeps this one open; one video at a time.
    ShopDataWeapon* next = Weapon("1003");
    ShopDataWeapon* byVideos = Weapon("1004");
    byVideos->getted = false;
    shop->SetSelectedWeapon(Weapon("1001"));
    ASSERT_GT(byVideos->getAdsTimes, next->getAdsTimes);
    // Puts the shared count one short of what next needs. If next needed 3 videos and byVideos 5,
    // the count goes from 2 to 3: next is granted and this offer reads 3/5.
    next->SetWatchAdsTimes(next->getAdsTimes - 1);
    closed = 0;
    WeaponChangePanel* second = WeaponChangePanel::Create(byVideos, PopupLayer(), [&] { ++closed; });
    ASSERT_NE(second, nullptr);
    Unscaled(0.6);
    // The second tap and the one on the close button come while the video runs and are ignored,
    // which the single request here and the closed count of 0 below confirm.
    TapPanel("AdsBuy");
    TapPanel("AdsBuy");
    TapPanel("close");
    EXPECT_EQ(bridge->rewardedRequests, 1) << "the buttons wait for the video";
    ASSERT_TRUE(bridge->AnswerReward(true));
    EXPECT_TRUE(next->getted) << "the counter reached the other item";
    EXPECT_FALSE(byVideos->getted);
    EXPECT_EQ(second->ccadsTimes_Text->text(),
              std::to_string(next->getAdsTimes) + "/" + std::to_string(byVideos->getAdsTimes));
    EXPECT_EQ(closed, 0);
    // A video answered after the popup went counts, and touches nothing of it.
    TapPanel("AdsBuy");
    // Closed by a direct call, because the close button does not react while a video is running.
    second->Close();
    Frames(1);
    ASSERT_TRUE(bridge->AnswerReward(true));
    // Set through next and read through byVideos: the count is one for both, and the late answer
    // added one to it.
    EXPECT_EQ(byVideos->watchAdsTimes(), next->getAdsTimes + 1);
    EXPECT_EQ(closed, 1);

    // Copied out before ReopenStore, as above. The owned flag is kept under the bare id and the
    // video count under one key for the weapons.
    const std::string offeredId = offered->id, nextId = next->id;
    const int gemsLeft = GameManager::gem(), count = next->getAdsTimes + 1;
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt(offeredId, 0), 1);
    EXPECT_EQ(store->GetInt(nextId, 0), 1);
    EXPECT_EQ(store->GetInt("gem", -1), gemsLeft);
    EXPECT_EQ(store->GetInt("weaponWatchAdsTimes", -1), count);
}

// --- The trial offer ---

TEST_F(HomeOffers, TheTrialOfferAnswersOnceBeforeTheRaceAndAgainAfterIt) {
    Open();
    GameManager::SetGuideFirstTrialGet(true);
    // One state of the offer, with the button that must show in it and whether a close button may
    // appear. A free trial has none, so it can be answered by its own button alone.
    struct Case {
        const char* name;
        bool weapon;
        TrialPanel::State state;
        const char* button;  // the one shown
        bool closeButton;    // pops up after 1 s
    };
    const Case cases[] = {
        {"a free weapon", true, TrialPanel::State::trial, "trial", false},
        {"a weapon for a video", true, TrialPanel::State::trialAds, "trialAds", true},
        {"a vehicle for a video", false, TrialPanel::State::trialAds, "trialAds", true},
        {"keep the weapon", true, TrialPanel::State::get, "get", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two items are of different types, so one is cast to their common base to let the
        // conditional choose between them.
        ShopData* item = c.weapon ? static_cast<ShopData*>(Weapon("1003")) : Motor("1003");
        TrialPanel* offer =
            c.weapon ? WeaponTrialPanel::Create(PopupLayer()) : MotorTrialPanel::Create(PopupLayer());
        ASSERT_NE(offer, nullptr);
        // Setting the state and the item fills the panel at once: the title and the buttons are
        // checked below with no frame in between.
        offer->state = c.state;
        offer->shopData = item;
        std::vector<bool> answers;
        int closes = 0;
        // False means that the offer's button was taken, true that the close button was pressed.
        offer->onCallback = [&](bool isClose) { answers.push_back(isClose); };
        offer->onClose.Subscribe([&] { ++closes; });
        // A weak reference turns null when the panel is destroyed, so it can be asked afterwards
        // whether the panel is still there.
        engine::Weak<TrialPanel> alive(offer);
        EXPECT_EQ(offer->cctitle_Text->text(), item->nameMax());
        EXPECT_EQ(TextOf(offer->node(), "attrName"), GameManager::GetText(c.weapon ? "@7001" : "@8001"));
        for (const char* b : {"trial", "trialAds", "get"})
            EXPECT_EQ(Shown(offer->node(), b), std::string(b) == c.button) << b;
        EXPECT_EQ(offer->cctrialAds_CustomButton->adTrack,
                  c.weapon ? eAdsTag::reward_trial_weapon : eAdsTag::reward_trial_motor);

        // The close button: not in the first second, also while the race's clock stands still.
        engine->time().SetTimeScale(0.f);
        Unscaled(0.5);
        // If the button were already up after half a second, this tap would add an answer and the
        // check below would fail.
        if (Shown(offer->node(), "close")) Tap(CenterOf(offer->ccclose_CustomButton.node()));
        EXPECT_TRUE(answers.empty());
        // Together 1.1 seconds of unscaled time, just past the second after which the button
        // comes. With the race's clock at zero, a delay counted in scaled time would not run out.
        Unscaled(0.6);
        EXPECT_EQ(Shown(offer->node(), "close"), c.closeButton);
        engine->time().SetTimeScale(1.f);

        switch (c.state) {
            case TrialPanel::State::trial:
                EXPECT_NE(offer->fingerHint(), nullptr);
                offer->OnClickTrial();  // two taps in one frame
                offer->OnClickTrial();
                break;
            case TrialPanel::State::trialAds: {
                TapPanel("trialAds");
                ASSERT_TRUE(bridge->AnswerReward(false));
                EXPECT_TRUE(answers.empty()) << "a refused video leaves it open";
                EXPECT_NE(alive.get(), nullptr);
                TapPanel("trialAds");
                TapPanel("trialAds");
                // The refused video and one more: the second of the two quick taps asks for
                // nothing.
                EXPECT_EQ(bridge->rewardedRequests, 2);
                // Copied before the answer so that the same callback can be called once more
                // afterwards.
                auto done = bridge->pendingReward;
                ASSERT_TRUE(bridge->AnswerReward(true));
                done(true);  // the platform answers twice
                break;
            }
            case TrialPanel::State::get:
                EXPECT_NE(offer->fingerHint(), nullptr) << "the first time";
                TapPanel("get");
                TapPanel("close");
                break;
        }
        Frames(1);
        if (c.state == TrialPanel::State::get) {
            // In this state the panel does not close itself. It reports the accepted offer and
            // then the close, and leaves it to its owner to remove it, as the test does next.
            EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "it answers every press";
            EXPECT_NE(alive.get(), nullptr);
            engine->Destroy(offer->node());
            Frames(1);
        } else {
            // Two taps or two video answers still give one answer, since a second one would build
            // the racer twice.
            EXPECT_EQ(answers, std::vector<bool>{false}) << "one racer is built";
            EXPECT_EQ(alive.get(), nullptr);
        }
        EXPECT_EQ(closes, 0) << "gone without onClose";
        // The request count runs on across cases, so it is cleared for the next one, whose check
        // expects exactly 2.
        bridge->rewardedRequests = 0;
    }
    // The finger hint on "get" only until shown once.
    TrialPanel* again = WeaponTrialPanel::Create(PopupLayer());
    again->state = TrialPanel::State::get;
    EXPECT_EQ(again->fingerHint(), nullptr);
    EXPECT_FALSE(GameManager::guideFirstTrialGet());
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
    auto store = ReopenStore();
    // As with the upgrade guide, 1 in the store means done, while the getter returns false.
    EXPECT_EQ(store->GetInt("guideFirstTrial", -1), 1);
    EXPECT_EQ(store->GetInt("guideFirstTrialGet", -1), 1);
}

// The home page's own offer before a level: what the level recommends, lent at the top level for the race
// when taken, and the strip showing it lent.
TEST_F(HomeOffers, TheHomePagesTrialOfferLendsAtTheTopLevelAndIsDeclinedOnlyOnceItsCloseButtonShows) {
    Open();
    GameManager::SetGuideFirstUpgrade(false);
    // One way through the home page's offer: what the level recommends, how the video ends, and
    // whether the player then declines.
    struct Case {
        const char* name;
        RecommendType recommend;
        AdAnswer video;  // how the platform answers the trial's video
        bool decline;    // the close button once it shows
    };
    const Case cases[] = {
        {"a free weapon", RecommendType::weapon, AdAnswer::held, false},
        {"a vehicle, the video refused, then declined", RecommendType::motor, AdAnswer::no, true},
        {"a vehicle for a video", RecommendType::motor, AdAnswer::yes, false},
    };
    // Each case takes the next level, 4, 5 and 6 finished in turn, because a level makes its offer
    // once.
    int level = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThemeManager* themes = ThemeManager::Instance();
        themes->playTimes = level++;
        // currentLevel follows playTimes after this call, so the row has to be fetched after it.
        themes->RefreshData();
        LevelTemplate* row = themes->currentLevel;
        ASSERT_NE(row, nullptr);
        const RecommendType was = row->recommend;
        // The table's row is changed just while the home page is built. It is put back before the
        // first assertion that follows, so that a failed one cannot leave the change behind for
        // later tests.
        row->recommend = c.recommend;
        GameScene::sHasDisplayTaskPanel = true;  // not the process's first home page
        bridge->rewardedAnswer = c.video;
        // The count is not reset between cases, so a video is recognised as one request more than
        // before.
        const int requests = bridge->rewardedRequests;
        scene = EnterMode(GameScene::SceneMode::normal);
        row->recommend = was;
        ASSERT_NE(scene, nullptr);
        TrialPanel* offer = Opened<TrialPanel>();
        ASSERT_NE(offer, nullptr);
        ShopData* lent = offer->shopData;
        ASSERT_NE(lent, nullptr);
        // The loan is of an item the player does not own.
        ASSERT_FALSE(lent->getted);
        const bool weapon = c.recommend == RecommendType::weapon;
        EXPECT_EQ(dynamic_cast<WeaponTrialPanel*>(offer) != nullptr, weapon);
        Unscaled(1.1);
        EXPECT_EQ(Shown(offer->node(), "close"), !weapon) << "a free loan cannot be declined";
        if (weapon) {
            EXPECT_EQ(offer->state.get(), TrialPanel::State::trial);
            TapPanel("trial");
        } else {
            EXPECT_EQ(offer->state.get(), TrialPanel::State::trialAds);
            TapPanel("trialAds");
            EXPECT_EQ(bridge->rewardedRequests, requests + 1);
            if (c.video == AdAnswer::no) {
                EXPECT_EQ(Opened<TrialPanel>(), offer) << "a refused video leaves it open";
                // The close button is up by now, as more than a second has passed, and the refused
                // video has freed it again.
                TapPanel("close");
            }
        }
        Frames(1);
        EXPECT_EQ(Opened<TrialPanel>(), nullptr);
        ASSERT_NE(scene->mHost, nullptr);
        GameAttributePanel* strip = scene->home()->mGameAttributePanel;
        ASSERT_NE(strip, nullptr);
        if (c.decline) {
            // Declining leaves no loan behind, so the rider sits on the selected vehicle and the
            // strip does not mark it as lent.
            EXPECT_EQ(scene->mLastTrialShopData, nullptr);
            EXPECT_EQ(scene->mHost->template_, shop->selectedMotorcycle()->template_);
            EXPECT_FALSE(strip->mIsMotorTrial);
            continue;
        }
        EXPECT_EQ(scene->mLastTrialShopData, lent);
        if (weapon) {
            auto* w = static_cast<ShopDataWeapon*>(lent);
            // The rider gets the lent weapon's template with the last entry of its attribute list,
            // which is the top level whatever the level of the item itself.
            EXPECT_EQ(scene->mHost->player->weapon, w->template_);
            EXPECT_EQ(scene->mHost->player->weaponAttribute, w->template_->attributeList.back())
                << "at the top level";
            EXPECT_EQ(strip->mShopDataWeapon, w);
            EXPECT_TRUE(strip->mIsWeaponTrial);
            EXPECT_EQ(TextOf(strip->ccweapon_CustomButton.node(), "desc"), GameManager::GetText("@2020"));
        } else {
            auto* m = static_cast<ShopDataMotorcycle*>(lent);
            EXPECT_EQ(scene->mHost->template_, m->template_);
            EXPECT_EQ(scene->mHost->attribute, m->template_->attributeList.back()) << "at the top level";
            EXPECT_EQ(strip->mShopDataMotorcycle, m);
            EXPECT_TRUE(strip->mIsMotorTrial);
        }
    }
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(HomeOffers, AfterTheLentRaceTheResultsCompletionOffersTheWeaponAndGetLeadsToItsGarage) {
    GameSceneResultPanel::Callback done;
    // Replaces the results panel's factory for as long as this guard lives. It must be in place
    // before the race is completed, since the panel is made then.
    auto result = GameSceneResultPanel::factory.Scoped(
        [&](engine::Node* parent, float, int, int, int, int, GameSceneResultPanel::Callback complete) {
            auto* panel = parent->engine().CreateNode("FakeResult")->AddComponent<GameSceneResultPanel>();
            panel->node()->SetParent(parent, false);
            // Keeps the race's completion callback for the test to call later. The wrapper ignores
            // its argument and hands over the fake panel, so done(nullptr) below still passes a
            // real one.
            done = [complete, panel](GameSceneResultPanel*) { complete(panel); };
            return panel;
        });
    Open();
    ShopDataWeapon* lent = Weapon("1003");
    // Set directly, as if the loan had been taken before the race; the offer after the finish is
    // made for this item.
    scene->mLastTrialShopData = lent;
    Tap(engine::Vec2(360.f, 700.f));  // the race starts
    // Announces the finish without riding the track. The results panel follows some frames later,
    // so the loop waits up to 200 frames for its factory to be called.
    scene->map()->onGameCompleted.Raise();
    for (int i = 0; i < 200 && !done; ++i)
        Frames(1);
    ASSERT_TRUE(done);
    done(nullptr);
    Frames(1);
    TrialPanel* offer = Opened<TrialPanel>();
    ASSERT_NE(offer, nullptr);
    EXPECT_NE(dynamic_cast<WeaponTrialPanel*>(offer), nullptr);
    // After the race the same kind of panel comes in its "get" state, offering the weapon to keep.
    EXPECT_EQ(offer->state.get(), TrialPanel::State::get);
    EXPECT_EQ(offer->cctitle_Text->text(), lent->nameMax());
    Unscaled(1.1);
    TapPanel("get");
    // The garage is told which weapon to show through this static pointer, set before its scene is
    // loaded.
    EXPECT_EQ(WeaponScene::selected, lent);
    EXPECT_TRUE(LoadingScene::Loading);
    EXPECT_EQ(LoadingScene::NextScene, WeaponScene::kSceneName);
    // Static, so it would outlast this test and point at its weapon in the next one.
    WeaponScene::selected = nullptr;
}

// A free loan lasts its race: the home page entered again before it (back from the weapon garage, where
// an owned weapon was upgraded and so equipped) still puts the lent weapon in the rider's hands; once
// its race has started, the next home page races on own gear.
TEST_F(HomeOffers, AFreeLoanOutlastsAGarageVisitWithAnUpgradeAndEndsWithItsRace) {
    Open();
    GameManager::SetGuideFirstUpgrade(false);
    ThemeManager* themes = ThemeManager::Instance();
    themes->playTimes = 4;
    themes->RefreshData();
    LevelTemplate* row = themes->currentLevel;
    ASSERT_NE(row, nullptr);
    const RecommendType was = row->recommend;
    // Stays changed over all three entries into the home page, so that the level would offer a
    // weapon each time; it is put back after the last.
    row->recommend = RecommendType::weapon;
    GameScene::sHasDisplayTaskPanel = true;
    scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    TrialPanel* offer = Opened<TrialPanel>();
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->state.get(), TrialPanel::State::trial);
    // Null if the offer held a vehicle, which the assertion below then reports.
    auto* lent = dynamic_cast<ShopDataWeapon*>(offer->shopData.get());
    ASSERT_NE(lent, nullptr);
    Unscaled(1.1);
    TapPanel("trial");
    Frames(1);
    ASSERT_EQ(scene->mLastTrialShopData, lent);

    ShopDataWeapon* owned = shop->selectedWeapon();
    ASSERT_NE(owned, lent);
    const int ownedLevel = owned->level;
    GameManager::SetCoin(100000);
    scene->home()->OnClickWeapon();
    // Waits until the garage is loaded and the race scene is gone. From here until the next
    // EnterMode, scene points at an object that no longer exists.
    ASSERT_TRUE(Pump([&] { return !LoadingScene::Loading && !GameScene::instance.get(); }));
    owned->Upgrade("shop");  // what the garage's upgrade button does, which also equips it
    // Equipping the owned weapon is what could push out the loan, so the selected and the lent
    // weapon differ on the next entry.
    shop->SetSelectedWeapon(owned);
    ASSERT_EQ(owned->level, ownedLevel + 1);
    scene = EnterMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Opened<TrialPanel>(), nullptr) << "the level's offer came once";
    // The new scene has taken over the loan from the one before, although another weapon is now
    // selected.
    EXPECT_EQ(scene->mLastTrialShopData, lent);
    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_EQ(scene->mHost->player->weapon, lent->template_);
    EXPECT_EQ(scene->mHost->player->weaponAttribute, lent->template_->attributeList.back());
    ASSERT_NE(scene->home()->mGameAttributePanel, nullptr);
    EXPECT_EQ(scene->home()->mGameAttributePanel->mShopDataWeapon, lent);
    EXPECT_TRUE(scene->home()->mGameAttributePanel->mIsWeaponTrial);

    Tap(engine::Vec2(360.f, 700.f));  // the race starts
    Frames(1);
    EXPECT_EQ(scene->mLastTrialShopData, lent) << "kept for the offer after the finish";
    // A third entry after the race was started: the start has ended the loan, although the scene
    // it started in still holds the item.
    scene = EnterMode(GameScene::SceneMode::normal);
    row->recommend = was;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->mLastTrialShopData, nullptr);
    ASSERT_NE(scene->mHost, nullptr);
    // The rider is back on the selected weapon, the one upgraded in the garage.
    EXPECT_EQ(scene->mHost->player->weapon, owned->template_);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

}  // namespace
}  // namespace racetest
