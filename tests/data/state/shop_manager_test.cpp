// The shop: items in garage order, the selection and its fallback, and the offers (purchasable,
// recommended, lent for a trial) with event-only items kept out of every one of them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/state/manager_fixture.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/main_template.h"
#include "engine/core/log.h"

using namespace statetest;

namespace {

class ShopManagerTest : public ManagerTest {
protected:
    ShopManager* shop() { return ShopManager::Instance(); }
    ShopDataMotorcycle* Motor(const std::string& key) { return shop()->motorcycleDic.at(key); }
    ShopDataWeapon* Weapon(const std::string& key) { return shop()->weaponDic.at(key); }
    // A null item becomes "none", so a missing offer can be compared as text and shows up readably
    // in a failure.
    static std::string KeyOf(const ShopData* item) { return item ? item->key : "none"; }
    // The first letter of the key picks the prefix: "m2" is stored as "motorm2", "w2" as
    // "weaponw2". Call it before Init() or Relaunch(), since the items read their flags while they
    // are built.
    void Own(const std::vector<std::string>& keys) {
        for (const std::string& key : keys)
            kv->SetInt((key[0] == 'm' ? "motor" : "weapon") + key, 1);
    }
};

TEST_F(ShopManagerTest, ItemsFollowTheConfiguredListsInOrder) {
    Init();
    std::vector<std::string> keys;
    for (ShopDataMotorcycle* m : shop()->motorcycles) {
        EXPECT_EQ(shop()->motorcycles[static_cast<size_t>(m->index)], m);
        EXPECT_EQ(shop()->motorcycleDic.at(m->key), m);
        // Vehicle keys go in first and weapon keys after them, so one comparison below checks the
        // order of both lists.
        keys.push_back(m->key);
    }
    for (ShopDataWeapon* w : shop()->weapons) {
        EXPECT_EQ(shop()->weapons[static_cast<size_t>(w->index)], w);
        keys.push_back(w->key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5", "w1", "w2", "w3", "w4"}));
    EXPECT_EQ(shop()->weaponDic.count("wt"), 0u) << "a trial weapon outside the shop list is no item";
}

TEST_F(ShopManagerTest, SelectionFallsBackToTheFirstItemAndStoresIt) {
    struct Case {
        const char* what;
        const char* storedMotor;  // null: nothing stored
        std::vector<std::string> owned;
        const char* selected;
    } cases[] = {
        {"nothing stored", nullptr, {}, "m1"}, {"an owned item", "m2", {"m2"}, "m2"},
        {"an item not owned", "m3", {}, "m1"}, {"a key of no item", "zz", {"m2"}, "m1"},
        {"an empty key", "", {}, "m1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv->DeleteAll();
        // A null pointer stores nothing, while "" stores an empty key. Both select m1, and neither
        // counts as a lost selection.
        if (c.storedMotor) kv->SetString("selected_motorcycle_key", c.storedMotor);
        Own(c.owned);
        // A capture of its own for each case, opened before the relaunch, so that a warning from
        // an earlier case cannot satisfy this one. It hides the fixture's log inside the loop.
        engine::LogCapture log;
        Relaunch();
        EXPECT_EQ(KeyOf(shop()->selectedMotorcycle()), c.selected);
        // A selection that is lost is said, with what it was.
        const bool lost = c.storedMotor && *c.storedMotor && std::string(c.storedMotor) != c.selected;
        // The warning has to name the stored key: "m3" and "zz" are reported because m1 replaces
        // them, while a kept "m2" is not.
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, std::string("selected_motorcycle_key '") +
                                                              (c.storedMotor ? c.storedMotor : "") + "'"),
                  lost);
        // The fallback is written back, so the next start finds a key that is valid.
        EXPECT_EQ(kv->GetString("selected_motorcycle_key"), c.selected);
        EXPECT_EQ(KeyOf(shop()->selectedWeapon()), "w1");
        EXPECT_EQ(kv->GetString("selected_weapon_key"), "w1");
    }
}

TEST_F(ShopManagerTest, SelectingStoresTheKeyForTheNextRun) {
    Init();
    shop()->SetSelectedWeapon(Weapon("w2"));  // not owned: the caller's business
    // Selecting null is refused with an error and the current vehicle stays selected.
    shop()->SetSelectedMotorcycle(nullptr);
    EXPECT_EQ(KeyOf(shop()->selectedMotorcycle()), "m1");
    EXPECT_EQ(kv->GetString("selected_weapon_key"), "w2");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "selecting no vehicle"));
    // Ownership must come before the relaunch: a stored selection that is not owned would fall
    // back to w1.
    Weapon("w2")->Get("gem");
    Relaunch();
    EXPECT_EQ(KeyOf(shop()->selectedWeapon()), "w2");
}

// The rule walks the list and takes the first item that passes every check. With m2 and m3 owned,
// m5 is next, but it unlocks at level 10: nine games played give "none" and ten give m5. One gem
// short, 99 for a price of 100, also gives "none".
TEST_F(ShopManagerTest, PurchasableIsTheFirstAffordableUnlockedItemForSale) {
    struct Case {
        const char* what;
        std::vector<std::string> owned;
        int gems;
        int playTimes;
        const char* motor;
        const char* weapon;
    } cases[] = {
        {"99 gems for a 100-gem item", {"m3"}, 99, 0, "none", "none"},
        {"100 gems", {"m3"}, 100, 0, "m2", "w2"},
        {"the first in list order", {}, 1000, 0, "m2", "w2"},
        {"owned items are skipped", {"m2", "w2"}, 1000, 0, "m3", "none"},
        {"locked items wait for their level", {"m2", "m3", "w2"}, 1000, 9, "none", "none"},
        {"unlocked at its level", {"m2", "m3", "w2"}, 1000, 10, "m5", "none"},
    };
    // m4 (50 gems) and w3 (40 gems) are for events only; w4 is not sold for gems at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv->DeleteAll();
        // Flags, gems and games played all go into the store before the relaunch, so the shop
        // starts from them as it would on a real launch.
        Own(c.owned);
        kv->SetInt("gem", c.gems);
        kv->SetInt("gamePlayTimes", c.playTimes);
        Relaunch();
        EXPECT_EQ(KeyOf(shop()->purchasableMotorcycle()), c.motor);
        EXPECT_EQ(KeyOf(shop()->purchasableWeapon()), c.weapon);
    }
}

TEST_F(ShopManagerTest, RecommendAndTrialLookPastTheSelectedItem) {
    kv->SetInt("gamePlayTimes", 10);
    Own({"m5", "w4"});
    Init();
    // With the last item selected nothing comes after it, but a configured trial weapon still does.
    shop()->SetSelectedMotorcycle(Motor("m5"));
    shop()->SetSelectedWeapon(Weapon("w4"));
    EXPECT_EQ(KeyOf(shop()->recommendMotor()), "none");
    EXPECT_EQ(KeyOf(shop()->trialMotor()), "none");
    EXPECT_EQ(KeyOf(shop()->recommendWeapon()), "none");
    struct Case {
        int index;
        const char* trial;
    } cases[] = {{0, "w2"}, {1, "none"}, {2, "w3"}, {3, "none"}, {-1, "none"}};
    // With w4 selected, nothing follows in the list, so the random rule has no answer and only the
    // configured entry can give one. Index 0 lends w2 and index 2 lends w3, even though w3 is
    // otherwise for events; the other indices end in "none".
    for (const Case& c : cases) {
        SCOPED_TRACE("trial index " + std::to_string(c.index));
        shop()->SetTrialWeaponIndex(c.index);
        EXPECT_EQ(KeyOf(shop()->trialWeapon()), c.trial);
    }

    // From the first item: the next one not owned.
    shop()->SetSelectedMotorcycle(Motor("m3"));
    EXPECT_EQ(KeyOf(shop()->recommendMotor()), "none") << "m4 is for events only, m5 owned";
    Relaunch();
    shop()->SetSelectedMotorcycle(Motor("m1"));
    EXPECT_EQ(KeyOf(shop()->recommendMotor()), "m2");
    Motor("m2")->Get("gem");
    // Once m2 is owned the answer moves on to m3 without a relaunch, so the recommendation follows
    // ownership as it changes.
    EXPECT_EQ(KeyOf(shop()->recommendMotor()), "m3");
}

TEST_F(ShopManagerTest, TrialsAreDrawnFromTheInjectedSourceAmongOfferableItems) {
    Init();
    // After m1: m2 and m3; m4 is for events only and m5 locked.
    auto draws = [&] {
        std::vector<std::string> out;
        // Forty draws between two candidates make it practically certain that both turn up, and
        // the fixed seed makes the outcome the same on every run.
        for (int i = 0; i < 40; ++i)
            out.push_back(KeyOf(shop()->trialMotor()));
        return out;
    };
    random.Seed(77);
    const std::vector<std::string> first = draws();
    // The set drops repeats, so this fails if m2 or m3 is never drawn and also if some other
    // vehicle ever is.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()), (std::set<std::string>{"m2", "m3"}));
    // Seeding again restarts the sequence. The second run can match only if the picks depend on
    // nothing but this source and the shop's state.
    random.Seed(77);
    EXPECT_EQ(draws(), first) << "the same seed, the same picks";
}

TEST_F(ShopManagerTest, ConfiguredTrialWeaponFallsToTheRandomRule) {
    Own({"w2"});
    Init();
    // After w1 only w4 is offerable (w2 owned, w3 for events), so the random rule can only answer w4.
    EXPECT_EQ(KeyOf(shop()->trialWeapon()), "w4") << "index 0: w2 is owned";
    // Asking for a trial weapon leaves the index alone and stores nothing; only
    // SetTrialWeaponIndex writes the key.
    EXPECT_EQ(shop()->trialWeaponIndex(), 0) << "the manager does not advance the index";
    EXPECT_FALSE(kv->HasKey("__trialWeaponIndex__"));

    shop()->SetTrialWeaponIndex(1);
    // Cleared so that the error found below must come from this one call.
    log.Clear();
    EXPECT_EQ(KeyOf(shop()->trialWeapon()), "w4") << "wt is not in the shop";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'wt') is not in Shop_WeaponList"));
    EXPECT_EQ(kv->GetInt("__trialWeaponIndex__"), 1);
}

TEST_F(ShopManagerTest, EventOnlyItemsAreNeverOffered) {
    // Gems, games played and watched ads are all far beyond what m4 asks for (50 gems, 2 ads), and
    // the other vehicles are owned. Only the event rule is left to keep it out.
    kv->SetInt("gem", 10000);
    kv->SetInt("gamePlayTimes", 50);
    kv->SetInt("motorWatchAdsTimes", 99);
    Own({"m2", "m3", "m5"});
    Init();
    ShopDataMotorcycle* m4 = Motor("m4");
    Motor("m1")->WatchAds();
    EXPECT_FALSE(m4->getted);
    EXPECT_EQ(KeyOf(shop()->purchasableMotorcycle()), "none");
    EXPECT_EQ(KeyOf(shop()->recommendMotor()), "none");
    EXPECT_EQ(KeyOf(shop()->trialMotor()), "none");
    // The rule limits offers, not grants: a direct Get still hands the vehicle over.
    m4->Get("activity");
    EXPECT_TRUE(m4->getted);
}

TEST_F(ShopManagerTest, EmptyListsLeaveNoSelection) {
    // This replaces the main row before Init() reads it. The unknown "nope" and the second "m1"
    // are dropped, leaving one vehicle, and with no weapon list given the weapon queries must
    // answer null.
    Put("MainTemplate", Named<MainTemplate>("1001", {{"constant", "c1"}, {"Shop_Motorcycle", "m1,nope,m1"}}));
    Init();
    EXPECT_EQ(shop()->motorcycles.size(), 1u);
    EXPECT_EQ(KeyOf(shop()->selectedMotorcycle()), "m1");
    EXPECT_EQ(shop()->selectedWeapon(), nullptr);
    EXPECT_EQ(shop()->trialWeapon(), nullptr);
    EXPECT_EQ(shop()->recommendWeapon(), nullptr);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Shop_WeaponList of the active configuration holds no item"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "lists 'm1' twice"));
}

}  // namespace
