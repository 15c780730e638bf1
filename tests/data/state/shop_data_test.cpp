// The player's items: who owns what at start, the stored level read into range, level-ups up to the
// top and the name that follows them, watched ads shared by every item of a kind, and events whose
// handlers come and go while they are raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/state/manager_fixture.h"
#include "data/state/shop_manager.h"
#include "data/tables/quality_template.h"
#include "engine/ui/text_layout.h"

using namespace statetest;

namespace {

class ShopDataTest : public ManagerTest {
protected:
    // The at() call throws on a key that no vehicle has, so a mistyped key fails the test at once.
    // Look the item up again after Relaunch() instead of keeping the pointer, as the tests below
    // do.
    ShopDataMotorcycle* Motor(const std::string& key) {
        return ShopManager::Instance()->motorcycleDic.at(key);
    }
    ShopDataWeapon* Weapon(const std::string& key) { return ShopManager::Instance()->weaponDic.at(key); }
};

// Only a stored 1 counts as owned for an item that has a price, so m3 with a stored 2 stays
// locked. Two things override the flag: the android_pure channel owns m2 despite its stored 0, and
// m1, which has no price, is owned whatever the store says.
TEST_F(ShopDataTest, OwnershipByChannelPriceAndStoredFlag) {
    struct Case {
        const char* what;
        const char* channel;
        const char* key;
        int stored;  // -1: nothing stored
        bool owned;
    } cases[] = {
        {"every item on android_pure", "android_pure", "m2", 0, true},
        {"a stored 0 elsewhere", "android_googleplay", "m2", 0, false},
        {"a stored 1", "none", "m2", 1, true},
        {"nothing stored", "none", "m3", -1, false},
        {"a stored 2 is no 1", "none", "m3", 2, false},
        {"an item sold neither for gems nor ads", "none", "m1", -1, true},
        {"a free item whatever is stored", "none", "m1", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store outlives a relaunch, so it is wiped first; otherwise the flag of one case
        // would decide the next.
        kv->DeleteAll();
        // A negative value leaves the key absent, which keeps "nothing stored" apart from a stored
        // 0.
        if (c.stored >= 0) kv->SetInt(std::string("motor") + c.key, c.stored);
        // The channel has to be in place before Relaunch(), because ownership is settled while the
        // items are built.
        bridge.channelName = c.channel;
        Relaunch();
        EXPECT_EQ(Motor(c.key)->getted, c.owned);
        EXPECT_EQ(kv->HasKey(std::string("motor") + c.key), c.stored >= 0) << "construction writes no flag";
    }
}

TEST_F(ShopDataTest, ConstructionCopiesTheRowAndItsPlace) {
    Init();
    ShopDataWeapon* w4 = Weapon("w4");
    EXPECT_EQ(w4->id, "weaponw4");
    EXPECT_EQ(w4->key, "w4");
    // The index counts from zero, so the fourth weapon in the list has index 3.
    EXPECT_EQ(w4->index, 3);
    EXPECT_EQ(w4->getGemPrice, 0);
    EXPECT_EQ(w4->getAdsTimes, 4);
    EXPECT_EQ(w4->maxLevel, 5);
    EXPECT_EQ(w4->type(), ShopData::ItemType::weapon);
    EXPECT_EQ(w4->template_->key, "w4");
    ASSERT_NE(w4->quality, nullptr);
    EXPECT_EQ(w4->quality->key, "q1");
    EXPECT_TRUE(Weapon("w3")->activityGet);
    EXPECT_EQ(Motor("m5")->unlockLevel, 10);
    EXPECT_EQ(Motor("m5")->id, "motorm5");
}

// The level is clamped to 1..5 on reading only: a stored 9 plays as level 5, takes attribute row
// "ma5" and costs 500, yet the store still says 9. A missing key gives level 1.
TEST_F(ShopDataTest, StoredLevelIsReadIntoRangeAndNotWrittenBack) {
    struct Case {
        int stored;
        int level;
    } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {3, 3}, {5, 5}, {9, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        kv->SetInt("motorm2level", c.stored);
        Relaunch();
        ShopDataMotorcycle* m2 = Motor("m2");
        EXPECT_EQ(m2->level, c.level);
        ASSERT_NE(m2->attribute, nullptr);
        EXPECT_EQ(m2->attribute->key, "ma" + std::to_string(c.level));
        EXPECT_EQ(m2->upgradeCoinCost(), 100 * c.level);
        EXPECT_EQ(kv->GetInt("motorm2level"), c.stored);
    }
    kv->DeleteKey("motorm2level");
    Relaunch();
    EXPECT_EQ(Motor("m2")->level, 1);
}

TEST_F(ShopDataTest, UpgradeReachesTheTopThenDoesNothing) {
    // One below the top, so the first Upgrade reaches level 5 and the second meets the limit.
    kv->SetInt("weaponw2level", 4);
    Init();
    ShopDataWeapon* w2 = Weapon("w2");
    std::vector<int> upgraded;
    // The handler notes the level it sees, so the expected {5} also proves that the level rises
    // before the event is raised.
    w2->onUpgraded.Subscribe([&](ShopData* item) { upgraded.push_back(item->level); });
    EXPECT_EQ(w2->name(), "Bat<size=32> (Lv.4)</size>");
    EXPECT_FALSE(w2->isMaxLevel());

    w2->Upgrade("shop");
    EXPECT_EQ(w2->level, 5);
    EXPECT_TRUE(w2->isMaxLevel());
    EXPECT_EQ(kv->GetInt("weaponw2level"), 5);
    // The attribute row must move along with the level; a stale pointer would still give the
    // values of level 4.
    EXPECT_EQ(w2->attribute->refValue, 50);
    EXPECT_EQ(upgraded, (std::vector<int>{5}));
    EXPECT_EQ(w2->name(), "Bat<size=32> (MAX)</size>");
    EXPECT_EQ(w2->name(), w2->nameMax());

    w2->Upgrade("homepage");
    EXPECT_EQ(w2->level, 5);
    EXPECT_EQ(kv->GetInt("weaponw2level"), 5);
    EXPECT_EQ(upgraded.size(), 1u) << "no event at the top";

    Relaunch();
    EXPECT_EQ(Weapon("w2")->level, 5);
}

TEST_F(ShopDataTest, NameIsRichTextTheEngineDrawsInTwoSizes) {
    Init();
    // The base size is 20 and the name carries its own <size=32> tag. The text therefore splits
    // where the tag opens, and the space before "(Lv.1)" belongs to the larger span.
    const std::vector<engine::TextSpan> spans =
        engine::ParseRichText(Motor("m2")->name(), 20, engine::Color::White(), false, true);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].text, "Hornet");
    EXPECT_EQ(spans[0].size, 20);
    EXPECT_EQ(spans[1].text, " (Lv.1)");
    EXPECT_EQ(spans[1].size, 32);
}

TEST_F(ShopDataTest, GetStoresOwnershipBeforeItsEvent) {
    Init();
    ShopDataMotorcycle* m3 = Motor("m3");
    std::vector<std::string> events;
    // Reading the store inside the handler fixes the order: the flag is already 1 and already
    // saved when listeners run, so a listener may rely on it. An "unsaved" suffix would make the
    // comparison fail.
    m3->onGetted.Subscribe([&](ShopData* item, std::string_view method) {
        events.push_back(item->key + " " + std::string(method) + " " + std::to_string(kv->GetInt("motorm3")) +
                         (kv->hasUnsavedChanges() ? " unsaved" : ""));
    });
    m3->Get("gem");
    EXPECT_TRUE(m3->getted);
    // Get on an item already owned raises the event again, so listeners have to cope with repeats.
    m3->Get("lottery");
    EXPECT_EQ(events, (std::vector<std::string>{"m3 gem 1", "m3 lottery 1"}));
    Relaunch();
    EXPECT_TRUE(Motor("m3")->getted);
}

TEST_F(ShopDataTest, HandlersMayLeaveAndJoinDuringARaise) {
    Init();
    ShopDataWeapon* w2 = Weapon("w2");
    std::vector<std::string> calls;
    // Both tokens are declared ahead of the handlers because the first handler captures them by
    // reference. They get their values when Subscribe returns, before anything is raised.
    engine::EventToken second = 0;
    engine::EventToken self = 0;
    // A panel that closes on the grant: it leaves, takes its sibling with it and opens another.
    self = w2->onGetted.Subscribe([&](ShopData*, std::string_view) {
        calls.push_back("closing");
        w2->onGetted.Unsubscribe(self);
        w2->onGetted.Unsubscribe(second);
        // A handler added during a raise waits for the next one: the first Get records only
        // "closing", the second adds "opened".
        w2->onGetted.Subscribe([&](ShopData*, std::string_view) { calls.push_back("opened"); });
    });
    // Subscribed after the closing handler, so it is still due when that one removes it. Its
    // absence from the calls shows that an Unsubscribe counts within the running raise.
    second = w2->onGetted.Subscribe([&](ShopData*, std::string_view) { calls.push_back("sibling"); });
    w2->Get("gem");
    EXPECT_EQ(calls, (std::vector<std::string>{"closing"}));
    w2->Get("gem");
    EXPECT_EQ(calls, (std::vector<std::string>{"closing", "opened"}));
}

TEST_F(ShopDataTest, WatchedAdsOfAnyVehicleGrantByTheSharedCount) {
    Init();
    std::vector<std::string> granted;
    for (ShopDataMotorcycle* m : ShopManager::Instance()->motorcycles)
        m->onGetted.Subscribe([&](ShopData* item, std::string_view method) {
            granted.push_back(item->key + " " + std::string(method) + " at " +
                              std::to_string(item->watchAdsTimes()));
        });
    // The ads are watched on different vehicles, owned or not; all count together.
    const char* watchedOn[] = {"m1", "m5", "m3", "m2", "m1"};
    // The shared count decides, not the vehicle watched on: m1 makes 1, m5 makes 2, m3 makes 3 and
    // grants m2, m2 makes 4, and the last m1 makes 5 and grants m3.
    for (const char* key : watchedOn)
        Motor(key)->WatchAds();
    EXPECT_EQ(granted, (std::vector<std::string>{"m2 ad at 3", "m3 ad at 5"}))
        << "m4 (2 ads) is for events only";
    EXPECT_FALSE(Motor("m4")->getted);
    EXPECT_EQ(kv->GetInt("motorWatchAdsTimes"), 5);
    // Vehicles and weapons keep separate counters, so five vehicle ads bring no weapon any closer.
    EXPECT_FALSE(kv->HasKey("weaponWatchAdsTimes"));
    EXPECT_EQ(Weapon("w2")->watchAdsTimes(), 0);
    EXPECT_FALSE(kv->hasUnsavedChanges());

    Relaunch();
    EXPECT_EQ(Motor("m4")->watchAdsTimes(), 5);
    EXPECT_TRUE(Motor("m2")->getted);
    EXPECT_TRUE(Motor("m3")->getted);
}

TEST_F(ShopDataTest, OneAdMayGrantSeveralItemsInListOrder) {
    // Three ads are already counted, so a single one on w1 makes four. That is the number w4 asks
    // for, and w2 is granted by the same ad, ahead of w4 as in the list.
    kv->SetInt("weaponWatchAdsTimes", 3);
    Init();
    std::vector<std::string> granted;
    for (ShopDataWeapon* w : ShopManager::Instance()->weapons)
        w->onGetted.Subscribe([&](ShopData* item, std::string_view) {
            // Each item must already be marked as owned when its own event arrives.
            granted.push_back(item->key + (item->getted ? " owned" : " not yet"));
        });
    Weapon("w1")->WatchAds();
    EXPECT_EQ(granted, (std::vector<std::string>{"w2 owned", "w4 owned"})) << "w3 (1 ad) is for events only";
    EXPECT_EQ(kv->GetInt("weaponw2"), 1);
    EXPECT_EQ(kv->GetInt("weaponw4"), 1);
    EXPECT_FALSE(kv->HasKey("weaponw3"));
}

}  // namespace
