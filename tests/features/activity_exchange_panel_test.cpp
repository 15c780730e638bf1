// The flag exchange on the race scene's popup layer, tapped through the UI input: each offer's button
// by the balance around its price and live as the balance moves, the packs and a weapon paid and
// spent once, the weapon owned, selected and marked, balances read back from the reopened store, and
// nothing of the panel reached once it is gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/tables/activity_exchange_template.h"
#include "engine/core/engine.h"
#include "engine/services/key_value_store.h"
#include "features/activity_exchange_panel.h"
#include "features/event_panel_fixture.h"

using namespace eventtest;

namespace {

// Opens the panel on the popup layer and counts its two callbacks. The counters are not reset
// between openings, so a test that opens the panel several times checks the total.
class ExchangeTest : public EventPanelTest {
protected:
    int weaponChanged = 0;
    int closed = 0;

    // Lets 30 frames pass before looking the panel up, and returns null if it is not there, so
    // callers assert on the result first.
    ActivityExchangePanel* Open() {
        ActivityExchangePanel::Create(
            PopupLayer(), [this] { ++closed; }, [this] { ++weaponChanged; });
        Frames(30);
        return Opened<ActivityExchangePanel>();
    }
    // A reference into the loaded tables, which go away when the store is reopened. Tests copy the
    // numbers and keys they need before calling ReopenStore.
    const ActivityExchangeTemplate& Row() const { return *GameManager::config->activityExchange; }
    // Both weapon buttons have the same name, so the search starts from the weapon's own node. Any
    // offer other than the three named here falls through to the gem button, even a misspelt one.
    engine::Node* Button(ActivityExchangePanel* p, const char* offer) const {
        const std::string o = offer;
        if (o == "weapon1") return Named(Named(p->node(), "weaponNode1"), "weaponExchange");
        if (o == "weapon2") return Named(Named(p->node(), "weaponNode2"), "weaponExchange");
        return Named(p->node(), o == "coin" ? "coinExchange" : "gemExchange");
    }
    // The four buttons' looks: "weapon1 weapon2 coin gem".
    std::string Looks(ActivityExchangePanel* p) const {
        // One string for all four buttons, so a single comparison shows which of them is wrong.
        std::string out;
        for (const char* offer : {"weapon1", "weapon2", "coin", "gem"})
            out += (out.empty() ? "" : " | ") + Look(Button(p, offer));
        return out;
    }
    // `at` throws for a key the shop does not know, instead of adding an empty entry as [] would.
    ShopDataWeapon* Weapon(const WeaponTemplate* row) const {
        return ShopManager::Instance()->weaponDic.at(row->key);
    }
};

TEST_F(ExchangeTest, EachOfferIsOnAndWhiteFromItsPriceAndOffAndBlackOneFlagBelowItLive) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    const ActivityExchangeTemplate& row = Row();
    // An owned weapon shows a mark in place of its button, so the looks below make sense only
    // while both are unowned.
    ASSERT_FALSE(Weapon(row.weapon)->getted);
    ASSERT_FALSE(Weapon(row.weapon02)->getted);
    GameManager::SetFlag(0);
    ActivityExchangePanel* panel = Open();
    ASSERT_NE(panel, nullptr) << Errors();
    EXPECT_EQ(Looks(panel), "off black | off black | off black | off black");
    EXPECT_EQ(TextOf(Named(panel->node(), "weaponNode2"), "weaponFlagPrice"),
              GameManager::KM(row.weaponPrice02));
    EXPECT_EQ(TextOf(panel->node(), "coinCount"), GameManager::KM(row.coinReward));
    EXPECT_EQ(TextOf(panel->node(), "gemFlagPrice"), GameManager::KM(row.gemPrice));
    struct Case {
        const char* offer;
        int price;
    };
    const Case cases[] = {
        {"weapon1", row.weaponPrice},
        {"weapon2", row.weaponPrice02},
        {"coin", row.coinPrice},
        {"gem", row.gemPrice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        // The panel stays open and no frame runs between setting the balance and looking, so the
        // button must be redrawn within SetFlag itself. The price is enough and one flag less is
        // not, which pins the comparison to "at least".
        GameManager::SetFlag(c.price);
        EXPECT_EQ(Look(Button(panel, c.offer)), "on white");
        GameManager::SetFlag(c.price - 1);
        EXPECT_EQ(Look(Button(panel, c.offer)), "off black");
    }
    panel->Close();
    Frames(2);
    EXPECT_EQ(closed, 1);

    // Opened on a balance that is exactly the first weapon's price.
    GameManager::SetFlag(row.weaponPrice);
    panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Look(Button(panel, "weapon1")), "on white");
    // Relies on the table pricing the second weapon above the first.
    EXPECT_EQ(Look(Button(panel, "weapon2")), "off black");
}

TEST_F(ExchangeTest, TheCoinPackAtItsPriceEmptiesTheBalanceAndBlackensEveryOfferInTheSameStep) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    const ActivityExchangeTemplate& row = Row();
    // Exactly the price, so the purchase leaves 0 and the three other offers must go off along
    // with the coin pack.
    GameManager::SetFlag(row.coinPrice);
    const int coins = GameManager::coin();
    ActivityExchangePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(Look(Button(panel, "coin")), "on white");
    // Subscribed after the panel: sees the buttons as the panel's own refresh has just left them.
    std::vector<std::string> seen;
    // The handler refers to locals of this test, so it is removed by its owner right after the
    // tap; left in place, it would run on dead variables at a later change.
    GameManager::onFlagChanged.Subscribe([&](int) { seen.push_back(Looks(panel)); }, this);
    testsupport::TapNode(*engine, Button(panel, "coin"));
    GameManager::onFlagChanged.UnsubscribeOwner(this);
    // One tap may announce one change of the balance, not several partial ones.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "off black | off black | off black | off black");
    EXPECT_EQ(GameManager::flag(), 0);
    EXPECT_EQ(GameManager::coin() - coins, row.coinReward);
    // Off now: a second tap changes nothing.
    testsupport::TapNode(*engine, Button(panel, "coin"));
    // Read after both taps, so a second purchase would show up as a second event.
    const auto costs = bridge->Events("gt_cost_coins");
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_EQ(costs[0]->Param("method"), "activity-coin");
    EXPECT_EQ(costs[0]->Param("coin_type"), "flag");
    const auto gets = bridge->Events("gt_get_coins");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0]->Param("method"), "activity-coin");
    // Worked out before the store is reopened, because `row` is not valid after that.
    const int paid = coins + row.coinReward;
    auto store = ReopenStore();  // the tables go with the run
    // The default of -1 tells a balance saved as 0 from one that was never written.
    EXPECT_EQ(store->GetInt("flag", -1), 0);
    EXPECT_EQ(store->GetInt("coin", -1), paid);
}

TEST_F(ExchangeTest, AnExchangedWeaponIsOwnedSelectedMarkedAndToldOnce) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    const ActivityExchangeTemplate& row = Row();
    // Three flags over the price leave a remainder that is not zero, so taking the price can be
    // told from emptying the balance.
    const int flags = row.weaponPrice + 3;
    GameManager::SetFlag(flags);
    ActivityExchangePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    engine::Node* offer = Named(panel->node(), "weaponNode1");
    EXPECT_FALSE(Visible(offer, "weaponGetted"));
    // The weapon is owned and selected already when the spend's refresh runs.
    std::vector<bool> ownedAtSpend;
    GameManager::onFlagChanged.Subscribe(
        [&](int) {
            ownedAtSpend.push_back(Weapon(row.weapon)->getted &&
                                   ShopManager::Instance()->selectedWeapon() == Weapon(row.weapon));
        },
        this);
    testsupport::TapNamed(*engine, offer, "weaponExchange");
    GameManager::onFlagChanged.UnsubscribeOwner(this);
    // Compares the whole list, which must hold a single true: the spend was announced once, and by
    // then the weapon was already owned and selected.
    EXPECT_EQ(ownedAtSpend, std::vector<bool>{true});
    EXPECT_EQ(weaponChanged, 1);
    EXPECT_TRUE(Visible(offer, "weaponGetted"));
    EXPECT_FALSE(Visible(offer, "weaponExchange"));
    EXPECT_EQ(GameManager::flag(), flags - row.weaponPrice);
    const auto costs = bridge->Events("gt_cost_coins");
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_EQ(costs[0]->Param("method"), "activity-weapon");
    EXPECT_EQ(costs[0]->Param("coin_num"), std::to_string(row.weaponPrice));
    const auto equ = bridge->Events("gt_get_equ");
    ASSERT_EQ(equ.size(), 1u);
    EXPECT_EQ(equ[0]->Param("method"), "activity");
    EXPECT_EQ(Opened<ActivityExchangePanel>(), panel) << "the panel stays for more exchanges";
    // Copies of the key and the remainder, taken while the tables are still loaded.
    const std::string key = row.weapon->key;
    const int left = flags - row.weaponPrice;
    auto store = ReopenStore();  // the tables go with the run
    EXPECT_EQ(store->GetString("selected_weapon_key"), key);
    EXPECT_EQ(store->GetInt("weapon" + key, 0), 1);
    EXPECT_EQ(store->GetInt("flag", -1), left);
}

// A kill in the middle of an exchange leaves it whole or undone: never flags spent for nothing, nor a
// weapon for free. Another reader of the store file sees nothing of it while its spend is told, and all
// of it once the tap returns.
TEST_F(ExchangeTest, EachExchangeReachesTheDiskInOneSave) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    const ActivityExchangeTemplate& row = Row();
    const std::string weaponKey = row.weapon->key;
    ASSERT_FALSE(Weapon(row.weapon)->getted);
    // Pays for exactly one of each offer, so the balance must be 0 after the loop and an extra or
    // missing charge shows there.
    GameManager::SetFlag(row.weaponPrice + row.coinPrice + row.gemPrice);
    GameManager::SetCoin(100);
    GameManager::SetGem(100);
    const std::filesystem::path file = engine::KeyValueStore::Of(*engine)->file();
    // Opens the file anew on each call, so it reports what was written and not what the game holds
    // in memory.
    auto onDisk = [&] {
        engine::KeyValueStore r(file);
        return "flag=" + std::to_string(r.GetInt("flag", -1)) +
               " coin=" + std::to_string(r.GetInt("coin", -1)) +
               " gem=" + std::to_string(r.GetInt("gem", -1)) +
               " weapon=" + std::to_string(r.GetInt("weapon" + weaponKey, 0)) +
               " selected=" + (r.GetString("selected_weapon_key") == weaponKey ? "it" : "other");
    };
    // Builds the same text from the live state, so memory and disk can be compared as whole
    // strings.
    auto live = [&] {
        ShopDataWeapon* w = Weapon(row.weapon);
        return "flag=" + std::to_string(GameManager::flag()) +
               " coin=" + std::to_string(GameManager::coin()) + " gem=" + std::to_string(GameManager::gem()) +
               " weapon=" + (w->getted ? "1" : "0") +
               " selected=" + (ShopManager::Instance()->selectedWeapon() == w ? "it" : "other");
    };
    ActivityExchangePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    for (const char* offer : {"weapon1", "coin", "gem"}) {
        SCOPED_TRACE(offer);
        const std::string before = onDisk();
        // The starting point has to be fully saved. Otherwise a later difference could come from
        // the setup and not from the exchange.
        ASSERT_EQ(before, live());
        // Stays as it is if the tap spends nothing, and then the comparison with `before` fails.
        std::string duringSpend = "(no spend)";
        GameManager::onFlagChanged.Subscribe([&](int) { duringSpend = onDisk(); }, this);
        testsupport::TapNode(*engine, Button(panel, offer));
        GameManager::onFlagChanged.UnsubscribeOwner(this);
        // The handler ran in the middle of the tap, with the flags already changed in memory, and
        // the file must still hold the whole old state.
        EXPECT_EQ(duringSpend, before);
        // Without this, a tap that changed nothing would satisfy the comparison of disk and memory
        // below.
        EXPECT_NE(live(), before) << "nothing exchanged";
        EXPECT_EQ(onDisk(), live());
    }
    EXPECT_EQ(GameManager::flag(), 0);
}

TEST_F(ExchangeTest, AnOwnedWeaponShowsTheMarkAtAnyBalance) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    const ActivityExchangeTemplate& row = Row();
    // Granted directly and not through the panel, which is why the panel's weapon callback must
    // stay at zero to the end.
    Weapon(row.weapon02)->Get("gem");
    for (int flags : {0, row.weaponPrice02, 1000}) {
        SCOPED_TRACE(flags);
        GameManager::SetFlag(flags);
        ActivityExchangePanel* panel = Open();
        ASSERT_NE(panel, nullptr);
        engine::Node* offer = Named(panel->node(), "weaponNode2");
        EXPECT_TRUE(Visible(offer, "weaponGetted"));
        EXPECT_FALSE(Visible(offer, "weaponExchange"));
        // A change while the panel is open redraws the offers, and that refresh must not bring the
        // button back.
        GameManager::SetFlag(flags + 50);
        EXPECT_TRUE(Visible(offer, "weaponGetted"));
        EXPECT_FALSE(Visible(offer, "weaponExchange"));
        // Called directly because the hidden button cannot be tapped. The handler has to refuse by
        // itself, even where the balance covers the price.
        panel->OnClickExchangeWeapon2();
        EXPECT_EQ(GameManager::flag(), flags + 50) << "an owned weapon is not sold again";
        panel->Close();
        Frames(2);
    }
    EXPECT_EQ(weaponChanged, 0);
}

TEST_F(ExchangeTest, AFlagChangeAfterThePanelIsGoneReachesNothing) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    // Others may be subscribed already, so the panel's own subscription is measured as a
    // difference: one more while open, back to this number once closed.
    const size_t before = GameManager::onFlagChanged.size();
    ActivityExchangePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(GameManager::onFlagChanged.size(), before + 1);
    testsupport::TapNamed(*engine, panel->node(), "close");
    Frames(2);
    EXPECT_EQ(Opened<ActivityExchangePanel>(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(GameManager::onFlagChanged.size(), before);
    // Both calls announce a change, so a handler left behind by the panel would run here on a node
    // that is gone.
    GameManager::SetFlag(99);
    GameManager::ReduceFlag(1, "test");
    EXPECT_EQ(GameManager::flag(), 98);
}

TEST_F(ExchangeTest, TwoExchangesAtABalanceForOneSpendOnce) {
    ASSERT_NE(Reach("en_gp"), nullptr);
    const ActivityExchangeTemplate& row = Row();
    struct Case {
        const char* offer;
        int price;
        std::function<void(ActivityExchangePanel*)> exchange;
        int coins, gems;
    };
    const Case cases[] = {
        {"coin", row.coinPrice, [](ActivityExchangePanel* p) { p->OnClickExchangeCoin(); }, row.coinReward,
         0},
        {"gem", row.gemPrice, [](ActivityExchangePanel* p) { p->OnClickExchangeGem(); }, 0, row.gemReward},
        // Twice the price: the second finds the weapon owned.
        {"weapon1", row.weaponPrice, [](ActivityExchangePanel* p) { p->OnClickExchangeWeapon(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        // For the packs, one flag short of two purchases: at a price of 10 the balance is 19, the
        // first leaves 9, and the second must be refused. For the weapon the balance covers two,
        // so only its being owned can stop the second.
        const int flags = std::string(c.offer) == "weapon1" ? 2 * c.price : 2 * c.price - 1;
        GameManager::SetFlag(flags);
        // Taken anew for each case, since the coins and gems won in one case carry over to the
        // next.
        const int coins = GameManager::coin(), gems = GameManager::gem();
        ActivityExchangePanel* panel = Open();
        ASSERT_NE(panel, nullptr);
        // Both reach the handler before anything is redrawn.
        c.exchange(panel);
        c.exchange(panel);
        EXPECT_EQ(GameManager::flag(), flags - c.price);
        EXPECT_EQ(GameManager::coin() - coins, c.coins);
        EXPECT_EQ(GameManager::gem() - gems, c.gems);
        panel->Close();
        Frames(2);
    }
    // Counted over all three cases: the packs do not report a weapon, and the refused second
    // exchange does not report one either.
    EXPECT_EQ(weaponChanged, 1);
}

TEST_F(ExchangeTest, WithNowhereToOpenItClosesAtOnceAndSaysSo) {
    engine::LogCapture capture;
    int closedHere = 0;
    // Even when it cannot open, Create calls the close callback once before it returns null, so a
    // caller waiting for the panel to close is not left hanging. The weapon callback fails the
    // test if it is ever run.
    EXPECT_EQ(ActivityExchangePanel::Create(
                  nullptr, [&] { ++closedHere; }, [] { FAIL() << "no weapon"; }),
              nullptr);
    EXPECT_EQ(closedHere, 1);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "ActivityExchangePanel: no parent to open under"));
}

}  // namespace
