// The garage item panel on its packaged layout, driven by taps: which buttons each item state shows,
// purchases by gems and by ads, upgrades by coins and by ads, what a late ad answer may still change,
// redraws at most once a frame, and what the store file holds afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/tables/quality_template.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "garage/garage_fixture.h"
#include "garage/shop_motor_item_attribute_panel.h"
#include "garage/shop_weapon_item_attribute_panel.h"

using namespace garagetest;

namespace {

// Drives a weapon panel by tapping its buttons or calling their handlers directly, steps frames,
// then compares the node tree, the item's fields, the report lines and the reopened store. The
// setup counts the panel's events in members that the tests clear before a case. An ad takes two
// steps: a tap leaves a request with the fixture's ads object, and Answer delivers the result, so
// a test can act while the ad runs. The shop's item objects live through a whole test, so a later
// case starts from whatever an earlier one left on them unless it sets that again.
class ItemPanelTest : public GarageTest {
protected:
    ShopWeaponItemAttributePanel* panel = nullptr;
    int played = 0, gemShort = 0;
    std::vector<ShopData*> upgraded;

    // The base setup comes first because the panel is created on its canvas. A failed assert
    // leaves here before the subscriptions use a null panel. The subscriptions belong to this
    // panel object, so a test that creates another one must subscribe again.
    void SetUp() override {
        GarageTest::SetUp();
        panel = ShopWeaponItemAttributePanel::Create(canvas);
        ASSERT_NE(panel, nullptr);
        panel->onClickPlay.Subscribe([this] { ++played; });
        panel->onGemBuyFailed.Subscribe([this] { ++gemShort; });
        panel->onUpgraded.Subscribe([this](ShopData* sd) { upgraded.push_back(sd); });
    }
    // Setting an item does not draw it at once; the frame does, so lookups after this call see the
    // new item.
    void Show(ShopData* sd) {
        panel->SetShopData(sd);
        Frames(1);
    }
    // A missing node is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value; the caller then receives null.
    engine::Node* Button(const char* name) {
        engine::Node* n = ZPUtils::FindSceneNodeByNameInAllChildren(panel->node(), name);
        EXPECT_NE(n, nullptr) << name;
        return n;
    }
    // A missing node and a hidden one both give false. An expected false therefore proves little
    // for a misspelt name, but each node in the state table is also expected to be shown in at
    // least one row.
    bool Shown(const char* name) {
        engine::Node* n = ZPUtils::FindSceneNodeByNameInAllChildren(panel->node(), name);
        return n && n->activeInHierarchy();
    }
    // The placeholder keeps a missing label distinct from one whose text is empty.
    std::string TextOf(const char* name) {
        auto* t = ZPUtils::FindComponent<engine::Text>(panel->node(), name);
        return t ? t->text() : "<none>";
    }
    // An owned weapon at a level, its row's attribute in place.
    ShopDataWeapon* Owned(const char* key, int level) {
        ShopDataWeapon* w = Weapon(key);
        // The fields are set directly instead of through a purchase or upgrade, so arranging an
        // item spends no gems or coins.
        w->getted = true;
        w->level = level;
        // Needed after writing the level by hand, since the tests compare the panel with the
        // attribute that belongs to that level.
        w->OnLevelUpdate();
        return w;
    }
};

TEST_F(ItemPanelTest, EachItemStateShowsItsOwnNodesAndButtons) {
    struct Case {
        const char* name;
        // Run just before its own row is shown. Arranging while the table is built would let later
        // rows overwrite the shared weapons and balances of earlier ones.
        std::function<ShopData*()> arrange;
        // activityLockNode, lockedNode, attributes, buttons, Play, GemBuy, AdsBuy, CoinUpgrade, AdsUpgrade
        std::vector<bool> shown;
        std::vector<std::pair<const char*, std::string>> texts;
    };
    // Same order as the flags in each row: index i here is checked against shown[i], so a node
    // added here needs a flag in every row.
    const char* nodes[] = {"activityLockNode", "lockedNode", "attributes",  "buttons",   "Play",
                           "GemBuy",           "AdsBuy",     "CoinUpgrade", "AdsUpgrade"};
    const Case cases[] = {
        {"event-only, not owned, also locked by level",
         [&] {
             // With 0 levels finished and 9 required, both locks apply; the expected flags let the
             // event lock win and keep lockedNode hidden.
             SetLevelsFinished(0);
             Weapon("1005")->unlockLevel = 9;
             return Weapon("1005");
         },
         {1, 0, 0, 0, 0, 0, 0, 0, 0},
         {{"activityDescription", "Get it in the Flag Exchange"}}},
        {"event-only and owned: like any owned item",
         [&] {
             // The previous row left this weapon's unlock level at 9, so 9 finished levels just
             // meet it. Only ownership and a met level remain to be judged.
             SetLevelsFinished(9);
             return Owned("1005", 1);
         },
         {0, 0, 1, 1, 1, 0, 0, 0, 1},
         {}},
        {"locked by level, not owned",
         [&] {
             // 3 finished levels fall short of 4. The label names the level after the required
             // count, so 4 reads as level 5.
             SetLevelsFinished(3);
             Weapon("1003")->unlockLevel = 4;
             return Weapon("1003");
         },
         {0, 1, 0, 0, 0, 0, 0, 0, 0},
         {{"unlockDescription", "Unlocks at level 5"}}},
        {"locked by level although owned (granted by the ad counter)",
         [&] {
             // The level lock outranks ownership: even Play stays hidden for an owned weapon.
             SetLevelsFinished(0);
             Weapon("1003")->unlockLevel = 6;
             return Owned("1003", 1);
         },
         {0, 1, 0, 0, 0, 0, 0, 0, 0},
         {{"unlockDescription", "Unlocks at level 7"}}},
        {"for sale by gems only",
         [&] {
             SetLevelsFinished(30);
             // An ad count of zero means the item is not offered for ads, so only the gem button
             // remains.
             Weapon("1004")->getAdsTimes = 0;
             return Weapon("1004");
         },
         {0, 0, 1, 1, 0, 1, 0, 0, 0},
         {{"gemCount", "320"}}},
        {"for sale by ads only, the kind having seen two ads",
         [&] {
             SetLevelsFinished(30);
             Weapon("1006")->SetWatchAdsTimes(2);
             // A gem price of zero likewise takes away the gem button, leaving ads alone.
             Weapon("1006")->getGemPrice = 0;
             return Weapon("1006");
         },
         {0, 0, 1, 1, 0, 0, 1, 0, 0},
         {{"adsTimes", "2/10"}}},
        {"for sale by both",
         [&] {
             SetLevelsFinished(5);
             // The counter belongs to the weapon kind and still holds 2 from the row before. This
             // row also has to run before the ones that make 1002 owned, because ownership stays
             // on the object.
             Weapon("1002")->SetWatchAdsTimes(0);
             return Weapon("1002");
         },
         {0, 0, 1, 1, 0, 1, 1, 0, 0},
         {{"gemCount", "100"}, {"adsTimes", "0/3"}}},
        {"owned below the top, coins equal to the cost",
         [&] {
             SetLevelsFinished(5);
             ShopDataWeapon* w = Owned("1002", 2);
             // The boundary of the coin choice: a balance equal to the cost still pays, while one
             // coin less in the next row swaps the button for the ad one.
             GameManager::SetCoin(w->upgradeCoinCost());
             return w;
         },
         {0, 0, 1, 1, 1, 0, 0, 1, 0},
         {}},
        {"owned below the top, one coin short",
         [&] {
             SetLevelsFinished(5);
             ShopDataWeapon* w = Owned("1002", 2);
             GameManager::SetCoin(w->upgradeCoinCost() - 1);
             return w;
         },
         {0, 0, 1, 1, 1, 0, 0, 0, 1},
         {}},
        {"owned at the top level, however rich",
         [&] {
             SetLevelsFinished(5);
             // With coins this plentiful, only the level limit can be what hides both upgrade
             // buttons.
             GameManager::SetCoin(999999);
             return Owned("1002", Weapon("1002")->maxLevel);
         },
         {0, 0, 1, 1, 1, 0, 0, 0, 0},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopData* sd = c.arrange();
        Show(sd);
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(Shown(nodes[i]), c.shown[i]) << nodes[i];
        for (const auto& [node, text] : c.texts)
            EXPECT_EQ(TextOf(node), text) << node;
        if (Shown("CoinUpgrade")) {
            EXPECT_EQ(TextOf("upgradeCoinCount"), GameManager::KM(sd->upgradeCoinCost()));
        }
        if (Shown("attributes")) {
            // The cast holds because every row arranges a weapon.
            auto* w = static_cast<ShopDataWeapon*>(sd);
            EXPECT_EQ(TextOf("attrValue"), std::to_string(w->attribute->refValue));
            EXPECT_EQ(TextOf("attrName"), "Attack");
            // The bar fills over time, so it is read after it has had time to settle. Its target
            // is the value over 100: a value of 45 would end at 0.45.
            Seconds(0.4);
            EXPECT_NEAR(panel->ccattrFill_Image->fillAmount(), w->attribute->refValue / 100.f, 1e-4);
        }
    }
    // The layout has every node, sprite and label the panel uses (the desktop bridge's own complaints
    // about the missing cloud and store are not the panel's).
    for (const auto& r : log.records()) {
        if (r.tag == "app" || r.tag == "archive") continue;
        EXPECT_LT(r.level, engine::LogLevel::Warning) << r.tag << ": " << r.message;
    }
}

TEST_F(ItemPanelTest, AGemPurchaseAtThePriceBuysOnceAndOneGemShortOnlyReportsTheShortage) {
    struct Case {
        int gems;
        bool buys;
    };
    SetLevelsFinished(5);
    for (const Case& c : {Case{100, true}, Case{99, false}}) {
        SCOPED_TRACE(c.gems);
        ShopDataWeapon* w = Weapon("1002");
        // Both cases use the same weapon, so the first purchase is undone in memory, in the store
        // and in the selection before the second case starts.
        w->getted = false;
        kv->DeleteKey("weapon1002");
        shop->SetSelectedWeapon(Weapon("1001"));
        GameManager::SetGem(c.gems);
        gemShort = 0;
        // Cleared after the balance is set, so that only lines caused by the purchase are
        // compared.
        reports.lines.clear();
        Show(w);

        Tap(Button("GemBuy"));
        // A second tap that lands before the redraw hides the button.
        panel->OnClickGemBuy();
        Frames(1);

        // With 100 gems the second call finds the weapon already owned and reports nothing. With
        // 99 both calls are refused, which makes two reports.
        EXPECT_EQ(gemShort, c.buys ? 0 : 2);
        EXPECT_EQ(w->getted, c.buys);
        EXPECT_EQ(GameManager::gem(), c.buys ? 0 : c.gems);
        EXPECT_EQ(reports.lines, c.buys ? std::vector<std::string>{"cost diamond shop_buy_weapon 100 0"}
                                        : std::vector<std::string>{});
        EXPECT_EQ(Shown("Play"), c.buys);
        EXPECT_EQ(Shown("GemBuy"), !c.buys);
        auto saved = Reopened();
        EXPECT_EQ(saved->GetInt("weapon1002", 0), c.buys ? 1 : 0);
        // The default of -1 tells a balance that was never written from a stored zero.
        EXPECT_EQ(saved->GetInt("gem", -1), c.buys ? 0 : c.gems);
        EXPECT_EQ(saved->GetString("selected_weapon_key"), c.buys ? "1002" : "1001");
    }
}

TEST_F(ItemPanelTest, AdsAddToTheKindsCounterWhichGrantsEveryItemItReachesOneAdAtATime) {
    SetLevelsFinished(10);
    Weapon("1002")->SetWatchAdsTimes(2);  // 1002 needs 3, 1003 (shown) needs 5
    // Another weapon is equipped first, so that a grant which also equips can be told from one
    // which does not.
    shop->SetSelectedWeapon(Weapon("1001"));
    Show(Weapon("1003"));
    EXPECT_EQ(TextOf("adsTimes"), "2/5");

    Tap(Button("AdsBuy"));
    Tap(Button("AdsBuy"));  // while the ad runs
    ASSERT_EQ(ads->requested, std::vector<std::string>{"reward_shop_weapon"});
    ASSERT_TRUE(ads->Answer(true));
    Frames(1);
    // The counter went from 2 to 3, which meets the 3 of weapon 1002 but not the 5 of the weapon
    // on show.
    EXPECT_EQ(TextOf("adsTimes"), "3/5");
    EXPECT_TRUE(Weapon("1002")->getted) << "the counter reached the other weapon's count";
    EXPECT_FALSE(Weapon("1003")->getted);
    EXPECT_EQ(shop->selectedWeapon(), Weapon("1001")) << "the other weapon is not the one shown";

    Tap(Button("AdsBuy"));
    ASSERT_TRUE(ads->Answer(false));  // cut short: nothing counts
    EXPECT_EQ(TextOf("adsTimes"), "3/5");
    // Two more full ads take the counter from 3 to 5. Each is answered before the next tap,
    // because a tap during a running ad requests nothing.
    for (int i = 0; i < 2; ++i) {
        Tap(Button("AdsBuy"));
        ASSERT_TRUE(ads->Answer(true));
    }
    Frames(1);
    EXPECT_TRUE(Weapon("1003")->getted);
    EXPECT_EQ(shop->selectedWeapon(), Weapon("1003"));
    EXPECT_TRUE(Shown("Play"));
    EXPECT_FALSE(Shown("AdsBuy"));

    auto saved = Reopened();
    EXPECT_EQ(saved->GetInt("weaponWatchAdsTimes", -1), 5);
    EXPECT_EQ(saved->GetInt("weapon1002", 0), 1);
    EXPECT_EQ(saved->GetInt("weapon1003", 0), 1);
    EXPECT_EQ(saved->GetString("selected_weapon_key"), "1003");
}

TEST_F(ItemPanelTest, UpgradesByCoinsAndByAdRaiseTheLevelOnceAndEquipTheItem) {
    struct Case {
        const char* name;
        bool byAd;
        bool answer;
    };
    SetLevelsFinished(5);
    for (const Case& c :
         {Case{"coins", false, true}, Case{"ad", true, true}, Case{"ad cut short", true, false}}) {
        SCOPED_TRACE(c.name);
        // Puts the level back to 2 after an earlier case raised it to 3; the stored level is reset
        // next, or the ad cut short would read the old 3.
        ShopDataWeapon* w = Owned("1002", 2);
        kv->SetInt("weapon1002level", 2);
        // Read before the tap, because the cost follows the level and the upgrade changes it.
        const int cost = w->upgradeCoinCost();
        // One coin short brings up the ad button; the exact cost brings up the coin button and
        // leaves 0 after paying.
        GameManager::SetCoin(c.byAd ? cost - 1 : cost);
        shop->SetSelectedWeapon(Weapon("1001"));
        upgraded.clear();
        ads->requested.clear();
        Show(w);

        Tap(Button(c.byAd ? "AdsUpgrade" : "CoinUpgrade"));
        // Before the redraw: the coins no longer cover the next level; the ad is already running.
        if (c.byAd) {
            panel->OnClickAdsUpgrade();
            EXPECT_EQ(ads->requested.size(), 1u);
            ASSERT_TRUE(ads->Answer(c.answer));
        } else {
            panel->OnClickCoinUpgrade();
        }
        Frames(1);

        const bool up = c.answer;
        EXPECT_EQ(w->level, up ? 3 : 2);
        EXPECT_EQ(GameManager::coin(), c.byAd ? cost - 1 : 0);
        // A single entry shows that the second call before the redraw did not upgrade again.
        EXPECT_EQ(upgraded, up ? std::vector<ShopData*>{w} : std::vector<ShopData*>{});
        EXPECT_EQ(shop->selectedWeapon(), up ? Weapon("1002") : Weapon("1001"));
        auto saved = Reopened();
        EXPECT_EQ(saved->GetInt("weapon1002level", 0), up ? 3 : 2);
        EXPECT_EQ(saved->GetInt("coin", -1), c.byAd ? cost - 1 : 0);
        EXPECT_EQ(saved->GetString("selected_weapon_key"), up ? "1002" : "1001");
    }
}

TEST_F(ItemPanelTest, ACoinUpgradeTappedAgainAtTheTopLevelChargesNothing) {
    SetLevelsFinished(5);
    ShopDataWeapon* w = Owned("1002", Weapon("1002")->maxLevel - 1);
    // Far more than one upgrade needs, so the second call can only be refused for the level and
    // not for lack of coins.
    GameManager::SetCoin(999999);
    Show(w);
    reports.lines.clear();
    Tap(Button("CoinUpgrade"));
    panel->OnClickCoinUpgrade();  // before the redraw that hides it
    panel->OnClickAdsUpgrade();
    Frames(1);
    EXPECT_TRUE(w->isMaxLevel());
    // One line for two coin calls: the second one charged nothing.
    EXPECT_EQ(reports.lines.size(), 1u);
    EXPECT_TRUE(ads->requested.empty());
    EXPECT_EQ(Reopened()->GetInt("coin", -1), GameManager::coin());
    EXPECT_FALSE(Shown("CoinUpgrade"));
    EXPECT_FALSE(Shown("AdsUpgrade"));
}

TEST_F(ItemPanelTest, AnAdAnswerAfterThePanelIsGoneStillGrantsAndDrawsNothing) {
    struct Case {
        const char* button;
    };
    SetLevelsFinished(30);
    for (const Case& c : {Case{"AdsBuy"}, Case{"AdsUpgrade"}}) {
        SCOPED_TRACE(c.button);
        const bool buy = std::string(c.button) == "AdsBuy";
        ShopDataWeapon* w = buy ? Weapon("1002") : Owned("1004", 1);
        // An empty balance makes the panel offer the ad upgrade instead of the coin one.
        if (!buy) GameManager::SetCoin(0);
        Show(w);
        Tap(Button(c.button));
        ASSERT_EQ(ads->pending.size(), 1u);
        engine.Destroy(panel->node());  // the garage is left while the ad runs
        Frames(1);
        // The answer arrives with no panel left, so the grant has to be carried out without
        // touching its nodes.
        ASSERT_TRUE(ads->Answer(true));
        Frames(1);
        auto saved = Reopened();
        // One ad moves the kind's counter from 0 to 1, short of the 3 that weapon 1002 needs; the
        // upgrade ad takes 1004 from level 1 to 2.
        EXPECT_EQ(saved->GetInt(buy ? "weaponWatchAdsTimes" : "weapon1004level", -1), buy ? 1 : 2);
        // The next case needs a live panel, and the pointer still refers to the destroyed one.
        panel = ShopWeaponItemAttributePanel::Create(canvas);
        ASSERT_NE(panel, nullptr);
    }
}

TEST_F(ItemPanelTest, SeveralChangesInOneFrameRedrawOnceAndTheSameItemKeepsOneHandler) {
    SetLevelsFinished(5);
    ShopDataWeapon* w = Owned("1002", 1);
    Frames(2);
    EXPECT_EQ(panel->redrawCount(), 0) << "nothing is drawn before an item is shown";
    panel->SetShopData(Weapon("1001"));
    panel->SetShopData(w);
    panel->SetShopData(w);
    // The fourth change within the frame. It is made on the item itself, so the panel learns of it
    // only through its handler there.
    w->Upgrade("shop");
    Frames(1);
    EXPECT_EQ(panel->redrawCount(), 1);
    EXPECT_EQ(upgraded.size(), 1u) << "one handler on the item shown twice";
    // Idle frames must not draw: the count stays at 1 until something changes.
    Frames(3);
    EXPECT_EQ(panel->redrawCount(), 1);
    w->Upgrade("shop");
    Frames(1);
    EXPECT_EQ(upgraded.size(), 2u);
    EXPECT_EQ(panel->redrawCount(), 2);
    // The item browsed away from no longer reaches the panel.
    panel->SetShopData(Weapon("1003"));
    Frames(1);
    w->Upgrade("shop");
    EXPECT_EQ(upgraded.size(), 2u);
}

TEST_F(ItemPanelTest, TheBannerTintsOnTheGameClockAndKeepsItsWidthForTheSameQualityName) {
    SetLevelsFinished(30);
    engine::Image* title = panel->cctitle_Image.get();
    auto* rect = title->node()->GetComponent<engine::RectTransform>();
    Show(Weapon("1003"));  // quality 1002
    Seconds(0.5);
    // Measured once the banner has settled, as the reference for coming back to this quality
    // later.
    const float width = rect->sizeDelta().x;
    const QualityTemplate* q = Weapon("1004")->quality;  // the same quality, another item
    ASSERT_EQ(q, Weapon("1003")->quality);
    const QualityTemplate* other = Weapon("1006")->quality;
    ASSERT_NE(other, q);

    // At scale 0 the new item is set but the tint cannot advance, so the old quality's red is
    // still expected half a second later.
    engine.time().SetTimeScale(0.f);
    Show(Weapon("1006"));
    Seconds(0.5);
    EXPECT_NEAR(title->color().r, q->R / 255.f, 1e-3) << "a paused game clock holds the tint";
    engine.time().SetTimeScale(1.f);
    Seconds(0.5);
    EXPECT_NEAR(title->color().r, other->R / 255.f, 1e-3);
    EXPECT_NEAR(title->color().b, other->B / 255.f, 1e-3);
    const float otherWidth = rect->sizeDelta().x;

    // Returning to the first quality must restore its first width; a width built up from the
    // previous one would drift here.
    Show(Weapon("1003"));
    Seconds(0.5);
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, width);
    EXPECT_NE(otherWidth, width) << "the names differ in length";
    Show(Weapon("1004"));
    // Read one frame after the switch, when a pop that had started would still show as a scale
    // other than 1.
    EXPECT_FLOAT_EQ(panel->ccquality_Text->node()->transform().localScale().y, 1.f)
        << "the same quality name does not pop again";
    Seconds(0.5);
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, width);
}

TEST_F(ItemPanelTest, FingerHintsPointAtPlayAndAtAnAffordableGemPurchaseUntilTheFirstBuy) {
    GameManager::SetGuideFirstUse(true);
    GameManager::SetGuideFirstBuy(true);
    // The hints are set up when a panel is created, so the one made before the guide flags were
    // set is replaced.
    engine.Destroy(panel->node());
    Frames(1);
    panel = ShopWeaponItemAttributePanel::Create(canvas);
    ASSERT_NE(panel, nullptr);
    panel->onClickPlay.Subscribe([this] { ++played; });
    ASSERT_NE(panel->gemBuyFingerHint(), nullptr);
    EXPECT_NE(ZPUtils::FindSceneNodeByNameInAllChildren(Button("Play"), "finger"), nullptr);
    SetLevelsFinished(5);

    GameManager::SetGem(99);
    Show(Weapon("1002"));
    EXPECT_FALSE(panel->gemBuyFingerHint()->activeSelf()) << "99 gems do not cover 100";
    // A changed balance alone causes no redraw, so the hint stays off until the item is shown
    // again.
    GameManager::SetGem(100);
    Frames(1);
    EXPECT_FALSE(panel->gemBuyFingerHint()->activeSelf()) << "decided at a redraw only";
    Show(Weapon("1002"));
    EXPECT_TRUE(panel->gemBuyFingerHint()->activeSelf());

    // The first purchase removes the hint and clears its flag. It also makes the weapon owned,
    // which brings up the Play button tapped next.
    Tap(Button("GemBuy"));
    Frames(1);
    EXPECT_EQ(panel->gemBuyFingerHint(), nullptr);
    EXPECT_FALSE(GameManager::guideFirstBuy());
    Tap(Button("Play"));
    EXPECT_EQ(played, 1);
    EXPECT_FALSE(GameManager::guideFirstUse());
}

TEST_F(ItemPanelTest, TheMotorPanelReadsTopSpeedAndTagsItsAdButtonsWithTheVehiclePlacements) {
    // Leaves the motor panel alone on the canvas; the weapon panel's pointer must not be used from
    // here on.
    engine.Destroy(panel->node());
    Frames(1);
    auto* motor = ShopMotorItemAttributePanel::Create(canvas);
    ASSERT_NE(motor, nullptr);
    SetLevelsFinished(5);
    motor->SetShopData(Motor("1002"));
    Frames(1);
    EXPECT_EQ(motor->ccattrName_Text->text(), "Top speed");
    EXPECT_EQ(motor->ccattrValue_Text->text(), std::to_string(Motor("1002")->attribute->refValue));
    EXPECT_EQ(motor->ccAdsBuy_CustomButton->adTrack, eAdsTag::reward_shop_motor);
    EXPECT_EQ(motor->ccAdsUpgrade_CustomButton->adTrack, eAdsTag::reward_shop_motor_upgrade);
    // The text is read from the label itself, so this check does not depend on whether the event
    // node is visible.
    EXPECT_EQ(motor->ccactivityDescription_Text->text(), "Win it in events");
    GameManager::SetGem(150);
    Tap(motor->ccGemBuy_CustomButton->node());
    EXPECT_TRUE(Motor("1002")->getted);
    EXPECT_EQ(shop->selectedMotorcycle(), Motor("1002"));
    EXPECT_EQ(Reopened()->GetString("selected_motorcycle_key"), "1002");
}

}  // namespace
